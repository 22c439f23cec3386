/*
 * Exercises the hops between worker threads and the Qt main thread, a serial queue, and the
 * helpers that tie background work to the life of its receiver. The test bodies run on the main
 * thread, so a block sent there from a worker runs only while the test handles events. Where such
 * a delivery is expected, the test therefore loops over processEvents until a flag, a count or a
 * time limit ends the wait. Flags that cross threads are atomic; plain variables are left to the
 * main thread or guarded by the order of the steps.
 */
#include "Platform/BackgroundWork.h"
#include "Platform/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>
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
    // The spin has to come before the join: the worker is blocked in dispatchSyncMain until the
    // main thread handles its block, so joining first would wait forever.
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
            // Set last, so that onMain is already written when the spin ends.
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
            // fetch_add returns the count before the addition, so anything but 0 means another
            // block was still between its addition and its subtraction. The vector has no lock of
            // its own: it relies on the very property tested here.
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
    // 50 blocks from the loop and the synchronous one make 51. This is an ASSERT because the loop
    // below indexes up to 50.
    ASSERT_EQ(order.size(), 51u);
    for (int i = 0; i <= 50; ++i)
        EXPECT_EQ(order[size_t(i)], i);
}

TEST(Dispatch, SerialQueueSyncFromMainMayHopToMainWithoutDeadlock)
{
    SerialQueue queue(QStringLiteral("test.serial.main"));
    bool reachedMain = false;
    // The block of sync runs on the calling thread, here the main thread, so the inner hop runs
    // inline. Handed to a worker, it would wait for a main thread that is itself blocked in sync.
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
        // The spin belongs inside the scope: with the receiver gone the result would be dropped
        // and done would never be set.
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
        // The work holds itself open until release is set, so it certainly ends after the receiver
        // does.
        receiver.runInBackground([&] {
            while (!release.load())
                std::this_thread::yield();
            workDone = true;
        }, [&] { lateDelivery = true; });
        // A second way to deliver, without any work before it. No events are handled before the
        // scope ends, so this block is still pending when the receiver goes and must be dropped as
        // well.
        receiver.deliverOnMain([&] { lateDelivery = true; });
    }
    release = true;
    spinUntil(workDone);
    // workDone is set before the work returns, so a wrong delivery could be posted only after the
    // spin has ended. Handling events for a while longer gives it the chance to show.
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
        // The wrapper outlives the token on purpose: called after the scope it must do nothing, so
        // heard keeps its single entry.
        callback = receiver.ifAlive([&](const QString& text) { heard.append(text); });
        callback(QStringLiteral("while alive"));
    }
    callback(QStringLiteral("after the receiver went"));
    EXPECT_EQ(heard, QStringList({QStringLiteral("while alive")}));
}

namespace {
void spinFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
}

