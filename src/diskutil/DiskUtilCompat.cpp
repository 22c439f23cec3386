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

const QStringList& systemMountPoints()
{
    static const QStringList points{QStringLiteral("/"),    QStringLiteral("/boot"), QStringLiteral("/boot/efi"),
                                    QStringLiteral("/home"), QStringLiteral("/usr"),  QStringLiteral("/var")};
    return points;
}

namespace {

// A disk named by its identifier, its device node or its partition UUID ("DiskUUID").
const BlockDevice* resolve(const Machine& machine, const QString& disk)
{
    if (const BlockDevice* device = findDevice(machine, disk))
        return device;
    if (disk.isEmpty())
        return nullptr;
    for (const BlockDevice& device : machine.devices)
        if (!device.partUuid.isEmpty() && device.partUuid.compare(disk, Qt::CaseInsensitive) == 0)
            return &device;
    return nullptr;
}

// The devices a verb on `device` reaches: the device itself, and every partition of its disk when
// it is a whole disk or when the whole drive goes (an eject).
QList<const BlockDevice*> reached(const Machine& machine, const BlockDevice& device, bool wholeDrive)
{
    QList<const BlockDevice*> devices;
    for (const BlockDevice& other : machine.devices) {
        const bool sameDisk = other.wholeDisk == device.wholeDisk;
        if (&other == &device || (sameDisk && (wholeDrive || device.isWholeDisk)))
            devices.append(&other);
    }
    return devices;
}

// The system mount point one of those devices holds, or one of the devices built on them (an
// encrypted or a logical volume), or nothing.
QString systemMountOn(const Machine& machine, const BlockDevice& device, bool wholeDrive)
{
    QList<const BlockDevice*> devices = reached(machine, device, wholeDrive);
    for (qsizetype i = 0; i < devices.size(); ++i) {
        for (const QString& holder : devices.at(i)->holders) {
            const BlockDevice* built = findDevice(machine, holder);
            if (!built)
                continue;
            for (const BlockDevice* each : reached(machine, *built, false))
                if (!devices.contains(each))
                    devices.append(each);
        }
    }
    for (const BlockDevice* each : devices) {
        const QString node = QStringLiteral("/dev/") + each->name;
        for (const MountedVolume& mount : machine.mounts)
            if (mount.device == node && systemMountPoints().contains(mount.path))
                return mount.path;
    }
    return {};
}

// The Linux file system a format name of the disk utility makes, or nothing where Linux makes none.
QString linuxFilesystem(const QString& formatName)
{
    const QString name = formatName.toLower();
    if (name == QLatin1String("exfat"))
        return QStringLiteral("exfat");
    if (name == QLatin1String("ms-dos fat32") || name == QLatin1String("ms-dos") || name == QLatin1String("fat32")
        || name == QLatin1String("vfat"))
        return QStringLiteral("vfat");
    return {};
}

struct Outcome {
    int status = 0;
    QByteArray output;
    QByteArray error;
};

Outcome failure(const QString& message, bool alsoOnOutput = false)
{
    Outcome outcome;
    outcome.status = 1;
    outcome.error = message.toUtf8() + '\n';
    if (alsoOnOutput)
        outcome.output = outcome.error;
    return outcome;
}

QString shownName(const Machine& machine, const BlockDevice& device)
{
    const QString label = labelOf(device, mountOf(machine, device));
    return label.isEmpty() ? device.name : label;
}

// Makes a new file system on the device: what is mounted of it is unmounted first, and the new
// volume is mounted when it is made.
Outcome erase(const Machine& machine, DiskService& service, const BlockDevice& device, const QString& fsType,
              const QString& label)
{
    for (const BlockDevice* each : reached(machine, device, false)) {
        if (!mountOf(machine, *each))
            continue;
        const DiskServiceReply unmounted = service.unmount(each->name);
        if (!unmounted.done)
            return failure(QStringLiteral("Could not unmount %1: %2").arg(each->name, unmounted.error));
    }
    Outcome outcome;
    outcome.output = QStringLiteral("Started erase on %1\n").arg(device.name).toUtf8();
    const DiskServiceReply formatted = service.format(device.name, fsType, label);
    if (!formatted.done) {
        Outcome failed = failure(QStringLiteral("Could not erase %1: %2").arg(device.name, formatted.error));
        failed.output = outcome.output;
        return failed;
    }
    const DiskServiceReply mounted = service.mount(device.name);
    if (mounted.done)
        outcome.output += QStringLiteral("Mounting disk\n").toUtf8();
    outcome.output += QStringLiteral("Finished erase on %1 (%2)\n").arg(device.name, label).toUtf8();
    return outcome;
}

Outcome firstAid(const Machine& machine, DiskService& service, const BlockDevice& device, bool repair)
{
    const QString name = shownName(machine, device);
    if (const MountedVolume* mount = mountOf(machine, device))
        return failure(QStringLiteral("%1 (%2) is mounted at %3: first aid needs the volume unmounted; unmount it first")
                           .arg(device.name, name, mount->path),
                       true);
    Outcome outcome;
    outcome.output = (repair ? QStringLiteral("Started file system repair on %1 (%2)\n")
                             : QStringLiteral("Started file system verification on %1 (%2)\n"))
                         .arg(device.name, name)
                         .toUtf8();
    const DiskServiceReply reply = repair ? service.repair(device.name) : service.check(device.name);
    if (!reply.done) {
        const QString message = QStringLiteral("File system %1 on %2 could not be done: %3")
                                    .arg(repair ? QStringLiteral("repair") : QStringLiteral("verification"),
                                         device.name, reply.error);
        outcome.status = 1;
        outcome.output += message.toUtf8() + '\n';
        outcome.error = message.toUtf8() + '\n';
        return outcome;
    }
    QString verdict;
    if (repair)
        verdict = reply.verdict ? QStringLiteral("The volume %1 was repaired successfully.")
                                : QStringLiteral("The volume %1 could not be repaired.");
    else
        verdict = reply.verdict ? QStringLiteral("The volume %1 appears to be OK.")
                                : QStringLiteral("The volume %1 was found corrupt and needs to be repaired.");
    outcome.output += verdict.arg(name).toUtf8() + '\n';
    outcome.status = reply.verdict ? 0 : 1;
    return outcome;
}

Outcome runVerb(const QStringList& arguments, const Machine& machine, DiskService* service)
{
    const QString verb = arguments.value(0).toLower();
    int arity = 0;
    bool destructive = true;
    bool wholeDrive = false;
    bool isFirstAid = false;
    if (verb == QLatin1String("mount")) {
        arity = 2;
        destructive = false;
    } else if (verb == QLatin1String("unmount")) {
        arity = 2;
    } else if (verb == QLatin1String("eject")) {
        arity = 2;
        wholeDrive = true;
    } else if (verb == QLatin1String("rename")) {
        arity = 3;
    } else if (verb == QLatin1String("erasevolume")) {
        arity = 4;
    } else if (verb == QLatin1String("reformat")) {
        arity = 2;
    } else if (verb == QLatin1String("verifyvolume")) {
        arity = 2;
        destructive = false;
        isFirstAid = true;
    } else if (verb == QLatin1String("repairvolume")) {
        arity = 2;
        isFirstAid = true;
    } else {
        return failure(QStringLiteral("pomvex-diskutil: unknown verb \"%1\"").arg(arguments.value(0)));
    }
    if (arguments.size() != arity)
        return failure(QStringLiteral("pomvex-diskutil: wrong arguments for \"%1\"").arg(arguments.at(0)), isFirstAid);
    // The disk is the last argument, but for "rename <disk> <name>".
    const QString disk = verb == QLatin1String("rename") ? arguments.at(1) : arguments.last();
    const BlockDevice* found = resolve(machine, disk);
    if (!found)
        return failure(QStringLiteral("Could not find disk: %1").arg(disk), isFirstAid);
    const BlockDevice& device = *found;
    if (destructive) {
        const QString systemMount = systemMountOn(machine, device, wholeDrive);
        if (!systemMount.isEmpty())
            return failure(QStringLiteral("pomvex-diskutil: %1 holds %2 of the running system; \"%3\" is refused")
                               .arg(device.name, systemMount, arguments.at(0)),
                           isFirstAid);
    }
    if (!service)
        return failure(QStringLiteral("pomvex-diskutil: the system's disk service is not available"), isFirstAid);

    if (isFirstAid)
        return firstAid(machine, *service, device, verb == QLatin1String("repairvolume"));
    Outcome outcome;
    const QString name = shownName(machine, device);
    if (verb == QLatin1String("mount") || verb == QLatin1String("unmount")) {
        const bool mount = verb == QLatin1String("mount");
        const DiskServiceReply reply = mount ? service->mount(device.name) : service->unmount(device.name);
        if (!reply.done)
            return failure(QStringLiteral("Volume on %1 failed to %2: %3").arg(device.name, verb, reply.error));
        outcome.output = QStringLiteral("Volume %1 on %2 %3\n")
                             .arg(name, device.name, mount ? QStringLiteral("mounted") : QStringLiteral("unmounted"))
                             .toUtf8();
        return outcome;
    }
    if (verb == QLatin1String("eject")) {
        for (const BlockDevice* each : reached(machine, device, true)) {
            if (!mountOf(machine, *each))
                continue;
            const DiskServiceReply unmounted = service->unmount(each->name);
            if (!unmounted.done)
                return failure(QStringLiteral("Could not unmount %1: %2").arg(each->name, unmounted.error));
        }
        const DiskServiceReply reply = service->eject(device.wholeDisk);
        if (!reply.done)
            return failure(QStringLiteral("Disk %1 failed to eject: %2").arg(device.wholeDisk, reply.error));
        outcome.output = QStringLiteral("Disk %1 ejected\n").arg(device.wholeDisk).toUtf8();
        return outcome;
    }
    if (verb == QLatin1String("rename")) {
        const QString label = arguments.at(2);
        const DiskServiceReply reply = service->setLabel(device.name, label);
        if (!reply.done)
            return failure(QStringLiteral("Volume on %1 failed to rename: %2").arg(device.name, reply.error));
        outcome.output = QStringLiteral("Volume on %1 renamed to %2\n").arg(device.name, label).toUtf8();
        return outcome;
    }
    if (verb == QLatin1String("erasevolume")) {
        const QString fsType = linuxFilesystem(arguments.at(1));
        if (fsType.isEmpty())
            return failure(QStringLiteral("pomvex-diskutil: %1 cannot be made on Linux; ExFAT and MS-DOS FAT32 can")
                               .arg(arguments.at(1)));
        return erase(machine, *service, device, fsType, arguments.at(2));
    }
    // "reformat": the same file system again, under the same name.
    const MountedVolume* mount = mountOf(machine, device);
    const QString fsType = !device.fsType.isEmpty() ? device.fsType : (mount ? mount->fsType : QString());
    const QString formatName = filesystemName(fsType, device.fsVersion);
    if (linuxFilesystem(fsType).isEmpty())
        return failure(QStringLiteral("pomvex-diskutil: %1 cannot be made on Linux; ExFAT and MS-DOS FAT32 can")
                           .arg(formatName.isEmpty() ? QStringLiteral("this volume's file system") : formatName));
    return erase(machine, *service, device, linuxFilesystem(fsType), labelOf(device, mount));
}

} // namespace

int run(const QStringList& arguments, const Machine& machine, DiskService* service, QByteArray* standardOutput,
        QByteArray* standardError)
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
    if (arguments.value(0) == QLatin1String("list") || arguments.value(0) == QLatin1String("info")) {
        *standardError = "pomvex-diskutil: only \"list -plist\" and \"info -plist <disk>\" are available here\n";
        return 1;
    }
    const Outcome outcome = runVerb(arguments, machine, service);
    *standardOutput = outcome.output;
    *standardError = outcome.error;
    return outcome.status;
}

int run(const QStringList& arguments, const Machine& machine, QByteArray* standardOutput, QByteArray* standardError)
{
    return run(arguments, machine, nullptr, standardOutput, standardError);
}

} // namespace DiskUtilCompat
