// The disk utility's verbs that change disks, done by the program's own disk utility through a
// stand-in of the system's disk service on a private bus started here.

#include "Platform/BlockDevices.h"
#include "Platform/MountedVolumes.h"
#include "Platform/PropertyList.h"
#include "diskutil/DiskUtilCompat.h"
#include "diskutil/UDisks2Service.h"
#include "support/QtPrinters.h"

#include "DiskManger/LinuxMachines.h"
#include "support/UDisksStandIn.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// The stand-in of the system's disk service on a private bus of its own.
class DiskUtilVerbsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This comes before the client is asked for, so a machine that cannot start a bus skips
        // the tests instead of failing them at the connection check below.
        if (!m_standIn.isServing())
            GTEST_SKIP() << "no private D-Bus bus can be started here (dbus-daemon is missing or fails)";
        m_client = m_standIn.client();
        ASSERT_TRUE(m_client.isConnected());
    }

    // The two streams are kept apart because the verbs divide their messages between them: a
    // refusal or a failed unmount before an erase is expected in error, while progress lines and a
    // failed repair are expected in output.
    struct Run {
        int status = 0;
        QString output;
        QString error;
    };
    Run run(const QStringList& arguments, const DiskUtilCompat::Machine& machine)
    {
        UDisks2Service service(m_client);
        QByteArray output;
        QByteArray error;
        const int status = DiskUtilCompat::run(arguments, machine, &service, &output, &error);
        return {status, QString::fromUtf8(output), QString::fromUtf8(error)};
    }

    // Declared before the connection, so it is destroyed after it: C++ destroys members in reverse
    // order.
    UDisksStandIn m_standIn;
    // QDBusConnection has no default constructor, so the member starts from a null name and
    // SetUp() puts the real connection in its place.
    QDBusConnection m_client{QString()};
};

// Describes a disk or a partition by the names alone. A device whose name equals its wholeDisk
// counts as a whole disk: device("sdb", "sdb") is one, device("sdb1", "sdb") is a partition of it,
// and "dm-0" is its own whole disk.
BlockDevice device(const char* name, const char* wholeDisk, const char* fsType = "", const char* label = "")
{
    BlockDevice d;
    d.name = name;
    d.wholeDisk = wholeDisk;
    d.isWholeDisk = d.name == d.wholeDisk;
    d.sizeBytes = 1000000000;
    d.fsType = fsType;
    d.label = label;
    return d;
}

// Gives only path, node and file system type, no device number, so in machine() a mount is tied to
// its device by the node, as "/dev/sdb1" is to sdb1. The tests built on LinuxMachines cover the
// mounts that cannot be matched this way.
MountedVolume mounted(const char* path, const char* device, const char* fsType)
{
    MountedVolume v;
    v.path = path;
    v.device = device;
    v.fsType = fsType;
    return v;
}

