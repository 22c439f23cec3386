#pragma once

#include "Platform/ProtectedFolders.h"

#include <QList>
#include <QString>
#include <QStringList>

class PathFileSystem;
class ScanFileSystem;

// Which chosen paths the shredder list takes, and how it spells them. Paths are judged in their
// canonical form: the folder part resolved (every link followed, "." and ".." folded by the file
// system) and the last component kept as it is, so "//", "/.", "/home/.." and a trailing "/" all
// come to the place they name, and a link is judged as the link it is, not as its target.
class ShredAddRules
{
public:
    // One path the list takes.
    struct Addition {
        QString path;   // canonical form
        bool isFolder;  // it exists and is a folder, a final link followed
    };
    // What becomes of one batch of chosen paths.
    struct Outcome {
        bool refusedForNtfs = false; // some path lies on an NTFS volume: nothing is taken
        bool endedAtRoot = false;    // a refused root ended the adding; what came before it is taken
        QList<Addition> additions;   // in the chosen order
    };

    // files resolves the folder parts and tells folders; fileSystems tells the file system of a path.
    ShredAddRules(ScanFileSystem& files, PathFileSystem& fileSystems) : m_files(files), m_fileSystems(fileSystems) {}

    // The canonical form of a path ("" stays ""; a relative path is taken from the working folder).
    QString canonicalPath(const QString& path) const;

    // Whether the canonical path is one the shredder never takes: "/", a folder directly in "/"
    // (the system's roots, "/usr", "/etc", "/Users", "/Applications", ...), a folder directly in
    // "/private" (the Mac's "/private/var" and kin), the home folder itself or a folder holding it.
    bool isRefusedRoot(const QString& canonical, const QString& home) const;

    // Whether a file system is NTFS: its type contains "ntfs" in any case ("ntfs", "ntfs3",
    // "fuse.ntfs-3g"), or it is a plain FUSE block mount ("fuseblk") of a disk that holds NTFS
    // (deviceType, FileSystemFacts).
    static bool isNtfsType(const QString& type, const QString& deviceType);
    // Whether the item at path lies on an NTFS volume.
    bool isOnNtfs(const QString& path) const;

    // The batch: when any path lies on NTFS nothing is taken. Otherwise each path in order: a
    // refused root ends the adding (later paths are not looked at), and so does a protected folder,
    // whatever path it is chosen under (a bind mount of the home's Library, say); a path already
    // listed, or taken earlier in the batch, is skipped; any other is taken.
    Outcome judge(const QStringList& chosen, const QStringList& listedPaths, const QString& home,
                  const ProtectedFolders& protectedFolders = ProtectedFolders()) const;

private:
    ScanFileSystem& m_files;
    PathFileSystem& m_fileSystems;
};
