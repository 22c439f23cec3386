/*
 * Draws a cell as an icon with up to two lines of text beside it, at positions worked out from the
 * cell's frame. The lines come from the model's PrimaryTextRole and SecondaryTextRole rather than
 * the display text; whatever is empty is skipped. The painter is saved and restored around the
 * whole drawing, because drawLine leaves its font and pen changed.
 */
#include "Public/ImageTextCell.h"

#include "Public/Colors.h"
#include "Public/ImageAndTextCell.h"

#include <QPainter>

namespace {

void drawLine(QPainter* painter, const QRectF& rect, const QString& text, const QFont& cellFont, int pixelSize,
              const QColor& color)
{
    // Family and weight stay those of the cell's font; only the size is replaced.
    QFont font(cellFont);
    font.setPixelSize(pixelSize);
    painter->setFont(font);
    painter->setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width());
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop, shown);
}

} // namespace

ImageTextCell::ImageTextCell(QObject* parent) : QStyledItemDelegate(parent) {}

QRectF ImageTextCell::primaryTextRect(const QRectF& frame, bool hasSecondaryText)
{
    // A lone line sits nearer the middle: in a 60-high frame its box spans 19 to 39, against 10 to
    // 30 when a second line follows at 32.
    const float offset = hasSecondaryText ? 10.0f : 19.0f;
    return QRectF(frame.x() + frame.height() - 2, double(float(frame.y()) + offset), 300, 20);
}

QRectF ImageTextCell::secondaryTextRect(const QRectF& frame)
{
    return QRectF(frame.x() + frame.height() - 2, double(float(frame.y()) + float(frame.height()) / 2.0f + 2.0f), 200,
                  20);
}

QRectF ImageTextCell::iconRect(const QRectF& frame)
{
    // The icon keeps 8 below it, so a 60-high frame puts its top at 20.
    return QRectF(frame.x() + 5, frame.y() + frame.height() - 8 - 32, 32, 32);
}

void ImageTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QRectF frame(opt.rect);
    const QString primary = index.data(PrimaryTextRole).toString();
    const QString secondary = index.data(SecondaryTextRole).toString();

    painter->save();
    if (opt.backgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(frame, opt.backgroundBrush);
    if (!primary.isEmpty())
        drawLine(painter, primaryTextRect(frame, !secondary.isEmpty()), primary, opt.font, 14, getColor(51, 51, 51, 1));
    if (!secondary.isEmpty())
        drawLine(painter, secondaryTextRect(frame), secondary, opt.font, 12, getColor(153, 153, 153, 1));
    const QPixmap icon = ImageAndTextCell::imageForIndex(index);
    if (!icon.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(iconRect(frame), icon, QRectF(icon.rect()));
    }
    painter->restore();
}
