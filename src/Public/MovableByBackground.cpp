/*
 * Lets a window be dragged by its own surface through an event filter. A left press first asks the
 * window system to move the window; if that is refused, the filter follows the mouse itself until
 * release.
 */
#include "Public/MovableByBackground.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

void MovableByBackground::install(QWidget* window)
{
    // The window is the filter's parent and deletes it.
    if (window)
        new MovableByBackground(window);
}

MovableByBackground::MovableByBackground(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool MovableByBackground::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        QWindow* handle = m_window->windowHandle();
        if (handle && handle->startSystemMove())
            return true;
        m_dragging = true;
        // A press at (500, 300) on a window at (400, 250) stores (100, 50); moving the mouse to
        // (520, 310) then puts the window at (420, 260).
        m_pressOffset = press->globalPosition().toPoint() - m_window->pos();
        return true;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            m_window->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_pressOffset);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}
