#include "Platform/BlockDevices.h"
#include "Platform/MountedVolumes.h"
#include "Platform/PlatformFolders.h"
#include "Platform/PropertyList.h"
#include "Public/AppServices.h"
#include "RightView/DiskManger/Tool/CVolumeMgr.h"
#include "DiskManger/LinuxMachines.h"
#include "diskutil/DiskUtilCompat.h"
#include "support/DiskUtilStandIn.h"
#include "support/QtPrinters.h"
#include "support/SystemBackends.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Takes bare kernel names without "/dev/". A device is a whole disk when both names agree: "sdb",
// "sdb" is the disk and "sdb1", "sdb" a partition on it. File system, label and partition fields
// stay at their defaults for the caller to fill.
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

// Here the device is a full path such as "/dev/sdb1", unlike the bare name of a BlockDevice. Path
// and device share a type, and so do total and available, so swapped arguments would still
// compile.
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
    // This partition type is what keeps the EFI partition out of the expected list; being vfat and
    // mounted would not, as the board's listed "bootfs" shows.
    efi.partEntryType = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";
    efi.fsType = "vfat";
    BlockDevice root = device("nvme0n1p2", "nvme0n1", 511571000000, "PCI-Express");
    root.fsType = "ext4";
    // Written in lower case on purpose: the listing is expected to give it back as DiskUUID in
    // upper case.
    root.partUuid = "5e1c9a2b-0d3f-4a6e-9b7c-1f2e3d4c5b6a";
    BlockDevice stick = device("sdb", "sdb", 15728640000, "USB", true);
    stick.partTableType = "dos";
    // No partition UUID is set for the stick, so its listed volume must lack the DiskUUID key
    // altogether.
    BlockDevice stickVolume = device("sdb1", "sdb", 15727591424, "USB", true);
    stickVolume.fsType = "vfat";
    // The kernel type "vfat" does not tell the FAT variant; with this version the volume is
    // expected as "MS-DOS FAT32".
    stickVolume.fsVersion = "FAT32";
    stickVolume.label = "STICK";
    BlockDevice ntfs = device("sdc", "sdc", 1000204886016, "USB");
    // This partition has no entry among the mounts below, which is what makes it the unmounted
    // volume of the tests.
    BlockDevice ntfsVolume = device("sdc1", "sdc", 1000202788864, "USB");
    ntfsVolume.fsType = "ntfs";
    ntfsVolume.label = "Archiv";
    ntfsVolume.partUuid = "0a1b2c3d-01";
    machine.devices = {nvme, efi, root, stick, stickVolume, ntfs, ntfsVolume};
    // Sizes come from here, not from the partitions: the stick's 12884901888 free bytes are
    // exactly 12 times 1024 cubed and so appear as "12.00 GB".
    machine.mounts = {mounted("/", "/dev/nvme0n1p2", "ext4", 502000000000, 300000000000),
                      mounted("/boot/efi", "/dev/nvme0n1p1", "vfat", 535805952, 500000000),
                      mounted("/media/demo/STICK", "/dev/sdb1", "vfat", 15720000000, 12884901888, "rw,nosuid")};
    return machine;
}

// Joins device, name, file system and mount point with blanks. An unmounted volume has an empty
// last part, so its text ends in a blank, as in "sdc1 Archiv NTFS ".
QStringList volumePaths(const QList<QVariantMap>& volumes)
{
    QStringList paths;
    for (const QVariantMap& volume : volumes)
        paths.append(volume.value("volumePath").toString() + " " + volume.value("volumeName").toString() + " "
                     + volume.value("FilesystemName").toString() + " "
                     + volume.value("MountPoint").toString());
    return paths;
}

