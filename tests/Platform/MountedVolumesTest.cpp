#include "Platform/MountedVolumes.h"
#include "Platform/ProcessRunner.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"
#include "support/TestPrivileges.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const QByteArray mountTable =
    // virtual file systems
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "22 27 0:21 / /sys rw,relatime - sysfs sysfs rw\n"
    "23 27 0:6 / /dev rw,relatime - devtmpfs udev rw,size=1k\n"
    "25 23 0:23 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
    "32 22 0:29 / /sys/fs/cgroup rw,relatime shared:9 - cgroup2 cgroup2 rw\n"
    // the start volume, here an overlay as in a container
    "27 1 0:44 / / rw,relatime - overlay overlay rw,lowerdir=/a,upperdir=/b\n"
    // a disk with spaces and a backslash in its mount point, and optional fields
    "40 27 8:17 / /Volumes/My\\040Disk\\134x rw,nosuid shared:12 master:3 - vfat /dev/sdb1 rw,fmask=0022\n"
    // a network share
    "41 27 0:50 / /Volumes/share rw,relatime - cifs //server/share rw,vers=3.0\n"
    // an autofs trigger with the real file system mounted on it later
    "42 27 0:51 / /mnt/nfs rw,relatime - autofs systemd-1 rw,fd=44,direct\n"
    "43 27 0:52 / /Volumes/early rw - ext4 /dev/sdc1 rw\n"
    "44 42 0:53 / /mnt/nfs rw,relatime - nfs4 server:/export rw,vers=4.2\n"
    // an automount option on the mount itself
    "45 27 8:33 / /Volumes/auto rw,x-systemd.automount - ext4 /dev/sdc2 rw\n"
    // a ZFS dataset has no device source
    "46 27 0:54 / /tank/data rw - zfs tank/data rw,xattr\n"
    // malformed lines
    "garbage\n"
    "47 27 8:1 / /Volumes/NoSeparator rw ext4 /dev/sda1 rw\n"
    "\n";

} // namespace

TEST(MountedVolumes, ParsesMountInfoWithEscapes)
{
    const QList<MountInfoEntry> entries = parseMountInfo(mountTable);
    ASSERT_EQ(entries.size(), 13);
    const MountInfoEntry& disk = entries.at(6);
    EXPECT_EQ(disk.mountPoint, QStringLiteral("/Volumes/My Disk\\x"));
    EXPECT_EQ(disk.fsType, QStringLiteral("vfat"));
    EXPECT_EQ(disk.source, QStringLiteral("/dev/sdb1"));
    EXPECT_EQ(disk.deviceNumber, QStringLiteral("8:17"));
    EXPECT_EQ(disk.options, QStringLiteral("rw,nosuid,rw,fmask=0022"));
    EXPECT_EQ(entries.at(7).source, QStringLiteral("//server/share"));
}

