#pragma once

#include "Platform/Dispatch.h"

#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// The one way a page hands work to the background: run it on the global queue, then deliver its
// result on the main thread, but only while the receiver still lives.
//
// A receiver owns a LifeToken as a member (declared last, so it dies first). Everything delivered
// through the token is dropped once the receiver is gone; the work itself still runs to its end, so
// it must not touch the receiver, only what it was given. Work that delivers several results (rows
// found one by one) takes a LifeWatch, a copy that may outlive the receiver.

class LifeWatch
{
public:
    explicit LifeWatch(std::weak_ptr<char> alive) : m_alive(std::move(alive)) {}

    // Runs block on the main thread later, if the owner still lives then. Any thread.
    void deliverOnMain(std::function<void()> block) const
    {
        dispatchAsyncMain([alive = m_alive, block = std::move(block)] {
            if (alive.lock())
                block();
        });
    }

private:
    std::weak_ptr<char> m_alive;
};

class LifeToken
{
public:
    LifeToken() : m_alive(std::make_shared<char>(0)) {}
    LifeToken(const LifeToken&) = delete;
    LifeToken& operator=(const LifeToken&) = delete;

    // A watch of the owner's life, to hand to work that runs on another thread.
    LifeWatch watch() const { return LifeWatch(m_alive); }

    // Runs block on the main thread later, if the owner still lives then. Any thread, as long as
    // the owner is known to live at the call (elsewhere, use a LifeWatch).
    void deliverOnMain(std::function<void()> block) const { watch().deliverOnMain(std::move(block)); }

    // fn, wrapped to do nothing once the owner is gone: for a callback that someone else calls
    // later, such as an engine's progress sink. The wrapper is called on the main thread, where the
    // owner is destroyed.
    template <typename Fn>
    auto ifAlive(Fn fn) const
    {
        return [alive = std::weak_ptr<char>(m_alive), fn = std::move(fn)](auto&&... args) {
            if (alive.lock())
                fn(std::forward<decltype(args)>(args)...);
        };
    }

    // Runs work on the global queue; then, on the main thread and only while the owner lives,
    // deliver(result) (or deliver() for work that answers nothing).
    template <typename Work, typename Deliver>
    void runInBackground(Work work, Deliver deliver) const
    {
        dispatchAsyncGlobal([alive = std::weak_ptr<char>(m_alive), work = std::move(work),
                             deliver = std::move(deliver)]() mutable {
            if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
                work();
                dispatchAsyncMain([alive, deliver = std::move(deliver)]() mutable {
                    if (alive.lock())
                        deliver();
                });
            } else {
                auto result = std::make_shared<std::invoke_result_t<Work&>>(work());
                dispatchAsyncMain([alive, deliver = std::move(deliver), result]() mutable {
                    if (alive.lock())
                        deliver(std::move(*result));
                });
            }
        });
    }

private:
    std::shared_ptr<char> m_alive;
};

// Work repeated every intervalMs off the main thread, each result delivered on the main thread: a
// sampler that a page or panel shows while it is open. The next run starts intervalMs after the
// previous result was delivered, so slow work never piles up. Owned by the receiver as a member
// (declared after what deliver touches); stop() or the owner's end stops it, and a run still going
// then finishes on its worker with its result dropped. Main thread only.
class RepeatingWork
{
public:
    RepeatingWork()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_run)
                m_run();
        });
    }
    RepeatingWork(const RepeatingWork&) = delete;
    RepeatingWork& operator=(const RepeatingWork&) = delete;
    ~RepeatingWork() { stop(); }

    // Runs work now and then every intervalMs until stopped; replaces what was started before.
    template <typename Work, typename Deliver>
    void start(int intervalMs, Work work, Deliver deliver)
    {
        stop();
        m_life = std::make_unique<LifeToken>();
        m_timer.setInterval(intervalMs);
        m_run = [this, work = std::move(work), deliver = std::move(deliver)] {
            m_life->runInBackground(work, [this, deliver, token = m_life.get()](auto&&... result) {
                deliver(std::forward<decltype(result)>(result)...);
                if (m_life.get() == token) // neither stopped nor started anew by deliver
                    m_timer.start();
            });
        };
        m_run();
    }

    void stop()
    {
        m_timer.stop();
        m_run = nullptr;
        m_life.reset();
    }

    bool isRunning() const { return m_life != nullptr; }

