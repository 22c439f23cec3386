#pragma once

#include "Platform/ScanFileSystem.h"
#include "RightView/Duplicate/Tool/CandidateFiles.h"
#include "RightView/Duplicate/Tool/fileAttrbItem.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <unordered_set>
#include <vector>

// The walk of a duplicate scan: turns the chosen folder into the candidate files (regular files
// larger than the limit that lie in no application bundle) and the application bundles met on the
// way (folders whose extension is "app" in any case; their files are compared as wholes later).
//
// Order: the chosen folder's entries in listing order, each folder's subtree in its place, depth
// first, a folder's contents before the folder itself. Below the top level nothing is followed
// through a symbolic link; a link directly in the chosen folder that leads to a folder is walked at
// the folder it leads to, unless that folder overlaps the chosen one or a folder walked already. A
// link to a file is no candidate (removing it would free nothing).
//
// A file is a candidate once: a second name of the same device and file number (a hard link, or the
// same file reached again) is left out, so one file is never offered as its own copy.
//
// "Hidden" is judged below the chosen folder: an entry whose name, or the name of a folder between
// it and the chosen folder, begins with "."; the chosen folder's own path does not count (a folder
// chosen inside ~/.local is searched). The home's own Library folder is hidden as well, as a Mac
// hides it: a search of the home leaves it out, a search of a folder inside it does not. The walk never enters a pseudo file system (proc, sysfs,
// devtmpfs and the like): the chosen folder on one yields nothing, and a mount of one met on the
// way is left out.
class getFileList
{
public:
    static const QStringList systemFolderNames; // "Library", "Developer", "System", "Volumes", "bin", "sbin"

    explicit getFileList(ScanFileSystem& fileSystem);

    // Walks path: candidates (size > limit) into files, bundle paths into bundles (each once, in
    // the order of the first qualifying item). NO, with both lists untouched, when the chosen folder
    // cannot be listed; YES otherwise, also when stopped.
    bool getListAtPath(const QString& path, std::vector<FileItemPtr>& files, std::vector<QByteArray>& bundles,
                       quint64 limit);
    // The same walk with the candidates kept small.
    bool getCandidates(const QString& path, CandidateFiles& files, std::vector<QByteArray>& bundles, quint64 limit);
    // Ends the walk at the next folder listing or item. Any thread.
    void stopSearch() { m_bStopSearch.store(true); }

    bool m_bSearchHiddenFile() const { return m_searchHiddenFile; }
    void setM_bSearchHiddenFile(bool on) { m_searchHiddenFile = on; }
    bool m_bSearchSystemDirectory() const { return m_searchSystemDirectory; }
    void setM_bSearchSystemDirectory(bool on) { m_searchSystemDirectory = on; }
    // The user's home folder, whose Library folder counts as hidden; none by default.
    void setHomeFolder(const QByteArray& home);
    // The folder being listed. Any thread.
    QString m_CurrentPath() const;

    // Any component begins with ".".
    static bool IsHiddenFile(const QString& path);
    // Whether the folder at path lies on a pseudo file system.
    bool isOnPseudoFileSystem(const QByteArray& path);
    // The first component (after a leading "/") is a system folder name, in any case.
    static bool IsSystemDirectory(const QString& path);
    // The path's own extension is "APP" in any case.
    static bool IsAppDirectory(const QString& path);
    // Some component ends with ".APP" in any case.
    static bool HasAppDirectory(const QString& path);
    // The path up to the first component whose extension is "APP" in any case; empty when none.
    static QByteArray bundlePathOf(const QByteArray& path);

private:
    struct Walk;
    // A folder being walked: its path, and its number among the candidates' folders once one of
    // its files is a candidate.
    struct Folder {
        const QByteArray& path;
        qint64 number = -1;
    };
    // Lists folder recursively, examining every item in order. NO when it cannot be listed or the
    // walk was stopped before.
    bool walkFolder(Walk& walk, const QByteArray& folder, const ScanStatus& folderStatus, bool hidden,
                    const QByteArray& bundle);
    // Whether a folder met on the way (status) is a mount of a pseudo file system below parent.
    bool isPseudoMount(const QByteArray& path, const ScanStatus& status, const ScanStatus& parent);
    // One item: the hidden, bundle, folder and size tests; a qualifying file becomes a record.
    void examine(Walk& walk, Folder& folder, const QByteArray& name, const QByteArray& path, const ScanStatus& status,
                 bool hidden, const QByteArray& bundle);
    void setCurrentPath(const QByteArray& path);

    ScanFileSystem& m_fileSystem;
    std::atomic<bool> m_bStopSearch{false};
    bool m_searchHiddenFile = false;
    bool m_searchSystemDirectory = false;
    QByteArray m_homeLibrary;
    mutable std::mutex m_pathLock;
    QByteArray m_currentPath;
};
