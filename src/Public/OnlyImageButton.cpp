#include "Public/OnlyImageButton.h"

#include "LeftView/TemplateImage.h"

#include <QPainter>
#include <QStyleOptionButton>

OnlyImageButton::OnlyImageButton(QWidget* parent) : StateImageButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void OnlyImageButton::setImageFromFileNormalName(const QString& normalName, const QString& activeName,
                                                 const QString& hoverName, const QString& disableName)
{
    m_normalImage = imageNamed(normalName);
    m_activeImage = imageNamed(activeName);
    m_hoverImage = imageNamed(hoverName);
    m_disableImage = imageNamed(disableName);
    const QSize size = m_normalImage.deviceIndependentSize().toSize();
    m_dstRect = QRect(QPoint(0, 0), size);
    // Source rectangle in the image's own pixels, so a high-resolution image is drawn whole.
    m_srcRect = QRect(QPoint(0, 0), m_normalImage.size());
    if (!m_normalImage.isNull())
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

const QPixmap& OnlyImageButton::pixmapFor(StateImage image) const
{
    switch (image) {
    case StateImage::Active:
        return m_activeImage;
    case StateImage::Hover:
        return m_hoverImage;
    case StateImage::Disable:
        return m_disableImage;
    case StateImage::Normal:
        break;
    }
    return m_normalImage;
}

QSize OnlyImageButton::sizeHint() const
{
    return m_dstRect.isEmpty() ? QAbstractButton::sizeHint() : m_dstRect.size();
}

void OnlyImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_normalImage.isNull()) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        return;
    }
    // A missing state image draws nothing.
    const QPixmap& image = pixmapFor(stateImageFor(isEnabled(), isTracking(), isFocus()));
    if (!image.isNull())
        painter.drawPixmap(m_dstRect, image, m_srcRect);
}
