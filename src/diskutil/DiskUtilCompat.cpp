#include "diskutil/DiskUtilCompat.h"

#include "Platform/PropertyList.h"

namespace DiskUtilCompat {
namespace {

const QString kEfiGuid = QStringLiteral("c12a7328-f81f-11d2-ba4b-00a0c93ec93b");

const MountedVolume* mountOf(const Machine& machine, const BlockDevice& device)
{
    const QString node = QStringLiteral("/dev/") + device.name;
    const MountedVolume* found = nullptr;
    for (const MountedVolume& mount : machine.mounts) {
        if (mount.device != node)
            continue;
        if (mount.path == QLatin1String("/"))
            return &mount;
        if (!found)
            found = &mount;
    }
    return found;
}

QString contentOf(const BlockDevice& device)
{
    if (device.isWholeDisk) {
        if (device.partTableType == QLatin1String("gpt"))
            return QStringLiteral("GUID_partition_scheme");
        if (device.partTableType == QLatin1String("dos"))
            return QStringLiteral("FDisk_partition_scheme");
        return QString();
    }
    const QString type = device.partEntryType.toLower();
    if (type == kEfiGuid || type == QLatin1String("0xef"))
        return QStringLiteral("EFI");
    return device.partEntryType;
}

bool ejectable(const BlockDevice& device)
{
    return device.removable || device.bus == QLatin1String("USB") || device.bus == QLatin1String("FireWire");
}

QString labelOf(const BlockDevice& device, const MountedVolume* mount)
{
    return !device.label.isEmpty() ? device.label : (mount ? mount->label : QString());
}

const BlockDevice* findDevice(const Machine& machine, const QString& disk)
{
    QString name = disk;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return nullptr;
    for (const BlockDevice& device : machine.devices)
        if (device.name == name)
            return &device;
    return nullptr;
}

} // namespace

QString filesystemName(const QString& fsType, const QString& fsVersion)
{
    if (fsType == QLatin1String("vfat") || fsType == QLatin1String("msdos")) {
        if (fsVersion == QLatin1String("FAT16") || fsVersion == QLatin1String("FAT12"))
            return QStringLiteral("MS-DOS ") + fsVersion;
        return QStringLiteral("MS-DOS FAT32");
    }
    if (fsType == QLatin1String("exfat"))
        return QStringLiteral("ExFAT");
    if (fsType == QLatin1String("ntfs") || fsType == QLatin1String("ntfs3"))
        return QStringLiteral("NTFS");
    if (fsType == QLatin1String("hfsplus"))
        return QStringLiteral("Journaled HFS+");
    if (fsType == QLatin1String("apfs"))
        return QStringLiteral("APFS");
    return fsType;
}

QVariantMap list(const Machine& machine)
{
    QList<QVariantMap> disks;
    QList<QVariantList> partitionsOfDisk;
    QStringList allDisks;
    QStringList wholeDisks;
    QStringList volumeNames;
    for (const BlockDevice& device : machine.devices) {
        const MountedVolume* mount = mountOf(machine, device);
        QVariantMap entry{{QStringLiteral("DeviceIdentifier"), device.name},
                          {QStringLiteral("Size"), qint64(device.sizeBytes)},
                          {QStringLiteral("Content"), contentOf(device)}};
        const QString label = labelOf(device, mount);
        if (!label.isEmpty())
            entry.insert(QStringLiteral("VolumeName"), label);
        if (mount) {
            entry.insert(QStringLiteral("MountPoint"), mount->path);
            if (!label.isEmpty())
                volumeNames.append(label);
        }
        allDisks.append(device.name);
        if (device.isWholeDisk) {
            wholeDisks.append(device.name);
            disks.append(entry);
            partitionsOfDisk.append(QVariantList());
        } else if (!disks.isEmpty()) {
            partitionsOfDisk.last().append(entry);
        }
    }
    QVariantList allDisksAndPartitions;
    for (qsizetype i = 0; i < disks.size(); ++i) {
        if (!partitionsOfDisk.at(i).isEmpty())
            disks[i].insert(QStringLiteral("Partitions"), partitionsOfDisk.at(i));
        allDisksAndPartitions.append(disks.at(i));
    }
    return {{QStringLiteral("AllDisksAndPartitions"), allDisksAndPartitions},
            {QStringLiteral("AllDisks"), allDisks},
            {QStringLiteral("WholeDisks"), wholeDisks},
            {QStringLiteral("VolumesFromDisks"), volumeNames}};
}

std::optional<QVariantMap> info(const Machine& machine, const QString& disk)
{
    const BlockDevice* found = findDevice(machine, disk);
    if (!found)
        return std::nullopt;
    const BlockDevice& device = *found;
    const MountedVolume* mount = mountOf(machine, device);
    const bool canEject = ejectable(device);
    QVariantMap information{
        {QStringLiteral("DeviceIdentifier"), device.name},
        {QStringLiteral("DeviceNode"), QStringLiteral("/dev/") + device.name},
        {QStringLiteral("ParentWholeDisk"), device.wholeDisk},
        {QStringLiteral("WholeDisk"), device.isWholeDisk},
        {QStringLiteral("Content"), contentOf(device)},
        {QStringLiteral("BusProtocol"), device.bus},
        {QStringLiteral("Size"), qint64(device.sizeBytes)},
        {QStringLiteral("TotalSize"), qint64(device.sizeBytes)},
        {QStringLiteral("FreeSpace"), qint64(mount && mount->valuesRead ? mount->availableBytes : 0)},
        {QStringLiteral("MountPoint"), mount ? mount->path : QString()},
        {QStringLiteral("Ejectable"), canEject},
        {QStringLiteral("Removable"), device.removable},
        {QStringLiteral("Internal"), !canEject},
        {QStringLiteral("Writable"),
         mount ? !mount->options.split(QLatin1Char(',')).contains(QStringLiteral("ro")) : !device.readOnly},
    };
    const QString fsType = !device.fsType.isEmpty() ? device.fsType : (mount ? mount->fsType : QString());
    if (!fsType.isEmpty()) {
        information.insert(QStringLiteral("FilesystemType"), fsType);
        information.insert(QStringLiteral("FilesystemName"), filesystemName(fsType, device.fsVersion));
    }
    // A volume without a label has no name (rather than the empty one, which would hide it).
    const QString label = labelOf(device, mount);
    if (!label.isEmpty())
        information.insert(QStringLiteral("VolumeName"), label);
    if (!device.partUuid.isEmpty())
        information.insert(QStringLiteral("DiskUUID"), device.partUuid.toUpper());
    if (!device.fsUuid.isEmpty())
        information.insert(QStringLiteral("VolumeUUID"), device.fsUuid.toUpper());
    return information;
}

int run(const QStringList& arguments, const Machine& machine, QByteArray* standardOutput, QByteArray* standardError)
{
    if (arguments == QStringList{QStringLiteral("list"), QStringLiteral("-plist")}) {
        *standardOutput = PropertyList::toXml(list(machine));
        return 0;
    }
    if (arguments.size() == 3 && arguments.at(0) == QLatin1String("info")
        && arguments.at(1) == QLatin1String("-plist")) {
        const std::optional<QVariantMap> answer = info(machine, arguments.at(2));
        if (!answer) {
            *standardError = "Could not find disk: " + arguments.at(2).toUtf8() + '\n';
            return 1;
        }
        *standardOutput = PropertyList::toXml(*answer);
        return 0;
    }
    *standardError = "pomvex-diskutil: only \"list -plist\" and \"info -plist <disk>\" are available here\n";
    return 1;
}

} // namespace DiskUtilCompat
