/*
 * Builds the list of disks and partitions by joining two sources: sysfs attributes, and udev's
 * records found through the device number that sysfs gives. readBlockDevices() walks the disks,
 * works out bus and removability once per disk, and passes them to describe() for the disk and for
 * each of its partitions. readFileSystemDevices() is a separate walk over the btrfs folder, whose
 * device names can be matched with BlockDevice::name. Each call reads everything anew and caches
 * nothing.
 */
#include "Platform/BlockDevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

// A missing attribute and an empty one both come back empty, which the callers' number conversions
// turn into 0 and their comparisons with "1" into false.
QByteArray readSmall(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096).trimmed();
}

// The record's file name is "b" plus the device number, so "8:1" is looked up as "b8:1". No such
// file gives an empty hash, and the fields filled from it stay empty.
QHash<QString, QString> udevProperties(const QString& udevData, const QString& deviceNumber)
{
    QHash<QString, QString> properties;
    QFile file(udevData + QStringLiteral("/b") + deviceNumber);
    if (!file.open(QIODevice::ReadOnly))
        return properties;
    for (const QByteArray& line : file.read(1 << 16).split('\n')) {
        if (!line.startsWith("E:"))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        // Splits at the first "=", so a value may contain more of them. In "E:ID_FS_TYPE=ext4" the
        // sign is at index 12, and mid(2, 10) gives "ID_FS_TYPE".
        properties.insert(QString::fromUtf8(line.mid(2, equals - 2)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return properties;
}

// Tells the bus from the names along the device's real path, which is why the link in the block
// folder is resolved first. The order of the tests matters: USB and SATA disks are driven through
// the SCSI layer and have a "/host" part in their paths too, so that test must stay last. A path
// that matches nothing gives an empty string.
QString busOf(const QString& deviceFolder)
{
    const QString path = QFileInfo(deviceFolder).canonicalFilePath();
    for (QStringView part : QStringView(path).split(QLatin1Char('/'))) {
        if (part.startsWith(QLatin1String("usb")))
            return QStringLiteral("USB");
        // The digit keeps out names that merely begin with "fw": "fw0" matches, "fwnode" doesn't.
        if (part.size() > 2 && part.startsWith(QLatin1String("fw")) && part.at(2).isDigit())
            return QStringLiteral("FireWire");
    }
    if (path.contains(QLatin1String("/nvme")))
        return QStringLiteral("PCI-Express");
    if (path.contains(QLatin1String("/ata")))
        return QStringLiteral("SATA");
    if (path.contains(QLatin1String("/virtio")))
        return QStringLiteral("VirtIO");
    if (path.contains(QLatin1String("/mmc")))
        return QStringLiteral("MMC");
    if (path.contains(QLatin1String("/host")))
        return QStringLiteral("SCSI");
    return QString();
}

BlockDevice describe(const QString& folder, const QString& udevData, const QString& wholeDisk, const QString& bus,
                     bool removable)
{
    BlockDevice device;
    device.name = QFileInfo(folder).fileName();
    device.wholeDisk = wholeDisk;
    device.isWholeDisk = device.name == wholeDisk;
    device.deviceNumber = QString::fromLatin1(readSmall(folder + QStringLiteral("/dev")));
    // sysfs counts size in units of 512 bytes whatever the device's own block size is: 2048 there
    // means 1048576 bytes.
    device.sizeBytes = readSmall(folder + QStringLiteral("/size")).toULongLong() * 512;
    device.readOnly = readSmall(folder + QStringLiteral("/ro")) == "1";
    // A whole disk has no such attribute, so its number stays 0.
    device.partitionNumber = readSmall(folder + QStringLiteral("/partition")).toInt();
    device.removable = removable;
    device.bus = bus;
    // Needs deviceNumber, so it has to come after the read of "dev" above.
    const QHash<QString, QString> udev = udevProperties(udevData, device.deviceNumber);
    device.fsType = udev.value(QStringLiteral("ID_FS_TYPE"));
    device.fsVersion = udev.value(QStringLiteral("ID_FS_VERSION"));
    device.label = udev.value(QStringLiteral("ID_FS_LABEL"));
    device.fsUuid = udev.value(QStringLiteral("ID_FS_UUID"));
    device.partUuid = udev.value(QStringLiteral("ID_PART_ENTRY_UUID"));
    device.partEntryType = udev.value(QStringLiteral("ID_PART_ENTRY_TYPE"));
    device.partTableType = udev.value(QStringLiteral("ID_PART_TABLE_TYPE"));
    device.holders = QDir(folder + QStringLiteral("/holders"))
                         .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return device;
}

} // namespace

QList<BlockDevice> readBlockDevices(const QString& sysRoot, const QString& udevData)
{
    QList<BlockDevice> devices;
    const QString blockFolder = sysRoot + QStringLiteral("/block");
    const QStringList disks =
        QDir(blockFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& disk : disks) {
        if (disk.startsWith(QLatin1String("loop")) || disk.startsWith(QLatin1String("ram"))
            || disk.startsWith(QLatin1String("zram")))
            continue;
        const QString folder = blockFolder + QLatin1Char('/') + disk;
        const QString bus = busOf(folder);
        const bool removable = readSmall(folder + QStringLiteral("/removable")) == "1";
        BlockDevice whole = describe(folder, udevData, disk, bus, removable);
        // Also catches a disk whose size can't be read, since that converts to 0. Its partitions
        // are skipped with it.
        if (whole.sizeBytes == 0)
            continue;
        devices.append(whole);
        // The disk's folder mixes partitions with other subfolders, such as "holders"; only a
        // partition has a "partition" attribute, which the loop tests for.
        const QStringList children = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QList<BlockDevice> partitions;
        for (const QString& child : children)
            if (QFileInfo::exists(folder + QLatin1Char('/') + child + QStringLiteral("/partition")))
                partitions.append(describe(folder + QLatin1Char('/') + child, udevData, disk, bus, removable));
        // The folder listing is sorted as text, which puts "sda10" before "sda2"; sorting by
        // number restores 2 before 10.
        std::sort(partitions.begin(), partitions.end(), [](const BlockDevice& a, const BlockDevice& b) {
            return a.partitionNumber < b.partitionNumber;
        });
        devices.append(partitions);
    }
    return devices;
}

QList<FileSystemDevices> readFileSystemDevices(const QString& sysRoot)
{
    QList<FileSystemDevices> fileSystems;
    const QString folder = sysRoot + QStringLiteral("/fs/btrfs");
    // Beside the file systems, the folder holds the module's own "features".
    const QStringList entries = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& uuid : entries) {
        const QString members = folder + QLatin1Char('/') + uuid + QStringLiteral("/devices");
        if (!QFileInfo(members).isDir())
            continue;
        // Each entry is a link to the device's own folder, named by the device.
        const QStringList devices =
            QDir(members).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        // One entry per file system, however many devices it spans: with members "sda2" and "sdb1"
        // both names land in the same list.
        if (!devices.isEmpty())
            fileSystems.append({QStringLiteral("btrfs"), uuid, devices});
    }
    return fileSystems;
}