// The start disk (EFI, "/" and "/var"), a second disk holding "/home", a FAT32 stick that is
// mounted, an unmounted NTFS disk with a partition UUID, an unmounted HFS+ disk, and a disk whose
// partition holds an encrypted volume with "/usr" on it.
DiskUtilCompat::Machine machine()
{
    DiskUtilCompat::Machine m;
    // The partitions that need more than device() takes are built apart and then put in the list:
    // this one gets a partition UUID, so that a test can name the start volume by it.
    BlockDevice root = device("nvme0n1p2", "nvme0n1", "ext4");
    root.partUuid = "5e1c9a2b-0d3f-4a6e-9b7c-1f2e3d4c5b6a";
    BlockDevice stick = device("sdb1", "sdb", "vfat", "STICK");
    stick.fsVersion = "FAT32";
    // The UUID is stored in lower case while a test asks for "0A1B2C3D-01", which makes the lookup
    // prove that it ignores case.
    BlockDevice ntfs = device("sdc1", "sdc", "ntfs", "Archiv");
    ntfs.partUuid = "0a1b2c3d-01";
    // The order matters to the line that sets the holders below, which finds its entry by counting
    // from the end.
    m.devices = {device("nvme0n1", "nvme0n1"), device("nvme0n1p1", "nvme0n1", "vfat"), root,
                 device("nvme0n1p3", "nvme0n1", "ext4"), device("sda", "sda"), device("sda1", "sda", "ext4"),
                 device("sdb", "sdb"), stick, device("sdc", "sdc"), ntfs, device("sdd", "sdd"),
                 device("sdd1", "sdd", "hfsplus", "Backup"), device("sde", "sde"), device("sde1", "sde", "crypto_LUKS"),
                 device("dm-0", "dm-0", "ext4")};
    // The last entry is dm-0, so the one before it is sde1, index 13 of 15. The holder is what
    // links sde1, and through it sde, to the "/usr" mounted from dm-0. A device appended after
    // dm-0 would give the holder to the wrong entry, so put new ones further up.
    m.devices[m.devices.size() - 2].holders = QStringList{"dm-0"};
    m.mounts = {mounted("/", "/dev/nvme0n1p2", "ext4"), mounted("/boot/efi", "/dev/nvme0n1p1", "vfat"),
                mounted("/var", "/dev/nvme0n1p3", "ext4"), mounted("/home", "/dev/sda1", "ext4"),
                mounted("/media/demo/STICK", "/dev/sdb1", "vfat"), mounted("/usr", "/dev/dm-0", "ext4")};
    return m;
}

} // namespace

// Compares the exact calls and their order, since for a verb of several steps the order is what
// keeps data and mounts right: a mounted volume is unmounted before it is formatted, and mounted
// only afterwards.
TEST_F(DiskUtilVerbsTest, EveryVerbCallsTheDiskServiceOnTheVolumeNamedByItsIdentifier)
{
    struct Case {
        QStringList arguments;
        QStringList calls;
        int status;
        QString output;
    };
    // sdb1 is mounted and sdc1 is not, which decides the first call: erasing sdb1 begins with
    // Unmount, erasing sdc1 goes straight to Format, and checking or repairing sdc1 neither
    // unmounts nor mounts. Eject unmounts the partition but asks for the drive of the whole disk,
    // sdb, before it powers that drive off. Reformat takes no format or name, so it reuses what
    // the volume has, here vfat and STICK.
    const QList<Case> cases{
        {{"mount", "sdb1"}, {"Mount sdb1 {}"}, 0, "Volume STICK on sdb1 mounted\n"},
        {{"unmount", "/dev/sdb1"}, {"Unmount sdb1 {}"}, 0, "Volume STICK on sdb1 unmounted\n"},
        {{"eject", "sdb1"},
         {"Unmount sdb1 {}", "Get sdb org.freedesktop.UDisks2.Block Drive",
          "Get Stick org.freedesktop.UDisks2.Drive Ejectable", "Get Stick org.freedesktop.UDisks2.Drive CanPowerOff",
          "PowerOff Stick {}"},
         0, "Disk sdb ejected\n"},
        {{"rename", "0A1B2C3D-01", "Neu"}, {"SetLabel sdc1 Neu {}"}, 0, "Volume on sdc1 renamed to Neu\n"},
        {{"eraseVolume", "MS-DOS FAT32", "NEW", "sdb1"},
         {"Unmount sdb1 {}", "Format sdb1 vfat {label=NEW,update-partition-type=true}", "Mount sdb1 {}"}, 0,
         "Started erase on sdb1\nMounting disk\nFinished erase on sdb1 (NEW)\n"},
        {{"eraseVolume", "ExFAT", "Daten", "sdc1"},
         {"Format sdc1 exfat {label=Daten,update-partition-type=true}", "Mount sdc1 {}"}, 0,
         "Started erase on sdc1\nMounting disk\nFinished erase on sdc1 (Daten)\n"},
        {{"reformat", "sdb1"},
         {"Unmount sdb1 {}", "Format sdb1 vfat {label=STICK,update-partition-type=true}", "Mount sdb1 {}"}, 0,
         "Started erase on sdb1\nMounting disk\nFinished erase on sdb1 (STICK)\n"},
        {{"verifyvolume", "sdc1"}, {"Check sdc1 {}"}, 0,
         "Started file system verification on sdc1 (Archiv)\nChecking the file system on sdc1\n"
         "The volume Archiv appears to be OK.\n"},
        {{"repairVolume", "0a1b2c3d-01"}, {"Repair sdc1 {}"}, 0,
         "Started file system repair on sdc1 (Archiv)\nRepairing the file system on sdc1\n"
         "The volume Archiv was repaired successfully.\n"},
    };
    for (const Case& c : cases) {
        // machine() is built anew for each run, so sdb1 counts as mounted again although an
        // earlier case unmounted or ejected it.
        const Run result = run(c.arguments, machine());
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.status, c.status) << what << ": " << result.error.toStdString();
        EXPECT_EQ(result.output, c.output) << what;
        // Taking the calls also empties the record. Without that, the second case would find the
        // Mount of the first in front of its own Unmount.
        EXPECT_EQ(m_standIn.takeCalls(), c.calls) << what;
    }
}

