#include "diskutil/DiskUtilCompat.h"

#include "Platform/PropertyList.h"

#include <cstdio>

namespace DiskUtilCompat {
namespace {

const QString kEfiGuid = QStringLiteral("c12a7328-f81f-11d2-ba4b-00a0c93ec93b");

QString nodeOf(const BlockDevice& device)
{
    return QStringLiteral("/dev/") + device.name;
}

bool isAnonymous(const MountedVolume& mount)
{
    return mount.deviceNumber.isEmpty() || mount.deviceNumber.startsWith(QLatin1String("0:"));
}

// Whether the mount is on the device: by the mount table's device number; where the table gives no
// number of a disk (anonymous "0:..." numbers: btrfs, for one), by the devices known to carry its
// file system, or else by the source's node.
bool isMountOf(const Machine& machine, const MountedVolume& mount, const BlockDevice& device)
{
    if (isAnonymous(mount)) {
        const auto carriers = machine.fileSystemDevices.constFind(mount.path);
        if (carriers != machine.fileSystemDevices.cend())
            return carriers->contains(device.name);
    }
    const bool numbered = !isAnonymous(mount) && !device.deviceNumber.isEmpty();
    return numbered ? mount.deviceNumber == device.deviceNumber : mount.device == nodeOf(device);
}

const MountedVolume* mountOf(const Machine& machine, const BlockDevice& device)
{
    const MountedVolume* found = nullptr;
    for (const MountedVolume& mount : machine.mounts) {
        if (!isMountOf(machine, mount, device))
            continue;
        if (mount.path == QLatin1String("/"))
            return &mount;
        if (!found)
            found = &mount;
    }
    return found;
}

bool isEfiSystemPartition(const BlockDevice& device)
{
    const QString type = device.partEntryType.toLower();
    return !device.isWholeDisk && (type == kEfiGuid || type == QLatin1String("0xef"));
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
    if (isEfiSystemPartition(device))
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

// The device the mount's source names, or none.
const BlockDevice* sourceDevice(const QList<BlockDevice>& devices, const MountedVolume& mount)
{
    for (const BlockDevice& device : devices)
        if (mount.device == nodeOf(device))
            return &device;
    return nullptr;
}

// The UUID of the file system on the device the mount's source names, as sysfs lists its devices
// or else as udev found it there; nothing where the source names no device or its file system is
// not the mount's.
QString fileSystemOfSource(const MachineSources& sources, const QList<BlockDevice>& devices,
                           const MountedVolume& mount)
{
    const BlockDevice* source = sourceDevice(devices, mount);
    if (!source)
        return {};
    for (const FileSystemDevices& fileSystem : sources.fileSystems)
        if (fileSystem.fsType == mount.fsType && fileSystem.devices.contains(source->name))
            return fileSystem.uuid;
    return source->fsType == mount.fsType ? source->fsUuid : QString();
}

// The devices that carry the file system of that UUID: those sysfs lists for it, or, where it lists
// none, those udev found it on.
QStringList devicesOfFileSystem(const MachineSources& sources, const QList<BlockDevice>& devices,
                                const QString& fsType, const QString& uuid)
{
    for (const FileSystemDevices& fileSystem : sources.fileSystems)
        if (fileSystem.fsType == fsType && fileSystem.uuid.compare(uuid, Qt::CaseInsensitive) == 0)
            return fileSystem.devices;
    QStringList carriers;
    for (const BlockDevice& device : devices)
        if (device.fsType == fsType && device.fsUuid.compare(uuid, Qt::CaseInsensitive) == 0)
            carriers.append(device.name);
    return carriers;
}

// By mount point, the devices that carry the file system of each mount with an anonymous device
// number, where that file system is known.
QHash<QString, QStringList> fileSystemDevicesOf(const MachineSources& sources, const QList<BlockDevice>& devices,
                                                const QList<MountedVolume>& mounts)
{
    // A file system's mounts share its number: the file systems by number, as their sources tell.
    QHash<QString, QStringList> uuidsOfNumber;
    for (const MountedVolume& mount : mounts) {
        const QString uuid = isAnonymous(mount) ? fileSystemOfSource(sources, devices, mount) : QString();
        if (!uuid.isEmpty() && !uuidsOfNumber.value(mount.deviceNumber).contains(uuid, Qt::CaseInsensitive))
            uuidsOfNumber[mount.deviceNumber].append(uuid);
    }
    QHash<QString, QStringList> carriers;
    for (const MountedVolume& mount : mounts) {
        if (!isAnonymous(mount) || !mount.device.startsWith(QLatin1String("/dev/")))
            continue;
        QStringList uuids;
        if (const QString uuid = fileSystemOfSource(sources, devices, mount); !uuid.isEmpty())
            uuids = {uuid};
        else if (!mount.deviceNumber.isEmpty())
            uuids = uuidsOfNumber.value(mount.deviceNumber);
        if (uuids.isEmpty() && !mount.deviceNumber.isEmpty() && !sourceDevice(devices, mount)) {
            // No mount of this file system names a device: it is a mounted one of its type that no
            // other mount accounts for.
            for (const FileSystemDevices& fileSystem : sources.fileSystems) {
                bool accounted = false;
                for (const QStringList& known : std::as_const(uuidsOfNumber))
                    accounted = accounted || known.contains(fileSystem.uuid, Qt::CaseInsensitive);
                if (fileSystem.fsType == mount.fsType && !accounted)
                    uuids.append(fileSystem.uuid);
            }
        }
        QStringList onDevices;
        for (const QString& uuid : std::as_const(uuids))
            for (const QString& name : devicesOfFileSystem(sources, devices, mount.fsType, uuid))
                if (!onDevices.contains(name))
                    onDevices.append(name);
        if (!onDevices.isEmpty())
            carriers.insert(mount.path, onDevices);
    }
    return carriers;
}

} // namespace

Machine readMachine(const MachineSources& sources)
{
    Machine machine;
    machine.devices = sources.devices;
    QList<MountedVolume> mounts = userVisibleVolumes(sources.mountTable);
    for (MountedVolume& mount : mounts) {
        if (mount.device.startsWith(QLatin1String("/dev/")) && sources.canonicalSource) {
            const QString canonical = sources.canonicalSource(mount.device);
            if (!canonical.isEmpty())
                mount.device = canonical;
        }
    }
    machine.fileSystemDevices = fileSystemDevicesOf(sources, machine.devices, mounts);
    for (MountedVolume mount : std::as_const(mounts)) {
        bool onDisk = false;
        for (const BlockDevice& device : machine.devices)
            onDisk = onDisk || isMountOf(machine, mount, device);
        if (!onDisk)
            continue;
        if (const std::optional<VolumeCapacity> capacity = sources.capacityOf ? sources.capacityOf(mount.path)
                                                                               : std::nullopt) {
            mount.valuesRead = true;
            mount.totalBytes = capacity->totalBytes;
            mount.availableBytes = capacity->availableBytes;
        }
        machine.mounts.append(mount);
    }
    return machine;
}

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
        {QStringLiteral("DeviceNode"), nodeOf(device)},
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

bool isSystemMountPoint(const QString& path)
{
    for (const char* point : {"/", "/home", "/usr", "/var"})
        if (path == QLatin1String(point))
            return true;
    for (const char* tree : {"/boot", "/efi"})
        if (path == QLatin1String(tree) || path.startsWith(QLatin1String(tree) + QLatin1Char('/')))
            return true;
    return false;
}

namespace {

// Writes a run's report as it goes, and remembers how it ended.
class Report
{
public:
    explicit Report(const Output& output) : m_output(output) {}

