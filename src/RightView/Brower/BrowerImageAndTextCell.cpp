/*
 * Paints a cell with an icon, a title and a smaller subtitle below it, from the row's image and
 * the two text roles. The static functions place each part from the frame and the image's width,
 * where -1 stands for no image. The text width comes from setTitleWidth, not from the cell, so it
 * has to be set to suit the column.
 */
#include "RightView/Brower/BrowerImageAndTextCell.h"

#include "Public/Colors.h"
#include "Public/ImageAndTextCell.h"

#include <QPainter>
#include <cmath>

BrowerImageAndTextCell::BrowerImageAndTextCell(QObject* parent) : QStyledItemDelegate(parent) {}

void BrowerImageAndTextCell::setTitleWidth(float subWidth, bool isSize)
{
    // Only stored: the new width shows at the next paint, which this call does not request.
    m_subWidth = subWidth;
    m_isSize = isSize;
}

double BrowerImageAndTextCell::textLeft(const QRectF& frame, double imageWidth)
{
    if (imageWidth < 0)
        return frame.x() + 10;
    // Two steps rather than a sum: an image 16 wide puts the text at x + 30, one 32 wide at x +
    // 48.
    return frame.x() + (imageWidth < 25 ? 30 : 48);
}

QRectF BrowerImageAndTextCell::titleRect(const QRectF& frame, double imageWidth, float subWidth)
{
    // The title covers y + 13 to y + 31 and the subtitle y + 32 to y + 46, so both fit a row 48
    // high without overlapping.
    return QRectF(textLeft(frame, imageWidth), frame.y() + 13, subWidth, 18);
}

QRectF BrowerImageAndTextCell::subtitleRect(const QRectF& frame, double imageWidth, float subWidth)
{
    return QRectF(textLeft(frame, imageWidth), frame.y() + 32, subWidth, 14);
}

QRectF BrowerImageAndTextCell::iconRect(const QRectF& frame, const QSizeF& iconSize)
{
    // Centres the icon: height 32 in a frame of 48 gives -32 + ceil(80 / 2), a top of y + 8.
    const double top = frame.y() - iconSize.height() + std::ceil((frame.height() + iconSize.height()) / 2);
    return QRectF(frame.x() + 9, top, iconSize.width(), iconSize.height());
}

QRectF BrowerImageAndTextCell::imageFrameForCellFrame(const QRectF& frame, const QSizeF& imageSize)
{
    if (imageSize.isEmpty())
        return QRectF();
    return QRectF(QPointF(frame.x() + 3, frame.y() + std::ceil((frame.height() - imageSize.height()) / 2)), imageSize);
}

double BrowerImageAndTextCell::cellHeight(bool hasSubtitle, double textHeight) { return hasSubtitle ? 48 : textHeight; }

void BrowerImageAndTextCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF frame(option.rect);
    const QPixmap image = ImageAndTextCell::imageForIndex(index);
    // Measured in device-independent units: a pixmap 48 pixels wide at ratio 2 counts as 24 and
    // takes the narrower text offset.
    const double imageWidth = image.isNull() ? -1 : image.deviceIndependentSize().width();
    const QString title = index.data(TitleRole).toString();
    const QString subtitle = index.data(SubtitleRole).toString();

    painter->save();
    if (!title.isEmpty()) {
        QFont titleFont = option.font;
        titleFont.setPixelSize(13);
        painter->setFont(titleFont);
        painter->setPen(getColor(51, 51, 51, 1.0));
        const QRectF titleFrame = titleRect(frame, imageWidth, m_subWidth);
        // The painter's metrics follow the font just set, so the text is cut to fit at 13 pixels,
        // not at the option's font size.
        painter->drawText(titleFrame, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(title, Qt::ElideRight, int(titleFrame.width())));
        // Nested on purpose of layout: a subtitle is drawn only beneath a title, never alone.
        if (!subtitle.isEmpty()) {
            QFont subtitleFont = option.font;
            subtitleFont.setPixelSize(10);
            painter->setFont(subtitleFont);
            painter->setPen(getColor(153, 153, 153, 1.0));
            const QRectF subtitleFrame = subtitleRect(frame, imageWidth, m_subWidth);
            painter->drawText(subtitleFrame, Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(subtitle, Qt::ElideRight, int(subtitleFrame.width())));
        }
    }
    if (!image.isNull()) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // The image is scaled to m_iconSize whatever its own size; only the text offset depends on
        // the image's width.
        painter->drawPixmap(iconRect(frame, m_iconSize), image, QRectF(image.rect()));
    }
    painter->restore();
}

QSize BrowerImageAndTextCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QPixmap image = ImageAndTextCell::imageForIndex(index);
    const double extra = (image.isNull() ? 0 : image.deviceIndependentSize().width()) + 3;
    // The base class returns the model's SizeHintRole when there is one. With a hint of 0 × 48 and
    // an image 32 wide, the result is 35 × 48.
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    const bool hasSubtitle = !index.data(SubtitleRole).toString().isEmpty();
    return QSize(int(base.width() + extra), int(cellHeight(hasSubtitle, base.height())));
}
