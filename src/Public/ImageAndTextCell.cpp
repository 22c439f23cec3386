/*
 * Draws and measures a cell holding an optional icon followed by one line of text, and places its
 * editor. Painting, size hint and editor placement each fetch the icon again through
 * imageForIndex, and a null pixmap from it switches all three to the text-only layout. Painting
 * uses the fixed icon slot, while the size hint and the editor go by the pixmap's own width. No
 * state is kept between calls.
 */
#include "Public/ImageAndTextCell.h"

#include <QIcon>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSliceWidth = 35;
constexpr double kIconSide = 32;

} // namespace

ImageAndTextCell::ImageAndTextCell(QObject* parent) : QStyledItemDelegate(parent) {}

QPixmap ImageAndTextCell::imageForIndex(const QModelIndex& index)
{
    const QVariant value = index.data(Qt::DecorationRole);
    switch (value.typeId()) {
    case QMetaType::QPixmap:
        return value.value<QPixmap>();
    case QMetaType::QImage:
        return QPixmap::fromImage(value.value<QImage>());
    case QMetaType::QIcon: {
        const QIcon icon = value.value<QIcon>();
        QList<QSize> sizes = icon.availableSizes();
        // An icon can list no sizes, as when its engine draws at any size, so 256 × 256 is
        // requested. Otherwise the largest area wins: 32 × 32 (1024) over 16 × 16 (256).
        if (sizes.isEmpty())
            return icon.pixmap(QSize(256, 256));
        const auto largest = std::max_element(sizes.cbegin(), sizes.cend(), [](const QSize& a, const QSize& b) {
            return a.width() * a.height() < b.width() * b.height();
        });
        return icon.pixmap(*largest);
    }
    default:
        return {};
    }
}

QRectF ImageAndTextCell::iconRect(const QRectF& cell)
{
    // Rounding up puts the odd pixel above the icon: height 35 leaves 3, so 2 above and 1 below.
    // Under 32 the offset turns negative and the icon sticks out: height 20 gives -6.
    return QRectF(cell.x(), cell.y() + std::ceil((cell.height() - kIconSide) * 0.5), kIconSide, kIconSide);
}

QRectF ImageAndTextCell::textFrame(const QRectF& cell, bool hasImage)
{
    return hasImage ? cell.adjusted(kSliceWidth, 0, 0, 0) : cell;
}

void ImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QRectF cell(opt.rect);
    const QPixmap image = imageForIndex(index);

    // The base paint is not called, so this method draws no selection highlight and a selected row
    // keeps the plain text colour.
    painter->save();
    if (opt.backgroundBrush.style() != Qt::NoBrush)
        painter->fillRect(cell, opt.backgroundBrush);
    if (!image.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(iconRect(cell), image, QRectF(image.rect()));
    }

    const QRectF text = textFrame(cell, !image.isNull());
    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, QPalette::Text));
    const QString shown = opt.fontMetrics.elidedText(opt.text, opt.textElideMode, qRound(text.width()));
    const Qt::Alignment horizontal = opt.displayAlignment & Qt::AlignHorizontal_Mask;
    painter->drawText(text, int(horizontal | Qt::AlignVCenter), shown);
    painter->restore();
}

QSize ImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // The height is the text's alone, so an icon never makes the hint taller.
    QSize size = opt.fontMetrics.size(Qt::TextSingleLine, opt.text);
    size.rwidth() += 3;
    const QPixmap image = imageForIndex(index);
    if (!image.isNull())
        size.rwidth() += qRound(image.deviceIndependentSize().width());
    return size;
}

void ImageAndTextCell::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    const QPixmap image = imageForIndex(index);
    if (!image.isNull())
        editor->setGeometry(option.rect.adjusted(qRound(image.deviceIndependentSize().width()) + 3, 0, 0, 0));
}
