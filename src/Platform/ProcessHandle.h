#pragma once

#include <QtGlobal>

// A running process, pinned when it was found so that a signal reaches that process and never a
// later one that was given the same id (a pidfd). Ids 1 and below and this process itself are never
// taken, so no signal from a handle can reach every process of the user or the program itself.
class ProcessHandle
{
public:
    ProcessHandle() = default;
    ~ProcessHandle();
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    // The process pid, when it still runs and is the one that started at startTime (the kernel's
    // clock ticks since boot, as startTimeOf answers; 0 takes whichever process has the id now).
    // An empty handle otherwise.
    static ProcessHandle open(qint64 pid, quint64 startTime);

    // When the process with this id started; 0 when there is none.
    static quint64 startTimeOf(qint64 pid);

    bool isValid() const { return m_fd >= 0; }
    qint64 pid() const { return m_pid; }

    // Sends the signal to the pinned process. False for an empty handle (EBADF) or a process that
    // is gone (ESRCH) or may not be signalled (EPERM); error, when given, gets why.
    bool sendSignal(int signal, int* error = nullptr) const;

    // Whether the pinned process has not ended yet (a process that ended and was not yet reaped by
    // its parent counts as ended). An empty handle is not running.
    bool isRunning() const;

private:
    int m_fd = -1;
    qint64 m_pid = 0;
};
