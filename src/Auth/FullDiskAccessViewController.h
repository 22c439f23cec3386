#pragma once

#include <QPointer>

class PermissionPromptWindow;
class Workspace;

// The prompt that asks the user to grant the program full disk access. Its caller runs it
// application-modally and reads the answer: 1 when the user went to the system settings (the
// caller then gives up its action), 0 when the user closed the window (the caller goes on without
// full disk access).
class FullDiskAccessViewController
{
public:
    enum Answer { Closed = 0, SettingsOpened = 1 };

    explicit FullDiskAccessViewController(Workspace& workspace); // opens the system settings through workspace
    ~FullDiskAccessViewController();
    FullDiskAccessViewController(const FullDiskAccessViewController&) = delete;
    FullDiskAccessViewController& operator=(const FullDiskAccessViewController&) = delete;

    // The prompt's window; the first call builds it.
    PermissionPromptWindow* window();

    // Centres the window and runs it application-modally; answers how it ended.
    int runModal();

    // The window's close button: ends the modal run with 0 and closes the window.
    void closeWindow();
    // The settings button: ends the modal run with 1, closes the window and opens the system
    // settings at the full-disk-access list. Does nothing where the system has no such list.
    void openSetView();

private:
    Workspace& m_workspace;
    QPointer<PermissionPromptWindow> m_window;
};