TEST_F(DiskUtilVerbsTest, TheStartVolumeAndTheSystemsMountsAreNeverChanged)
{
    // The start volume by identifier, node and partition UUID; the disks holding "/boot/efi",
    // "/var" and "/home"; the start disk as a whole.
    const QStringList targets{"nvme0n1p2", "/dev/nvme0n1p2", "5E1C9A2B-0D3F-4A6E-9B7C-1F2E3D4C5B6A", "nvme0n1p1", "nvme0n1p3",
                              "sda1", "nvme0n1", "sda", "sde1", "sde", "dm-0"};
    // Eleven targets with seven verbs make 77 runs. The encrypted sde1 and its disk sde are not in
    // the mount table themselves: they are refused because dm-0, which lies on sde1, holds "/usr".
    for (const QString& target : targets) {
        for (const QStringList& arguments :
             {QStringList{"unmount", target}, QStringList{"eject", target}, QStringList{"rename", target, "X"},
              QStringList{"eraseVolume", "ExFAT", "X", target}, QStringList{"reformat", target},
              QStringList{"repairvolume", target}, QStringList{"verifyvolume", target}}) {
            const Run result = run(arguments, machine());
            const std::string what = arguments.join(' ').toStdString();
            EXPECT_EQ(result.status, 1) << what;
            // Only the end of the message is compared, because its start names the device and the
            // mount point, which differ from target to target. The verb is quoted as it was typed.
            EXPECT_TRUE(result.error.contains("of the running system; \"" + arguments.first() + "\" is refused"))
                << what << ": " << result.error.toStdString();
        }
    }
    // The EFI partition is the running system's too.
    const Run efi = run({"eraseVolume", "MS-DOS FAT32", "EFI", "nvme0n1p1"}, machine());
    EXPECT_EQ(efi.error, "pomvex-diskutil: nvme0n1p1 holds /boot/efi of the running system; \"eraseVolume\" is refused\n");
    // Checked once for all the runs above: a refusal has to come before the first call, so even an
    // Unmount or a property read would show here.
    EXPECT_EQ(m_standIn.takeCalls(), QStringList());
    // Mounting is no change: it reaches the service.
    EXPECT_EQ(run({"mount", "nvme0n1p2"}, machine()).status, 0);
    EXPECT_EQ(m_standIn.takeCalls(), QStringList({"Mount nvme0n1p2 {}"}));
}

