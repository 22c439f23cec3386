#pragma once

#include "Platform/LoginItemList.h"

#include <QSet>
#include <atomic>
#include <map>
#include <mutex>

// The session's login items held in memory, with failures on request. The snapshot may be taken on
// any thread.
class FakeLoginItemList : public LoginItemList
{
public:
    // An entry opening a local file or folder; one that does not resolve.
    void addPath(const QString& path) { add(QUrl::fromLocalFile(path)); }
    void addUnresolved() { add(QUrl()); }

    // The paths of the entries, in order ("" for one that does not resolve).
    QStringList paths()
    {
        std::lock_guard lock(m_mutex);
        QStringList result;
        for (const Item& item : m_items)
            result.append(item.url.toLocalFile());
        return result;
    }

    void setSnapshotFails(bool fails) { m_snapshotFails = fails; }
    void setRemovalFails(bool fails) { m_removalFails = fails; }
    int snapshots() const { return m_snapshots; }
    // Runs at the start of every snapshot, on the thread taking it (set it before the list is used).
    std::function<void()> beforeSnapshot;

    // Tells the observers that the list changed.
    void notifyChanged()
    {
        std::map<int, std::function<void()>> observers = m_observers;
        for (const auto& [token, observer] : observers)
            observer();
    }
    std::size_t observerCount() const { return m_observers.size(); }

    std::optional<QList<Item>> snapshot() override
    {
        if (beforeSnapshot)
            beforeSnapshot();
        std::lock_guard lock(m_mutex);
        ++m_snapshots;
        if (m_snapshotFails)
            return std::nullopt;
        return m_items;
    }
    bool removeItem(const Item& item, const EntryRemover&) override
    {
        std::lock_guard lock(m_mutex);
        if (m_removalFails)
            return false;
        return m_items.removeIf([&](const Item& entry) { return entry.id == item.id; }) > 0;
    }
    bool insertItemLast(const QUrl& url) override
    {
        add(url);
        return true;
    }
    int addObserver(std::function<void()> observer) override
    {
        m_observers.emplace(m_nextToken, std::move(observer));
        return m_nextToken++;
    }
    void removeObserver(int token) override { m_observers.erase(token); }

private:
    void add(const QUrl& url)
    {
        std::lock_guard lock(m_mutex);
        m_items.append(Item{QStringLiteral("entry-%1").arg(m_nextId++), url});
    }

    std::mutex m_mutex;
    QList<Item> m_items;
    int m_nextId = 1;
    std::atomic<bool> m_snapshotFails{false};
    std::atomic<bool> m_removalFails{false};
    std::atomic<int> m_snapshots{0};
    std::map<int, std::function<void()>> m_observers;
    int m_nextToken = 1;
};
