/*
 * Draws an optional icon and one line of text in a table cell, and reports the size the two need.
 * The static functions do the arithmetic on a frame, text height or image size and hold no state.
 * Painting and the size hint both get the row's image from ImageAndTextCell, so a row with a null
 * image loses its icon strip in both.
 */
#include "Public/UninstallCell.h"

#include "Public/ImageAndTextCell.h"

#include <QPainter>
#include <cmath>

UninstallCell::UninstallCell(QObject* parent) : QStyledItemDelegate(parent) {}

QRectF UninstallCell::imageRect(const QRectF& frame)
{
    // As kIconSide is whole, this centres the icon and rounds an odd gap down the cell: height 40
    // puts the top at y + 8, height 41 at y + 9.
    return QRectF(frame.x() + 3, frame.y() - kIconSide + std::ceil((frame.height() + kIconSide) / 2), kIconSide,
                  kIconSide);
}

QRectF UninstallCell::titleRectForBounds(const QRectF& bounds, bool hasImage, double textHeight)
{
    const QRectF rest = hasImage ? bounds.adjusted(kStripWidth, 0, 0, 0) : bounds;
    // With an icon and a 100-wide cell the text starts at x + 35 and is 65 wide. The clamp keeps
    // the width from going negative in a very narrow column.
    return QRectF(rest.x() + 8, bounds.y() - 0.5 + (bounds.height() - textHeight) / 2, std::max(0.0, rest.width() - 8),
                  textHeight);
}

QRectF UninstallCell::imageFrameForCellFrame(const QRectF& frame, const QSizeF& imageSize)
{
    // A default QSizeF counts as empty, so callers can pass one to mean "no image".
    if (imageSize.isEmpty())
        return QRectF();
    return QRectF(frame.x() + 3, frame.y() + std::ceil((frame.height() - imageSize.height()) / 2), imageSize.width(),
                  imageSize.height());
}

QSizeF UninstallCell::cellSize(const QSizeF& baseSize, const QSizeF& imageSize)
{
    const double extra = imageSize.isEmpty() ? 3 : imageSize.width() + 3;
    return QSizeF(baseSize.width() + extra, baseSize.height());
}

QRectF UninstallCell::editingFrame(const QRectF& frame, const QSizeF& imageSize)
{
    const double strip = imageSize.isEmpty() ? 3 : imageSize.width() + 3;
    return frame.adjusted(strip, 0, 0, 0);
}

void UninstallCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    // Fills opt with the index's text, font and background brush; what follows reads these from
    // opt, not from the model.
    initStyleOption(&opt, index);
    const QRectF frame(opt.rect);
    const QPixmap image = ImageAndTextCell::imageForIndex(index);

    painter->save();
    if (opt.backgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(frame, opt.backgroundBrush);
    if (!image.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(imageRect(frame), image, QRectF(image.rect()));
    }
    if (!opt.text.isEmpty()) {
        const QRectF title = titleRectForBounds(frame, !image.isNull(), opt.fontMetrics.height());
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(QPalette::Normal, QPalette::Text));
        painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                          opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, qRound(title.width())));
    }
    painter->restore();
}

QSize UninstallCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QSizeF base(opt.fontMetrics.horizontalAdvance(opt.text), opt.fontMetrics.height());
    const QPixmap image = ImageAndTextCell::imageForIndex(index);
    const QSizeF imageSize = image.isNull() ? QSizeF() : QSizeF(kIconSide, kIconSide);
    return cellSize(base, imageSize).toSize();
}
