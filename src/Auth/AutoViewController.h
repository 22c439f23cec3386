#pragma once

#include <QPointer>

class PermissionPromptWindow;

// The prompt that asks the user to let the program control other applications (automation). Its
// settings button opens the system settings at the automation list and leaves the prompt open.
class AutoViewController
{
public:
    AutoViewController();
    ~AutoViewController();
    AutoViewController(const AutoViewController&) = delete;
    AutoViewController& operator=(const AutoViewController&) = delete;

    PermissionPromptWindow* window();
    int runModal();

    // The window's close button: ends the modal run and closes the window.
    void closeWindow();
    // Opens the system settings at the automation list, where the system has one.
    void openSetView();

    static const QString settingsPaneUrl;

private:
    QPointer<PermissionPromptWindow> m_window;
};