TEST_F(DiskUtilVerbsTest, WhatTheToolCannotDoIsSaidAndNothingIsCalled)
{
    // No status is kept in the table because each of these cases ends with 1, wrong arguments
    // included.
    struct Case {
        QStringList arguments;
        QString output;
        QString error;
    };
    // The format is judged before the volume is touched: sdb1 is mounted, so an erase that began
    // its work first would leave an Unmount in the record. Reformatting sdd1 fails in the same
    // way, since keeping its format would mean making HFS+.
    const QList<Case> cases{
        {{"eraseVolume", "Journaled HFS+", "X", "sdb1"}, "",
         "pomvex-diskutil: Journaled HFS+ cannot be made on Linux; ExFAT and MS-DOS FAT32 can\n"},
        {{"eraseVolume", "APFS", "X", "sdb1"}, "",
         "pomvex-diskutil: APFS cannot be made on Linux; ExFAT and MS-DOS FAT32 can\n"},
        {{"reformat", "sdd1"}, "", "pomvex-diskutil: Journaled HFS+ cannot be made on Linux; ExFAT and MS-DOS FAT32 can\n"},
        // A volume's name or mount point is never a target.
        {{"mount", "STICK"}, "", "Could not find disk: STICK\n"},
        {{"unmount", "/media/demo/STICK"}, "", "Could not find disk: /media/demo/STICK\n"},
        {{"rename", "STICK", "X"}, "", "Could not find disk: STICK\n"},
        {{"rename", "sdc1"}, "", "pomvex-diskutil: wrong arguments for \"rename\"\n"},
    };
    for (const Case& c : cases) {
        const Run result = run(c.arguments, machine());
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.status, 1) << what;
        EXPECT_EQ(result.output, c.output) << what;
        EXPECT_EQ(result.error, c.error) << what;
    }
    EXPECT_EQ(m_standIn.takeCalls(), QStringList());
}

TEST_F(DiskUtilVerbsTest, AFailingCallStopsTheVerbAndIsReported)
{
    // The erase has three steps on the mounted sdb1: Unmount, Format and Mount. With the first one
    // failing, the record must end there, as formatting a volume still in use could destroy data
    // being written.
    m_standIn.failOn("Unmount");
    const Run erase = run({"eraseVolume", "ExFAT", "NEW", "sdb1"}, machine());
    EXPECT_EQ(erase.status, 1);
    EXPECT_EQ(erase.error, "Could not unmount sdb1: the stand-in fails\n");
    EXPECT_EQ(m_standIn.takeCalls(), QStringList({"Unmount sdb1 {}"}));

    // sdc1 is not mounted, so its repair needs no Unmount and gets as far as the Repair call.
    m_standIn.failOn("Repair");
    const Run repair = run({"repairvolume", "sdc1"}, machine());
    EXPECT_EQ(repair.status, 1);
    // Unlike the erase above, first aid reports the failure on the output, after the progress
    // lines, where a reader following those lines meets it.
    EXPECT_EQ(repair.output, "Started file system repair on sdc1 (Archiv)\nRepairing the file system on sdc1\n"
                             "File system repair on sdc1 could not be done: the stand-in fails\n");
}

TEST_F(DiskUtilVerbsTest, TheProgramTalksToTheBusTheSystemBusVariableNames)
{
    // This machine's first disk, mounted or not: "mount" changes nothing the system needs.
    const QList<BlockDevice> devices = readBlockDevices();
    if (devices.isEmpty())
        GTEST_SKIP() << "this machine has no disk";
    // The other tests call the code directly; this one starts the built program, so that its own
    // choice of bus is tested too.
    QProcess tool;
    // A process environment set on QProcess replaces the whole environment, so it starts as a copy
    // of the current one and only the bus address is changed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", m_standIn.address());
    tool.setProcessEnvironment(environment);
    tool.start(POMVEX_BINARY_DIR "/app/Resources/pomvex-diskutil", {"mount", devices.first().name});
    // The wait is at most 30 seconds. It also returns false when the program could not be started,
    // and the assertion then stops the test before the exit code is read.
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(m_standIn.takeCalls(), QStringList({"Mount " + UDisks2Service::blockObjectPath(devices.first().name)
                                                                 .section('/', -1) + " {}"}));
    // Checks the escaping by a fixed value, since the comparison above uses blockObjectPath() on
    // its own side: "-" becomes "_2d", its code in hexadecimal.
    EXPECT_EQ(UDisks2Service::blockObjectPath("dm-0"), "/org/freedesktop/UDisks2/block_devices/dm_2d0");
}

