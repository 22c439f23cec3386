#include "Platform/BackgroundWork.h"
#include "Platform/Dispatch.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {
// Spins the main loop until done is set (a worker is waiting on the main thread meanwhile).
void spinUntil(const std::atomic<bool>& done)
{
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
}

TEST(Dispatch, SyncMainRunsInlineOnTheMainThreadAndHopsFromAWorker)
{
    bool ranInline = false;
    dispatchSyncMain([&] { ranInline = isMainThread(); });
    EXPECT_TRUE(ranInline);

    std::atomic<bool> done{false};
    bool ranOnMain = false;
    std::thread worker([&] {
        dispatchSyncMain([&] { ranOnMain = isMainThread(); });
        done = true;
    });
    spinUntil(done);
    worker.join();
    EXPECT_TRUE(ranOnMain);
}

TEST(Dispatch, AsyncMainRunsLaterOnTheMainThread)
{
    std::atomic<bool> done{false};
    bool onMain = false;
    dispatchAsyncGlobal([&] {
        dispatchAsyncMain([&] {
            onMain = isMainThread();
            done = true;
        });
    });
    spinUntil(done);
    EXPECT_TRUE(onMain);
}

TEST(Dispatch, SerialQueueRunsBlocksOneAtATimeInOrder)
{
    SerialQueue queue(QStringLiteral("test.serial"));
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 50; ++i) {
        queue.async([&, i] {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    // A synchronous block waits for everything submitted before it and runs on this thread.
    Qt::HANDLE syncThread = nullptr;
    queue.sync([&] {
        syncThread = QThread::currentThreadId();
        order.push_back(50);
    });
    EXPECT_EQ(syncThread, QThread::currentThreadId());
    EXPECT_FALSE(overlapped.load());
    ASSERT_EQ(order.size(), 51u);
    for (int i = 0; i <= 50; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

TEST(Dispatch, SerialQueueSyncFromMainMayHopToMainWithoutDeadlock)
{
    SerialQueue queue(QStringLiteral("test.serial.main"));
    bool reachedMain = false;
    queue.sync([&] { dispatchSyncMain([&] { reachedMain = isMainThread(); }); });
    EXPECT_TRUE(reachedMain);
}

TEST(BackgroundWork, DeliversTheResultOnTheMainThreadOnlyWhileTheReceiverLives)
{
    std::atomic<bool> done{false};
    bool deliveredOnMain = false;
    int delivered = 0;
    {
        LifeToken receiver;
        receiver.runInBackground([] { return 42; }, [&](int value) {
            deliveredOnMain = isMainThread();
            delivered = value;
            done = true;
        });
        spinUntil(done);
    }
    EXPECT_TRUE(deliveredOnMain);
    EXPECT_EQ(delivered, 42);

    // The receiver goes while the work runs: the work ends, its result is dropped.
    std::atomic<bool> workDone{false};
    std::atomic<bool> release{false};
    bool lateDelivery = false;
    {
        LifeToken receiver;
        receiver.runInBackground([&] {
            while (!release.load())
                std::this_thread::yield();
            workDone = true;
        }, [&] { lateDelivery = true; });
        receiver.deliverOnMain([&] { lateDelivery = true; });
    }
    release = true;
    spinUntil(workDone);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(lateDelivery);
}

TEST(BackgroundWork, ACallbackGuardedByTheTokenRunsOnlyWhileTheReceiverLives)
{
    QStringList heard;
    std::function<void(const QString&)> callback;
    {
        LifeToken receiver;
        callback = receiver.ifAlive([&](const QString& text) { heard.append(text); });
        callback(QStringLiteral("while alive"));
    }
    callback(QStringLiteral("after the receiver went"));
    EXPECT_EQ(heard, QStringList({QStringLiteral("while alive")}));
}
