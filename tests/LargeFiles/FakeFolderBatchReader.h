/*
 * Serves folders, entries and identities from a table in memory through the interface the scan
 * uses for the real file system. A test fills the table first; opening a known path gives an
 * iterator, which hands out that folder's entries in batches. Identities are computed from path
 * and mount, so a walk's entry and a test's expected value agree without being stored. The list of
 * opened folders has a mutex and the largest batch is atomic, because walkers share them; the
 * table itself has no lock and must not change while a walk reads it.
 */
#pragma once

#include "Platform/FolderBatchReader.h"
#include "RightView/LagFiles/Tool/SystemFolder.h"

#include <QByteArray>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// An in-memory folder tree for the size scan: folders by path, each with its entries in a fixed
// listing order. Records the largest batch asked for and every folder opened, and can run a hook
// when a folder is opened or a batch is read (on the walker's thread: several walk at once).
class FakeFolderBatchReader : public FolderBatchReader
{
public:
    struct Item {
        QByteArray name;
        bool isDirectory = false;
        quint64 size = 0;
        quint64 mountId = 1;
    };

    // Adds a folder's entries (the folder itself and its parents need no line of their own).
    void folder(const QByteArray& path, std::vector<Item> items) { m_folders[path] = std::move(items); }

    std::function<void(const QByteArray& path)> onOpen;
    // batch counts from 0 within one iterator, and the call comes before that batch's entries are
    // taken.
    std::function<void(const QByteArray& path, int batch)> onBatch;

    int largestBatch() const { return m_largest.load(); }
    std::vector<QByteArray> opened() const
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }

    std::unique_ptr<Iterator> openFolder(const QByteArray& path, int* status) override
    {
        {
            // The lock ends before onOpen runs, so a hook may wait or call opened() without
            // blocking other walkers. The path is recorded even if the folder turns out to be
            // missing.
            std::lock_guard lock(m_mutex);
            m_opened.push_back(path);
        }
        if (onOpen)
            onOpen(path);
        if (!m_folders.contains(path)) {
            if (status)
                *status = -2;
            return nullptr;
        }
        if (status)
            *status = 0;
        return std::make_unique<FakeIterator>(this, path);
    }
    // The parent iterator and the entry are ignored: path has to be the child's full path.
    std::unique_ptr<Iterator> openChild(Iterator&, const FolderBatchEntry&, const QByteArray& path, int* status) override
    {
        return openFolder(path, status);
    }
    bool itemStatus(const QByteArray& path, FolderBatchEntry* entry) override
    {
        // A folder with a line of its own is found without its parent being described, which is
        // how the top of a scan exists at all. It is reported on mount 1.
        if (m_folders.contains(path)) {
            if (entry) {
                entry->isDirectory = true;
                entry->identity = identityOf(path, 1);
            }
            return true;
        }
        const qsizetype slash = path.lastIndexOf('/');
        // "/r/x" is looked up in "/r"; for "/r" the slash is at 0 and the parent is "/".
        const QByteArray parent = slash > 0 ? path.left(slash) : QByteArray("/");
        for (const Item& item : m_folders.value(parent)) {
            if (item.name == path.mid(slash + 1)) {
                if (entry) {
                    entry->isDirectory = item.isDirectory;
                    entry->logicalSize = item.size;
                    entry->identity = identityOf(path, item.mountId);
                }
                return true;
            }
        }
        return false;
    }
    QByteArray resolvedPath(const QByteArray& path) override
    {
        // Repeated and trailing slashes folded, as realpath gives them.
        QByteArray clean;
        for (char c : path)
            if (!(c == '/' && clean.endsWith('/')))
                clean += c;
        // "/r//a/" becomes "/r/a", while "//" becomes "/", whose single slash must stay. A path
        // not in the table gives an empty result.
        if (clean.size() > 1 && clean.endsWith('/'))
            clean.chop(1);
        return itemStatus(clean, nullptr) ? clean : QByteArray();
    }

    static ItemIdentity identityOf(const QByteArray& path, quint64 mountId)
    {
        // The same path gives the same inode each time, and the bit set at the end keeps it from
        // being 0.
        return ItemIdentity{1, quint64(qHash(path)) | 1, mountId, 0};
    }

private:
    class FakeIterator : public Iterator
    {
    public:
        // m_self is built from m_path, since the parameter has been moved from by then. This needs
        // m_path declared before m_self.
        FakeIterator(FakeFolderBatchReader* reader, QByteArray path)
            : m_reader(reader), m_path(std::move(path)), m_self{{}, true, 0, identityOf(m_path, 1)}
        {
        }
        int readBatch(int max, std::vector<FolderBatchEntry>& entries) override
        {
            int largest = m_reader->m_largest.load();
            // Raises the maximum without a lock. A failed exchange reloads largest, so the loop
            // ends as soon as another walker has stored as much or more.
            while (largest < max && !m_reader->m_largest.compare_exchange_weak(largest, max)) {
            }
            if (m_reader->onBatch)
                m_reader->onBatch(m_path, m_batches);
            ++m_batches;
            // Found without a check because an iterator is made only for a path in the table.
            const std::vector<Item>& items = *m_reader->m_folders.constFind(m_path);
            int added = 0;
            while (added < max && m_next < items.size()) {
                const Item& item = items[m_next++];
                const QByteArray path = m_path + (m_path.endsWith('/') ? "" : "/") + item.name;
                entries.push_back({item.name, item.isDirectory, item.isDirectory ? 0 : item.size,
                                   identityOf(path, item.mountId)});
                ++added;
            }
            // The end is told together with the last entries: 40 entries read 40 at a time need
            // one call, and an empty folder ends on its first.
            return m_next >= items.size() ? NoMoreItems : 0;
        }
        const ItemIdentity& identity() const override { return m_self.identity; }

    private:
        FakeFolderBatchReader* m_reader;
        QByteArray m_path;
        FolderBatchEntry m_self;
        size_t m_next = 0;
        int m_batches = 0;
    };

    QHash<QByteArray, std::vector<Item>> m_folders;
    std::atomic<int> m_largest{0};
    mutable std::mutex m_mutex;
    std::vector<QByteArray> m_opened;
};

// The system paths of the source tree's resources (SystemFile.plist) and the home given.
inline SystemFolder sourceSystemFolder(const QString& home)
{
    return SystemFolder::load(QStringLiteral(POMVEX_SOURCE_DIR "/src/Resources/SystemFile.plist"), home);
}