namespace {

// The verbs that must be refused on the system's volumes. "verifyvolume" belongs here although it
// only checks, because it unmounts a mounted volume first; "mount" is left out because it is
// allowed there.
const QStringList kChangingVerbs{"unmount", "eject", "rename", "eraseVolume", "reformat", "repairvolume", "verifyvolume"};

// Puts the target where the verb expects it: first for "rename", with the new name after it, but
// last for "eraseVolume", after the format and the name. A verb added to kChangingVerbs with more
// arguments than a target needs a branch here, or it would be turned away for wrong arguments
// instead of being refused.
QStringList verbOn(const QString& verb, const QString& target)
{
    if (verb == "rename")
        return {verb, target, "X"};
    if (verb == "eraseVolume")
        return {verb, "ExFAT", "X", target};
    return {verb, target};
}

} // namespace

TEST_F(DiskUtilVerbsTest, TheStartVolumeIsKnownWhateverTheMountTableCallsIt)
{
    // "/dev/root" names no node: the start partition is found by the mount table's device number,
    // by every name it has, and so is its card.
    for (const QString target : {"mmcblk0p2", "/dev/mmcblk0p2", "6C586E13-02", "mmcblk0"}) {
        for (const QString& verb : kChangingVerbs) {
            const Run result = run(verbOn(verb, target), LinuxMachines::board());
            EXPECT_EQ(result.status, 1) << verb.toStdString() << " " << target.toStdString();
            EXPECT_TRUE(result.error.contains(" of the running system; \"" + verb + "\" is refused"))
                << result.error.toStdString();
        }
    }
    // The loop leaves open what the message says of the volume; here the whole text is fixed for
    // one target, with "/" as the mount point although the table's name for the device is no node.
    EXPECT_EQ(run({"eraseVolume", "ExFAT", "X", "mmcblk0p2"}, LinuxMachines::board()).error,
              "pomvex-diskutil: mmcblk0p2 holds / of the running system; \"eraseVolume\" is refused\n");
    EXPECT_EQ(m_standIn.takeCalls(), QStringList());
}