private:
    QTimer m_timer;
    std::function<void()> m_run;
    std::unique_ptr<LifeToken> m_life;
};

// Runs requests one at a time off the main thread, where only the latest request matters (a slider
// that sets the brightness or the volume): a request made while one runs replaces the one waiting,
// so at most one waits and the last one made is always run. Owned by the receiver as a member;
// when it goes, a waiting request is dropped and a running one finishes. Any thread.
class LatestOnlyRunner
{
public:
    LatestOnlyRunner() : m_state(std::make_shared<State>()) {}
    LatestOnlyRunner(const LatestOnlyRunner&) = delete;
    LatestOnlyRunner& operator=(const LatestOnlyRunner&) = delete;
    ~LatestOnlyRunner()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->waiting.reset();
    }

    void submit(std::function<void()> work)
    {
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->running) {
                m_state->waiting = std::move(work);
                return;
            }
            m_state->running = true;
        }
        dispatchAsyncGlobal([state = m_state, work = std::move(work)]() mutable {
            for (;;) {
                work();
                std::lock_guard lock(state->mutex);
                if (!state->waiting) {
                    state->running = false;
                    return;
                }
                work = std::move(*state->waiting);
                state->waiting.reset();
            }
        });
    }

private:
    struct State
    {
        std::mutex mutex;
        bool running = false;
        std::optional<std::function<void()>> waiting;
    };
    std::shared_ptr<State> m_state;
};

// Hands reports made on a worker to a receiver on the main thread, gathered: the first report of a
// batch schedules one delivery intervalMs later, which hands over everything reported by then.
// Every report arrives, in the order it was made, and the worker never waits for the main thread.
// For runs that report very often (a scan visits hundreds of thousands of paths): waking the main
// thread for each report would cost more than the work itself. A page makes one per run and gives the run post(); a receiver that may be gone before the last
// delivery guards itself (LifeToken::ifAlive).
template <class Report>
class MainThreadRelay
{
public:
    using Receiver = std::function<void(const Report&)>;

    explicit MainThreadRelay(Receiver receiver, int intervalMs = 50)
        : m_state(std::make_shared<State>(std::move(receiver), intervalMs))
    {
    }

    // Any thread. The reports of a delivered batch are let go by the next post, on the posting
    // thread, where they were made: the main thread does not free into the poster's memory while
    // the poster allocates.
    void post(Report report) const
    {
        bool first = false;
        std::vector<Report> spent;
        {
            std::lock_guard lock(m_state->mutex);
            spent.swap(m_state->spent);
            first = m_state->pending.empty();
            m_state->pending.push_back(std::move(report));
        }
        if (first)
            dispatchAfter(m_state->intervalMs, [state = m_state] { state->deliver(); });
        if (spent.capacity() > 0) {
            spent.clear();
            // Its room serves a later batch, so a run that reports often does not grow a new list
            // each time.
            std::lock_guard lock(m_state->mutex);
            if (spent.capacity() > m_state->room.capacity())
                m_state->room.swap(spent);
        }
    }

    // Any thread: hands everything reported so far to the main thread now, without waiting for the
    // interval (a run's last report, or one the user should see at once). The order stays.
    void flush() const
    {
        dispatchAsyncMain([state = m_state] { state->deliver(); });
    }

private:
    struct State {
        State(Receiver r, int interval) : receiver(std::move(r)), intervalMs(interval) {}
        void deliver()
        {
            std::vector<Report> batch;
            {
                std::lock_guard lock(mutex);
                batch.swap(pending);
                pending.swap(room);
            }
            for (const Report& report : batch)
                receiver(report);
            std::vector<Report> late; // the poster has not taken the last batch yet: this one goes here
            std::lock_guard lock(mutex);
            if (spent.capacity() == 0)
                spent.swap(batch);
            else
                late.swap(batch);
        }
        const Receiver receiver; // called on the main thread only
        const int intervalMs;
        std::mutex mutex;
        std::vector<Report> pending; // reported, not yet delivered
        std::vector<Report> spent;   // delivered, for the poster to let go
        std::vector<Report> room;    // empty, with room for the next batch
    };
    std::shared_ptr<State> m_state;
};
