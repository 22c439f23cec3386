/*
 * Owns one folder descriptor, with -1 for none, and closes it when it is replaced or destroyed; a
 * move leaves the source at -1.
 */
#include "Platform/OpenFolder.h"

#include <unistd.h>
#include <utility>

OpenFolder::~OpenFolder() { close(); }

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_identity(other.m_identity)
{
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_identity = other.m_identity;
    }
    return *this;
}

// The held folder is closed first, so fd must not be the descriptor already held here.
void OpenFolder::adopt(int fd, QByteArray path, const ItemIdentity& identity)
{
    close();
    m_fd = fd;
    m_path = std::move(path);
    m_identity = identity;
}

void OpenFolder::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