TEST_F(DiskUtilVerbsTest, EveryDeviceOfABtrfsStartVolumeIsRefusedWithItsDisk)
{
    // btrfs gives its mounts an anonymous number: the start volume's file system is known by its
    // identity. On the board the mount table calls it "/dev/root"; on the laptop it spans a second
    // internal disk that no mount line names, which sysfs lists or, failing that, udev's database.
    const struct {
        // Each row carries its own machine, so one loop can go through several layouts. The text
        // in why is the full reason expected of "eraseVolume" alone.
        DiskUtilCompat::Machine machine;
        const char* target;
        const char* why;
    } refused[] = {
        {LinuxMachines::btrfsBoard(), "mmcblk0p2", "mmcblk0p2 holds / of the running system"},
        {LinuxMachines::btrfsBoard(), "mmcblk0", "mmcblk0 holds /boot/firmware of the running system"},
        {LinuxMachines::btrfsTwoDisks(), "sda2", "sda2 holds / of the running system"},
        {LinuxMachines::btrfsTwoDisks(), "sdb1", "sdb1 holds / of the running system"},
        {LinuxMachines::btrfsTwoDisks(), "sdb", "sdb holds / of the running system"},
        {LinuxMachines::btrfsTwoDisks(false), "sdb1", "sdb1 holds / of the running system"},
        {LinuxMachines::btrfsTwoDisks(false), "sdb", "sdb holds / of the running system"},
    };
    for (const auto& c : refused) {
        for (const QString& verb : kChangingVerbs) {
            // An eject takes the whole drive, which may hold another of the system's mounts first.
            const Run result = run(verbOn(verb, c.target), c.machine);
            EXPECT_EQ(result.status, 1) << c.target << " " << verb.toStdString();
            // Both ends of the message are fixed and the mount point between them is open: "holds
            // /" fits "/" as well as "/boot/firmware".
            EXPECT_TRUE(result.error.startsWith(QString("pomvex-diskutil: %1 holds /").arg(c.target))
                        && result.error.endsWith(QString(" of the running system; \"%1\" is refused\n").arg(verb)))
                << result.error.toStdString();
        }
        // The erase is held to one exact mount point. For the whole card mmcblk0 that is
        // "/boot/firmware", not "/", although the card holds both.
        EXPECT_EQ(run(verbOn("eraseVolume", c.target), c.machine).error,
                  QString("pomvex-diskutil: %1; \"eraseVolume\" is refused\n").arg(c.why));
    }
    EXPECT_EQ(m_standIn.takeCalls(), QStringList());

    // A stick holding btrfs of its own stays the user's.
    EXPECT_EQ(run({"unmount", "sda1"}, LinuxMachines::btrfsBoard()).status, 0);
    // The machine is described anew, so sda1 is mounted again for this run. That is why the record
    // below has two Unmounts, one from each run.
    EXPECT_EQ(run({"eraseVolume", "ExFAT", "NEW", "sda1"}, LinuxMachines::btrfsBoard()).status, 0);
    EXPECT_EQ(m_standIn.takeCalls(), QStringList({"Unmount sda1 {}", "Unmount sda1 {}",
                                                  "Format sda1 exfat {label=NEW,update-partition-type=true}",
                                                  "Mount sda1 {}"}));
}

TEST_F(DiskUtilVerbsTest, ThePartitionsTheSystemStartsFromAreRefusedWhereverTheyAreMounted)
{
    // Here why serves for each verb tried, as the reason does not depend on the verb. It need not
    // be a mount point: an EFI system partition is refused for its type.
    const struct {
        DiskUtilCompat::Machine machine;
        const char* target;
        const char* why;
    } refused[] = {
        {LinuxMachines::board(), "mmcblk0p1", "mmcblk0p1 holds /boot/firmware of the running system"},
        {LinuxMachines::efiLaptop(), "nvme0n1p1", "nvme0n1p1 holds /efi of the running system"},
        // An EFI system partition by its type, mounted or not, and the disk that holds one.
        {LinuxMachines::efiLaptop(), "sda1", "sda1 is an EFI system partition"},
        {LinuxMachines::efiLaptop(), "sdb1", "sdb1 is an EFI system partition"},
        {LinuxMachines::efiLaptop(), "sda", "sda holds the EFI system partition sda1"},
    };
    for (const auto& c : refused) {
        for (const QString& verb : kChangingVerbs) {
            // The target is turned into a QString first, because comparing two C strings with ==
            // would compare their addresses. The other verbs on sdb1 are still expected to be
            // refused.
            if (verb == "eject" && QString(c.target) == "sdb1")
                continue; // a disk formatted on a Mac, on USB: it may be unplugged
            const Run result = run(verbOn(verb, c.target), c.machine);
            EXPECT_EQ(result.error, QString("pomvex-diskutil: %1; \"%2\" is refused\n").arg(c.why, verb))
                << c.target << " " << verb.toStdString();
        }
    }
    EXPECT_EQ(m_standIn.takeCalls(), QStringList());

    // The other volumes of those disks, and a drive formatted on a Mac, are the user's.
    EXPECT_EQ(run({"eraseVolume", "ExFAT", "Data", "sda2"}, LinuxMachines::efiLaptop()).status, 0);
    // sdb2 shares its disk with the EFI system partition sdb1, and the eject still goes through to
    // PowerOff.
    EXPECT_EQ(run({"eject", "sdb2"}, LinuxMachines::efiLaptop()).status, 0);
    EXPECT_EQ(run({"eraseVolume", "ExFAT", "NEW", "sda1"}, LinuxMachines::board()).status, 0);
    EXPECT_EQ(m_standIn.takeCalls(),
              QStringList({"Unmount sda2 {}", "Format sda2 exfat {label=Data,update-partition-type=true}", "Mount sda2 {}",
                           "Unmount sdb2 {}", "Get sdb org.freedesktop.UDisks2.Block Drive",
                           "Get Stick org.freedesktop.UDisks2.Drive Ejectable",
                           "Get Stick org.freedesktop.UDisks2.Drive CanPowerOff", "PowerOff Stick {}", "Unmount sda1 {}",
                           "Format sda1 exfat {label=NEW,update-partition-type=true}", "Mount sda1 {}"}));
}

