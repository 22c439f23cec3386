#include "RightView/QuitApps/Tool/TaskLister.h"

#include "Platform/ProcessTable.h"
#include "Public/AppServices.h"

#include <QCoreApplication>
#include <csignal>

TaskLister::Services TaskLister::Services::from(const AppServices& app)
{
    Services services;
    services.processes = app.processes;
    services.sendSignal = [](const ProcessHandle& process, int signal) { return process.sendSignal(signal); };
    services.ownPid = QCoreApplication::applicationPid();
    return services;
}

TaskLister::TaskLister(Services services) : m_services(std::move(services)) {}

TaskLister::Result TaskLister::listApplications() const
{
    Result result;
    if (!m_services.processes)
        return result;
    for (const ApplicationProcess& process : m_services.processes->applicationProcesses()) {
        if (process.pid <= 1 || process.pid == m_services.ownPid || process.name == QLatin1String(kOwnName))
            continue;
        auto handle = std::make_shared<ProcessHandle>(ProcessHandle::open(process.pid, process.startTime));
        if (!handle->isRunning()) // gone, ending, or the id names another process now
            continue;
        TaskManagerInfo row;
        row.name = process.name;
        row.path = process.path;
        row.iconName = process.iconName;
        row.pID = process.pid;
        row.startTime = process.startTime;
        row.memSize = float(double(process.residentBytes) / 1024.0 / 1024.0);
        row.bIsSelected = true;
        row.handle = std::move(handle);
        result.applications.emplace(row.key(), std::move(row));
    }
    return result;
}

std::vector<qint64> TaskLister::forceQuit(const std::vector<TaskManagerInfo>& rows) const
{
    std::vector<qint64> signalled;
    for (const TaskManagerInfo& row : rows) {
        const ProcessHandle* process = row.handle.get();
        if (row.pID <= 1 || row.pID == m_services.ownPid || !process || !process->isValid() ||
            process->pid() != row.pID || !process->isRunning())
            continue;
        if (m_services.sendSignal && m_services.sendSignal(*process, SIGKILL))
            signalled.push_back(row.pID);
    }
    return signalled;
}
