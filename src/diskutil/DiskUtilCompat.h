#pragma once

#include "Platform/BlockDevices.h"
#include "Platform/MountedVolumes.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The disk utility's read-only verbs on Linux, answered from the machine's block devices and mount
// table as the disk utility of a Mac words them: "list -plist" and "info -plist <disk>".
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

// Runs one command line: the document on standard output and 0, or a message on standard error and
// a non-zero status.
int run(const QStringList& arguments, const Machine& machine, QByteArray* standardOutput, QByteArray* standardError);

} // namespace DiskUtilCompat
