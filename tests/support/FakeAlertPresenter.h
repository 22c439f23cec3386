#pragma once

#include "Platform/AlertPresenter.h"
#include "Platform/Dispatch.h"
#include "support/TestPlatform.h"

#include <QList>
#include <atomic>
#include <functional>
#include <mutex>

// Answers alerts as scripted (in order; -1 once the script is used up), records every request and
// whether it was shown on the main thread. Handed to what a test builds; it is also the test's
// installed fake while it lives, for an InstalledAlertPresenter.
class FakeAlertPresenter : public AlertPresenter
{
public:
    explicit FakeAlertPresenter(QList<int> answers = {}) : m_answers(std::move(answers)) { slot().store(this); }
    ~FakeAlertPresenter() override { slot().store(nullptr); }

    // The fake made last, while it lives; nullptr once it is gone.
    static AlertPresenter* installed() { return slot().load(); }

    // Runs while an alert is up, before it is answered: what the user might do meanwhile.
    std::function<void()> whileShown;

    int runModal(const AlertRequest& request) override
    {
        if (whileShown)
            whileShown();
        std::lock_guard lock(m_mutex);
        m_requests.append(request);
        m_shownOnMainThread.append(isMainThread());
        return m_answers.isEmpty() ? -1 : m_answers.takeFirst();
    }

    QList<AlertRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    QList<bool> shownOnMainThread() const
    {
        std::lock_guard lock(m_mutex);
        return m_shownOnMainThread;
    }

private:
    static std::atomic<AlertPresenter*>& slot()
    {
        static std::atomic<AlertPresenter*> installed{nullptr};
        return installed;
    }

    mutable std::mutex m_mutex;
    QList<int> m_answers;
    QList<AlertRequest> m_requests;
    QList<bool> m_shownOnMainThread;
};

// Hands each alert to the FakeAlertPresenter installed at that moment (none: -1): for services a
// test makes before it installs the answers they are to get.
class InstalledAlertPresenter : public AlertPresenter
{
public:
    int runModal(const AlertRequest& request) override
    {
        AlertPresenter* installed = FakeAlertPresenter::installed();
        return installed ? installed->runModal(request) : -1;
    }
};

// The program's services as main builds them, made once per test process, with their alerts
// answered by the FakeAlertPresenter a test installs at the time.
template <class Program>
Program& programWithInstalledAlerts()
{
    static Program* const program = [] {
        static InstalledAlertPresenter alerts;
        return new Program(platformWith({.alerts = &alerts}));
    }();
    return *program;
}
