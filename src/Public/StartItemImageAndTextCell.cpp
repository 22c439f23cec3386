/*
 * Paints one list row from its index's data: background, name, path and icon, each only when
 * present. The rectangles come from static functions of the cell frame alone, and the delegate
 * keeps no state between rows. The size hint measures just the name and the icon and leaves
 * combining them to UninstallCell.
 */
#include "Public/StartItemImageAndTextCell.h"

#include "Public/Colors.h"
#include "Public/ImageAndTextCell.h"
#include "Public/UninstallCell.h"

#include <QPainter>
#include <cmath>

StartItemImageAndTextCell::StartItemImageAndTextCell(QObject* parent) : QStyledItemDelegate(parent) {}

QRectF StartItemImageAndTextCell::primaryTextRect(const QRectF& frame)
{
    // The text starts further right in taller rows: at x = 0 and height 44 it begins at 55.
    return QRectF(frame.x() + frame.height() + 11, frame.y() + 3, 200, 18);
}

QRectF StartItemImageAndTextCell::secondaryTextRect(const QRectF& frame)
{
    return QRectF(frame.x() + frame.height() + 11, frame.y() + 23, 250, 14);
}

QRectF StartItemImageAndTextCell::imageRect(const QRectF& frame)
{
    // For y = 0 and height 44 this gives -22 + 33 = 11, an equal margin above and below. Height 45
    // gives -22 + ceil(33.5) = 12, so rounding up keeps the icon on whole points.
    return QRectF(frame.x() + 12, frame.y() - kIconSide + std::ceil((frame.height() + kIconSide) / 2), kIconSide,
                  kIconSide);
}

bool StartItemImageAndTextCell::drawsPrimaryText(const QString& primary) { return !primary.isEmpty(); }

bool StartItemImageAndTextCell::drawsSecondaryText(const QString& primary, const QString& secondary)
{
    return drawsPrimaryText(primary) && !secondary.isEmpty();
}

void StartItemImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QRectF frame(opt.rect);
    const QString primary = index.data(PrimaryTextRole).toString();
    const QString secondary = index.data(SecondaryTextRole).toString();

    // The view hands the same painter to other rows, so the font, pen and render hint set here
    // must not outlast this one.
    painter->save();
    if (opt.backgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(frame, opt.backgroundBrush);
    if (drawsPrimaryText(primary)) {
        QFont font(opt.font);
        // A font set in pixels reports no point size and the reverse, so the fallback applies only
        // when neither is set.
        if (font.pixelSize() <= 0 && font.pointSizeF() <= 0)
            font.setPixelSize(12);
        painter->setFont(font);
        painter->setPen(getColor(102, 102, 102, 1));
        const QRectF rect = primaryTextRect(frame);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop,
                          QFontMetricsF(font).elidedText(primary, Qt::ElideRight, rect.width()));
    }
    if (drawsSecondaryText(primary, secondary)) {
        // Starts from the application's default font, so the view's own font affects the name but
        // not the path.
        QFont font;
        font.setPixelSize(10);
        painter->setFont(font);
        painter->setPen(getColor(150, 150, 150, 1));
        const QRectF rect = secondaryTextRect(frame);
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop,
                          QFontMetricsF(font).elidedText(secondary, Qt::ElideRight, rect.width()));
    }
    const QPixmap image = ImageAndTextCell::imageForIndex(index);
    if (!image.isNull()) {
        // The pixmap is stretched to fill the icon square whatever its size or proportions, hence
        // the smooth scaling.
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(imageRect(frame), image, QRectF(image.rect()));
    }
    painter->restore();
}

QSize StartItemImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QSizeF base(opt.fontMetrics.horizontalAdvance(index.data(PrimaryTextRole).toString()),
                      opt.fontMetrics.height());
    // An invalid QSizeF stands for a row without an icon.
    const bool hasImage = !ImageAndTextCell::imageForIndex(index).isNull();
    return UninstallCell::cellSize(base, hasImage ? QSizeF(kIconSide, kIconSide) : QSizeF()).toSize();
}
