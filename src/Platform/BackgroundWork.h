#pragma once

#include "Platform/Dispatch.h"

#include <memory>
#include <type_traits>
#include <utility>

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