    void line(const QString& text)
    {
        if (m_output.standardOutput)
            m_output.standardOutput(text.toUtf8() + '\n');
    }
    // A message on standard error (first aid: on standard output as well, where its window shows
    // it); the run fails.
    int fail(const QString& message, bool alsoOnOutput = false)
    {
        if (alsoOnOutput)
            line(message);
        if (m_output.standardError)
            m_output.standardError(message.toUtf8() + '\n');
        m_status = 1;
        return m_status;
    }
    int status() const { return m_status; }

private:
    const Output& m_output;
    int m_status = 0;
};

// A disk named by its identifier, its device node or a partition UUID ("DiskUUID"). A UUID that
// more than one disk carries (a disk copied whole, two sticks written from one image) names none:
// *ambiguous lists the disks.
const BlockDevice* resolve(const Machine& machine, const QString& disk, QStringList* ambiguous)
{
    if (const BlockDevice* device = findDevice(machine, disk))
        return device;
    if (disk.isEmpty())
        return nullptr;
    const BlockDevice* found = nullptr;
    QStringList carriers;
    for (const BlockDevice& device : machine.devices) {
        if (device.partUuid.isEmpty() || device.partUuid.compare(disk, Qt::CaseInsensitive) != 0)
            continue;
        carriers.append(device.name);
        found = &device;
    }
    if (carriers.size() > 1) {
        *ambiguous = carriers;
        return nullptr;
    }
    return found;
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

// Whether the drive that holds the device can be unplugged: removable media, or a disk on an
// external bus.
bool isExternalDrive(const BlockDevice& device)
{
    return device.removable || device.bus == QLatin1String("USB") || device.bus == QLatin1String("FireWire");
}

// Why the verb may not act on the device, or nothing. The running system's volumes are never taken
// away: no device the verb reaches, nor one built on them (an encrypted or a logical volume), may
// hold a mount the system stands on or starts from. An EFI system partition is never changed, nor a
// disk erased that holds one, mounted or not. A drive that carries one is ejected only where it can
// be unplugged (removable, or on USB or FireWire: every disk formatted on a Mac carries one); an
// internal drive that holds one is what the machine starts from, mounted or not.
QString refusal(const Machine& machine, const BlockDevice& device, bool wholeDrive, const QString& verb)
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
    for (const BlockDevice* each : devices)
        for (const MountedVolume& mount : machine.mounts)
            if (isMountOf(machine, mount, *each) && isSystemMountPoint(mount.path))
                return QStringLiteral("pomvex-diskutil: %1 holds %2 of the running system; \"%3\" is refused")
                    .arg(device.name, mount.path, verb);
    if (wholeDrive && isExternalDrive(device))
        return {};
    if (isEfiSystemPartition(device))
        return QStringLiteral("pomvex-diskutil: %1 is an EFI system partition; \"%2\" is refused").arg(device.name, verb);
    for (const BlockDevice* each : reached(machine, device, wholeDrive))
        if (isEfiSystemPartition(*each))
            return QStringLiteral("pomvex-diskutil: %1 holds the EFI system partition %2; \"%3\" is refused")
                .arg(device.name, each->name, verb);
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

QString shownName(const Machine& machine, const BlockDevice& device)
{
    const QString label = labelOf(device, mountOf(machine, device));
    return label.isEmpty() ? device.name : label;
}

// Makes a new file system on the device: what is mounted of it is unmounted first, and the new
// volume is mounted when it is made.
int erase(const Machine& machine, DiskService& service, const BlockDevice& device, const QString& fsType,
          const QString& label, Report& report)
{
    for (const BlockDevice* each : reached(machine, device, false)) {
        if (!mountOf(machine, *each))
            continue;
        const DiskServiceReply unmounted = service.unmount(each->name);
        if (!unmounted.done)
            return report.fail(QStringLiteral("Could not unmount %1: %2").arg(each->name, unmounted.error));
    }
    report.line(QStringLiteral("Started erase on %1").arg(device.name));
    const DiskServiceReply formatted = service.format(device.name, fsType, label);
    if (!formatted.done)
        return report.fail(QStringLiteral("Could not erase %1: %2").arg(device.name, formatted.error));
    if (service.mount(device.name).done)
        report.line(QStringLiteral("Mounting disk"));
    report.line(QStringLiteral("Finished erase on %1 (%2)").arg(device.name, label));
    return report.status();
}

// Checks or repairs the file system, which must not be mounted meanwhile: a mounted volume is
// unmounted first and mounted again afterwards, whatever the check found. Each step is told as it
// starts.
int firstAid(const Machine& machine, DiskService& service, const BlockDevice& device, bool repair, Report& report)
{
    const QString name = shownName(machine, device);
    const QString what = repair ? QStringLiteral("repair") : QStringLiteral("verification");
    report.line(QStringLiteral("Started file system %1 on %2 (%3)").arg(what, device.name, name));
    const bool wasMounted = mountOf(machine, device) != nullptr;
    if (wasMounted) {
        report.line(QStringLiteral("Unmounting %1 (%2)").arg(name, device.name));
        const DiskServiceReply unmounted = service.unmount(device.name);
        if (!unmounted.done)
            return report.fail(QStringLiteral("Unable to unmount %1 (%2) for first aid, a file on it may be open: %3")
                                   .arg(name, device.name, unmounted.error),
                               true);
    }
    report.line(repair ? QStringLiteral("Repairing the file system on %1").arg(device.name)
                       : QStringLiteral("Checking the file system on %1").arg(device.name));
    const DiskServiceReply reply = repair ? service.repair(device.name) : service.check(device.name);
    if (!reply.done)
        report.fail(QStringLiteral("File system %1 on %2 could not be done: %3").arg(what, device.name, reply.error), true);
    else if (repair && reply.verdict)
        report.line(QStringLiteral("The volume %1 was repaired successfully.").arg(name));
    else if (repair)
        report.fail(QStringLiteral("The volume %1 could not be repaired.").arg(name), true);
    else if (reply.verdict)
        report.line(QStringLiteral("The volume %1 appears to be OK.").arg(name));
    else
        report.fail(QStringLiteral("The volume %1 was found corrupt and needs to be repaired.").arg(name), true);
    if (wasMounted) {
        report.line(QStringLiteral("Mounting %1 (%2) again").arg(name, device.name));
        const DiskServiceReply mounted = service.mount(device.name);
        if (!mounted.done)
            report.fail(QStringLiteral("Could not mount %1 (%2) again: %3").arg(name, device.name, mounted.error), true);
    }
    return report.status();
}

// "listFilesystems -plist": the formats this machine can make, each with the name "eraseVolume"
// takes ("Personality").
int listFilesystems(DiskService* service, Report& report, const Output& output)
{
    QVariantList formats;
    for (const char* personality : {"ExFAT", "MS-DOS FAT32"}) {
        const QString fsType = linuxFilesystem(QLatin1String(personality));
        if (service && service->canFormat(fsType).verdict)
            formats.append(QVariantMap{{QStringLiteral("Personality"), QLatin1String(personality)},
                                       {QStringLiteral("FilesystemType"), fsType}});
    }
    if (output.standardOutput)
        output.standardOutput(PropertyList::toXml(formats));
    return report.status();
}

int runVerb(const QStringList& arguments, const Machine& machine, DiskService* service, Report& report)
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
    } else if (verb == QLatin1String("verifyvolume") || verb == QLatin1String("repairvolume")) {
        // Both unmount the volume while they run.
        arity = 2;
        isFirstAid = true;
    } else {
        return report.fail(QStringLiteral("pomvex-diskutil: unknown verb \"%1\"").arg(arguments.value(0)));
    }
    if (arguments.size() != arity)
        return report.fail(QStringLiteral("pomvex-diskutil: wrong arguments for \"%1\"").arg(arguments.at(0)), isFirstAid);
    // The disk is the last argument, but for "rename <disk> <name>".
    const QString disk = verb == QLatin1String("rename") ? arguments.at(1) : arguments.last();
    QStringList carriers;
    const BlockDevice* found = resolve(machine, disk, &carriers);
    if (!carriers.isEmpty())
        return report.fail(QStringLiteral("pomvex-diskutil: more than one disk carries the partition UUID %1 (%2); "
                                          "name the disk by its identifier")
                               .arg(disk, carriers.join(QStringLiteral(", "))),
                           isFirstAid);
    if (!found)
        return report.fail(QStringLiteral("Could not find disk: %1").arg(disk), isFirstAid);
    const BlockDevice& device = *found;
    if (destructive) {
        const QString refused = refusal(machine, device, wholeDrive, arguments.at(0));
        if (!refused.isEmpty())
            return report.fail(refused, isFirstAid);
    }
    if (!service)
        return report.fail(QStringLiteral("pomvex-diskutil: the system's disk service is not available"), isFirstAid);

