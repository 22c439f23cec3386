#pragma once

#include "Public/LagImageATextCell.h"

// The name column of the application-junk detail outline: a 26 × 26 icon, the title and, when the
// row has one, a grey second line under it. The icon is the row's Qt::DecorationRole, the title its
// Qt::DisplayRole in its Qt::FontRole (13 points of the application font without one), the second
// line its SubtitleRole in 11 points, cut in the middle so both ends of a path stay readable. The
// title is cut at its tail. Nothing of LagImageATextCell's own drawing is used.
class QvApplicationJunkNameCell : public LagImageATextCell
{
    Q_OBJECT

public:
    explicit QvApplicationJunkNameCell(QObject* parent = nullptr);

    // Where the icon, the title line (18 high) and the second line (15 high; empty without one) go in
    // a cell. The text column starts 44 right of the cell's left edge and ends 12 before its right
    // edge; it is 0 wide in a cell narrower than 56. Without a second line the title is centred
    // vertically; with one the title is 8 and the second line 28 below the cell's top.
    static Layout layoutFor(const QRectF& cell, bool hasSecondLine);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
