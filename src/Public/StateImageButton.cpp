/*
 * Turns mouse events into the pressed and hover flags and reports changes through
 * stateLookChanged. The flags are updated before that call, so an override that reads them sees
 * the new state. Painting is left to subclasses, which fetch their pixmap with pixmapFor.
 */
#include "Public/StateImageButton.h"

#include "Public/TemplateImage.h"

#include <QEnterEvent>
#include <QMouseEvent>

StateImageButton::StateImageButton(QWidget* parent) : QAbstractButton(parent) {}

void StateImageButton::loadStateImages(const QString& normalName, const QString& activeName,
                                       const QString& hoverName, const QString& disableName)
{
    m_normalImage = imageNamed(normalName);
    m_activeImage = imageNamed(activeName);
    m_hoverImage = imageNamed(hoverName);
    m_disableImage = imageNamed(disableName);
}

const QPixmap& StateImageButton::pixmapFor(StateImage image) const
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

void StateImageButton::setIsFocus(bool focus)
{
    // Set without the enabled check that enterEvent makes; the next leave clears it again.
    m_isFocus = focus;
    stateLookChanged();
}

void StateImageButton::stateLookChanged() { update(); }

void StateImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        // Set before the base handler runs, so slots on pressed() already see the button as
        // tracking.
        m_isTracking = true;
        stateLookChanged();
    }
    QAbstractButton::mousePressEvent(event);
}

void StateImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The base sends the action (clicked) when the press ends inside the button.
    QAbstractButton::mouseReleaseEvent(event);
    // Runs after the base handler, so a clicked() slot still finds isTracking() true. Releasing
    // another mouse button does not end the press.
    if (m_isTracking && event->button() == Qt::LeftButton) {
        m_isTracking = false;
        stateLookChanged();
    }
}

void StateImageButton::enterEvent(QEnterEvent* event)
{
    if (isEnabled()) {
        m_isFocus = true;
        stateLookChanged();
    }
    QAbstractButton::enterEvent(event);
}

void StateImageButton::leaveEvent(QEvent* event)
{
    // Not tied to the enabled state, so a button disabled under the pointer still loses its hover.
    m_isFocus = false;
    stateLookChanged();
    QAbstractButton::leaveEvent(event);
}
