// The disk utility's verbs that change disks, done by the program's own disk utility through a
// stand-in of the system's disk service on a private bus started here.

#include "Platform/BlockDevices.h"
#include "Platform/MountedVolumes.h"
#include "Platform/UDisks2Service.h"
#include "diskutil/DiskUtilCompat.h"
#include "support/QtPrinters.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString shortPath(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

QString shown(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        return shown(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        QStringList entries;
        const QVariantMap map = qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
        for (auto it = map.begin(); it != map.end(); ++it)
            entries.append(it.key() + "=" + it.value().toString());
        return "{" + entries.join(",") + "}";
    }
    return value.toString();
}

// The system's disk service as the disk utility sees it: every call under its objects is recorded
// as "<method> <object> <arguments...>" and answered. The stick's drive can only be powered off.
class UDisksStandIn final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QStringList call{message.member(), shortPath(message.path())};
        for (const QVariant& argument : message.arguments())
            call.append(shown(argument));
        QString failing;
        {
            QMutexLocker lock(&m_mutex);
            m_calls.append(call.join(' '));
            failing = m_failing;
        }
        if (message.member() == failing) {
            connection.send(message.createErrorReply("org.freedesktop.UDisks2.Error.Failed", "the stand-in fails"));
            return true;
        }
        QVariantList answer;
        if (message.member() == "Get") {
            const QString name = message.arguments().value(1).toString();
            if (name == "Drive")
                answer.append(QVariant::fromValue(QDBusVariant(
                    QVariant::fromValue(QDBusObjectPath("/org/freedesktop/UDisks2/drives/Stick")))));
            else
                answer.append(QVariant::fromValue(QDBusVariant(name == "CanPowerOff")));
        } else if (message.member() == "Mount") {
            answer.append(QStringLiteral("/media/demo/") + shortPath(message.path()));
        } else if (message.member() == "Check" || message.member() == "Repair") {
            answer.append(true);
        }
        connection.send(message.createReply(answer));
        return true;
    }

    QStringList takeCalls()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_calls, {});
    }
    void failOn(const QString& method)
    {
        QMutexLocker lock(&m_mutex);
        m_failing = method;
    }

private:
    QMutex m_mutex;
    QStringList m_calls;
    QString m_failing;
};

// A private bus with the stand-in on it, served from a thread of its own.
class DiskUtilVerbsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            GTEST_SKIP() << "no private D-Bus bus can be started here (dbus-daemon is missing or fails)";
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_thread.start();
        m_standIn.moveToThread(&m_thread);
        bool registered = false;
        QMetaObject::invokeMethod(
            &m_standIn,
            [&] {
                QDBusConnection bus = QDBusConnection::connectToBus(m_address, "udisks-standin");
                registered = bus.registerService("org.freedesktop.UDisks2")
                             && bus.registerVirtualObject("/org/freedesktop/UDisks2", &m_standIn,
                                                          QDBusConnection::SubPath);
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(registered) << m_address.toStdString();
        m_client = QDBusConnection::connectToBus(m_address, "udisks-client");
        ASSERT_TRUE(m_client.isConnected());
    }

    void TearDown() override
    {
        if (m_thread.isRunning()) {
            QDBusConnection::disconnectFromBus("udisks-client");
            QMetaObject::invokeMethod(
                &m_standIn, [] { QDBusConnection::disconnectFromBus("udisks-standin"); },
                Qt::BlockingQueuedConnection);
            m_thread.quit();
            m_thread.wait();
        }
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }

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

    QProcess m_daemon;
    QString m_address;
    QThread m_thread;
    UDisksStandIn m_standIn;
    QDBusConnection m_client{QString()};
};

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
    BlockDevice root = device("nvme0n1p2", "nvme0n1", "ext4");
    root.partUuid = "5e1c9a2b-0d3f-4a6e-9b7c-1f2e3d4c5b6a";
    BlockDevice stick = device("sdb1", "sdb", "vfat", "STICK");
    stick.fsVersion = "FAT32";
    BlockDevice ntfs = device("sdc1", "sdc", "ntfs", "Archiv");
    ntfs.partUuid = "0a1b2c3d-01";
    m.devices = {device("nvme0n1", "nvme0n1"), device("nvme0n1p1", "nvme0n1", "vfat"), root,
                 device("nvme0n1p3", "nvme0n1", "ext4"), device("sda", "sda"), device("sda1", "sda", "ext4"),
                 device("sdb", "sdb"), stick, device("sdc", "sdc"), ntfs, device("sdd", "sdd"),
                 device("sdd1", "sdd", "hfsplus", "Backup"), device("sde", "sde"), device("sde1", "sde", "crypto_LUKS"),
                 device("dm-0", "dm-0", "ext4")};
    m.devices[m.devices.size() - 2].holders = QStringList{"dm-0"};
    m.mounts = {mounted("/", "/dev/nvme0n1p2", "ext4"), mounted("/boot/efi", "/dev/nvme0n1p1", "vfat"),
                mounted("/var", "/dev/nvme0n1p3", "ext4"), mounted("/home", "/dev/sda1", "ext4"),
                mounted("/media/demo/STICK", "/dev/sdb1", "vfat"), mounted("/usr", "/dev/dm-0", "ext4")};
    return m;
}

} // namespace

