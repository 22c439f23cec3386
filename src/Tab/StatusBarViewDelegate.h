#pragma once

// How the status item calls the application back. Main thread.
class StatusBarViewDelegate
{
public:
    virtual ~StatusBarViewDelegate() = default;

    // Asked before the panel opens: refresh the start volume's name and free space on the view.
    virtual void getSystemInfo() = 0;
    // Bring the main window to the front.
    virtual void showMainWindow() = 0;
    // Show the process manager page.
    virtual void freeUpButtonAction() = 0;
    // Show the junk cleaner page.
    virtual void optimizeButtonAction() = 0;
};
