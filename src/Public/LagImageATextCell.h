#pragma once

#include "Public/ImageAndTextCell.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>

// An icon, a title and an optional grey subtitle line under it (the large-file and application-junk
// lists). The row's icon is its Qt::DecorationRole, drawn 22 × 22 beside a 25-point slice; the title is
// Qt::DisplayRole, moved 14 to the right, 7 below the cell's top when there is a subtitle and centred
// vertically otherwise; the subtitle is SubtitleRole, in 10 points, 25 below the cell's top and cut
// off 10 before the cell's right edge. Size and editing place are those of ImageAndTextCell.
class LagImageATextCell : public ImageAndTextCell
{
    Q_OBJECT

public:
    // The row's subtitle (a QString); an empty or missing one draws no subtitle.
    static constexpr int SubtitleRole = Qt::UserRole + 100;

    struct Layout {
        QRectF icon;     // empty without an icon
        QRectF title;    // the title is drawn from this rectangle's top, cut off at its width
        QRectF subtitle; // empty without a subtitle
    };

    explicit LagImageATextCell(QObject* parent = nullptr);

    // Where everything goes in a cell, given the title's line height and the subtitle's own size
    // (empty when there is no subtitle).
    static Layout layoutFor(const QRectF& cell, bool hasImage, double titleHeight, const QSizeF& subtitleSize);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // The subtitle's font: the cell's font at 10 points.
    static QFont subtitleFont(const QFont& cellFont);
};
