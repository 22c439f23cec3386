/*
 * Draws a list cell with an icon, a title and an optional subtitle. Painting first measures the
 * fonts and the subtitle, passes those sizes to a pure layout function and then draws into the
 * rectangles it returns. An empty icon or subtitle rectangle means that part is absent. The base
 * class's paint is not called, so no selection or focus look is added here.
 */
#include "Public/LagImageATextCell.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSliceWidth = 25;
constexpr double kIconSide = 22;

} // namespace

LagImageATextCell::LagImageATextCell(QObject* parent) : ImageAndTextCell(parent) {}

// For a cell at 0, 0 of 200 × 44 with an icon, the icon's top is ceil(33) − 23 = 10 and the text
// frame starts at 25. The title then starts at 39 and is 175 − 20 = 155 wide. A subtitle 180 wide
// is cut to 200 − 39 − 10 = 151. The widths are held at 0 or more, so a very narrow cell gives
// empty rectangles, not negative ones.
LagImageATextCell::Layout LagImageATextCell::layoutFor(const QRectF& cell, bool hasImage, double titleHeight,
                                                       const QSizeF& subtitleSize)
{
    Layout layout;
    QRectF frame = cell;
    if (hasImage) {
        // The icon reaches past its slice into the text frame.
        layout.icon = QRectF(cell.x() + 9, cell.y() + std::ceil((cell.height() + kIconSide) * 0.5) - 23, kIconSide,
                             kIconSide);
        frame = cell.adjusted(kSliceWidth, 0, 0, 0);
    }
    const bool hasSubtitle = !subtitleSize.isEmpty();
    // Without a subtitle a title 16 high in a 44 high cell starts at (44 − 16) / 2 = 14.
    const double titleY = hasSubtitle ? frame.y() + 7 : frame.y() + (frame.height() - titleHeight) * 0.5;
    layout.title = QRectF(frame.x() + 14, titleY, std::max(0.0, frame.width() - 20), titleHeight);
    if (hasSubtitle) {
        const double room = frame.right() - layout.title.x() - 10;
        layout.subtitle = QRectF(layout.title.x(), frame.y() + 25,
                                 std::max(0.0, std::min(subtitleSize.width(), room)), subtitleSize.height());
    }
    return layout;
}

QFont LagImageATextCell::subtitleFont(const QFont& cellFont)
{
    QFont font = cellFont;
    // Pixels, like the fixed offsets of the layout; a point size would change with the screen's
    // logical DPI.
    font.setPixelSize(10);
    return font;
}

void LagImageATextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QRectF cell(opt.rect);
    const QPixmap image = imageForIndex(index);
    const QString subtitle = index.data(SubtitleRole).toString();
    const QFont smallFont = subtitleFont(opt.font);
    const QFontMetricsF smallMetrics(smallFont);
    const QSizeF subtitleSize = subtitle.isEmpty() ? QSizeF() : smallMetrics.size(Qt::TextSingleLine, subtitle);
    const Layout layout = layoutFor(cell, !image.isNull(), QFontMetricsF(opt.font).height(), subtitleSize);

    // The view uses one painter for many cells, so the font, pen, hint and clip set below must be
    // undone at the end.
    painter->save();
    if (opt.backgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(cell, opt.backgroundBrush);
    if (!image.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(layout.icon, image, QRectF(image.rect()));
    }

    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QColor textColor = opt.palette.color(group, QPalette::Text);
    painter->setFont(opt.font);
    painter->setPen(textColor);
    const QString title = opt.fontMetrics.elidedText(opt.text, opt.textElideMode, qRound(layout.title.width()));
    painter->drawText(layout.title, int(Qt::AlignLeft | Qt::AlignTop), title);

    if (!layout.subtitle.isEmpty()) {
        // The secondary colour: the text colour at half strength.
        QColor secondary = textColor;
        secondary.setAlphaF(textColor.alphaF() * 0.5f);
        painter->setFont(smallFont);
        painter->setPen(secondary);
        // The text is laid out at its full width and clipped to the room left, so a long subtitle
        // is cut without an ellipsis, unlike the title. Intersecting keeps the clip the view has
        // already set.
        painter->setClipRect(layout.subtitle, Qt::IntersectClip);
        painter->drawText(QRectF(layout.subtitle.topLeft(), subtitleSize), int(Qt::AlignLeft | Qt::AlignTop),
                          subtitle);
    }
    painter->restore();
}
