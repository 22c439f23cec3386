/*
 * Draws a translucent rounded backdrop and tells the delegate, if one is set, of the mouse
 * entering or leaving before the base class handles the event.
 */
#include "Public/BaseWbgView.h"

#include "Public/Colors.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

BaseWbgView::BaseWbgView(QWidget* parent) : QWidget(parent) {}

void BaseWbgView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(event->rect()), 4, 4);
    painter.fillPath(path, getColor(0, 0, 0, 0.16));
}

void BaseWbgView::enterEvent(QEnterEvent* event)
{
    // The pointer does not clear itself, so a delegate must be unset before it is destroyed.
    if (m_delegate)
        m_delegate->dropMouseEixtView(false);
    QWidget::enterEvent(event);
}

void BaseWbgView::leaveEvent(QEvent* event)
{
    if (m_delegate)
        m_delegate->dropMouseEixtView(true);
    QWidget::leaveEvent(event);
}
