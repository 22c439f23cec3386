/*
 * Shows one of four state images at a size fixed by the normal one. Loading the images derives a
 * target and a source rectangle from it; painting picks an image by state and draws it through
 * both, and sizeHint() answers the target's size.
 */
#include "Public/OnlyImageButton.h"

#include <QPainter>
#include <QStyleOptionButton>

OnlyImageButton::OnlyImageButton(QWidget* parent) : StateImageButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void OnlyImageButton::setImageFromFileNormalName(const QString& normalName, const QString& activeName,
                                                 const QString& hoverName, const QString& disableName)
{
    loadStateImages(normalName, activeName, hoverName, disableName);
    // A 64 × 64 pixel image with device pixel ratio 2 gives a 32 × 32 button.
    const QSize size = normalImage().deviceIndependentSize().toSize();
    m_dstRect = QRect(QPoint(0, 0), size);
    // Source rectangle in the image's own pixels, so a high-resolution image is drawn whole.
    m_srcRect = QRect(QPoint(0, 0), normalImage().size());
    if (!normalImage().isNull())
        resize(size);
    update();
}

OnlyImageButton::StateImage OnlyImageButton::stateImageFor(bool enabled, bool pressed, bool hover)
{
    if (!enabled)
        return StateImage::Disable;
    if (pressed)
        return StateImage::Active;
    return hover ? StateImage::Hover : StateImage::Normal;
}

QSize OnlyImageButton::sizeHint() const
{
    // The rectangle is empty until a normal image has been loaded.
    return m_dstRect.isEmpty() ? QAbstractButton::sizeHint() : m_dstRect.size();
}

void OnlyImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (normalImage().isNull()) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        return;
    }
    // A missing state image draws nothing.
    const QPixmap& image = pixmapFor(stateImageFor(isEnabled(), isTracking(), isFocus()));
    // The source rectangle comes from the normal image, so the others need its pixel size to be
    // drawn whole.
    if (!image.isNull())
        painter.drawPixmap(m_dstRect, image, m_srcRect);
}
