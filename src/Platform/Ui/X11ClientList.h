#pragma once

#include "Platform/WindowOwners.h"

#include <QByteArray>
#include <cstdint>
#include <mutex>

struct xcb_connection_t;

// The window owners of an X11 session: the windows of the window manager's client list
// ("_NET_CLIENT_LIST" on the root window), each by the process id its client gives it
// ("_NET_WM_PID"). An id is taken only from a client of this machine: one whose "WM_CLIENT_MACHINE"
// names another host (a program shown from afar) gives the id of a process over there. The reader
// holds a connection of its own to the display for its whole life; a display that cannot be reached,
// or a window manager that keeps no client list, knows no window.
class X11ClientList final : public WindowOwners
{
public:
    // Connects to the display named ("" for the one the DISPLAY variable names).
    explicit X11ClientList(const QByteArray& displayName = {});
    ~X11ClientList() override;
    X11ClientList(const X11ClientList&) = delete;
    X11ClientList& operator=(const X11ClientList&) = delete;

    QSet<qint64> windowOwnerPids() override;

private:
    std::mutex m_mutex;
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_clientList = 0; // the atoms, 0 when unknown
    std::uint32_t m_windowPid = 0;
    QByteArray m_hostName;
};
