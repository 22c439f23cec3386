#pragma once

#include "Platform/BlockDevices.h"
#include "diskutil/DiskService.h"
#include "Platform/MountedVolumes.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The disk utility's verbs on Linux, as the disk utility of a Mac words them: "list -plist" and
// "info -plist <disk>" answered from the machine's block devices and mount table; "mount",
// "unmount", "eject", "rename", "eraseVolume", "reformat", "verifyVolume" and "repairVolume" done by
// the system's disk service. A disk is named by its identifier ("sdb1", "/dev/sdb1") or its partition
// UUID, never by a volume name or a mount point. The verbs that change or take away a volume refuse
// the start volume and any disk that holds a mount point of the running system.
namespace DiskUtilCompat {

// What the answers are made from: the disks and partitions, and the mounted volumes with their
// capacities (each volume's device as its canonical "/dev/..." path).
struct Machine {
    QList<BlockDevice> devices;
    QList<MountedVolume> mounts;
};

// The "list" document: "AllDisksAndPartitions", one entry per disk with its "Partitions";
// "AllDisks", "WholeDisks" and "VolumesFromDisks".
QVariantMap list(const Machine& machine);

// The "info" document of one disk or partition, named by its identifier ("sdb1") or its device
// node ("/dev/sdb1"); never by a volume name or a mount point. Nothing for any other argument.
std::optional<QVariantMap> info(const Machine& machine, const QString& disk);

// The disk utility's name of a Linux file system: "MS-DOS FAT32", "ExFAT", "NTFS", "Journaled HFS+",
// or the Linux name as it is ("ext4").
QString filesystemName(const QString& fsType, const QString& fsVersion = {});

// The mount points of the running system that no verb may take away or change.
const QStringList& systemMountPoints();

// Runs one command line: the document or the report on standard output and 0, or a message on
// standard error and a non-zero status (first aid writes its messages on standard output as well,
// where the page shows them). Without a disk service only "list" and "info" are available.
int run(const QStringList& arguments, const Machine& machine, DiskService* service, QByteArray* standardOutput,
        QByteArray* standardError);
int run(const QStringList& arguments, const Machine& machine, QByteArray* standardOutput, QByteArray* standardError);

} // namespace DiskUtilCompat
