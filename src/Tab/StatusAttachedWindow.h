#pragma once

#include "Public/AttachedPanelWindow.h"

class StatusAttachedWindowDelegate;

// The frameless window that carries the status panel: it hangs beside a point on the screen (the
// middle of the status item's lower edge), on a side given by a code of NfAttachedWindowGeometry,
// at a distance, and draws its own background: a rounded panel of translucent white, with a thin
// border on the older systems. Room for an arrow is kept on the side towards the point, though no
// arrow is drawn.
//
// It stays above other windows and out of the task bar, tells its delegate when the pointer enters
// or leaves it and when it stops being the active window, and never closes itself. Main thread.
class StatusAttachedWindow : public AttachedPanelWindow
{
    Q_OBJECT
public:
    // point is on the screen (Qt's coordinates) or, with a window, in that window's. A null view
    // gives no window.
    static StatusAttachedWindow* create(QWidget* view, QPointF point, QWidget* window, int side, double distance);
    static StatusAttachedWindow* create(QWidget* view, QPointF point, int side, double distance)
    {
        return create(view, point, nullptr, side, distance);
    }
    static StatusAttachedWindow* create(QWidget* view, QPointF point)
    {
        return create(view, point, nullptr, NfAttachedWindowGeometry::kAutomaticSide, 0);
    }

    StatusAttachedWindowDelegate* mattachedWDelegate() const { return m_delegate; }
    void setMattachedWDelegate(StatusAttachedWindowDelegate* delegate) { m_delegate = delegate; }

    bool hasArrow() const { return m_geometry.hasArrow(); }
    void setHasArrow(bool flag);

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    StatusAttachedWindow(QWidget* view, QPointF point, QWidget* window, int side, double distance);

    StatusAttachedWindowDelegate* m_delegate = nullptr;
};
