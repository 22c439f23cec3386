/*
 * Finds bundles that are copies of one another by narrowing in steps: equal total size first, then
 * equal member count, then a one-to-one pairing of members by checksum and finally by bytes.
 * FindAppInArray drives it: it records the bundles in m_AllAppItem, then takes one at a time as
 * the reference and removes it and its copies from that list. Checksums are stored on the member
 * records, so a bundle compared against several references has them computed once. The stop flag
 * and progress are atomics and the current path is guarded by m_lock, so another thread can use
 * them during a scan.
 */
#include "RightView/Duplicate/Tool/FindDuplicateApp.h"

#include "RightView/Duplicate/Tool/crc.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <functional>

FindDuplicateApp::FindDuplicateApp(ScanFileSystem& fileSystem) : m_fileSystem(fileSystem), m_hasher(fileSystem) {}

QString FindDuplicateApp::m_CurrentSearchFile() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_currentSearchFile;
}

bool FindDuplicateApp::InitInputAppDirectory(const std::vector<QByteArray>& paths)
{
    QSet<QPair<quint64, quint64>> seen;
    for (const QByteArray& path : paths) {
        if (m_stopSearch.load())
            break;
        // Each call appends to m_AllAppItem without clearing it. A path that is not a folder or
        // cannot be listed is skipped, and a stop leaves the records made so far.
        auto record = std::make_shared<AppAttrbItem>();
        record->listed = m_fileSystem.status(path, false);
        if (!record->listed.isDirectory())
            continue;
        const QPair<quint64, quint64> identity(record->listed.device, record->listed.inode);
        if (seen.contains(identity))
            continue;
        if (!getAllFilePathName(path, *record))
            continue;
        // The identity is remembered only after a successful listing, so a folder that failed
        // under one path can still be recorded through another.
        seen.insert(identity);
        m_AllAppItem.push_back(record);
    }
    return true;
}

bool FindDuplicateApp::getAllFilePathName(const QByteArray& path, AppAttrbItem& record)
{
    record.DirectoryPath = path;
    record.DirectoryPathName = QFile::decodeName(path);
    // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole path; "/a/Foo.app" gives
    // "Foo.app".
    record.DirectoryName = QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_currentSearchFile = record.DirectoryPathName;
    }
    // Members and total stay local until the whole walk succeeds, so a failed listing never leaves
    // a partial member list in the record.
    std::vector<FileItemPtr> members;
    quint64 total = 0;
    std::function<bool(const QByteArray&)> list = [&](const QByteArray& folder) {
        std::vector<ScanEntry> entries;
        int error = 0;
        if (!m_fileSystem.listFolder(folder, entries, &error))
            return false;
        for (const ScanEntry& entry : entries) {
            const QByteArray child = folder + '/' + entry.name;
            if (entry.status.isDirectory()) {
                // One unlistable subfolder fails the whole bundle, since a partial list could
                // match a bundle that really differs.
                if (!list(child))
                    return false;
                continue;
            }
            if (entry.status.isSymbolicLink() && m_fileSystem.status(child, true).isDirectory())
                continue;
            auto member = std::make_shared<fileAttrbItem>(child, entry.status, false);
            total += member->fileSize;
            members.push_back(std::move(member));
        }
        return true;
    };
    if (!list(path))
        return false;
    record.AllFileInDirectory = std::move(members);
    record.DirectorySize = total;
    return true;
}

bool FindDuplicateApp::FindAppInArray(const std::vector<QByteArray>& paths, std::vector<AppGroup>& out)
{
    const bool recorded = InitInputAppDirectory(paths);
    m_AppCount = paths.size();
    while (!m_stopSearch.load() && !m_AllAppItem.empty()) {
        // The shared pointer is copied because the erase below destroys the list's own entry.
        // Erasing before the comparison also keeps the reference from being its own candidate.
        const AppItemPtr reference = m_AllAppItem.front();
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_currentSearchFile = reference->DirectoryPathName;
        }
        m_AllAppItem.erase(m_AllAppItem.begin());
        AppGroup group;
        getDuplicateAppDirInArray(m_AllAppItem, reference, group);
        if (!group.empty()) {
            // Grouped bundles leave the list, so each ends up in one group at most. With A, B, C
            // where A equals C, the first round outputs {C, A} and the second takes B alone, which
            // gives no group.
            for (const AppItemPtr& item : group)
                m_AllAppItem.erase(std::remove(m_AllAppItem.begin(), m_AllAppItem.end(), item), m_AllAppItem.end());
            out.push_back(std::move(group));
        }
        // The base is the number of input paths, so skipped ones count as done. With 10 paths, 8
        // recorded and one copy found in the first round, 6 remain and progress is 40. The min
        // keeps the unsigned subtraction from wrapping.
        if (m_AppCount > 0)
            m_progress.store(quint32((m_AppCount - std::min<quint64>(m_AppCount, m_AllAppItem.size())) * 100 / m_AppCount));
    }
    return recorded;
}

