#pragma once

#include <QPointer>

class PermissionPromptWindow;
class Workspace;

// The prompt that asks the user to let the program control other applications (automation). Its
// settings button opens the system settings at the automation list and leaves the prompt open.
class AutoViewController
{
public:
    explicit AutoViewController(Workspace& workspace); // opens the system settings through workspace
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
    Workspace& m_workspace;
    QPointer<PermissionPromptWindow> m_window;
};
