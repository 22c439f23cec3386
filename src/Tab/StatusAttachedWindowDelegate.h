#pragma once

// How the status panel's window tells its owner about the pointer and the focus. Main thread.
class StatusAttachedWindowDelegate
{
public:
    virtual ~StatusAttachedWindowDelegate() = default;
    // The pointer entered (true) or left (false) the window.
    virtual void mouseInWindow(bool inside) = 0;
    // The window stopped being the active window: the owner checks whether the panel should close.
    virtual void isHiddenWindow() = 0;
};
