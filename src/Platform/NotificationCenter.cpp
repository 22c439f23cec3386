/*
 * Keeps observers by token under a mutex and calls those of a posted name on the posting thread,
 * outside the lock.
 */
#include "Platform/NotificationCenter.h"

#include <vector>

const QString NotificationCenter::themeChanged = QStringLiteral("AppleInterfaceThemeChangedNotification");

int NotificationCenter::addObserver(const QString& name, Observer observer)
{
    std::lock_guard lock(m_mutex);
    const int token = m_nextToken++;
    m_observers.emplace(token, Entry{name, std::move(observer)});
    return token;
}

void NotificationCenter::removeObserver(int token)
{
    std::lock_guard lock(m_mutex);
    m_observers.erase(token);
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo)
{
    std::vector<Observer> matching;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [token, entry] : m_observers)
            if (entry.name == name)
                matching.push_back(entry.observer);
    }
    // The lock is released by now, so an observer may add or remove observers or post again; one
    // removed after the copy is still called this time.
    for (const Observer& observer : matching)
        observer(object, userInfo);
}
