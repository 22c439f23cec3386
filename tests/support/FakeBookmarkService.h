#pragma once

#include "Platform/BookmarkService.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <mutex>

// Bookmarks whose data is "bookmark:" + path + "|" + a serial number, so every bookmark made is new
// data. Resolution answers the path in the data (or the one scripted for that data), stale when the
// data or its path was scripted stale. Records every path a bookmark was made for and every datum
// resolved.
class FakeBookmarkService : public BookmarkService
{
public:
    static QByteArray dataFor(const QString& path, const QByteArray& serial = "stored")
    {
        return "bookmark:" + path.toUtf8() + "|" + serial;
    }

    QSet<QByteArray> staleData;            // these resolve as stale
    QSet<QString> stalePaths;              // every bookmark of these paths resolves as stale
    QHash<QByteArray, QString> resolvesTo; // data -> the path it resolves to
    QSet<QString> unreachable;             // no bookmark can be made for these paths
    bool startAccessingSucceeds = true;

    std::optional<QByteArray> createBookmarkData(const QString& path, quint32, Error* error) override
    {
        std::lock_guard lock(m_mutex);
        m_created.append(path);
        if (unreachable.contains(path)) {
            setError(error, Error::posix(2, path));
            return std::nullopt;
        }
        return dataFor(path, QByteArray::number(m_created.size()));
    }
    std::optional<QString> resolveBookmarkData(const QByteArray& data, quint32, bool* isStale, Error*) override
    {
        std::lock_guard lock(m_mutex);
        m_resolved.append(data);
        if (!data.startsWith("bookmark:"))
            return std::nullopt;
        const QString path = resolvesTo.contains(data) ? resolvesTo.value(data)
                                                       : QString::fromUtf8(data.mid(9, data.lastIndexOf('|') - 9));
        *isStale = staleData.contains(data) || stalePaths.contains(path);
        return path;
    }
    bool startAccessingSecurityScopedResource(const QString&) override { return startAccessingSucceeds; }
    void stopAccessingSecurityScopedResource(const QString&) override {}

    QStringList created() const
    {
        std::lock_guard lock(m_mutex);
        return m_created;
    }
    QList<QByteArray> resolved() const
    {
        std::lock_guard lock(m_mutex);
        return m_resolved;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_created;
    QList<QByteArray> m_resolved;
};
