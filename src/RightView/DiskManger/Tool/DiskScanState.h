#pragma once

#include "Platform/Dispatch.h"

#include <functional>
#include <memory>

// When the disk page may start a volume scan. One scan at a time, and one start every 2 s at most
// (an action that changed the volumes may let the next one start at once). A scan asked for while
// one runs, within the 2 s or while a dialog holds the list, is remembered and run once, as soon as
// it may start: a request is never dropped. A scan that got no answer (the volume list was being
// read already, less than a second ago, or the disk utility did not answer in time) is asked for
// once more a second later. Main thread only.
class DiskScanState
{
public:
    using Scheduler = ::Scheduler;

    static constexpr int throttleMs = 2000;
    static constexpr int retryMs = 1000;

    // startScan starts a scan whose completion calls scanFinished. scheduleAfter runs a block later
    // on the main thread.
    DiskScanState(Scheduler scheduleAfter, std::function<void()> startScan);

    void request();
    // The running scan's own completion; answered is false when the scan got no volume list.
    void scanFinished(bool answered);
    // Lets the next scan start now instead of 2 s after the last start (after a mount or a format).
    void clearThrottle();
    // While held (a dialog that acts on a listed volume is open), no scan starts; requests wait.
    void hold();
    void release();

    bool isScanning() const { return m_scanning; }
    bool isThrottled() const { return m_throttled; }
    bool isPending() const { return m_pending; }
    bool isHeld() const { return m_holds > 0; }

private:
    void tryStart();

    Scheduler m_scheduleAfter;
    std::function<void()> m_startScan;
    bool m_scanning = false;
    bool m_throttled = false;
    bool m_pending = false;
    bool m_retried = false;
    int m_holds = 0;
    int m_generation = 0; // the start whose 2 s timer may clear the throttle
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
};
