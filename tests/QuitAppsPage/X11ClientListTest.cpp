// The window manager's client list on a display of the test's own: the ids of the processes that
// own the listed windows, of this machine's clients only.
#include "Platform/Ui/X11ClientList.h"

#include <QElapsedTimer>
#include <QProcess>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits.h>
#include <optional>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// A virtual display (Xvfb) and a client on it that plays the window manager: it keeps the client
// list on the root window.
class VirtualDisplay
{
public:
    VirtualDisplay()
    {
        // Xvfb takes a free display and writes its number to the descriptor named once it listens.
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
        if (!m_server.waitForStarted(5000))
            return;
        QByteArray number;
        QElapsedTimer waited;
        waited.start();
        while (!number.contains('\n') && waited.elapsed() < 20000) {
            m_server.waitForReadyRead(200);
            number += m_server.readAllStandardOutput();
        }
        if (!number.contains('\n'))
            return;
        name = ':' + number.trimmed();
        m_connection = xcb_connect(name.constData(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~VirtualDisplay()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_server.terminate();
        m_server.waitForFinished();
    }

    bool isReady() const { return m_root != 0; }

    // A window whose client says it is process pid on the machine named (nothing: unsaid).
    xcb_window_t window(std::optional<uint32_t> pid, const QByteArray& machine)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        if (pid)
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &*pid);
        if (!machine.isEmpty())
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                                uint32_t(machine.size()), machine.constData());
        sync();
        return window;
    }

    void setClientList(const std::vector<xcb_window_t>& windows)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
                            uint32_t(windows.size()), windows.data());
        sync();
    }
    void removeClientList()
    {
        xcb_delete_property(m_connection, m_root, atom("_NET_CLIENT_LIST"));
        sync();
    }

    QByteArray name;

private:
    xcb_atom_t atom(const char* atomName)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(atomName)), atomName), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    }
    // Every request sent so far has been handled once a reply to a later one comes.
    void sync() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    QProcess m_server;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

QByteArray hostName()
{
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    return QByteArray(host);
}

} // namespace

TEST(X11ClientList, TheListedWindowsOfThisMachinesClientsGiveTheirOwners)
{
    VirtualDisplay display;
    ASSERT_TRUE(display.isReady()) << "Xvfb did not start";
    const QByteArray here = hostName();
    display.setClientList({display.window(4242, here), display.window(4343, "elsewhere.example"), display.window(std::nullopt, here),
                           display.window(4444, QByteArray()), display.window(0, here)});
    display.window(4545, here); // not a client the window manager lists (a menu, a tool tip)

    X11ClientList reader(display.name);
    EXPECT_EQ(reader.windowOwnerPids(), (QSet<qint64>{4242, 4444}));

    display.removeClientList(); // no window manager that keeps the list
    EXPECT_EQ(reader.windowOwnerPids(), QSet<qint64>{});
}

TEST(X11ClientList, ADisplayThatCannotBeReachedKnowsNoWindow)
{
    X11ClientList reader(":65000");
    EXPECT_EQ(reader.windowOwnerPids(), QSet<qint64>{});
}