TEST(BackgroundWork, RepeatingWorkRunsOffTheMainThreadDeliversOnItAndStopsWithItsOwner)
{
    std::atomic<int> runs{0};
    std::atomic<bool> workOnMain{false};
    std::vector<int> delivered;
    bool deliveredOnMain = true;
    {
        RepeatingWork sampler;
        sampler.start(
            20,
            [&] {
                workOnMain = workOnMain || isMainThread();
                // Numbers the runs from 1, so the values 1 and 2 at the front of delivered show
                // that the first samples arrive in order with none left out.
                return runs.fetch_add(1) + 1;
            },
            [&](int sample) {
                deliveredOnMain = deliveredOnMain && isMainThread();
                delivered.push_back(sample);
            });
        EXPECT_TRUE(sampler.isRunning());
        QElapsedTimer clock;
        clock.start();
        // The time limit keeps a sampler that delivers nothing from hanging the test; the size
        // check after the scope fails instead.
        while (delivered.size() < 3 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_GE(delivered.size(), 3u);
    EXPECT_EQ(delivered[0], 1);
    EXPECT_EQ(delivered[1], 2);
    EXPECT_FALSE(workOnMain.load());
    EXPECT_TRUE(deliveredOnMain);

    // The owner is gone: no more runs and nothing more delivered.
    const int runsAtEnd = runs.load();
    const size_t deliveredAtEnd = delivered.size();
    // 150 ms is several times the interval of 20 ms, so a sampler that went on would be noticed.
    spinFor(150);
    EXPECT_LE(runs.load(), runsAtEnd + 1); // at most the run that was going on
    EXPECT_EQ(delivered.size(), deliveredAtEnd);
}

TEST(BackgroundWork, RepeatingWorkStoppedFromItsOwnDeliveryRunsNoMore)
{
    std::atomic<int> runs{0};
    RepeatingWork sampler;
    // The delivery stops the sampler that is calling it. Exactly one run is expected in the end,
    // so no second run may start between the first one and its delivery. The 100 ms spent spinning
    // afterwards would leave room for about ten more.
    sampler.start(10, [&] { runs.fetch_add(1); }, [&] { sampler.stop(); });
    QElapsedTimer clock;
    clock.start();
    while (sampler.isRunning() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    spinFor(100);
    EXPECT_FALSE(sampler.isRunning());
    EXPECT_EQ(runs.load(), 1);
}

TEST(BackgroundWork, LatestOnlyRunnerReplacesTheWaitingRequestAndRunsOneAtATime)
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::vector<int> ran;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> lastDone{false};
    // Builds a numbered job. The number is copied because the parameter is gone by the time the
    // job runs; everything else refers to locals of the test. The mutex guards release and ran,
    // while running detects two jobs inside at once.
    const auto request = [&](int value) {
        return [&, value] {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            if (value == 1) { // the first one holds the runner until the others were submitted
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return release; });
            }
            {
                std::lock_guard lock(mutex);
                ran.push_back(value);
            }
            running.fetch_sub(1);
            // Checked after ran was written, so the list already holds 4 when the main thread sees
            // lastDone.
            if (value == 4)
                lastDone = true;
        };
    };

    LatestOnlyRunner runner;
    runner.submit(request(1));
    runner.submit(request(2)); // replaced by 3, then 3 by 4, while 1 runs
    runner.submit(request(3));
    runner.submit(request(4));
    {
        // The flag changes under the mutex with which the waiting job checks it, so the wake-up
        // cannot fall between that check and the wait.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    QElapsedTimer clock;
    clock.start();
    while (!lastDone && clock.elapsed() < 5000)
        QThread::msleep(5);

    std::lock_guard lock(mutex);
    EXPECT_EQ(ran, (std::vector<int>{1, 4}));
    EXPECT_FALSE(overlapped.load());
}

TEST(BackgroundWork, ARelayFlushedHandsItsReportsOverAtOnceInTheirOrder)
{
    QStringList heard;
    bool offMain = false;
    // An interval far longer than the test waits: only the flush can bring the reports.
    const MainThreadRelay<QString> relay(
        [&](const QString& report) {
            offMain = offMain || !isMainThread();
            heard.append(report);
        },
        60000);
    std::thread worker([&relay] {
        relay.post(QStringLiteral("a"));
        relay.post(QStringLiteral("b"));
        relay.flush();
        relay.post(QStringLiteral("c"));
        relay.flush();
    });
    // No events are handled before this join, so post and flush must return without waiting for
    // the main thread; otherwise the test would hang here.
    worker.join();
    QElapsedTimer timer;
    timer.start();
    while (heard.size() < 3 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(heard, QStringList({"a", "b", "c"}));
    EXPECT_FALSE(offMain);
}

TEST(BackgroundWork, ARelaysDeliveredReportsAreLetGoOnThePostingThreadNotOnTheMainThread)
{
    // Counts on which kind of thread a report is destroyed. The destructor runs wherever the last
    // shared pointer to it is dropped, so the two counters tell which side let go last.
    struct Tracked {
        std::atomic<int>* onMain;
        std::atomic<int>* elsewhere;
        ~Tracked() { (isMainThread() ? *onMain : *elsewhere) += 1; }
    };
    // Both counters are declared before the relay and so outlive it: a report it still holds at
    // the end writes to them when it is destroyed.
    std::atomic<int> onMain{0};
    std::atomic<int> elsewhere{0};
    int heard = 0;
    const MainThreadRelay<std::shared_ptr<Tracked>> relay([&](const std::shared_ptr<Tracked>&) { ++heard; }, 60000);
    std::thread first([&] {
        // Built in place by make_shared: a temporary Tracked copied into it would be destroyed
        // here and be counted as well.
        relay.post(std::make_shared<Tracked>(&onMain, &elsewhere));
        relay.post(std::make_shared<Tracked>(&onMain, &elsewhere));
        relay.flush();
    });
    first.join();
    QElapsedTimer timer;
    timer.start();
    while (heard < 2 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(heard, 2);
    EXPECT_EQ(onMain.load() + elsewhere.load(), 0); // kept until the next post

    // The null report only triggers the release and adds nothing to the counters. Both earlier
    // reports must go during this post, on the second thread, which gives 2 elsewhere and 0 on the
    // main thread.
    std::thread second([&] { relay.post(nullptr); });
    second.join();
    EXPECT_EQ(onMain.load(), 0);
    EXPECT_EQ(elsewhere.load(), 2);
}
