#pragma once

#include "Platform/ScanFileSystem.h"
#include "RightView/Duplicate/Tool/FindDuplicateApp.h"
#include "RightView/Duplicate/Tool/duplicateFind.h"
#include "RightView/Duplicate/Tool/SimpleTreeNode.h"
#include "RightView/Duplicate/Tool/fileAttrbItem.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// The two walk options: include hidden entries; include the system folders when "/" is searched.
struct _SEARCH_OPTION {
    bool searchHiddenFile = true;
    bool searchSystemDirectory = true;
};

// The front end of one duplicate scan, as the duplicate screen uses it: start it once (on a worker,
// it returns when the scan has ended), poll progress and current path and maybe stop it from the
// main thread meanwhile, then take the result tree once.
//
// The tree: a root "Root" whose children are the bundle groups, then the file groups, in the order
// found. A file group's leaves read: the other duplicates, the reference, then the first duplicate
// (its head, which names the group); a bundle group's leaves are its bundles with the reference
// last, which names it.
class DuplicateFilesOpt
{
public:
    explicit DuplicateFilesOpt(duplicateFind::Services services);
    ~DuplicateFilesOpt();

    void setSearchOption(const _SEARCH_OPTION& option);
    // Runs the scan (once per object: a second start logs "error need reinit" and does nothing).
    void beginSearchAtPath(const QString& path, quint64 limitSize);

    quint64 getProgress() const;
    void stopSearch();
    QString getCurrentSearchFile();
    // The result tree after the scan; null when no scan ran or nothing was found.
    std::shared_ptr<SimpleTreeNode> getDuplicateFiles();

    // Splits flat runs into groups: a group ends where the size, either checksum or the content
    // group changes (two runs of equal checksums but other bytes are two groups).
    static std::vector<std::vector<FileItemPtr>> splitRuns(const std::vector<FileItemPtr>& records);
    // Whether record continues the run that first began.
    static bool sameRun(const fileAttrbItem& first, const fileAttrbItem& record);

private:
    duplicateFind::Services m_services;
    std::shared_ptr<duplicateFind> m_findDuplicate;
    std::vector<FileItemPtr> m_findArray;
    std::vector<AppGroup> m_findAppArray;
    quint64 m_Index = 0;
    mutable std::mutex m_lock;
    QString m_CurrentSearchPath;
    _SEARCH_OPTION m_option;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_stopRequested{false};
};