// The volumes the disk page lists of the machine: the stand-in disk utility answers "list" and
// every "info" as the program's own disk utility answers them there.
std::optional<QList<QVariantMap>> listedVolumes(const DiskUtilCompat::Machine& machine)
{
    DiskUtilStandIn standIn;
    QByteArray output;
    QByteArray error;
    // EXPECT is needed here because ASSERT returns without a value, which does not compile in a
    // function that returns one.
    EXPECT_EQ(DiskUtilCompat::run({"list", "-plist"}, machine, &output, &error), 0);
    standIn.answer({"list", "-plist"}, output);
    // Every device gets an "info" answer, whole disks and the EFI partition included, so the
    // manager finds one for whichever identifier it takes from the list. The answers are recorded
    // under exact argument lists; if the manager starts to call the utility differently, these
    // must change too.
    for (const BlockDevice& d : machine.devices) {
        EXPECT_EQ(DiskUtilCompat::run({"info", "-plist", "/dev/" + d.name}, machine, &output, &error), 0);
        standIn.answer({"info", "-plist", "/dev/" + d.name}, output);
    }
    CVolumeMgr::Services services;
    services.diskUtility = DiskUtilStandIn::program();
    return CVolumeMgr(services).enumDiskVolumesInfo();
}

} // namespace

TEST(DiskUtilCompatTest, ALinuxMachineListsAsTheDiskPageShowsIt)
{
    const std::optional<QList<QVariantMap>> volumes = listedVolumes(laptop());

    // Stops the test when the listing failed, because the lines below dereference the optional.
    ASSERT_TRUE(volumes.has_value());
    // The EFI partition goes by its type; the unlabelled root shows as "Untitled"; the unmounted NTFS
    // disk on USB is listed as an external volume.
    EXPECT_EQ(volumePaths(*volumes), QStringList({"nvme0n1p2 Untitled ext4 /", "sdb1 STICK MS-DOS FAT32 /media/demo/STICK",
                                                  "sdc1 Archiv NTFS "}));
    // The index relies on the order checked just above: root 0, stick 1, NTFS disk 2.
    const QVariantMap& stick = volumes->at(1);
    EXPECT_EQ(stick.value("Ejectable"), QVariant(true));
    EXPECT_EQ(stick.value("volumeFreeSize"), QVariant("12.00 GB"));
    EXPECT_FALSE(stick.contains("DiskUUID"));
    EXPECT_EQ(volumes->at(0).value("DiskUUID"), QVariant("5E1C9A2B-0D3F-4A6E-9B7C-1F2E3D4C5B6A"));
    EXPECT_EQ(volumes->at(0).value("Ejectable"), QVariant(false));
    // Nothing is known about the free space of an unmounted volume, and it is listed as the text
    // "0" rather than left out.
    EXPECT_EQ(volumes->at(2).value("FreeSpace"), QVariant("0"));
}

TEST(DiskUtilCompatTest, TheStartVolumeIsFoundByTheMountTablesDeviceNumberWhateverItsSourceIsCalled)
{
    // The board's mount table says "/dev/root", which names no node.
    const std::optional<QList<QVariantMap>> volumes = listedVolumes(LinuxMachines::board());
    ASSERT_TRUE(volumes.has_value());
    // The root partition is recognised by its mount point "/" in the last column, even though the
    // source in the mount table leads to no device.
    EXPECT_EQ(volumePaths(*volumes), QStringList({"mmcblk0p1 bootfs MS-DOS FAT32 /boot/firmware",
                                                  "mmcblk0p2 rootfs ext4 /", "sda1 STICK MS-DOS FAT32 /media/pi/STICK"}));
    EXPECT_EQ(volumes->at(1).value("volumeFreeSize"), QVariant("18.63 GB"));
}