TEST_F(DiskUtilVerbsTest, APartitionUuidTwoDisksCarryNamesNeither)
{
    // An internal data disk and its copy on a USB disk, made with dd.
    BlockDevice internal = LinuxMachines::device("sdb1", "sdb", "8:17", "SATA", "ext4", "Data");
    BlockDevice copy = LinuxMachines::device("sdc1", "sdc", "8:33", "USB", "ext4", "Data");
    // Both partitions get the same UUID, as a copy made block by block would. Each keeps its own
    // device number, 8:17 and 8:33, which the mount lines below refer to.
    internal.partUuid = copy.partUuid = "7e1d6a2c-01";
    const DiskUtilCompat::Machine twins = LinuxMachines::read(
        {LinuxMachines::device("sdb", "sdb", "8:16", "SATA"), internal, LinuxMachines::device("sdc", "sdc", "8:32", "USB"),
         copy},
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "40 22 8:17 / /mnt/data rw - ext4 /dev/sdb1 rw\n"
        "41 22 8:33 / /media/demo/Data rw,nosuid - ext4 /dev/sdc1 rw\n");
    // Picking either match could change the wrong disk, so the verb stops and lists both. The
    // message repeats the UUID in the upper case that was typed, though it is stored in lower
    // case.
    for (const QString& verb : kChangingVerbs) {
        const Run result = run(verbOn(verb, "7E1D6A2C-01"), twins);
        EXPECT_EQ(result.error, "pomvex-diskutil: more than one disk carries the partition UUID 7E1D6A2C-01 (sdb1, sdc1); "
                                "name the disk by its identifier\n")
            << verb.toStdString();
    }
    EXPECT_EQ(m_standIn.takeCalls(), QStringList());

    // An identifier names one device, so the shared UUID no longer matters.
    EXPECT_EQ(run({"eject", "sdc1"}, twins).status, 0);
    EXPECT_EQ(run({"rename", "sdc1", "Copy"}, twins).status, 0);
    EXPECT_EQ(m_standIn.takeCalls(),
              QStringList({"Unmount sdc1 {}", "Get sdc org.freedesktop.UDisks2.Block Drive",
                           "Get Stick org.freedesktop.UDisks2.Drive Ejectable",
                           "Get Stick org.freedesktop.UDisks2.Drive CanPowerOff", "PowerOff Stick {}",
                           "SetLabel sdc1 Copy {}"}));
}

