/*
 * Answers each query with the whole stored list, whatever set the caller passes, so a test stores
 * just the entries it expects back. The lock lets setProcesses replace the list while another
 * thread queries.
 */
#pragma once

#include "Platform/ProcessTable.h"

#include <mutex>

// A canned table of application processes, handed to what a test builds.
class FakeProcessTable : public ProcessTable
{
public:
    explicit FakeProcessTable(QList<ApplicationProcess> processes = {}) : m_processes(std::move(processes)) {}

    void setProcesses(QList<ApplicationProcess> processes)
    {
        std::lock_guard lock(m_mutex);
        m_processes = std::move(processes);
    }

    QList<ApplicationProcess> applicationProcesses(const QSet<qint64>&) override
    {
        std::lock_guard lock(m_mutex);
        return m_processes;
    }

private:
    std::mutex m_mutex;
    QList<ApplicationProcess> m_processes;
};
