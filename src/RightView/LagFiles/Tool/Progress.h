#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// The large-file finder's pause switch: the page owns one and hands it to every scan it runs. A
// scan's worker waits in isPause while the switch is set, looking again at least every second; a
// pause outlives the scan that was paused, so a new scan started while it is set waits at its first
// entry.
class Progress
{
public:
    Progress() = default;
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Flips the switch.
    void isContinue();
    // Returns at once when the switch is clear; otherwise waits until it is.
    void isPause();
    // Whether the switch is set.
    bool getProgress() const { return isScanPause(); }
    // The same without the lock, for the worker's every entry.
    bool isSet() const { return m_paused.load(); }
    bool isScanPause() const;
    void setIsScanPause(bool pause);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cleared;
    bool m_isScanPause = false;
    // The same, read without the lock on the worker's every entry.
    std::atomic<bool> m_paused{false};
};
