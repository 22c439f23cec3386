#pragma once

#include <QSet>
#include <QtGlobal>
#include <memory>

// The processes that own a window of the desktop, as its window manager lists its clients. The
// process manager lists such a process of the user as an application, as it does one started from
// a bundle or a desktop entry: a program started from a terminal is what users look for first.
//
// Only an X11 session has such a list (the window manager's client list); the program installs its
// reader there at start-up (Platform/Ui/X11ClientList). The backend of every other session (Wayland,
// no display) knows no window and answers none. Safe on any thread.
class WindowOwners
{
public:
    virtual ~WindowOwners() = default;

    // The ids of the processes that own a window now; none when it cannot be told.
    virtual QSet<qint64> windowOwnerPids() = 0;
};

// The backend where nothing tells the window owners: none ever. PlatformServices::system()
// makes the program's one; under X11 main hands the window manager's client list instead.
std::unique_ptr<WindowOwners> makeNoWindowOwners();
