#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <sys/types.h>

class PathFileSystem;

// Folder listings and deep walks of the kind the file manager gives: entries come unsorted, in the
// order the file system hands them out, each described by lstat (a symbolic link is described as
// the link it is, never followed).
class DirectoryEnumerator
{
public:
    struct Entry {
        QString path; // the folder's path joined with the name
        QString name;
        mode_t mode = 0; // 0 when the entry vanished before it could be described
        quint64 device = 0;
        quint64 inode = 0;
        quint64 mountId = 0; // the kernel's id of the mount; set by describeFollowingLinks, 0 when unknown
        bool isDirectory() const;
        bool isRegularFile() const;
        bool isSymbolicLink() const;
    };

    DirectoryEnumerator() = delete;

    // The entries of a folder, hidden ones included ("." and ".." never). A folder given as a
    // symbolic link is listed through the link, as a listing by path is. Nothing when the folder
    // cannot be listed.
    static QList<Entry> contentsOfDirectory(const QString& path);

    // What path leads to once every symbolic link is followed, as a test by path sees it: the
    // target's mode, device, inode and mount id (mode 0 when nothing is there, a dangling link
    // included). path and name are left empty. An automount point is not triggered.
    static Entry describeFollowingLinks(const QString& path);

    // Whether what path leads to (links followed) lies on a file system the kernel makes up from
    // its own state (proc, sysfs, devtmpfs, cgroup, debugfs and the like), which holds no files of
    // the user's. Its type comes from the mount table, as the file systems given answer it.
    static bool isOnPseudoFileSystem(PathFileSystem& fileSystems, const QString& path);

    // Walks the tree below root, depth first, in listing order. visit is called for every entry
    // (names beginning with "." are left out, with their subtrees, when skipHidden is set) and
    // answers whether to walk into it; only real folders are ever walked into, never a symbolic
    // link, and a root that is itself a symbolic link yields nothing. Folders that cannot be listed
    // are passed over.
    static void enumerateDeeply(const QString& root, bool skipHidden, const std::function<bool(const Entry&)>& visit);

    // The platform's package test: a folder whose extension, in lower case, is one of the bundle
    // and document-package extensions ("app", "appex", "xpc", "bundle", "framework", "plugin",
    // "kext", "prefpane", "saver", "qlgenerator", "mdimporter", "component", "rtfd", "pkg", "mpkg",
    // "photoslibrary"). A file or a symbolic link is never a package.
    static bool isPackage(const Entry& entry);

    // Whether path is a real folder (not a symbolic link to one) that can be listed and holds no
    // entry at this moment.
    static bool isEmptyDirectory(const QString& path);

    // Whether the folder (given as a symbolic link: listed through the link) can be listed and
    // holds at least one entry at this moment.
    static bool hasEntries(const QString& path);

    // The names of a folder's entries as contentsOfDirectory lists them (hidden ones included, "."
    // and ".." never, a folder given as a symbolic link listed through the link), without looking
    // at any entry: for a caller that only compares names. None when the folder cannot be listed.
    static QStringList namesInDirectory(const QString& path);
};
