/*
 * Returns a copy of the stored list made under the lock, so a caller's result stays unchanged when
 * setApplications replaces the list from another thread. Nobody is notified of the replacement;
 * callers see it on their next query.
 */
#pragma once

#include "Platform/RunningApplications.h"

#include <mutex>

// A canned list of running applications, handed to what a test builds.
class FakeRunningApplications : public RunningApplications
{
public:
    explicit FakeRunningApplications(QList<RunningApplication> applications = {}) : m_applications(std::move(applications)) {}

    void setApplications(QList<RunningApplication> applications)
    {
        std::lock_guard lock(m_mutex);
        m_applications = std::move(applications);
    }

    QList<RunningApplication> runningApplications() override
    {
        std::lock_guard lock(m_mutex);
        return m_applications;
    }

private:
    std::mutex m_mutex;
    QList<RunningApplication> m_applications;
};