TEST(DiskUtilCompatTest, ABtrfsStartVolumeIsListedOnEveryDeviceThatCarriesIt)
{
    // A btrfs volume can span several disks, so "/" may appear more than once. Both forms of the
    // two-disk machine must give the same list, with sda2 and sdb1 each shown as mounted at "/".
    const struct {
        DiskUtilCompat::Machine machine;
        QStringList listed;
    } cases[] = {
        // "/dev/root" names no device, and the mount table's number is anonymous.
        {LinuxMachines::btrfsBoard(),
         {"mmcblk0p1 bootfs MS-DOS FAT32 /boot/firmware", "mmcblk0p2 rootfs btrfs /", "sda1 DATA btrfs /media/pi/DATA"}},
        // The second disk of the start volume is no free volume.
        {LinuxMachines::btrfsTwoDisks(), {"sda2 system btrfs /", "sdb1 system btrfs /"}},
        {LinuxMachines::btrfsTwoDisks(false), {"sda2 system btrfs /", "sdb1 system btrfs /"}},
    };
    for (const auto& c : cases) {
        const std::optional<QList<QVariantMap>> volumes = listedVolumes(c.machine);
        ASSERT_TRUE(volumes.has_value());
        EXPECT_EQ(volumePaths(*volumes), c.listed);
    }
}

TEST(DiskUtilCompatTest, OnlyTheVolumesOfTheMachinesDisksAreAskedForTheirCapacity)
{
    // Shares whose servers may have stopped answering, memory and kernel file systems, an image
    // attached as a loop device (no disk the tool reports), and two disks of the machine, one of
    // them holding btrfs, whose mount table number is no disk's.
    QStringList asked;
    // The text has the layout of Linux's mountinfo: the third field is the device number, the
    // fifth the mount point, and file system type and source follow the dash. The root line's 8:1
    // matches sda1 directly, whereas /home has 0:40 and can be tied to sda2 (8:2) only through its
    // source. The last argument collects the mount points whose capacity was requested.
    const DiskUtilCompat::Machine machine = LinuxMachines::read(
        {LinuxMachines::device("sda", "sda", "8:0", "SATA"), LinuxMachines::device("sda1", "sda", "8:1", "SATA", "ext4"),
         LinuxMachines::device("sda2", "sda", "8:2", "SATA", "btrfs"), LinuxMachines::device("sdb", "sdb", "8:16", "USB"),
         LinuxMachines::device("sdb1", "sdb", "8:17", "USB", "vfat", "STICK")},
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "23 22 0:21 / /proc rw - proc proc rw\n"
        "24 22 0:23 / /run rw - tmpfs tmpfs rw\n"
        "30 22 0:40 / /home rw - btrfs /dev/sda2 rw,subvol=/home\n"
        "40 22 0:50 / /mnt/nas rw - nfs4 nas:/export rw,hard\n"
        "41 22 0:51 / /mnt/share rw - cifs //server/share rw\n"
        "42 22 0:52 / /home/demo/remote rw - fuse.sshfs demo@host: rw\n"
        "43 22 0:53 / /mnt/auto rw - autofs systemd-1 rw\n"
        "44 22 7:0 / /mnt/image rw - ext4 /dev/loop0 rw\n"
        "45 22 8:17 / /media/demo/STICK rw,nosuid - vfat /dev/sdb1 rw\n",
        &asked);
    // Asking a hard-mounted share for its capacity can block for as long as its server is silent,
    // so paths such as /mnt/nas must not even be tried.
    EXPECT_EQ(asked, QStringList({"/", "/home", "/media/demo/STICK"}));
    QByteArray output;
    QByteArray error;
    ASSERT_EQ(DiskUtilCompat::run({"info", "-plist", "sda2"}, machine, &output, &error), 0);
    EXPECT_EQ(PropertyList::parse(output)->toMap().value("MountPoint"), QVariant("/home"));
}

