#pragma once

#include "Platform/ScanFileSystem.h"
#include "RightView/Duplicate/Tool/AppAttrbItem.h"
#include "RightView/Duplicate/Tool/algorithm.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <vector>

using AppGroup = std::vector<AppItemPtr>;

// The bundle pass of a duplicate scan: bundles are duplicates when they have the same total size,
// the same number of member files, and every member of one pairs with a distinct identical member
// of the other (same size, kind and both checksums, and the same bytes compared byte for byte). A member whose checksums cannot be computed
// pairs with nothing, so such a bundle is never reported as a copy. A symbolic link member is
// compared by the text it points to.
class FindDuplicateApp
{
public:
    explicit FindDuplicateApp(ScanFileSystem& fileSystem);

    // Records every bundle (each folder once, however often it was reached) into m_AllAppItem. YES.
    bool InitInputAppDirectory(const std::vector<QByteArray>& paths);
    // Lists the bundle's members (recursively, never through a link) into record; a member is every
    // entry that is not a folder (a link to a folder is none, a dangling link is one). NO when the
    // bundle cannot be listed.
    bool getAllFilePathName(const QByteArray& path, AppAttrbItem& record);

    // Records the bundles and groups the duplicates into out: each group the duplicates in order,
    // then the reference. Answers the result of recording.
    bool FindAppInArray(const std::vector<QByteArray>& paths, std::vector<AppGroup>& out);
    // The reference's duplicates among remaining, then the reference; YES when any was found.
    bool getDuplicateAppDirInArray(const std::vector<AppItemPtr>& remaining, const AppItemPtr& reference,
                                   AppGroup& out);
    // Appends the records of list with the reference's total size; YES when any.
    static bool getSameSizeDirInArray(const std::vector<AppItemPtr>& list, const AppAttrbItem& reference,
                                      std::vector<AppItemPtr>& out);
    // The member rule for reference one and candidate other.
    bool CompareDir(AppAttrbItem& one, AppAttrbItem& other);

    // The checksums of one member (a link: of its target text). NO when they cannot be computed.
    bool memberHead(fileAttrbItem& member);
    bool memberWhole(fileAttrbItem& member);
    // Two members of equal checksums hold the same bytes (links: the same target text; two names
    // of one file do).
    bool memberSameBytes(const fileAttrbItem& one, const fileAttrbItem& other);

    quint32 m_Progress() const { return m_progress.load(); }
    void setM_StopSearch(bool stop) { m_stopSearch.store(stop); }
    QString m_CurrentSearchFile() const;

    std::vector<AppItemPtr> m_AllAppItem;

private:
    bool hashLink(fileAttrbItem& member);

    ScanFileSystem& m_fileSystem;
    algorithm m_hasher;
    std::atomic<quint32> m_progress{0};
    quint64 m_AppCount = 0;
    std::atomic<bool> m_stopSearch{false};
    mutable std::mutex m_lock;
    QString m_currentSearchFile;
};