    if (isFirstAid)
        return firstAid(machine, *service, device, verb == QLatin1String("repairvolume"), report);
    const QString name = shownName(machine, device);
    if (verb == QLatin1String("mount") || verb == QLatin1String("unmount")) {
        const bool mount = verb == QLatin1String("mount");
        const DiskServiceReply reply = mount ? service->mount(device.name) : service->unmount(device.name);
        if (!reply.done)
            return report.fail(QStringLiteral("Volume on %1 failed to %2: %3").arg(device.name, verb, reply.error));
        report.line(QStringLiteral("Volume %1 on %2 %3")
                        .arg(name, device.name, mount ? QStringLiteral("mounted") : QStringLiteral("unmounted")));
        return report.status();
    }
    if (verb == QLatin1String("eject")) {
        for (const BlockDevice* each : reached(machine, device, true)) {
            if (!mountOf(machine, *each))
                continue;
            const DiskServiceReply unmounted = service->unmount(each->name);
            if (!unmounted.done)
                return report.fail(QStringLiteral("Could not unmount %1: %2").arg(each->name, unmounted.error));
        }
        const DiskServiceReply reply = service->eject(device.wholeDisk);
        if (!reply.done)
            return report.fail(QStringLiteral("Disk %1 failed to eject: %2").arg(device.wholeDisk, reply.error));
        report.line(QStringLiteral("Disk %1 ejected").arg(device.wholeDisk));
        return report.status();
    }
    if (verb == QLatin1String("rename")) {
        const QString label = arguments.at(2);
        const DiskServiceReply reply = service->setLabel(device.name, label);
        if (!reply.done)
            return report.fail(QStringLiteral("Volume on %1 failed to rename: %2").arg(device.name, reply.error));
        report.line(QStringLiteral("Volume on %1 renamed to %2").arg(device.name, label));
        return report.status();
    }
    if (verb == QLatin1String("erasevolume")) {
        const QString fsType = linuxFilesystem(arguments.at(1));
        if (fsType.isEmpty())
            return report.fail(QStringLiteral("pomvex-diskutil: %1 cannot be made on Linux; ExFAT and MS-DOS FAT32 can")
                                   .arg(arguments.at(1)));
        return erase(machine, *service, device, fsType, arguments.at(2), report);
    }
    // "reformat": the same file system again, under the same name.
    const MountedVolume* mount = mountOf(machine, device);
    const QString fsType = !device.fsType.isEmpty() ? device.fsType : (mount ? mount->fsType : QString());
    const QString formatName = filesystemName(fsType, device.fsVersion);
    if (linuxFilesystem(fsType).isEmpty())
        return report.fail(QStringLiteral("pomvex-diskutil: %1 cannot be made on Linux; ExFAT and MS-DOS FAT32 can")
                               .arg(formatName.isEmpty() ? QStringLiteral("this volume's file system") : formatName));
    return erase(machine, *service, device, linuxFilesystem(fsType), labelOf(device, mount), report);
}

} // namespace

Output processOutput()
{
    const auto writer = [](std::FILE* stream) {
        return [stream](const QByteArray& bytes) {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
            std::fflush(stream);
        };
    };
    return {writer(stdout), writer(stderr)};
}

int run(const QStringList& arguments, const Machine& machine, DiskService* service, const Output& output)
{
    Report report(output);
    if (arguments == QStringList{QStringLiteral("list"), QStringLiteral("-plist")}) {
        if (output.standardOutput)
            output.standardOutput(PropertyList::toXml(list(machine)));
        return 0;
    }
    if (arguments.size() == 3 && arguments.at(0) == QLatin1String("info")
        && arguments.at(1) == QLatin1String("-plist")) {
        const std::optional<QVariantMap> answer = info(machine, arguments.at(2));
        if (!answer)
            return report.fail(QStringLiteral("Could not find disk: %1").arg(arguments.at(2)));
        if (output.standardOutput)
            output.standardOutput(PropertyList::toXml(*answer));
        return 0;
    }
    if (arguments == QStringList{QStringLiteral("listFilesystems"), QStringLiteral("-plist")})
        return listFilesystems(service, report, output);
    if (arguments.value(0) == QLatin1String("list") || arguments.value(0) == QLatin1String("info")
        || arguments.value(0) == QLatin1String("listFilesystems"))
        return report.fail(QStringLiteral("pomvex-diskutil: only \"list -plist\", \"info -plist <disk>\" and "
                                          "\"listFilesystems -plist\" are available here"));
    return runVerb(arguments, machine, service, report);
}

int run(const QStringList& arguments, const Machine& machine, DiskService* service, QByteArray* standardOutput,
        QByteArray* standardError)
{
    standardOutput->clear();
    standardError->clear();
    const Output output{[standardOutput](const QByteArray& bytes) { standardOutput->append(bytes); },
                        [standardError](const QByteArray& bytes) { standardError->append(bytes); }};
    return run(arguments, machine, service, output);
}

int run(const QStringList& arguments, const Machine& machine, QByteArray* standardOutput, QByteArray* standardError)
{
    return run(arguments, machine, nullptr, standardOutput, standardError);
}

} // namespace DiskUtilCompat