bool FindDuplicateApp::getDuplicateAppDirInArray(const std::vector<AppItemPtr>& remaining,
                                                 const AppItemPtr& reference, AppGroup& out)
{
    std::vector<AppItemPtr> sameSize;
    getSameSizeDirInArray(remaining, *reference, sameSize);
    for (const AppItemPtr& candidate : sameSize)
        if (CompareDir(*reference, *candidate))
            out.push_back(candidate);
    // This test relies on out being empty on entry; the reference is added only once a copy was
    // found.
    if (out.empty())
        return false;
    out.push_back(reference);
    return true;
}

bool FindDuplicateApp::getSameSizeDirInArray(const std::vector<AppItemPtr>& list, const AppAttrbItem& reference,
                                             std::vector<AppItemPtr>& out)
{
    bool any = false;
    for (const AppItemPtr& item : list)
        if (item->DirectorySize == reference.DirectorySize) {
            out.push_back(item);
            any = true;
        }
    return any;
}

bool FindDuplicateApp::hashLink(fileAttrbItem& member)
{
    QByteArray target;
    // A target whose length differs from the listed size means the link changed since it was
    // listed, so it gets no checksum.
    if (!m_fileSystem.readLink(member.filePath, &target) || quint64(target.size()) != member.fileSize)
        return false;
    member.md5_1k = crc::crc64(reinterpret_cast<const unsigned char*>(target.constData()), quint32(target.size()));
    member.md5 = member.md5_1k;
    return true;
}

bool FindDuplicateApp::memberHead(fileAttrbItem& member)
{
    // A checksum of 0 stands for not computed yet, here and in memberWhole.
    if (member.listed.isSymbolicLink())
        return member.md5_1k != 0 || hashLink(member);
    if (!member.listed.isRegularFile())
        return false;
    if (member.fileSize == 0) {
        member.md5_1k = member.md5 = crc::initialValue; // the CRC of no bytes
        return true;
    }
    return m_hasher.ensureHead(member);
}

bool FindDuplicateApp::memberWhole(fileAttrbItem& member)
{
    // Already set for links and empty files when memberHead ran first, as it does in CompareDir.
    if (member.md5 != 0)
        return true;
    if (member.listed.isSymbolicLink())
        return hashLink(member);
    return member.listed.isRegularFile() && m_hasher.ensureWhole(member);
}

bool FindDuplicateApp::CompareDir(AppAttrbItem& one, AppAttrbItem& other)
{
    if (one.AllFileInDirectory.size() != other.AllFileInDirectory.size())
        return false;
    // The pairing below compares md5_1k, so both sides need it beforehand. One member without it
    // rejects the pair of bundles before any whole-file checksum is asked for.
    for (const FileItemPtr& member : one.AllFileInDirectory)
        if (!memberHead(*member))
            return false;
    for (const FileItemPtr& member : other.AllFileInDirectory)
        if (!memberHead(*member))
            return false;
    // A copy of the pointers: erasing paired members leaves the bundle's own list intact, while
    // checksums computed through it stay on the shared records.
    std::vector<FileItemPtr> pool = other.AllFileInDirectory;
    for (const FileItemPtr& a : one.AllFileInDirectory) {
        bool paired = false;
        for (auto it = pool.begin(); it != pool.end(); ++it) {
            fileAttrbItem& b = **it;
            if (b.md5_1k != a->md5_1k || b.fileSize != a->fileSize || b.listed.type != a->listed.type)
                continue;
            if (!memberWhole(*a) || !memberWhole(b))
                return false;
            if (a->md5 == b.md5 && memberSameBytes(*a, b)) {
                // Removing the match makes the pairing one-to-one: members x, x, y cannot match x,
                // y, y, because the second x finds no partner left. Taking the first match is
                // enough, since identical members are interchangeable.
                pool.erase(it);
                paired = true;
                break;
            }
        }
        if (!paired)
            return false;
    }
    return true;
}

bool FindDuplicateApp::memberSameBytes(const fileAttrbItem& one, const fileAttrbItem& other)
{
    // Two names of one file (bundles copied as hard links) hold the same bytes.
    if (one.listed.isSameEntry(other.listed))
        return true;
    // CompareDir has already matched the types, so testing one side for a link is enough.
    if (!one.listed.isSymbolicLink())
        return m_hasher.sameBytes(one, other);
    QByteArray first, second;
    return m_fileSystem.readLink(one.filePath, &first) && m_fileSystem.readLink(other.filePath, &second)
        && first == second;
}
