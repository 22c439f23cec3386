#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

// What a volume was when the page listed it, as the disk utility described it: what the disk
// utility must still say about the volume right before a command acts on it. The file system's own
// UUID (or serial) and the size tell apart two sticks of one make that share a label, a type and a
// mount point; every command names the volume by its device identifier.
struct VolumeIdentity {
    QString deviceIdentifier; // "disk2s1"
    QString partitionUuid;    // the partition's UUID; empty for a disk formatted whole
    QString fileSystemUuid;   // the file system's UUID or serial; empty where it has none
    QString name;
    QString mountPoint;       // "/" for the start volume; empty when not mounted
    QString type;             // the file system's name, "MS-DOS FAT32"
    quint64 totalSize = 0;

    // The identity in a volume dictionary of the volume scan (CVolumeMgr::MakeVolumeInfo).
    static VolumeIdentity of(const QVariantMap& volume);

    bool isStartVolume() const { return mountPoint == QLatin1String("/"); }
    bool operator==(const VolumeIdentity&) const = default;
};
