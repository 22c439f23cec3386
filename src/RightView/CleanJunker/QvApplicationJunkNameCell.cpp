/*
 * Draws a name cell entirely by itself. The paint method first reads the second line, since its
 * presence decides the layout, then has layoutFor compute the rectangles and fills them in order:
 * background, icon, title, second line. The layout is a static calculation without a painter, so
 * it can be asked for separately.
 */
#include "RightView/CleanJunker/QvApplicationJunkNameCell.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double kIconInset = 8;
constexpr double kIconSide = 26;
constexpr double kIconGap = 10;
constexpr double kRightInset = 12;
constexpr double kTitleHeight = 18;
constexpr double kSecondLineTop = 28;
constexpr double kSecondLineHeight = 15;

QFont systemFont(int pixelSize)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

QvApplicationJunkNameCell::QvApplicationJunkNameCell(QObject* parent) : LagImageATextCell(parent) {}

LagImageATextCell::Layout QvApplicationJunkNameCell::layoutFor(const QRectF& cell, bool hasSecondLine)
{
    // For a cell 200 wide and 50 high at the origin, the icon sits at (8, 12) and the text starts
    // at 44 and is 144 wide. The title's top is 8 with a second line and 16 without one.
    Layout layout;
    layout.icon = QRectF(cell.x() + kIconInset, cell.y() + (cell.height() - kIconSide) / 2, kIconSide, kIconSide);
    const double left = cell.x() + kIconInset + kIconSide + kIconGap;
    // The clamp keeps a narrow cell from giving a negative width to the rectangles and the text
    // cutting.
    const double width = std::max(0.0, cell.right() - left - kRightInset);
    const double titleY = hasSecondLine ? cell.y() + 8 : cell.y() + (cell.height() - kTitleHeight) / 2;
    layout.title = QRectF(left, titleY, width, kTitleHeight);
    if (hasSecondLine)
        layout.subtitle = QRectF(left, cell.y() + kSecondLineTop, width, kSecondLineHeight);
    return layout;
}

void QvApplicationJunkNameCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString secondLine = index.data(SubtitleRole).toString();
    const Layout layout = layoutFor(QRectF(opt.rect), !secondLine.isEmpty());

    // The painter is shared with the view's other cells, so the hint, font and pen set below are
    // undone by the restore at the end.
    painter->save();
    if (opt.backgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(opt.rect, opt.backgroundBrush);

    const QPixmap image = imageForIndex(index);
    if (!image.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is scaled to the icon square whatever its own size, hence the smooth
        // transform.
        painter->drawPixmap(layout.icon, image, QRectF(image.rect()));
    }

    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QColor textColor = opt.palette.color(group, QPalette::Text);
    const QVariant fontValue = index.data(Qt::FontRole);
    const QFont titleFont = fontValue.isValid() ? qvariant_cast<QFont>(fontValue) : systemFont(13);
    painter->setFont(titleFont);
    painter->setPen(textColor);
    const QString title = index.data(Qt::DisplayRole).toString();
    painter->drawText(layout.title, int(Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine),
                      QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, layout.title.width()));

    // Also skips the line when the cell leaves no width for text.
    if (!layout.subtitle.isEmpty()) {
        // The secondary colour: the text colour at half strength.
        QColor secondary = textColor;
        // Multiplying keeps transparency the palette already has: 1.0 becomes 0.5, and 0.8 becomes
        // 0.4.
        secondary.setAlphaF(textColor.alphaF() * 0.5f);
        const QFont smallFont = systemFont(11);
        painter->setFont(smallFont);
        painter->setPen(secondary);
        painter->drawText(layout.subtitle, int(Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine),
                          QFontMetricsF(smallFont).elidedText(secondLine, Qt::ElideMiddle, layout.subtitle.width()));
    }
    painter->restore();
}
