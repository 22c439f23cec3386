#pragma once

#include "Platform/ScanFileSystem.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/stat.h>

// An in-memory file tree for the duplicate finder's walk, hashing and checks: folders list their
// entries in the order they were added, every entry has its own file number unless it is a hard
// link, and reads can be scripted (at most n bytes per read, an EINTR or a failure at a given read,
// counted over the whole file system or over one file's reads). A folder can be made the mount
// point of a file system of a given type.
//
// The hashing threads call it at once: the calls and the counters are guarded by one lock. Set up
// the tree and the scripts before a search starts; read the counters after it ends.
class FakeScanFileSystem : public ScanFileSystem
{
public:
    struct Node {
        mode_t type = S_IFREG;
        QByteArray content;  // a file's bytes
        QByteArray target;   // a link's target
        QList<QByteArray> children; // a folder's entry names, in listing order
        quint64 inode = 0;
        qint64 mtimeNs = 1'000'000'000;
        bool unreadable = false;
        quint64 mountId = 0;   // set on a mount point: the entries below share it
        QString fileSystem;    // the mount point's file system type
    };

    // How reads behave: at most maxChunk bytes per read (0: no limit); readErrors maps the index of
    // a read (from 0, counted over the whole file system) to an errno that read answers with -1.
    qint64 maxChunk = 0;
    QMap<int, int> readErrors;
    // The same for the reads of one file (by the path it was opened with), counted from 0 over all
    // its openings.
    QMap<QByteArray, QMap<int, int>> fileReadErrors;
    int readCount = 0;
    QMap<QByteArray, int> fileReadCount;
    // Called before each read with its index over the whole file system (under the fake's lock).
    std::function<void(int)> beforeRead;
    // Opens and bytes read, per path.
    QMap<QByteArray, int> opens;
    QMap<QByteArray, qint64> bytesRead;

    FakeScanFileSystem()
    {
        m_nodes["/"] = std::make_shared<Node>(node(S_IFDIR));
        m_nodes["/"]->mountId = m_nextMount++;
        m_nodes["/"]->fileSystem = QStringLiteral("apfs");
    }

    void addFolder(const QByteArray& path) { add(path, node(S_IFDIR)); }
    void addFile(const QByteArray& path, const QByteArray& content, qint64 mtimeNs = 1'000'000'000)
    {
        Node file = node(S_IFREG);
        file.content = content;
        file.mtimeNs = mtimeNs;
        add(path, file);
    }
    void addLink(const QByteArray& path, const QByteArray& target)
    {
        Node link = node(S_IFLNK);
        link.target = target;
        add(path, link);
    }
    // A second name for an existing file: the same node.
    void addHardLink(const QByteArray& path, const QByteArray& existing)
    {
        ensureParents(path);
        m_nodes[path] = m_nodes.value(existing);
        m_nodes[parentOf(path)]->children.append(nameOf(path));
    }
    void remove(const QByteArray& path)
    {
        m_nodes[parentOf(path)]->children.removeAll(nameOf(path));
        m_nodes.remove(path);
    }
    Node* find(const QByteArray& path) { return m_nodes.value(path).get(); }
    // Makes the folder at path (made when missing) the mount point of a file system of this type.
    void addMount(const QByteArray& path, const QString& type)
    {
        addFolder(path);
        Node* folder = find(path);
        folder->mountId = m_nextMount++;
        folder->fileSystem = type;
    }

    QString fileSystemType(const QByteArray& path) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return mountOf(resolve(path, true))->fileSystem;
    }

    bool listFolder(const QByteArray& path, std::vector<ScanEntry>& entries, int* errorCode) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        const QByteArray real = resolve(path, true);
        Node* folder = find(real);
        if (!folder || folder->type != S_IFDIR || folder->unreadable) {
            if (errorCode)
                *errorCode = folder ? (folder->type == S_IFDIR ? EACCES : ENOTDIR) : ENOENT;
            return false;
        }
        for (const QByteArray& name : folder->children)
            entries.push_back({name, statusOf(join(real, name))});
        return true;
    }

    ScanStatus status(const QByteArray& path, bool followLinks) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return statusOf(resolve(path, followLinks));
    }

    QByteArray resolvedPath(const QByteArray& path) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        const QByteArray real = resolve(path, true);
        return find(real) ? real : QByteArray();
    }

    bool readLink(const QByteArray& path, QByteArray* target) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        Node* link = find(resolve(path, false));
        if (!link || link->type != S_IFLNK)
            return false;
        *target = link->target;
        return true;
    }

    std::unique_ptr<ScanReader> openFile(const QByteArray& path, int* errorCode) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        const QByteArray real = resolve(path, false);
        Node* file = find(real);
        auto fail = [&](int code) {
            if (errorCode)
                *errorCode = code;
            return nullptr;
        };
        if (!file)
            return fail(ENOENT);
        if (file->type == S_IFLNK)
            return fail(ELOOP);
        if (file->type != S_IFREG)
            return fail(EINVAL);
        if (file->unreadable)
            return fail(EACCES);
        ++opens[path];
        return std::make_unique<Reader>(*this, path, m_nodes.value(real), statusOf(real));
    }