TEST(MountedVolumes, UserVisibleFileSystems)
{
    const struct {
        const char* type;
        const char* source;
        bool visible;
    } cases[] = {
        {"ext4", "/dev/sda1", true},     {"vfat", "/dev/sdb1", true},          {"fuseblk", "/dev/sdc1", true},
        {"btrfs", "/dev/mapper/x", true}, {"zfs", "tank/home", true},          {"nfs", "server:/x", true},
        {"cifs", "//server/share", true}, {"fuse.sshfs", "me@host:", true},    {"autofs", "systemd-1", true},
        {"proc", "proc", false},          {"sysfs", "sysfs", false},           {"cgroup2", "cgroup2", false},
        {"tmpfs", "tmpfs", false},        {"devtmpfs", "udev", false},         {"overlay", "overlay", false},
        {"tmpfs", "/dev/shm", false},     {"squashfs", "/dev/loop3", true},    {"devpts", "devpts", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isUserVisibleFileSystem(QLatin1String(c.type), QLatin1String(c.source)), c.visible) << c.type;
}

TEST(MountedVolumes, VisibleVolumesWithTheAutomountRule)
{
    const QList<MountedVolume> volumes = userVisibleVolumes(parseMountInfo(mountTable));
    QStringList paths;
    for (const MountedVolume& volume : volumes)
        paths.append(volume.path);
    // The start volume is kept whatever it is made of; the autofs trigger's place goes to what was
    // mounted on it.
    EXPECT_EQ(paths, (QStringList{"/", "/Volumes/My Disk\\x", "/Volumes/share", "/mnt/nfs", "/Volumes/early",
                                  "/Volumes/auto", "/tank/data"}));
    const auto find = [&](const char* path) {
        for (const MountedVolume& volume : volumes)
            if (volume.path == QLatin1String(path))
                return volume;
        return MountedVolume{};
    };
    EXPECT_TRUE(find("/mnt/nfs").automounted);
    EXPECT_EQ(find("/mnt/nfs").fsType, QStringLiteral("nfs4"));
    EXPECT_TRUE(find("/mnt/nfs").network);
    EXPECT_TRUE(find("/Volumes/auto").automounted);
    EXPECT_FALSE(find("/Volumes/early").automounted);
    EXPECT_FALSE(find("/").automounted);
    EXPECT_TRUE(find("/Volumes/share").network);
    EXPECT_FALSE(find("/Volumes/My Disk\\x").network);
    EXPECT_EQ(find("/Volumes/My Disk\\x").device, QStringLiteral("/dev/sdb1"));

    // A trigger nothing was mounted on yet is itself an automounted volume.
    const QList<MountedVolume> waiting =
        userVisibleVolumes(parseMountInfo("42 27 0:51 / /net rw - autofs /etc/auto.net rw,indirect\n"));
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_TRUE(waiting.first().automounted);
}

namespace {

// A sysfs tree shaped as the kernel's: /sys/dev/block/<major:minor> links into /sys/devices.
class SysfsTree
{
public:
    explicit SysfsTree(const TempHome& home) : m_home(home), m_root(home.makeDir("sys")) {}

    QString root() const { return m_root; }

    // A device folder under devices/ with its attributes; linked from dev/block/<number>.
    void device(const QString& devicePath, const QString& number, const QMap<QString, QByteArray>& attributes = {})
    {
        const QString folder = m_home.makeDir("sys/devices/" + devicePath);
        for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
            m_home.writeFile("sys/devices/" + devicePath + "/" + it.key(), it.value());
        if (!number.isEmpty()) {
            m_home.makeDir("sys/dev/block");
            const QString link = m_root + "/dev/block/" + number;
            const QString target = "../../devices/" + devicePath;
            EXPECT_EQ(::symlink(target.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
        }
        (void)folder;
    }
    void slave(const QString& devicePath, const QString& name, const QString& targetFromSlaves)
    {
        m_home.makeDir("sys/devices/" + devicePath + "/slaves");
        const QString link = m_root + "/devices/" + devicePath + "/slaves/" + name;
        EXPECT_EQ(::symlink(targetFromSlaves.toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    }

private:
    const TempHome& m_home;
    QString m_root;
};

} // namespace

TEST(MountedVolumes, BlockDeviceFactsFromSysfs)
{
    TempHome home;
    SysfsTree sys(home);
    const QString usbDisk = "pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";
    sys.device(usbDisk, "", {{"removable", "1\n"}});
    sys.device(usbDisk + "/sdb1", "8:17", {{"partition", "1\n"}});
    const QString sataDisk = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";
    sys.device(sataDisk, "8:0", {{"removable", "0\n"}});
    sys.device(sataDisk + "/sda2", "8:2", {{"partition", "2\n"}});
    sys.device("virtual/block/dm-0", "254:0", {{"removable", "0\n"}});
    sys.slave("virtual/block/dm-0", "sdb1", "../../../../" + usbDisk + "/sdb1");
    sys.device("virtual/block/loop3", "7:3", {{"removable", "0\n"}});
    sys.device("pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sr0", "11:0", {{"removable", "1\n"}});

    const struct {
        const char* number;
        const char* disk;
        bool removable, external, image, optical;
    } cases[] = {
        {"8:17", "sdb", true, true, false, false},   // a USB stick's partition
        {"8:2", "sda", false, false, false, false},  // an internal disk's partition
        {"8:0", "sda", false, false, false, false},  // the whole internal disk
        {"254:0", "sdb", true, true, false, false},  // an encrypted volume on the stick
        {"7:3", "loop3", false, false, true, false}, // a disk image
        {"11:0", "sr0", true, false, false, true},   // an optical drive
    };
    for (const auto& c : cases) {
        const BlockDeviceFacts facts = blockDeviceFacts(sys.root(), QLatin1String(c.number));
        EXPECT_TRUE(facts.found) << c.number;
        EXPECT_EQ(facts.diskName, QLatin1String(c.disk)) << c.number;
        EXPECT_EQ(facts.removable, c.removable) << c.number;
        EXPECT_EQ(facts.externalBus, c.external) << c.number;
        EXPECT_EQ(facts.diskImage, c.image) << c.number;
        EXPECT_EQ(facts.opticalMedia, c.optical) << c.number;
    }
    EXPECT_FALSE(blockDeviceFacts(sys.root(), "9:9").found);
    EXPECT_FALSE(blockDeviceFacts(sys.root(), "../../etc").found);
}

TEST(MountedVolumes, UdevLabelEscapes)
{
    EXPECT_EQ(decodeUdevLabel("My\\x20Disk"), QStringLiteral("My Disk"));
    EXPECT_EQ(decodeUdevLabel("A\\x2fB"), QStringLiteral("A/B"));
    EXPECT_EQ(decodeUdevLabel("\\xe5\\x9e\\x83\\xe5\\x9c\\xbe"), QStringLiteral("垃圾"));
    EXPECT_EQ(decodeUdevLabel("Plain\\x2"), QStringLiteral("Plain\\x2"));
    EXPECT_EQ(decodeUdevLabel("Back\\slash"), QStringLiteral("Back\\slash"));
}

TEST(MountedVolumes, RunningSystemListsTheStartVolume)
{
    MountedVolumes& volumes = systemMounts();
    const QStringList paths = volumes.mountedVolumePaths();
    EXPECT_TRUE(paths.contains("/"));
    EXPECT_FALSE(paths.contains("/proc"));
    EXPECT_FALSE(paths.contains("/sys"));

    bool sawStart = false;
    for (const MountedVolume& volume : volumes.mountedVolumes()) {
        if (volume.path != QLatin1String("/"))
            continue;
        sawStart = true;
        EXPECT_TRUE(volume.valuesRead);
        EXPECT_GT(volume.totalBytes, 0u);
        EXPECT_LE(volume.availableBytes, volume.totalBytes);
    }
    EXPECT_TRUE(sawStart);
}

namespace {

// Set in the copy of the test executable that runs in a mount namespace of its own.
constexpr char privateMountsVariable[] = "POMVEX_TEST_PRIVATE_MOUNTS";

// The visible mount paths as a fresh read of the kernel's table tells them.
QStringList freshMountPaths()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList paths;
    for (const MountedVolume& volume : userVisibleVolumes(parseMountInfo(file.readAll())))
        paths.append(volume.path);
    return paths;
}

} // namespace

// The backend keeps the mount list between answers; a mount or unmount made after the list was
// read must show in the very next answer. Mounting changes the whole machine's table, so the test
// runs again in a child with a private mount namespace (unshare), where the mount is made: the
// machine's own table never changes. The mount is a bind mount of a folder of the tests' working
// folder, which lies on a disk file system (as the fixture homes need), so it is a visible volume.
TEST(MountedVolumes, KeptListFollowsMountsAndUnmounts)
{
    if (!qEnvironmentVariableIsSet(privateMountsVariable)) {
        const QString self = QStringLiteral("MountedVolumes.KeptListFollowsMountsAndUnmounts");
        qputenv(privateMountsVariable, "1");
        const ProcessResult child = runProcess(
            QStringLiteral("unshare"),
            {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
             QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + self},
            OutputChannels::Merged, {}, 60000);
        qunsetenv(privateMountsVariable);
        ASSERT_TRUE(child.started);
        EXPECT_EQ(child.exitCode, 0) << child.output.constData();
        // The child ran this very test, not an empty selection.
        EXPECT_TRUE(child.output.contains("[       OK ] MountedVolumes.KeptListFollowsMountsAndUnmounts"))
            << child.output.constData();
        return;
    }

    TempHome home;
    const QString source = home.makeDir(QStringLiteral("source"));
    const QString mountPoint = home.makeDir(QStringLiteral("mount point"));
    MountedVolumes& volumes = systemMounts();
    const QStringList before = volumes.mountedVolumePaths();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(before.contains(mountPoint));
    EXPECT_EQ(volumes.mountedVolumePaths(), before); // asked again without a change

    ASSERT_EQ(::mount(QFile::encodeName(source).constData(), QFile::encodeName(mountPoint).constData(), nullptr,
                      MS_BIND, nullptr),
              0)
        << std::strerror(errno);
    ASSERT_TRUE(freshMountPaths().contains(mountPoint)) << "the working folder is on no disk file system";
    // A forked child asks first: the notice of the change must still reach this process.
    EXPECT_EQ(runAsNobody([&] { return systemMounts().mountedVolumePaths().contains(mountPoint) ? 0 : 1; }), 0);
    const QStringList mounted = volumes.mountedVolumePaths();
    EXPECT_EQ(mounted, freshMountPaths());
    EXPECT_TRUE(mounted.contains(mountPoint));
    bool described = false;
    for (const MountedVolume& volume : volumes.mountedVolumes())
        described = described || volume.path == mountPoint;
    EXPECT_TRUE(described);

    ASSERT_EQ(::umount2(QFile::encodeName(mountPoint).constData(), 0), 0) << std::strerror(errno);
    // Compared with the table as it is now: a mount another test had made when this namespace was
    // copied goes from it too once that test removes its folder.
    const QStringList after = volumes.mountedVolumePaths();
    EXPECT_EQ(after, freshMountPaths());
    EXPECT_FALSE(after.contains(mountPoint));
    for (const MountedVolume& volume : volumes.mountedVolumes())
        EXPECT_NE(volume.path, mountPoint);
}
