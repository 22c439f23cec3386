#pragma once

#include "Platform/MountedVolumes.h"

#include <QList>
#include <QString>
#include <memory>

// The file system an item lies on, as the mount table tells it.
struct FileSystemFacts {
    bool found = false;  // the item could be looked at and its mount is in the table
    QString type;        // "ext4", "ntfs3", "fuseblk", "fuse.ntfs-3g", ...
    QString source;      // the mount source, e.g. "/dev/sdb1"
    QString mountPoint;
    // For a FUSE block mount ("fuseblk"), whose type does not tell what the disk holds: the file
    // system udev found on the source's block device (its ID_FS_TYPE, e.g. "ntfs"); "" otherwise
    // or when udev has no record of it.
    QString deviceType;
};

// The platform's file-system information for a path. The Linux backend looks at the item (a final
// symbolic link followed, as the file manager's information does) and finds its mount in
// /proc/self/mountinfo: by the kernel's mount id where the kernel tells it, else by the device
// number. Tests hand their own answers to what they build.
class PathFileSystem
{
public:
    virtual ~PathFileSystem() = default;

    virtual FileSystemFacts fileSystemOfPath(const QString& path) = 0;
};

// The Linux backend (linuxFileSystemOfPath). PlatformServices::system() makes the program's one.
std::unique_ptr<PathFileSystem> makeLinuxPathFileSystem();

// The Linux backend's answer, for the other platform backends that need a path's file system
// (the scan file system's type of a folder): the item looked at with a final link followed, its
// mount found in /proc/self/mountinfo.
FileSystemFacts linuxFileSystemOfPath(const QString& path);

// Whether a file system of this type holds no files of the user's: one the kernel makes up from its
// own state (proc, sysfs, devtmpfs, cgroup, debugfs and the like) or a mirror of files kept
// elsewhere (the document portal). Walks never enter one. tmpfs, autofs and gvfs are not among
// them: they can hold the user's files.
bool isPseudoFileSystemType(const QString& type);

// The ID_FS_TYPE of a udev database record ("E:ID_FS_TYPE=ntfs"); "" when it has none.
QString udevFileSystemType(const QByteArray& record);

// The line of a parsed mount table that holds an item with this mount id (0: unknown) and device
// ("major:minor"): the line with the mount id when there is one, else the last line of the device
// (the mount on top).
FileSystemFacts fileSystemInTable(const QList<MountInfoEntry>& entries, quint64 mountId, const QString& deviceNumber);
