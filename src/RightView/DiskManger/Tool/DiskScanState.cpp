/*
 * Gates scan starts with a pending flag and three blockers: a running scan, the throttle and
 * holds. Each event that lifts a blocker calls tryStart again, which is how a waiting request gets
 * run.
 */
#include "RightView/DiskManger/Tool/DiskScanState.h"

DiskScanState::DiskScanState(Scheduler scheduleAfter, std::function<void()> startScan)
    : m_scheduleAfter(std::move(scheduleAfter)), m_startScan(std::move(startScan))
{
}

void DiskScanState::request()
{
    m_pending = true;
    tryStart();
}

void DiskScanState::tryStart()
{
    if (!m_pending || m_scanning || m_throttled || m_holds > 0)
        return;
    m_pending = false;
    m_scanning = true;
    m_throttled = true;
    const int generation = ++m_generation;
    // A timer may outlive this object; the weak pointer tells the block so before it touches a
    // member.
    std::weak_ptr<char> alive = m_alive;
    m_scheduleAfter(throttleMs, [this, alive, generation] {
        if (!alive.lock() || generation != m_generation)
            return;
        m_throttled = false;
        tryStart();
    });
    // Comes last, so the flags are already set if the scan finishes within this call.
    m_startScan();
}

void DiskScanState::scanFinished(bool answered)
{
    m_scanning = false;
    if (answered) {
        m_retried = false;
    } else if (!m_retried) {
        m_retried = true;
        std::weak_ptr<char> alive = m_alive;
        m_scheduleAfter(retryMs, [this, alive] {
            if (alive.lock())
                request();
        });
    }
    tryStart();
}

void DiskScanState::clearThrottle()
{
    ++m_generation; // the running timer no longer clears a later start's throttle
    m_throttled = false;
    tryStart();
}

void DiskScanState::hold()
{
    ++m_holds;
}

void DiskScanState::release()
{
    if (m_holds > 0 && --m_holds == 0)
        tryStart();
}
