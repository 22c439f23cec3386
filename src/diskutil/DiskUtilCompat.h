#pragma once

#include "Platform/BlockDevices.h"
#include "Platform/MountedVolumes.h"
#include "Platform/VolumeCapacity.h"
#include "diskutil/DiskService.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

// The disk utility's verbs on Linux, as the disk utility of a Mac words them: "list -plist",
// "info -plist <disk>" and "listFilesystems -plist" answered from the machine's block devices, its
// mount table and the system's disk service; "mount", "unmount", "eject", "rename", "eraseVolume",
// "reformat", "verifyVolume" and "repairVolume" done by the system's disk service. A disk is named by
// its identifier ("sdb1", "/dev/sdb1") or a partition UUID that no other disk carries, never by a
// volume name or a mount point. The verbs that change or take away a volume refuse the volumes the
// running system stands on or starts from.
namespace DiskUtilCompat {

// What the answers are made from: the disks and partitions, and the mounts of those disks with
// their capacities.
struct Machine {
    QList<BlockDevice> devices;
    QList<MountedVolume> mounts;
    // By mount point, the devices that carry the file system mounted there, for the mounts whose
    // device number names no disk and whose file system is known (btrfs, on one device or several).
    QHash<QString, QStringList> fileSystemDevices;
};

// Where a machine is read from.
struct MachineSources {
    QList<BlockDevice> devices;
    QList<MountInfoEntry> mountTable;
    // The mounted file systems that say which devices carry them (btrfs).
    QList<FileSystemDevices> fileSystems;
    // The canonical path of a mount's source ("/dev/mapper/root" is "/dev/dm-0"); empty where the
    // source names no node (the "/dev/root" of a kernel started without an initramfs).
    std::function<QString(const QString& source)> canonicalSource;
    // The capacity of a mounted file system.
    std::function<std::optional<VolumeCapacity>(const QString& mountPoint)> capacityOf;
};

// The machine: its disks, and the user-visible mounts of its mount table that are on them. A mount
// is on a device when the mount table's device number is the device's. Where the table gives none
// of a disk (btrfs gives every mount an anonymous number), the mount is on every device that
// carries its file system: the devices sysfs lists for it, or, where sysfs lists none, those whose
// file-system UUID udev found is the file system's. The file system is the one on the device the
// source names; where the source names none (the "/dev/root" of a kernel that mounted its start
// volume itself), the one of another mount of the same number whose source names one, or else the
// mounted file system of that type that no other mount accounts for (each of them, where several
// are left: a device that may carry the start volume is never taken for a free one). A mount whose
// file system stays unknown is on the device its source names. Only mounts on a device are asked for their
// capacity: a network share or a FUSE file system whose server stopped answering is never touched.
Machine readMachine(const MachineSources& sources);

// The "list" document: "AllDisksAndPartitions", one entry per disk with its "Partitions";
// "AllDisks", "WholeDisks" and "VolumesFromDisks".
QVariantMap list(const Machine& machine);

// The "info" document of one disk or partition, named by its identifier ("sdb1") or its device
// node ("/dev/sdb1"); never by a volume name or a mount point. Nothing for any other argument.
std::optional<QVariantMap> info(const Machine& machine, const QString& disk);

// The disk utility's name of a Linux file system: "MS-DOS FAT32", "ExFAT", "NTFS", "Journaled HFS+",
// or the Linux name as it is ("ext4").
QString filesystemName(const QString& fsType, const QString& fsVersion = {});

// Whether the running system stands on or starts from what is mounted there: "/", "/home", "/usr",
// "/var", and anything at or below "/boot" or "/efi".
bool isSystemMountPoint(const QString& path);

// Where a run's output goes as it is written.
struct Output {
    std::function<void(const QByteArray&)> standardOutput;
    std::function<void(const QByteArray&)> standardError;
};
// The program's own standard output and error, each piece passed on as it is written, so that a
// step of first aid shows while the next one runs.
Output processOutput();

// Runs one command line: the document or the report on standard output and 0, or a message on
// standard error and a non-zero status. First aid writes a line on standard output as each of its
// steps starts, its messages too, so that they show while it runs. Without a disk service only
// "list" and "info" are available.
int run(const QStringList& arguments, const Machine& machine, DiskService* service, const Output& output);
// The same, collecting what was written.
int run(const QStringList& arguments, const Machine& machine, DiskService* service, QByteArray* standardOutput,
        QByteArray* standardError);
int run(const QStringList& arguments, const Machine& machine, QByteArray* standardOutput, QByteArray* standardError);

} // namespace DiskUtilCompat
