#pragma once

#include <QRectF>
#include <QSizeF>
#include <QStyledItemDelegate>

// A startup item's icon, name and path: the icon (Qt::DecorationRole) 22 × 22 in a 25-point strip,
// vertically centred; the name (PrimaryTextRole) in grey and, under it, the path
// (SecondaryTextRole) in light grey at 10 points. Without a name neither text is drawn.
class StartItemImageAndTextCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int PrimaryTextRole = Qt::UserRole + 1;
    static constexpr int SecondaryTextRole = Qt::UserRole + 2;
    static constexpr double kStripWidth = 25;
    static constexpr double kIconSide = 22;

    explicit StartItemImageAndTextCell(QObject* parent = nullptr);

    // Geometry in a flipped (top-down) view, for a cell frame x, y, w, h.
    // The name: x + h + 11, y + 3, 200 × 18.
    static QRectF primaryTextRect(const QRectF& frame);
    // The path: x + h + 11, y + 23, 250 × 14.
    static QRectF secondaryTextRect(const QRectF& frame);
    // The icon: 22 × 22 at x + 12, y = y − 22 + ceil((h + 22) / 2).
    static QRectF imageRect(const QRectF& frame);
    // Which texts are drawn: the name when it is not empty, the path only with the name.
    static bool drawsPrimaryText(const QString& primary);
    static bool drawsSecondaryText(const QString& primary, const QString& secondary);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
