#pragma once

#include <QRectF>
#include <QSizeF>
#include <QStyledItemDelegate>

// The icon-and-text column of the browser page's lists ("FName", "SName" and "SSize"): the row's
// icon (Qt::DecorationRole) drawn at iconSize in a strip at the left, a title (TitleRole) and, under
// it, a subtitle (SubtitleRole) in light grey, both subWidth wide and cut short at the tail.
class BrowerImageAndTextCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int TitleRole = Qt::UserRole + 1;
    static constexpr int SubtitleRole = Qt::UserRole + 2;

    explicit BrowerImageAndTextCell(QObject* parent = nullptr);

    // setTitle:withWidth:withIsSize: of the column: the text width, and whether it shows sizes
    // (kept with the cell; the drawing is the same).
    void setTitleWidth(float subWidth, bool isSize);
    void setIconSize(double width, double height) { m_iconSize = QSizeF(width, height); }
    float subWidth() const { return m_subWidth; }
    bool isSize() const { return m_isSize; }
    QSizeF iconSize() const { return m_iconSize; }

    // Geometry in the list's (top-down) coordinates for a cell frame x, y, w, h. imageWidth is the
    // icon image's own width, -1 without an icon.
    // The texts' left edge: x + 10 without an icon, x + 30 for an icon narrower than 25, else x + 48.
    static double textLeft(const QRectF& frame, double imageWidth);
    static QRectF titleRect(const QRectF& frame, double imageWidth, float subWidth);    // y + 13, 18 high
    static QRectF subtitleRect(const QRectF& frame, double imageWidth, float subWidth); // y + 32, 14 high
    // The icon: at x + 9 in the strip, iconSize, centred in height.
    static QRectF iconRect(const QRectF& frame, const QSizeF& iconSize);
    // The image's own size at x + 3, centred in height; empty without an image.
    static QRectF imageFrameForCellFrame(const QRectF& frame, const QSizeF& imageSize);
    // The height asked for: 48 with a subtitle, else the text's own.
    static double cellHeight(bool hasSubtitle, double textHeight);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    float m_subWidth = 100;
    bool m_isSize = false;
    QSizeF m_iconSize = QSizeF(16, 16);
};