TEST_F(DiskUtilVerbsTest, EveryVerbCallsTheDiskServiceOnTheVolumeNamedByItsIdentifier)
{
    struct Case {
        QStringList arguments;
        QStringList calls;
        int status;
        QString output;
    };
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
         "Started file system verification on sdc1 (Archiv)\nThe volume Archiv appears to be OK.\n"},
        {{"repairVolume", "0a1b2c3d-01"}, {"Repair sdc1 {}"}, 0,
         "Started file system repair on sdc1 (Archiv)\nThe volume Archiv was repaired successfully.\n"},
    };
    for (const Case& c : cases) {
        const Run result = run(c.arguments, machine());
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.status, c.status) << what << ": " << result.error.toStdString();
        EXPECT_EQ(result.output, c.output) << what;
        EXPECT_EQ(m_standIn.takeCalls(), c.calls) << what;
    }
}

TEST_F(DiskUtilVerbsTest, TheStartVolumeAndTheSystemsMountsAreNeverChanged)
{
    // The start volume by identifier, node and partition UUID; the disks holding "/boot/efi",
    // "/var" and "/home"; the start disk as a whole.
    const QStringList targets{"nvme0n1p2", "/dev/nvme0n1p2", "5E1C9A2B-0D3F-4A6E-9B7C-1F2E3D4C5B6A", "nvme0n1p1", "nvme0n1p3",
                              "sda1", "nvme0n1", "sda", "sde1", "sde", "dm-0"};
    for (const QString& target : targets) {
        for (const QStringList& arguments :
             {QStringList{"unmount", target}, QStringList{"eject", target}, QStringList{"rename", target, "X"},
              QStringList{"eraseVolume", "ExFAT", "X", target}, QStringList{"reformat", target},
              QStringList{"repairvolume", target}}) {
            const Run result = run(arguments, machine());
            const std::string what = arguments.join(' ').toStdString();
            EXPECT_EQ(result.status, 1) << what;
            EXPECT_TRUE(result.error.contains("of the running system; \"" + arguments.first() + "\" is refused"))
                << what << ": " << result.error.toStdString();
        }
    }
    // The EFI partition is the running system's too.
    const Run efi = run({"eraseVolume", "MS-DOS FAT32", "EFI", "nvme0n1p1"}, machine());
    EXPECT_EQ(efi.error, "pomvex-diskutil: nvme0n1p1 holds /boot/efi of the running system; \"eraseVolume\" is refused\n");
    EXPECT_EQ(m_standIn.takeCalls(), QStringList());
    // Mounting is no change: it reaches the service.
    EXPECT_EQ(run({"mount", "nvme0n1p2"}, machine()).status, 0);
    EXPECT_EQ(m_standIn.takeCalls(), QStringList({"Mount nvme0n1p2 {}"}));
}

TEST_F(DiskUtilVerbsTest, WhatTheToolCannotDoIsSaidAndNothingIsCalled)
{
    struct Case {
        QStringList arguments;
        QString output;
        QString error;
    };
    const QString mountedStick =
        "sdb1 (STICK) is mounted at /media/demo/STICK: first aid needs the volume unmounted; unmount it first\n";
    const QList<Case> cases{
        {{"verifyvolume", "sdb1"}, mountedStick, mountedStick},
        {{"repairvolume", "sdb1"}, mountedStick, mountedStick},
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
    m_standIn.failOn("Unmount");
    const Run erase = run({"eraseVolume", "ExFAT", "NEW", "sdb1"}, machine());
    EXPECT_EQ(erase.status, 1);
    EXPECT_EQ(erase.error, "Could not unmount sdb1: the stand-in fails\n");
    EXPECT_EQ(m_standIn.takeCalls(), QStringList({"Unmount sdb1 {}"}));

    m_standIn.failOn("Repair");
    const Run repair = run({"repairvolume", "sdc1"}, machine());
    EXPECT_EQ(repair.status, 1);
    EXPECT_EQ(repair.output, "Started file system repair on sdc1 (Archiv)\n"
                             "File system repair on sdc1 could not be done: the stand-in fails\n");
}

TEST_F(DiskUtilVerbsTest, TheProgramTalksToTheBusTheSystemBusVariableNames)
{
    // This machine's first disk, mounted or not: "mount" changes nothing the system needs.
    const QList<BlockDevice> devices = readBlockDevices();
    if (devices.isEmpty())
        GTEST_SKIP() << "this machine has no disk";
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", m_address);
    tool.setProcessEnvironment(environment);
    tool.start(POMVEX_BINARY_DIR "/app/Resources/pomvex-diskutil", {"mount", devices.first().name});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(m_standIn.takeCalls(), QStringList({"Mount " + UDisks2Service::blockObjectPath(devices.first().name)
                                                                 .section('/', -1) + " {}"}));
    EXPECT_EQ(UDisks2Service::blockObjectPath("dm-0"), "/org/freedesktop/UDisks2/block_devices/dm_2d0");
}
