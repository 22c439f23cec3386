/*
 * Keeps pairs of handlers under integer tokens and calls them directly from mount() and unmount(),
 * which return after the handlers have run. The map is ordered by token, so observers are called
 * in the order they were added.
 */
#pragma once

#include "Platform/VolumeEventSource.h"

#include <map>

// Announces the mounts and unmounts a test asks for, on the calling thread.
class FakeVolumeEventSource : public VolumeEventSource
{
public:
    int addObserver(Handler mounted, Handler unmounted) override
    {
        // Tokens count up from 1 and are not reused after a removal, so an old token can't remove
        // a newer observer.
        const int token = m_nextToken++;
        m_observers.emplace(token, std::make_pair(std::move(mounted), std::move(unmounted)));
        return token;
    }
    void removeObserver(int token) override { m_observers.erase(token); }

    void mount(const QVariantMap& userInfo)
    {
        for (const auto& [token, handlers] : m_observers)
            handlers.first(userInfo);
    }
    void unmount(const QVariantMap& userInfo)
    {
        for (const auto& [token, handlers] : m_observers)
            handlers.second(userInfo);
    }
    std::size_t observerCount() const { return m_observers.size(); }

private:
    std::map<int, std::pair<Handler, Handler>> m_observers;
    int m_nextToken = 1;
};
