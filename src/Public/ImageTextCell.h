#pragma once

#include <QRectF>
#include <QStyledItemDelegate>

// An entry's icon with its name and a second line (the uninstaller's application column): the
// icon is the row's Qt::DecorationRole drawn 32 × 32, the name the row's PrimaryTextRole in dark
// grey at 14 points, the second line its SecondaryTextRole in light grey at 12 points, both cut
// short at the tail. Without a second line the name moves down to the middle of the row.
class ImageTextCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int PrimaryTextRole = Qt::UserRole + 1;
    static constexpr int SecondaryTextRole = Qt::UserRole + 2;

    explicit ImageTextCell(QObject* parent = nullptr);

    // Geometry in a flipped (top-down) view, for a cell frame x, y, w, h.
    // The name: x + h − 2, y + 10 (y + 19 without a second line), 300 × 20.
    static QRectF primaryTextRect(const QRectF& frame, bool hasSecondaryText);
    // The second line: x + h − 2, y + h / 2 + 2, 200 × 20.
    static QRectF secondaryTextRect(const QRectF& frame);
    // The icon: 32 × 32, 5 points right of x, its lower edge 8 points above the cell's.
    static QRectF iconRect(const QRectF& frame);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
