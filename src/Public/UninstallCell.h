#pragma once

#include <QRectF>
#include <QSizeF>
#include <QStyledItemDelegate>

// A text cell with an optional icon at its left: the icon (the row's Qt::DecorationRole) is drawn
// 24 × 24 in a 27-point strip, vertically centred, and the text (Qt::DisplayRole) 8 points to the
// right of where the cell's text would otherwise start, vertically centred. The uninstaller's
// uninstall column draws its button image this way.
class UninstallCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit UninstallCell(QObject* parent = nullptr);

    static constexpr double kStripWidth = 27;
    static constexpr double kIconSide = 24;

    // Geometry in a flipped (top-down) view, for a cell frame.
    // The icon: 24 × 24 at x + 3, y = y − 24 + ceil((h + 24) / 2).
    static QRectF imageRect(const QRectF& frame);
    // The text: the frame less the strip (when there is an icon), moved 8 right, its top at
    // y − 0.5 + (h − textHeight) / 2.
    static QRectF titleRectForBounds(const QRectF& bounds, bool hasImage, double textHeight);

    // Shared with StartItemImageAndTextCell.
    // An image of imageSize at x + 3, y + ceil((h − image height) / 2); an empty rectangle at the
    // origin without one.
    static QRectF imageFrameForCellFrame(const QRectF& frame, const QSizeF& imageSize);
    // The base size, wider by the image's width + 3, or by 3 without an image.
    static QSizeF cellSize(const QSizeF& baseSize, const QSizeF& imageSize);
    // Where the text is edited: the frame less a strip of the image's width + 3 at its left.
    static QRectF editingFrame(const QRectF& frame, const QSizeF& imageSize);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
