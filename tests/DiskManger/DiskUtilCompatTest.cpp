#include "Platform/BlockDevices.h"
#include "Platform/MountedVolumes.h"
#include "Platform/PlatformFolders.h"
#include "Platform/PropertyList.h"
#include "Public/AppServices.h"
#include "RightView/DiskManger/Tool/CVolumeMgr.h"
#include "diskutil/DiskUtilCompat.h"
#include "support/DiskUtilStandIn.h"
#include "support/QtPrinters.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

BlockDevice device(const char* name, const char* wholeDisk, quint64 size, const char* bus, bool removable = false)
{
    BlockDevice d;
    d.name = name;
    d.wholeDisk = wholeDisk;
    d.isWholeDisk = d.name == d.wholeDisk;
    d.sizeBytes = size;
    d.bus = bus;
    d.removable = removable;
    return d;
}

MountedVolume mounted(const char* path, const char* device, const char* fsType, quint64 total, quint64 available,
                      const char* options = "rw,relatime")
{
    MountedVolume v;
    v.path = path;
    v.device = device;
    v.fsType = fsType;
    v.options = options;
    v.valuesRead = true;
    v.totalBytes = total;
    v.availableBytes = available;
    return v;
}

// A laptop: an NVMe disk with its EFI partition and an unlabelled root, a FAT32 stick and an
// unmounted NTFS disk on USB.
DiskUtilCompat::Machine laptop()
{
    DiskUtilCompat::Machine machine;
    BlockDevice nvme = device("nvme0n1", "nvme0n1", 512110190592, "PCI-Express");
    nvme.partTableType = "gpt";
    BlockDevice efi = device("nvme0n1p1", "nvme0n1", 536870912, "PCI-Express");
    efi.partEntryType = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";
    efi.fsType = "vfat";
    BlockDevice root = device("nvme0n1p2", "nvme0n1", 511571000000, "PCI-Express");
    root.fsType = "ext4";
    root.partUuid = "5e1c9a2b-0d3f-4a6e-9b7c-1f2e3d4c5b6a";
    BlockDevice stick = device("sdb", "sdb", 15728640000, "USB", true);
    stick.partTableType = "dos";
    BlockDevice stickVolume = device("sdb1", "sdb", 15727591424, "USB", true);
    stickVolume.fsType = "vfat";
    stickVolume.fsVersion = "FAT32";
    stickVolume.label = "STICK";
    BlockDevice ntfs = device("sdc", "sdc", 1000204886016, "USB");
    BlockDevice ntfsVolume = device("sdc1", "sdc", 1000202788864, "USB");
    ntfsVolume.fsType = "ntfs";
    ntfsVolume.label = "Archiv";
    ntfsVolume.partUuid = "0a1b2c3d-01";
    machine.devices = {nvme, efi, root, stick, stickVolume, ntfs, ntfsVolume};
    machine.mounts = {mounted("/", "/dev/nvme0n1p2", "ext4", 502000000000, 300000000000),
                      mounted("/boot/efi", "/dev/nvme0n1p1", "vfat", 535805952, 500000000),
                      mounted("/media/demo/STICK", "/dev/sdb1", "vfat", 15720000000, 12884901888, "rw,nosuid")};
    return machine;
}

QStringList volumePaths(const QList<QVariantMap>& volumes)
{
    QStringList paths;
    for (const QVariantMap& volume : volumes)
        paths.append(volume.value("volumePath").toString() + " " + volume.value("volumeName").toString() + " "
                     + volume.value("FilesystemName").toString() + " "
                     + volume.value("MountPoint").toString());
    return paths;
}

} // namespace