TEST(DiskUtilCompatTest, InfoNamesADiskByItsIdentifierOnly)
{
    const DiskUtilCompat::Machine machine = laptop();
    EXPECT_TRUE(DiskUtilCompat::info(machine, "sdb1").has_value());
    EXPECT_TRUE(DiskUtilCompat::info(machine, "/dev/sdb1").has_value());
    // Label, mount point, empty name and absent disk are all refused. "/dev/../dev/sdb1" would
    // lead to the right node in a file system, so its refusal shows that names are compared as
    // text and not resolved as paths.
    for (const char* other : {"STICK", "/media/demo/STICK", "/dev/../dev/sdb1", "../sdb1", "", "sdd1"})
        EXPECT_FALSE(DiskUtilCompat::info(machine, other).has_value()) << other;

    QByteArray output;
    QByteArray error;
    EXPECT_EQ(DiskUtilCompat::run({"info", "-plist", "STICK"}, machine, &output, &error), 1);
    EXPECT_EQ(error, QByteArray("Could not find disk: STICK\n"));
    // The verbs that change a disk are not available.
    for (const QStringList& verb : {QStringList{"eraseVolume", "ExFAT", "NEW", "sdb1"}, QStringList{"unmount", "sdb1"},
                                    QStringList{"list"}}) {
        // Emptied before each run, so the check below speaks for this verb alone. A plain "list"
        // is refused as well, because the property list form has to be asked for.
        output.clear();
        EXPECT_EQ(DiskUtilCompat::run(verb, machine, &output, &error), 1) << verb.join(' ').toStdString();
        EXPECT_TRUE(output.isEmpty());
    }
}

TEST(DiskUtilCompatTest, ThisMachinesStartVolumeIsListedThroughTheProgramsOwnDiskUtility)
{
    if (QFileInfo::exists("/usr/sbin/diskutil"))
        GTEST_SKIP() << "this system has a disk utility of its own";
    // This directory is global to the process. It points into the build tree so that the program's
    // own utility is found there.
    PlatformFolders::setResourcesDirectory(POMVEX_BINARY_DIR "/app/Resources");
    CVolumeMgr::Services services = CVolumeMgr::Services::from(AppServices());
    services.reentryFlag = nullptr;

    const std::optional<QList<QVariantMap>> volumes = CVolumeMgr(services).enumDiskVolumesInfo();
    // Reset before the first ASSERT: a failing one leaves the test at once, and later tests would
    // then run with the changed directory.
    PlatformFolders::setResourcesDirectory({});

    ASSERT_TRUE(volumes.has_value());
    // Every volume listed as mounted is mounted there.
    const QStringList mountPaths = systemMounts().mountedVolumePaths();
    for (const QVariantMap& volume : *volumes) {
        const QString mountPoint = volume.value("MountPoint").toString();
        // An empty mount point marks a volume that is listed but not mounted, so there is nothing
        // to look up.
        if (!mountPoint.isEmpty()) {
            EXPECT_TRUE(mountPaths.contains(mountPoint)) << mountPoint.toStdString();
        }
    }
    // The start volume, when a disk of this machine holds it, is listed with its file system.
    for (const MountedVolume& mount : systemMounts().mountedVolumes()) {
        if (mount.path != "/")
            continue;
        // Resolves links, such as device-mapper names, to the real node. For a source that is no
        // existing file the result is empty, which matches no disk and leads to the skip below.
        const QString node = QFileInfo(mount.device).canonicalFilePath();
        bool onDisk = false;
        for (const BlockDevice& d : readBlockDevices())
            onDisk = onDisk || "/dev/" + d.name == node;
        if (!onDisk)
            GTEST_SKIP() << "the start volume is on no disk of this machine: " << mount.device.toStdString();
        // Stays empty when no listed volume is mounted at "/", and the ASSERT below turns that
        // into a failure before any value is read.
        QVariantMap start;
        for (const QVariantMap& volume : *volumes)
            if (volume.value("MountPoint") == QVariant("/"))
                start = volume;
        ASSERT_FALSE(start.isEmpty());
        EXPECT_EQ(start.value("DeviceNode").toString(), node);
        // The kernel's type goes through the utility's own naming first, since the two can differ:
        // "vfat" is listed as "MS-DOS FAT32", while "ext4" keeps its name.
        EXPECT_EQ(start.value("FilesystemName").toString(), DiskUtilCompat::filesystemName(mount.fsType));
        EXPECT_NE(start.value("TotalSize"), QVariant("0"));
    }
}