private:
    class Reader : public ScanReader
    {
    public:
        Reader(FakeScanFileSystem& owner, QByteArray path, std::shared_ptr<Node> file, ScanStatus status)
            : m_owner(owner), m_path(std::move(path)), m_file(std::move(file)), m_status(status)
        {
        }
        qint64 read(char* buffer, qint64 length) override
        {
            const qint64 n = readAt(buffer, length, quint64(m_offset));
            if (n > 0)
                m_offset += n;
            return n;
        }
        // Counted, scripted and limited as read() is.
        qint64 readAt(char* buffer, qint64 length, quint64 offset) override
        {
            std::lock_guard<std::recursive_mutex> lock(m_owner.m_lock);
            const int index = m_owner.readCount++;
            if (m_owner.beforeRead)
                m_owner.beforeRead(index);
            const int ownIndex = m_owner.fileReadCount[m_path]++;
            const QMap<int, int> ownErrors = m_owner.fileReadErrors.value(m_path);
            if (m_owner.readErrors.contains(index) || ownErrors.contains(ownIndex)) {
                m_error = m_owner.readErrors.contains(index) ? m_owner.readErrors.value(index) : ownErrors.value(ownIndex);
                return -1;
            }
            const qint64 at = std::min<qint64>(qint64(offset), m_file->content.size());
            qint64 n = std::min<qint64>(length, m_file->content.size() - at);
            if (m_owner.maxChunk > 0)
                n = std::min(n, m_owner.maxChunk);
            std::memcpy(buffer, m_file->content.constData() + at, size_t(n));
            m_owner.bytesRead[m_path] += n;
            return n;
        }
        int error() const override { return m_error; }
        const ScanStatus& status() const override { return m_status; }

    private:
        FakeScanFileSystem& m_owner;
        QByteArray m_path;
        std::shared_ptr<Node> m_file;
        ScanStatus m_status;
        qint64 m_offset = 0;
        int m_error = 0;
    };

    Node node(mode_t type) { Node n; n.type = type; n.inode = m_nextInode++; return n; }
    static QByteArray parentOf(const QByteArray& path)
    {
        const qsizetype slash = path.lastIndexOf('/');
        return slash <= 0 ? QByteArray("/") : path.left(slash);
    }
    static QByteArray nameOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }
    static QByteArray join(const QByteArray& folder, const QByteArray& name)
    {
        return folder == "/" ? "/" + name : folder + "/" + name;
    }
    void ensureParents(const QByteArray& path)
    {
        const QByteArray parent = parentOf(path);
        if (!m_nodes.contains(parent))
            add(parent, node(S_IFDIR));
    }
    void add(const QByteArray& path, const Node& entry)
    {
        ensureParents(path);
        if (m_nodes.contains(path))
            return;
        m_nodes[path] = std::make_shared<Node>(entry);
        m_nodes[parentOf(path)]->children.append(nameOf(path));
    }
    ScanStatus statusOf(const QByteArray& real)
    {
        Node* entry = find(real);
        ScanStatus status;
        if (!entry)
            return status;
        status.type = entry->type;
        status.size = entry->type == S_IFREG ? quint64(entry->content.size())
                                             : (entry->type == S_IFLNK ? quint64(entry->target.size()) : 4096);
        status.mtimeNs = entry->mtimeNs;
        const Node* mount = mountOf(real);
        status.device = mount->mountId;
        status.inode = entry->inode;
        status.mountId = mount->mountId;
        return status;
    }
    // The mount point the resolved path lies on: itself or its nearest folder that is one.
    Node* mountOf(QByteArray real)
    {
        for (;;) {
            Node* entry = find(real);
            if (entry && entry->mountId != 0)
                return entry;
            real = parentOf(real);
        }
    }
    // The path with its folders' links resolved, and the final one too when followLast is set.
    QByteArray resolve(const QByteArray& path, bool followLast, int depth = 0)
    {
        if (depth > 16)
            return {};
        QByteArray current = "/";
        const QList<QByteArray> parts = path.split('/');
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QByteArray& part = parts[i];
            if (part.isEmpty() || part == ".")
                continue;
            if (part == "..") {
                current = parentOf(current);
                continue;
            }
            QByteArray next = join(current, part);
            Node* entry = find(next);
            const bool last = i == parts.size() - 1;
            if (entry && entry->type == S_IFLNK && (!last || followLast)) {
                const QByteArray target = entry->target.startsWith('/') ? entry->target : join(current, entry->target);
                next = resolve(target, true, depth + 1);
                if (next.isEmpty())
                    return {};
            }
            current = next;
        }
        return current;
    }

    std::recursive_mutex m_lock;
    QMap<QByteArray, std::shared_ptr<Node>> m_nodes;
    quint64 m_nextInode = 100;
    quint64 m_nextMount = 1;
};
