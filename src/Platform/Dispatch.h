#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Our queue model on top of Qt. The main queue is the Qt event loop of the application
// object's thread; the global queue is QThreadPool::globalInstance().

bool isMainThread();

// Runs block later on the main thread.
void dispatchAsyncMain(std::function<void()> block);

// Runs block on the main thread and waits for it. On the main thread itself it runs inline, as a
// synchronous dispatch to the main queue does; from a worker it blocks until the main loop ran it.
void dispatchSyncMain(const std::function<void()>& block);

// Runs block on the global concurrent queue (default priority).
void dispatchAsyncGlobal(std::function<void()> block);

// Runs block on the main thread after delayMs milliseconds.
void dispatchAfter(int delayMs, std::function<void()> block);

// Something that runs a block later, as dispatchAfter does (the program's own); tests give one that
// keeps the blocks until they run them.
using Scheduler = std::function<void(int delayMs, std::function<void()> block)>;

// A serial queue: blocks run one at a time, in the order they were submitted. sync() runs the block
// on the caller's thread once everything submitted before it has run, so a synchronous block may
// itself hop to the main thread without deadlocking when the caller is the main thread.
class SerialQueue
{
public:
    explicit SerialQueue(QString label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return m_label; }
    void sync(const std::function<void()>& block);
    void async(std::function<void()> block);

private:
    void startDrainLocked();
    void drain();

    QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_pending;
    bool m_busy = false;
};
