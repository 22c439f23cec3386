#pragma once

// Running code as a page's worker does: on a thread of its own, while the main loop keeps turning
// so that what the worker hands to the main thread (prompts, reports) is served.

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <thread>

inline void onWorker(const std::function<void()>& body)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        body();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
}
