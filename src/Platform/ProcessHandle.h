#pragma once

#include <QtGlobal>
#include <functional>

class ProcessHandle;

// How an engine signals a process it pinned, given to it in its services: answers 0 when the signal
// was sent, else why not (an errno value: ESRCH for a process that is gone, EPERM for one that may
// not be signalled). The program's is ProcessHandle::sendThroughHandle; tests record instead where
// a real signal would reach what is not theirs.
using ProcessSignalSender = std::function<int(const ProcessHandle& process, int signal)>;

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

    // The program's sender: sendSignal, answering the errno.
    static int sendThroughHandle(const ProcessHandle& process, int signal);
    // The one way an engine signals a pinned process: through send, and only while the process
    // still runs. Answers 0 when the signal was sent, ESRCH when the process ended already (it
    // needs no signal), ENOSYS without a sender, else the sender's answer.
    static int signalWhileRunning(const ProcessSignalSender& send, const ProcessHandle& process, int signal);

    // Whether the pinned process has not ended yet (a process that ended and was not yet reaped by
    // its parent counts as ended). An empty handle is not running.
    bool isRunning() const;

private:
    int m_fd = -1;
    qint64 m_pid = 0;
};
