/*
 * Sets up the status panel's window and passes pointer and activation events on to its delegate.
 * The base class does the placing and holds the geometry, which the constructor fills in before
 * attaching the view. Each event handler also runs QWidget's own handling, and without a delegate
 * nothing more happens.
 */
#include "Tab/StatusAttachedWindow.h"

#include "Public/Colors.h"
#include "Public/CommUti.h"
#include "Tab/StatusAttachedWindowDelegate.h"

#include <QEnterEvent>

StatusAttachedWindow* StatusAttachedWindow::create(QWidget* view, QPointF point, QWidget* window, int side, double distance)
{
    if (!view)
        return nullptr;
    // The window is created without a parent, so the caller has to delete it, as StatusBarView
    // does.
    return new StatusAttachedWindow(view, point, window, side, distance);
}

StatusAttachedWindow::StatusAttachedWindow(QWidget* view, QPointF point, QWidget* window, int side, double distance)
    : AttachedPanelWindow(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint, view, point, window,
                          side, distance, QColor::fromRgbF(1, 1, 1, 0.9), getColor(0, 0, 0, 0.34))
{
    setWindowOpacity(0.99);
    setMouseTracking(true);

    m_geometry.initBorderWidth(CommUti::getSystemVersion() > 1015 ? 0.0f : 1.0f);
    m_geometry.setArrowHeight(10);
    m_geometry.setHasArrow(0);
    m_geometry.setCornerRadius(4);
    m_geometry.setArrowBaseWidth(15);
    attachView();
}

void StatusAttachedWindow::setHasArrow(bool flag)
{
    // The background is rebuilt only when the geometry answers true to the new setting.
    if (m_geometry.setHasArrow(flag ? 1.0f : 0.0f))
        _updateBackground();
}

bool StatusAttachedWindow::event(QEvent* event)
{
    // The delegate may hide this window during the call; the event still goes on to QWidget
    // afterwards.
    if (event->type() == QEvent::WindowDeactivate && m_delegate)
        m_delegate->isHiddenWindow();
    return QWidget::event(event);
}

void StatusAttachedWindow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (m_delegate)
        m_delegate->mouseInWindow(true);
}

void StatusAttachedWindow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_delegate)
        m_delegate->mouseInWindow(false);
}
