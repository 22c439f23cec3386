#pragma once

#include "RightView/Uninstall/Tool/YbAppItem.h"

#include <QSet>
#include <QStringList>
#include <QString>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

class FileOperations;
class PathFileSystem;

// The walks that find what the uninstaller lists: application bundles in the application folders,
// widgets and plug-ins in the Library folders. Each walk lists a folder and goes down into every
// entry that leads to a folder, at any depth, and stays on the disk it walks:
// - a symbolic link is followed only while where it leads (every link resolved) lies inside one of
//   the search folders the walk was given (the tab's folders, as given and resolved); a link that
//   leads elsewhere is passed over, as if it led nowhere;
// - it goes down only into folders on the mount of the folder it started from, and it does not
//   start in a folder of a pseudo file system (proc, sysfs, devtmpfs and the like);
// - it keeps the (device, inode) of the folders on its way down, and never enters one of them
//   again below itself, so a link back to a folder above ends there instead of going round.
//
// One walker serves one scan, on one thread at a time; setStop may be called from any thread.
// The records it makes note each entry's identity through the file operations it is given; the
// file systems it is given tell a pseudo file system.
class UninstallItemWalker
{
public:
    using ApplicationFound = std::function<void(const YbAppItemPtr& record)>;

    UninstallItemWalker(FileOperations& files, PathFileSystem& fileSystems) : m_files(files), m_fileSystems(fileSystems) {}

    // Applications in folder: every entry that leads to a folder and whose extension is exactly
    // "app". Its canonical path (standardized, links resolved) must not contain "/Contents/" (a
    // bundle inside another bundle) nor have been found before in this scan; the record of the
    // path as it was reached (flag 1) is left out when its identifier begins with "com.apple.",
    // else it is given bIsGetSize set and the size "计算中…" and handed to found. Application
    // bundles are never entered.
    // searchFolders are all the folders of the tab (folder among them).
    void applicationsInPath(const QString& folder, const QStringList& searchFolders, const ApplicationFound& found);

    // Widgets in folder: every entry whose extension is exactly "wdgt" (whatever it is), as a
    // record of flag 1; they are not entered.
    void widgetsInPath(const QString& folder, const QStringList& searchFolders, YbAppItemList& widgets);

    // Plug-ins in folder: every entry whose extension is exactly "app", "plugin", "webplugin",
    // "component", "mdimporter", "qlgenerator", "dictionary" or "safariextz", as a record of flag
    // 1; they are not entered.
    void pluginsInPath(const QString& folder, const QStringList& searchFolders, YbAppItemList& plugins);

    // The canonical paths of the applications found since the last reset.
    const QSet<QString>& discoveredApplicationPaths() const { return m_discoveredApplicationPaths; }
    void resetDiscoveredApplicationPaths() { m_discoveredApplicationPaths.clear(); }

    // Ends every walk before its next entry once set.
    void setStop(bool stop) { m_stop.store(stop, std::memory_order_relaxed); }
    bool isStopped() const { return m_stop.load(std::memory_order_relaxed); }

    // The text a row shows while its size is computed.
    static QString sizingText();

private:
    using Take = std::function<bool(const QString& path, const QString& name, bool leadsToFolder)>;
    // Where an entry leads: a folder (its identity and mount), or nothing the walk may follow.
    struct Target {
        bool isFolder = false;
        std::pair<quint64, quint64> id; // (device, inode)
        quint64 mountId = 0;
    };

    // Lists folder and hands each entry to take, which answers whether the entry was taken (and
    // so not entered); entries not taken that lead to a folder on the walk's mount are walked.
    void walk(const QString& folder, const QStringList& searchFolders, const Take& take);
    void walkFolder(const QString& folder, std::pair<quint64, quint64> folderId, const Take& take);
    Target targetOf(const QString& path, bool isLink, bool isFolder) const;
    bool isInsideSearchFolders(const QString& resolved) const;

    FileOperations& m_files;
    PathFileSystem& m_fileSystems;
    QSet<QString> m_discoveredApplicationPaths;
    std::vector<std::pair<quint64, quint64>> m_folderPath; // (device, inode) of the folders walked into
    // The search folders of the walk under way, as given and resolved, without a final "/".
    QStringList m_bounds;
    // The device and mount of the folder the walk under way started from.
    quint64 m_device = 0;
    quint64 m_mountId = 0;
    std::atomic<bool> m_stop{false};
};