TEST(DiskUtilCompatTest, ALinuxMachineListsAsTheDiskPageShowsIt)
{
    const DiskUtilCompat::Machine machine = laptop();
    DiskUtilStandIn standIn;
    QByteArray output;
    QByteArray error;
    ASSERT_EQ(DiskUtilCompat::run({"list", "-plist"}, machine, &output, &error), 0);
    standIn.answer({"list", "-plist"}, output);
    for (const BlockDevice& d : machine.devices) {
        output.clear();
        ASSERT_EQ(DiskUtilCompat::run({"info", "-plist", "/dev/" + d.name}, machine, &output, &error), 0);
        standIn.answer({"info", "-plist", "/dev/" + d.name}, output);
    }
    CVolumeMgr::Services services;
    services.diskUtility = DiskUtilStandIn::program();

    const std::optional<QList<QVariantMap>> volumes = CVolumeMgr(services).enumDiskVolumesInfo();

    ASSERT_TRUE(volumes.has_value());
    // The EFI partition goes by its type; the unlabelled root shows as "Untitled"; the unmounted NTFS
    // disk on USB is listed as an external volume.
    EXPECT_EQ(volumePaths(*volumes), QStringList({"nvme0n1p2 Untitled ext4 /", "sdb1 STICK MS-DOS FAT32 /media/demo/STICK",
                                                  "sdc1 Archiv NTFS "}));
    const QVariantMap& stick = volumes->at(1);
    EXPECT_EQ(stick.value("Ejectable"), QVariant(true));
    EXPECT_EQ(stick.value("volumeFreeSize"), QVariant("12.00 GB"));
    EXPECT_FALSE(stick.contains("DiskUUID"));
    EXPECT_EQ(volumes->at(0).value("DiskUUID"), QVariant("5E1C9A2B-0D3F-4A6E-9B7C-1F2E3D4C5B6A"));
    EXPECT_EQ(volumes->at(0).value("Ejectable"), QVariant(false));
    EXPECT_EQ(volumes->at(2).value("FreeSpace"), QVariant("0"));
}

TEST(DiskUtilCompatTest, InfoNamesADiskByItsIdentifierOnly)
{
    const DiskUtilCompat::Machine machine = laptop();
    EXPECT_TRUE(DiskUtilCompat::info(machine, "sdb1").has_value());
    EXPECT_TRUE(DiskUtilCompat::info(machine, "/dev/sdb1").has_value());
    for (const char* other : {"STICK", "/media/demo/STICK", "/dev/../dev/sdb1", "../sdb1", "", "sdd1"})
        EXPECT_FALSE(DiskUtilCompat::info(machine, other).has_value()) << other;

    QByteArray output;
    QByteArray error;
    EXPECT_EQ(DiskUtilCompat::run({"info", "-plist", "STICK"}, machine, &output, &error), 1);
    EXPECT_EQ(error, QByteArray("Could not find disk: STICK\n"));
    // The verbs that change a disk are not available.
    for (const QStringList& verb : {QStringList{"eraseVolume", "ExFAT", "NEW", "sdb1"}, QStringList{"unmount", "sdb1"},
                                    QStringList{"list"}}) {
        output.clear();
        EXPECT_EQ(DiskUtilCompat::run(verb, machine, &output, &error), 1) << verb.join(' ').toStdString();
        EXPECT_TRUE(output.isEmpty());
    }
}

TEST(DiskUtilCompatTest, ThisMachinesStartVolumeIsListedThroughTheProgramsOwnDiskUtility)
{
    if (QFileInfo::exists("/usr/sbin/diskutil"))
        GTEST_SKIP() << "this system has a disk utility of its own";
    PlatformFolders::setResourcesDirectory(POMVEX_BINARY_DIR "/app/Resources");
    CVolumeMgr::Services services = CVolumeMgr::Services::from(AppServices());
    services.reentryFlag = nullptr;

    const std::optional<QList<QVariantMap>> volumes = CVolumeMgr(services).enumDiskVolumesInfo();
    PlatformFolders::setResourcesDirectory({});

    ASSERT_TRUE(volumes.has_value());
    // Every volume listed as mounted is mounted there.
    const QStringList mountPaths = MountedVolumes::shared().mountedVolumePaths();
    for (const QVariantMap& volume : *volumes) {
        const QString mountPoint = volume.value("MountPoint").toString();
        if (!mountPoint.isEmpty()) {
            EXPECT_TRUE(mountPaths.contains(mountPoint)) << mountPoint.toStdString();
        }
    }
    // The start volume, when a disk of this machine holds it, is listed with its file system.
    for (const MountedVolume& mount : MountedVolumes::shared().mountedVolumes()) {
        if (mount.path != "/")
            continue;
        const QString node = QFileInfo(mount.device).canonicalFilePath();
        bool onDisk = false;
        for (const BlockDevice& d : readBlockDevices())
            onDisk = onDisk || "/dev/" + d.name == node;
        if (!onDisk)
            GTEST_SKIP() << "the start volume is on no disk of this machine: " << mount.device.toStdString();
        QVariantMap start;
        for (const QVariantMap& volume : *volumes)
            if (volume.value("MountPoint") == QVariant("/"))
                start = volume;
        ASSERT_FALSE(start.isEmpty());
        EXPECT_EQ(start.value("DeviceNode").toString(), node);
        EXPECT_EQ(start.value("FilesystemName").toString(), DiskUtilCompat::filesystemName(mount.fsType));
        EXPECT_NE(start.value("TotalSize"), QVariant("0"));
    }
}
