#include "Platform/ProcessHandle.h"

#include "Platform/ProcessStat.h"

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
    const std::optional<ProcessStat> stat = ProcessStat::read(pid);
    return stat ? stat->startTime : 0;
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

bool ProcessHandle::sendSignal(int signal, int* error) const
{
    const int result = m_fd < 0 ? EBADF : ::pidfd_send_signal(m_fd, signal, nullptr, 0) == 0 ? 0 : errno;
    if (error)
        *error = result;
    return result == 0;
}

int ProcessHandle::sendThroughHandle(const ProcessHandle& process, int signal)
{
    int error = 0;
    process.sendSignal(signal, &error);
    return error;
}

int ProcessHandle::signalWhileRunning(const ProcessSignalSender& send, const ProcessHandle& process, int signal)
{
    if (!process.isRunning())
        return ESRCH;
    return send ? send(process, signal) : ENOSYS;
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
