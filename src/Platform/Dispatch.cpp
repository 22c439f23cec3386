/*
 * Hands blocks to the Qt main loop or the global thread pool, and builds SerialQueue on that pool.
 * In the queue, m_busy marks that a drain or a sync block owns it; m_mutex guards that flag and
 * m_pending, and m_idle wakes those waiting for the queue to fall idle.
 */
#include "Platform/Dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

bool isMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void dispatchAsyncMain(std::function<void()> block)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        block();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(block), Qt::QueuedConnection);
}

void dispatchSyncMain(const std::function<void()>& block)
{
    if (isMainThread()) {
        block();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), block, Qt::BlockingQueuedConnection);
}

void dispatchAsyncGlobal(std::function<void()> block)
{
    QThreadPool::globalInstance()->start(std::move(block));
}

void dispatchAfter(int delayMs, std::function<void()> block)
{
    // The timer is started from the main thread because it needs a running event loop, so the
    // delay counts from when that loop reaches this block.
    dispatchAsyncMain([delayMs, block = std::move(block)]() mutable {
        QTimer::singleShot(delayMs, QCoreApplication::instance(), std::move(block));
    });
}

SerialQueue::SerialQueue(QString label) : m_label(std::move(label)) {}

SerialQueue::~SerialQueue()
{
    // A drain on the pool uses this object, so destruction waits until none is running or due.
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_busy && m_pending.empty(); });
}

void SerialQueue::sync(const std::function<void()>& block)
{
    {
        std::unique_lock lock(m_mutex);
        // A block of this queue must not call sync on it: m_busy stays true until that block
        // returns, so the wait would never end.
        m_idle.wait(lock, [this] { return !m_busy && m_pending.empty(); });
        m_busy = true;
    }
    // As a destructor this also runs when block throws. Blocks queued during the sync started no
    // drain, so one is started here.
    struct Release {
        SerialQueue* queue;
        ~Release()
        {
            std::lock_guard lock(queue->m_mutex);
            queue->m_busy = false;
            if (!queue->m_pending.empty())
                queue->startDrainLocked();
            queue->m_idle.notify_all();
        }
    } release{this};
    block();
}

void SerialQueue::async(std::function<void()> block)
{
    std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(block));
    if (!m_busy)
        startDrainLocked();
}

void SerialQueue::startDrainLocked()
{
    // Set before the pool thread runs, so a second async in between does not start a second drain.
    m_busy = true;
    QThreadPool::globalInstance()->start([this] { drain(); });
}

void SerialQueue::drain()
{
    std::unique_lock lock(m_mutex);
    while (!m_pending.empty()) {
        std::function<void()> block = std::move(m_pending.front());
        m_pending.pop_front();
        // Unlocked while the block runs, so it can itself call async; the loop then picks up what
        // it added.
        lock.unlock();
        block();
        lock.lock();
    }
    m_busy = false;
    m_idle.notify_all();
}