TEST_F(DiskUtilVerbsTest, FirstAidUnmountsChecksAndMountsAgainTellingEachStepAsItStarts)
{
    // The events mix the tool's lines, marked "> ", with the service's calls, so one list shows
    // that a step is announced before its call is made. After a failed check or repair the volume
    // is mounted again all the same; after a failed unmount there is no further call, as it was
    // never taken away.
    const struct {
        const char* what;
        QStringList arguments;
        std::function<void(UDisksStandIn&)> serviceDoes;
        int status;
        QStringList events;
    } cases[] = {
        {"a sound volume", {"verifyvolume", "sdb1"}, [](UDisksStandIn&) {}, 0,
         {"> Started file system verification on sdb1 (STICK)", "> Unmounting STICK (sdb1)", "Unmount sdb1 {}",
          "> Checking the file system on sdb1", "Check sdb1 {}", "> The volume STICK appears to be OK.",
          "> Mounting STICK (sdb1) again", "Mount sdb1 {}"}},
        {"a damaged volume", {"verifyvolume", "sdb1"}, [](UDisksStandIn& s) { s.findUnsound(); }, 1,
         {"> Started file system verification on sdb1 (STICK)", "> Unmounting STICK (sdb1)", "Unmount sdb1 {}",
          "> Checking the file system on sdb1", "Check sdb1 {}",
          "> The volume STICK was found corrupt and needs to be repaired.", "> Mounting STICK (sdb1) again",
          "Mount sdb1 {}"}},
        {"a repair that fails", {"repairvolume", "sdb1"}, [](UDisksStandIn& s) { s.failOn("Repair", "fsck.vfat failed"); },
         1,
         {"> Started file system repair on sdb1 (STICK)", "> Unmounting STICK (sdb1)", "Unmount sdb1 {}",
          "> Repairing the file system on sdb1", "Repair sdb1 {}",
          "> File system repair on sdb1 could not be done: fsck.vfat failed", "> Mounting STICK (sdb1) again",
          "Mount sdb1 {}"}},
        {"a volume in use", {"repairvolume", "sdb1"},
         [](UDisksStandIn& s) { s.failOn("Unmount", "Error unmounting /dev/sdb1: target is busy"); }, 1,
         {"> Started file system repair on sdb1 (STICK)", "> Unmounting STICK (sdb1)", "Unmount sdb1 {}",
          "> Unable to unmount STICK (sdb1) for first aid, a file on it may be open: "
          "Error unmounting /dev/sdb1: target is busy"}},
    };
    for (const auto& c : cases) {
        UDisksStandIn standIn;
        ASSERT_TRUE(standIn.isServing());
        c.serviceDoes(standIn);
        UDisks2Service service(standIn.client());
        // Each line is noted among the service's calls as it is written.
        const DiskUtilCompat::Output output{[&](const QByteArray& bytes) {
                                                for (const QByteArray& line : bytes.split('\n'))
                                                    if (!line.isEmpty())
                                                        standIn.note("> " + QString::fromUtf8(line));
                                            },
                                            {}};
        EXPECT_EQ(DiskUtilCompat::run(c.arguments, machine(), &service, output), c.status) << c.what;
        EXPECT_EQ(standIn.calls(), c.events) << c.what;
    }
}

TEST_F(DiskUtilVerbsTest, TheFormatsListedAreThoseTheServiceCanMake)
{
    // Must be set before the run, because the tool asks the service about each format while it
    // makes the list.
    m_standIn.cannotMake("exfat");
    const Run result = run({"listFilesystems", "-plist"}, machine());
    ASSERT_EQ(result.status, 0);
    const QVariantList formats = PropertyList::parse(result.output.toUtf8()).value_or(QVariant()).toList();
    // Asserted, not just expected, because the next line reads the first entry and an empty list
    // has none.
    ASSERT_EQ(formats.size(), 1);
    EXPECT_EQ(formats.at(0).toMap().value("Personality"), QVariant("MS-DOS FAT32"));
    EXPECT_EQ(m_standIn.takeCalls(), QStringList({"CanFormat Manager exfat", "CanFormat Manager vfat"}));
    // Without the service nothing can be made.
    QByteArray output;
    QByteArray error;
    // This overload takes no service. The listing still succeeds with status 0, and its list is
    // empty.
    ASSERT_EQ(DiskUtilCompat::run({"listFilesystems", "-plist"}, machine(), &output, &error), 0);
    EXPECT_EQ(PropertyList::parse(output).value_or(QVariant()).toList(), QVariantList());
}
