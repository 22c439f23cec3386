/*
 * Builds the process manager's rows from the process table and later kills the processes behind
 * chosen rows. A listing filters the table, opens a handle for each process that passes and stores
 * it in the row; a force quit signals through that same handle, so the row itself carries the
 * process's identity from one step to the other. Neither method keeps anything in the lister, so
 * the caller holds the rows between the two calls.
 */
#include "RightView/QuitApps/Tool/TaskLister.h"

#include "Platform/ProcessTable.h"
#include "Platform/WindowOwners.h"
#include "Public/AppServices.h"

#include <QCoreApplication>
#include <cerrno>
#include <csignal>

TaskLister::Services TaskLister::Services::from(const AppServices& app)
{
    Services services;
    services.processes = app.processes;
    services.windows = app.windowOwners;
    services.sendSignal = &ProcessHandle::sendThroughHandle;
    services.ownPid = QCoreApplication::applicationPid();
    return services;
}

TaskLister::TaskLister(Services services) : m_services(std::move(services)) {}

TaskLister::Result TaskLister::listApplications() const
{
    Result result;
    if (!m_services.processes)
        return result;
    // Without a window source the set is empty, and the process table alone decides what counts as
    // an application.
    const QSet<qint64> windowOwners = m_services.windows ? m_services.windows->windowOwnerPids() : QSet<qint64>();
    for (const ApplicationProcess& process : m_services.processes->applicationProcesses(windowOwners)) {
        if (process.pid <= 1 || process.pid == m_services.ownPid || process.name == QLatin1String(kOwnName))
            continue;
        // The start time goes in with the id, since the id alone could have passed to another
        // process after the table was read. The handle is shared because rows get copied.
        auto handle = std::make_shared<ProcessHandle>(ProcessHandle::open(process.pid, process.startTime));
        if (!handle->isRunning()) // gone, ending, or the id names another process now
            continue;
        TaskManagerInfo row;
        row.name = process.name;
        row.path = process.path;
        row.iconName = process.iconName;
        row.pID = process.pid;
        row.startTime = process.startTime;
        // Bytes to MiB, divided as double to keep the fraction: 1572864 bytes give 1.5.
        row.memSize = float(double(process.residentBytes) / 1024.0 / 1024.0);
        row.bIsSelected = true;
        row.handle = std::move(handle);
        // std::move is only a cast here, so key() still reads an intact row whichever argument is
        // evaluated first.
        result.applications.emplace(row.key(), std::move(row));
    }
    return result;
}

TaskLister::QuitResult TaskLister::forceQuit(const std::vector<TaskManagerInfo>& rows) const
{
    QuitResult result;
    for (const TaskManagerInfo& row : rows) {
        const ProcessHandle* process = row.handle.get();
        // EINVAL is this method's own answer for a row that does not match its handle; no signal
        // was tried for it.
        if (row.pID <= 1 || row.pID == m_services.ownPid || !process || !process->isValid() || process->pid() != row.pID) {
            result.failed.push_back({row.key(), row.name, EINVAL});
            continue;
        }
        // A process that ended by itself needs no signal; its row goes all the same.
        const int error = ProcessHandle::signalWhileRunning(m_services.sendSignal, *process, SIGKILL);
        // ESRCH means there is no such process any more, which is the outcome the user asked for.
        if (error == 0 || error == ESRCH)
            result.quit.push_back(row.key());
        else
            result.failed.push_back({row.key(), row.name, error});
    }
    return result;
}
