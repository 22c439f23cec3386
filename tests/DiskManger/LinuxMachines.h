#pragma once

#include "diskutil/DiskUtilCompat.h"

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

} // namespace LinuxMachines
