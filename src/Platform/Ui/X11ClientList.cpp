/*
 * Asks the X server which local processes own the windows that the window manager lists. The
 * constructor connects, finds the root window and looks up the two property names, returning early
 * when a step fails. windowOwnerPids checks those results on each call and answers an empty set
 * when one is lacking. Its mutex lets one query at a time run.
 */
#include "Platform/Ui/X11ClientList.h"

#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// More windows than a desktop shows; a longer list is read this far.
constexpr uint32_t kMostWindows = 8192;

std::uint32_t atomNamed(xcb_connection_t* connection, const char* name)
{
    // The 0 lets the server create a name it does not know yet, so none is the answer only when
    // the request itself fails. The reply is the caller's to free, and free accepts null.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const std::uint32_t atom = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The 32-bit values of a property reply of the given type, or none.
std::vector<std::uint32_t> values32(xcb_get_property_reply_t* reply, xcb_atom_t type)
{
    // A window without the property answers with type none and format 0, which ends here as well.
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    // The length is in bytes, four for each value.
    const int count = xcb_get_property_value_length(reply) / 4;
    return std::vector<std::uint32_t>(data, data + count);
}

} // namespace

X11ClientList::X11ClientList(const QByteArray& displayName)
{
    int screenNumber = 0;
    m_connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    // xcb_connect gives a connection object even on failure; it still has to be released, which
    // the destructor does.
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps to the screen that the display name selects; rem falls to 0 when there are fewer
    // screens.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    m_root = screens.data->root;
    m_clientList = atomNamed(m_connection, "_NET_CLIENT_LIST");
    m_windowPid = atomNamed(m_connection, "_NET_WM_PID");
    // The zeroed array and the byte held back keep the name terminated even when it fills the
    // buffer.
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        m_hostName = QByteArray(host);
}

X11ClientList::~X11ClientList()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

QSet<qint64> X11ClientList::windowOwnerPids()
{
    std::lock_guard lock(m_mutex);
    QSet<qint64> owners;
    if (!m_connection || xcb_connection_has_error(m_connection) || !m_root || !m_clientList || !m_windowPid)
        return owners;
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, m_clientList, XCB_ATOM_WINDOW, 0, kMostWindows), nullptr);
    const std::vector<std::uint32_t> windows = values32(list, XCB_ATOM_WINDOW);
    std::free(list);

    // Every question is sent before the first answer is waited for.
    struct Asked {
        xcb_get_property_cookie_t pid;
        xcb_get_property_cookie_t machine;
    };
    // Fifty windows make a hundred questions, which cost about one round trip this way instead of
    // a hundred.
    std::vector<Asked> asked;
    asked.reserve(windows.size());
    // Lengths count 32-bit units: 1 is a single process id, 64 leaves room for 256 bytes of host
    // name.
    for (const std::uint32_t window : windows)
        asked.push_back({xcb_get_property(m_connection, 0, window, m_windowPid, XCB_ATOM_CARDINAL, 0, 1),
                         xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 0, 64)});
    for (const Asked& question : asked) {
        // A window that went meanwhile answers with an error, which is dropped here.
        xcb_get_property_reply_t* pid = xcb_get_property_reply(m_connection, question.pid, nullptr);
        xcb_get_property_reply_t* machine = xcb_get_property_reply(m_connection, question.machine, nullptr);
        const std::vector<std::uint32_t> value = values32(pid, XCB_ATOM_CARDINAL);
        // A process id means something only on its own host, so a window naming another host is
        // left out. One that names none counts as local.
        bool local = true;
        if (machine && machine->type == XCB_ATOM_STRING && machine->format == 8) {
            QByteArray name(static_cast<const char*>(xcb_get_property_value(machine)), xcb_get_property_value_length(machine));
            // A client may store the terminating zero with its name, which would spoil the
            // comparison.
            while (name.endsWith('\0'))
                name.chop(1);
            local = name == m_hostName;
        }
        // The set keeps one entry for a process with several windows.
        if (value.size() == 1 && value.front() > 0 && local)
            owners.insert(qint64(value.front()));
        std::free(pid);
        std::free(machine);
    }
    return owners;
}
