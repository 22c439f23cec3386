#include "Platform/ProcessHandle.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <cerrno>
#include <poll.h>
// glibc 2.36's header declares the pidfd calls without C linkage.
extern "C" {
#include <sys/pidfd.h>
}
#include <unistd.h>
#include <utility>

ProcessHandle::~ProcessHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_pid(std::exchange(other.m_pid, 0))
{
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_pid = std::exchange(other.m_pid, 0);
    }
    return *this;
}

quint64 ProcessHandle::startTimeOf(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses, so the fields are
    // counted from the last ")". The start time is field 22, the 20th after the name.
    const QByteArray line = stat.read(4096);
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return 0;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    if (fields.size() < 20)
        return 0;
    bool ok = false;
    const quint64 start = fields.at(19).toULongLong(&ok);
    return ok ? start : 0;
}

ProcessHandle ProcessHandle::open(qint64 pid, quint64 startTime)
{
    ProcessHandle handle;
    if (pid <= 1 || pid == qint64(::getpid()) || pid != qint64(pid_t(pid)))
        return handle;
    const int fd = ::pidfd_open(pid_t(pid), 0);
    if (fd < 0)
        return handle;
    // The pidfd names whichever process had the id when it was opened: it is the one that was
    // found only when it started when that one did.
    if (startTime != 0 && startTimeOf(pid) != startTime) {
        ::close(fd);
        return handle;
    }
    handle.m_fd = fd;
    handle.m_pid = pid;
    return handle;
}

bool ProcessHandle::sendSignal(int signal) const
{
    return m_fd >= 0 && ::pidfd_send_signal(m_fd, signal, nullptr, 0) == 0;
}

bool ProcessHandle::isRunning() const
{
    if (m_fd < 0)
        return false;
    // A pidfd becomes readable once its process has ended.
    pollfd entry{m_fd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready == 0;
}
