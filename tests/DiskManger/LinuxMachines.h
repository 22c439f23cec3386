#pragma once

#include "diskutil/DiskUtilCompat.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

// Machines laid out unlike the usual one, read as the disk utility reads the real one: from their
// disks and their mount table, a source without a node ("/dev/root") having no canonical path.
namespace LinuxMachines {

inline BlockDevice device(const char* name, const char* wholeDisk, const char* number, const char* bus,
                          const char* fsType = "", const char* label = "")
{
    BlockDevice d;
    d.name = QLatin1String(name);
    d.wholeDisk = QLatin1String(wholeDisk);
    d.isWholeDisk = d.name == d.wholeDisk;
    d.deviceNumber = QLatin1String(number);
    d.sizeBytes = 31914983424;
    d.bus = QLatin1String(bus);
    d.removable = d.bus == QLatin1String("USB");
    d.fsType = QLatin1String(fsType);
    d.label = QLatin1String(label);
    return d;
}

inline DiskUtilCompat::Machine read(const QList<BlockDevice>& devices, const QByteArray& mountTable,
                                    QStringList* asked = nullptr)
{
    DiskUtilCompat::MachineSources sources;
    sources.devices = devices;
    sources.mountTable = parseMountInfo(mountTable);
    sources.canonicalSource = [](const QString& source) {
        return source == QLatin1String("/dev/root") ? QString() : source;
    };
    sources.capacityOf = [asked](const QString& mountPoint) -> std::optional<VolumeCapacity> {
        if (asked)
            asked->append(mountPoint);
        return VolumeCapacity{30000000000, 20000000000};
    };
    return DiskUtilCompat::readMachine(sources);
}

// A small board started without an initramfs: the mount table calls the start volume "/dev/root",
// the boot partition (FAT32, MBR type 0x0c) is at /boot/firmware, and a USB stick is plugged in.
inline DiskUtilCompat::Machine board()
{
    BlockDevice card = device("mmcblk0", "mmcblk0", "179:0", "MMC");
    card.partTableType = "dos";
    BlockDevice boot = device("mmcblk0p1", "mmcblk0", "179:1", "MMC", "vfat", "bootfs");
    boot.fsVersion = "FAT32";
    boot.partEntryType = "0xc";
    BlockDevice root = device("mmcblk0p2", "mmcblk0", "179:2", "MMC", "ext4", "rootfs");
    root.partEntryType = "0x83";
    root.partUuid = "6c586e13-02";
    BlockDevice stick = device("sda", "sda", "8:0", "USB");
    BlockDevice stickVolume = device("sda1", "sda", "8:1", "USB", "vfat", "STICK");
    return read({card, boot, root, stick, stickVolume},
                "22 1 179:2 / / rw,noatime shared:1 - ext4 /dev/root rw\n"
                "30 22 179:1 / /boot/firmware rw,relatime shared:7 - vfat /dev/mmcblk0p1 rw,fmask=0022\n"
                "40 22 8:1 / /media/pi/STICK rw,nosuid shared:9 - vfat /dev/sda1 rw\n");
}

// A laptop whose EFI system partition is at /efi, as systemd's boot loader wants it, with a second
// internal disk for data whose EFI system partition is not mounted, and an external disk formatted
// on a Mac (an EFI system partition, then the volume).
inline DiskUtilCompat::Machine efiLaptop()
{
    const char* espType = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";
    BlockDevice disk = device("nvme0n1", "nvme0n1", "259:0", "PCI-Express");
    disk.partTableType = "gpt";
    BlockDevice esp = device("nvme0n1p1", "nvme0n1", "259:1", "PCI-Express", "vfat");
    esp.partEntryType = espType;
    BlockDevice root = device("nvme0n1p2", "nvme0n1", "259:2", "PCI-Express", "ext4");
    BlockDevice data = device("sda", "sda", "8:0", "SATA");
    data.partTableType = "gpt";
    BlockDevice dataEsp = device("sda1", "sda", "8:1", "SATA", "vfat");
    dataEsp.partEntryType = espType;
    BlockDevice dataVolume = device("sda2", "sda", "8:2", "SATA", "ext4", "Data");
    BlockDevice mac = device("sdb", "sdb", "8:16", "USB");
    mac.partTableType = "gpt";
    BlockDevice macEsp = device("sdb1", "sdb", "8:17", "USB", "vfat", "EFI");
    macEsp.partEntryType = espType;
    BlockDevice macVolume = device("sdb2", "sdb", "8:18", "USB", "exfat", "Photos");
    return read({disk, esp, root, data, dataEsp, dataVolume, mac, macEsp, macVolume},
                "22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
                "31 22 259:1 / /efi rw,relatime shared:8 - vfat /dev/nvme0n1p1 rw\n"
                "41 22 8:2 / /mnt/data rw,relatime shared:9 - ext4 /dev/sda2 rw\n"
                "42 22 8:18 / /media/demo/Photos rw,nosuid shared:10 - exfat /dev/sdb2 rw\n");
}

// A machine written as the kernel and udev lay it out, in a folder of its own: sysfs's disks and
// partitions (sys/block/<disk>, a link to the disk's folder along its bus, each partition a folder
// in it), udev's database (run/udev/data/b<major>:<minor>) and the mounted btrfs file systems
// (sys/fs/btrfs/<uuid>/devices/<device>, a link to the device's folder). It is read back as the
// disk utility reads the real machine.
class Folders
{
public:
    // A disk or a partition (after its disk), with the lines udev keeps for it beside those of
    // `device` ("ID_FS_UUID_SUB=...").
    void add(const BlockDevice& device, const QStringList& udevExtra = {})
    {
        const QString folder = device.isWholeDisk ? diskFolder(device)
                                                  : m_diskFolders.value(device.wholeDisk) + '/' + device.name;
        QDir().mkpath(folder + "/holders");
        write(folder + "/dev", device.deviceNumber);
        write(folder + "/size", QString::number(device.sizeBytes / 512));
        write(folder + "/ro", device.readOnly ? "1" : "0");
        if (device.isWholeDisk)
            write(folder + "/removable", device.removable ? "1" : "0");
        else
            write(folder + "/partition", QString::number(device.partitionNumber));
        for (const QString& holder : device.holders)
            QFile::link("../../" + holder, folder + "/holders/" + holder);
        QStringList udev;
        const QList<std::pair<const char*, QString>> keys{
            {"ID_FS_TYPE", device.fsType},       {"ID_FS_VERSION", device.fsVersion},
            {"ID_FS_LABEL", device.label},       {"ID_FS_UUID", device.fsUuid},
            {"ID_PART_ENTRY_UUID", device.partUuid}, {"ID_PART_ENTRY_TYPE", device.partEntryType},
            {"ID_PART_TABLE_TYPE", device.partTableType}};
        for (const auto& [key, value] : keys)
            if (!value.isEmpty())
                udev.append("E:" + QString(key) + '=' + value);
        for (const QString& line : udevExtra)
            udev.append("E:" + line);
        QDir().mkpath(udevData());
        write(udevData() + "/b" + device.deviceNumber, "I:1000\n" + udev.join('\n') + '\n');
        m_folders.insert(device.name, folder);
    }
    // A mounted btrfs file system and the devices that carry it.
    void addBtrfs(const QString& uuid, const QStringList& devices)
    {
        const QString members = sysRoot() + "/fs/btrfs/" + uuid + "/devices";
        QDir().mkpath(members);
        QDir().mkpath(sysRoot() + "/fs/btrfs/features");
        for (const QString& name : devices)
            QFile::link(m_folders.value(name), members + '/' + name);
    }
    DiskUtilCompat::Machine read(const QByteArray& mountTable) const
    {
        DiskUtilCompat::MachineSources sources;
        sources.devices = readBlockDevices(sysRoot(), udevData());
        sources.fileSystems = readFileSystemDevices(sysRoot());
        sources.mountTable = parseMountInfo(mountTable);
        sources.canonicalSource = [](const QString& source) {
            return source == QLatin1String("/dev/root") ? QString() : source;
        };
        sources.capacityOf = [](const QString&) -> std::optional<VolumeCapacity> {
            return VolumeCapacity{30000000000, 20000000000};
        };
        return DiskUtilCompat::readMachine(sources);
    }

private:
    QString sysRoot() const { return m_root.filePath("sys"); }
    QString udevData() const { return m_root.filePath("run/udev/data"); }
    // The disk's folder below sys/devices, along the path its bus gives it, and its link in sys/block.
    QString diskFolder(const BlockDevice& disk)
    {
        const QMap<QString, QString> busPaths{
            {"MMC", "platform/soc/fe340000.mmc/mmc_host/mmc0/mmc0:aaaa"},
            {"SATA", "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0"},
            {"USB", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0"},
            {"PCI-Express", "pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0"}};
        const QString folder = sysRoot() + "/devices/" + busPaths.value(disk.bus) + "/block/" + disk.name;
        QDir().mkpath(folder);
        QDir().mkpath(sysRoot() + "/block");
        QFile::link(folder, sysRoot() + "/block/" + disk.name);
        m_diskFolders.insert(disk.name, folder);
        return folder;
    }
    static void write(const QString& path, const QString& text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(text.toUtf8());
    }

    QTemporaryDir m_root{QDir::tempPath() + "/machine-XXXXXX"};
    QMap<QString, QString> m_diskFolders;
    QMap<QString, QString> m_folders;
};

// Two machines whose start volume is btrfs, written as folders.
//  - A board whose kernel mounted the start volume itself: the mount table calls it "/dev/root",
//    and its subvolumes "@" at "/" and "@home" at "/home" carry one anonymous number; a USB stick
//    holding btrfs too is mounted from its node.
//  - A laptop whose start volume was grown onto a second internal disk ("btrfs device add"): sda2
//    and sdb1 carry one file system, and no mount line names sdb1.
// With `withSysfs` false, sysfs lists no btrfs file system and udev's database alone tells.
inline DiskUtilCompat::Machine btrfsBoard(bool withSysfs = true)
{
    Folders folders;
    BlockDevice card = device("mmcblk0", "mmcblk0", "179:0", "MMC");
    card.partTableType = "dos";
    BlockDevice boot = device("mmcblk0p1", "mmcblk0", "179:1", "MMC", "vfat", "bootfs");
    boot.partitionNumber = 1;
    boot.fsVersion = "FAT32";
    boot.partEntryType = "0xc";
    BlockDevice root = device("mmcblk0p2", "mmcblk0", "179:2", "MMC", "btrfs", "rootfs");
    root.partitionNumber = 2;
    root.partEntryType = "0x83";
    root.fsUuid = "9a3c1d52-7b0e-4f3a-8e21-5c6d7e8f9a0b";
    folders.add(card);
    folders.add(boot);
    folders.add(root, {"ID_FS_UUID_SUB=1e2d3c4b-5a69-4788-96a5-b4c3d2e1f001"});
    BlockDevice stick = device("sda", "sda", "8:0", "USB");
    BlockDevice stickVolume = device("sda1", "sda", "8:1", "USB", "btrfs", "DATA");
    stickVolume.partitionNumber = 1;
    stickVolume.fsUuid = "c0ffee00-1234-4abc-8def-0123456789ab";
    folders.add(stick);
    folders.add(stickVolume);
    if (withSysfs) {
        folders.addBtrfs(root.fsUuid, {"mmcblk0p2"});
        folders.addBtrfs(stickVolume.fsUuid, {"sda1"});
    }
    return folders.read("22 1 0:24 /@ / rw,noatime shared:1 - btrfs /dev/root "
                        "rw,ssd,space_cache=v2,subvolid=256,subvol=/@\n"
                        "30 22 179:1 / /boot/firmware rw,relatime shared:7 - vfat /dev/mmcblk0p1 rw,fmask=0022\n"
                        "31 22 0:24 /@home /home rw,noatime shared:8 - btrfs /dev/root "
                        "rw,ssd,space_cache=v2,subvolid=257,subvol=/@home\n"
                        "40 22 0:45 / /media/pi/DATA rw,nosuid shared:9 - btrfs /dev/sda1 rw,subvolid=5,subvol=/\n");
}

inline DiskUtilCompat::Machine btrfsTwoDisks(bool withSysfs = true)
{
    Folders folders;
    const char* uuid = "4d1f2e3a-6b7c-4d8e-9f0a-1b2c3d4e5f60";
    BlockDevice first = device("sda", "sda", "8:0", "SATA");
    first.partTableType = "gpt";
    BlockDevice esp = device("sda1", "sda", "8:1", "SATA", "vfat");
    esp.partitionNumber = 1;
    esp.partEntryType = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";
    BlockDevice root = device("sda2", "sda", "8:2", "SATA", "btrfs", "system");
    root.partitionNumber = 2;
    root.fsUuid = uuid;
    BlockDevice second = device("sdb", "sdb", "8:16", "SATA");
    second.partTableType = "gpt";
    BlockDevice grown = device("sdb1", "sdb", "8:17", "SATA", "btrfs", "system");
    grown.partitionNumber = 1;
    grown.fsUuid = uuid;
    folders.add(first);
    folders.add(esp);
    folders.add(root, {"ID_FS_UUID_SUB=0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0"});
    folders.add(second);
    folders.add(grown, {"ID_FS_UUID_SUB=7a8b9c0d-1e2f-4a3b-8c4d-5e6f7a8b9c0d"});
    if (withSysfs)
        folders.addBtrfs(uuid, {"sda2", "sdb1"});
    return folders.read("22 1 0:31 /@ / rw,relatime shared:1 - btrfs /dev/sda2 "
                        "rw,ssd,space_cache=v2,subvolid=256,subvol=/@\n"
                        "30 22 8:1 / /boot/efi rw,relatime shared:7 - vfat /dev/sda1 rw,fmask=0077\n");
}

} // namespace LinuxMachines
