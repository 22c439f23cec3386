#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One disk or partition of the machine, as sysfs and udev's database describe it.
struct BlockDevice {
    QString name;         // the kernel's name, "sda1"
    QString wholeDisk;    // the disk that holds it ("sda"); its own name for a whole disk
    bool isWholeDisk = false;
    int partitionNumber = 0; // 1, 2, ... for a partition
    QString deviceNumber; // "major:minor"
    quint64 sizeBytes = 0;
    bool readOnly = false;
    bool removable = false; // the whole disk's removable attribute
    QString bus;            // "USB", "FireWire", "PCI-Express", "SATA", "SCSI", "VirtIO", "MMC" or ""
    // What udev found on it, empty where its database (or the machine) has nothing.
    QString fsType;        // "ext4", "vfat", ...
    QString fsVersion;     // "FAT32", ...
    QString label;
    QString fsUuid;
    QString partUuid;      // the partition's own UUID
    QString partEntryType; // the partition's type: a GPT type GUID or an MBR code ("0xef")
    QString partTableType; // "gpt" or "dos", for a whole disk
    QStringList holders;   // the devices built on it (an encrypted volume, a logical volume): "dm-0"
};

// The machine's disks in sysfs order, each followed by its partitions. RAM disks, zram and loop
// devices (files attached as disks) are left out, and so is a drive without a medium (size 0).
// Reads sysRoot/block and udevData (udev's database: "E:KEY=value" lines per "b<major>:<minor>");
// a device udev has no entry for keeps only what sysfs tells. Reads only.
QList<BlockDevice> readBlockDevices(const QString& sysRoot = QStringLiteral("/sys"),
                                    const QString& udevData = QStringLiteral("/run/udev/data"));

// A mounted file system that chooses its own devices and may span several (btrfs), as sysfs lists
// it: its type, its UUID and the kernel names of the devices that carry it ("sda2", "sdb1").
struct FileSystemDevices {
    QString fsType;
    QString uuid;
    QStringList devices;
};

// The mounted btrfs file systems with their devices, from sysRoot/fs/btrfs/<uuid>/devices, in UUID
// order. Only mounted ones are there. Reads only.
QList<FileSystemDevices> readFileSystemDevices(const QString& sysRoot = QStringLiteral("/sys"));
