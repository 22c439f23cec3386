/*
 * Holds threads at a pause switch: changes are made under the mutex, mirrored in an atomic for
 * lock-free checks, and announced to waiters.
 */
#include "RightView/LagFiles/Tool/Progress.h"

#include <chrono>

void Progress::isContinue()
{
    std::lock_guard lock(m_mutex);
    m_isScanPause = !m_isScanPause;
    m_paused.store(m_isScanPause);
    m_cleared.notify_all();
}

void Progress::isPause()
{
    if (!m_paused.load())
        return;
    std::unique_lock lock(m_mutex);
    // The guarded flag decides, so neither a timeout nor a spurious wake-up ends the pause.
    while (m_isScanPause)
        m_cleared.wait_for(lock, std::chrono::seconds(1));
}

bool Progress::isScanPause() const
{
    std::lock_guard lock(m_mutex);
    return m_isScanPause;
}

void Progress::setIsScanPause(bool pause)
{
    std::lock_guard lock(m_mutex);
    m_isScanPause = pause;
    m_paused.store(pause);
    m_cleared.notify_all();
}
