#pragma once

// How the status panel calls the status item back. Main thread.
class StatusViewDelegate
{
public:
    virtual ~StatusViewDelegate() = default;
    // Close the panel, then bring the main window forward.
    virtual void showMainWindow() = 0;
    // Close the panel.
    virtual void cleanWindow() = 0;
    // Show the process manager page.
    virtual void freeUpButtonAction() = 0;
    // Show the junk cleaner page.
    virtual void optimizeButtonAction() = 0;
};
