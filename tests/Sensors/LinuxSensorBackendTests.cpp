/*
 * Builds throwaway sysfs trees and checks the temperatures read from them. The hwmon cases fill
 * class/hwmon and read through HwmonSmcTransport and TemperatureReader. The SMART cases lay out
 * block devices, the links that lead to them and a mountinfo file, then read through
 * SysfsSmartPlatform and CSMARTAttribute. The monitor files hold thousandths of a degree as text,
 * while the expected values are in degrees. Each tree goes away with its QTemporaryDir, so it has
 * to outlive the reader built over it.
 */
#include "Platform/Log.h"
#include "Platform/SmartPlatform.h"
#include "Platform/SmcTransport.h"
#include "Tab/LiSd/CSMARTAttribute.h"
#include "Tab/LiSd/TemperatureReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Names a library that is not there, so the readings in these tests have to come from the
// transport handed to the reader.
const QString kNoLibrary = QStringLiteral("/nonexistent/libSMC.dylib");

// A sysfs tree in a temporary folder.
struct SysTree {
    // Must stay above root: members are initialised in the order of declaration, and root takes
    // its path from dir.
    QTemporaryDir dir;
    QString root = dir.path() + QStringLiteral("/sys");

    // Makes the parent folders first, because opening a file for writing does not create them. A
    // failed ASSERT returns from this helper only, so the calling test records the failure and
    // runs on.
    void file(const QString& path, const QByteArray& text)
    {
        const QString full = root + QLatin1Char('/') + path;
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text + '\n');
    }
    // The target is stored as given, so a relative one is resolved from the folder that holds the
    // link, not from the working directory of the test.
    void link(const QString& path, const QString& target)
    {
        const QString full = root + QLatin1Char('/') + path;
        QDir().mkpath(QFileInfo(full).absolutePath());
        ASSERT_TRUE(QFile::link(target, full));
    }
    void remove(const QString& path) { QFile::remove(root + QLatin1Char('/') + path); }

    // Channels count from 1 in the order given, and an empty label leaves out the label file
    // without skipping a number. The list {"Core 0", "44000"}, {"Package id 0", "45500"} thus
    // becomes temp1 and temp2.
    void monitor(int n, const QByteArray& name, std::initializer_list<std::pair<QByteArray, QByteArray>> temps)
    {
        const QString folder = QStringLiteral("class/hwmon/hwmon%1/").arg(n);
        file(folder + QStringLiteral("name"), name);
        int i = 1;
        for (const auto& [label, milli] : temps) {
            if (!label.isEmpty())
                file(folder + QStringLiteral("temp%1_label").arg(i), label);
            file(folder + QStringLiteral("temp%1_input").arg(i), milli);
            ++i;
        }
    }
};

} // namespace

TEST(HwmonController, TheProcessorPackageStandsInForTC0P)
{
    // The labels decide, not the channel order: in the coretemp case the package is temp2, and
    // 45500 gives 45.5 although temp1 holds 44000. In the k10temp case Tctl is taken and Tccd1 is
    // not.
    const struct {
        const char* what;
        std::function<void(SysTree&)> build;
        float degrees;
    } cases[] = {
        {"coretemp", [](SysTree& t) { t.monitor(1, "coretemp", {{"Core 0", "44000"}, {"Package id 0", "45500"}}); }, 45.5f},
        {"k10temp", [](SysTree& t) { t.monitor(0, "k10temp", {{"Tctl", "51250"}, {"Tccd1", "40000"}}); }, 51.25f},
        {"a thermal zone", [](SysTree& t) { t.monitor(0, "acpitz", {{"", "27750"}}); }, 27.75f},
        {"the package before a thermal zone",
         [](SysTree& t) {
             // The thermal zone has the lower monitor number, so taking the first monitor found
             // would give 27.8 instead of 60.
             t.monitor(0, "acpitz", {{"", "27800"}});
             t.monitor(2, "coretemp", {{"Package id 0", "60000"}});
         },
         60.0f},
    };
    for (const auto& c : cases) {
        // A new tree for each case keeps the monitors of one case out of the next.
        SysTree tree;
        c.build(tree);
        HwmonSmcTransport smc(tree.root);
        TemperatureReader reader(smc, kNoLibrary);
        EXPECT_EQ(reader.sensorNames(), QStringList({"TC0P"})) << c.what;
        EXPECT_EQ(reader.defaultSensor(), QStringLiteral("TC0P")) << c.what;
        EXPECT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TC0P")), c.degrees) << c.what;
    }
}

TEST(HwmonController, TheAppleControllersMonitorGivesItsRealKeys)
{
    SysTree tree;
    tree.monitor(0, "coretemp", {{"Package id 0", "70000"}});
    // Neither "Long" nor "TOOLONG" comes back as a sensor name. The coretemp package at 70 degrees
    // must not replace the TC0P that applesmc itself reports, which is 48.5.
    tree.monitor(3, "applesmc", {{"TA0P", "31000"}, {"TC0P", "48500"}, {"TG0P", "52000"}, {"Long", "1000"}, {"TOOLONG", "1"}});
    HwmonSmcTransport smc(tree.root);
    TemperatureReader reader(smc, kNoLibrary);
    EXPECT_EQ(reader.sensorNames(), QStringList({"TA0P", "TC0P", "TG0P"}));
    EXPECT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TC0P")), 48.5f);
    EXPECT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TG0P")), 52.0f);
}

TEST(HwmonController, NoMonitorIsNoControllerAndAVanishedMonitorKeepsTheLastTemperature)
{
    SysTree empty;
    HwmonSmcTransport none(empty.root);
    TemperatureReader nothing(none, kNoLibrary);
    // Without a monitor the answer is no list at all, which is different from an empty list. The
    // temperature is then absolute zero, -273.15.
    EXPECT_EQ(nothing.sensorNames(), std::nullopt);
    EXPECT_FLOAT_EQ(nothing.temperatureOfSensorWithName(QStringLiteral("TC0P")), -273.15f);

    SysTree tree;
    tree.monitor(0, "coretemp", {{"Package id 0", "45500"}});
    HwmonSmcTransport smc(tree.root);
    TemperatureReader reader(smc, kNoLibrary);
    // This read has to succeed first, since it supplies the value that is expected again once the
    // file is gone.
    ASSERT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TC0P")), 45.5f);
    // Only the input file goes; the monitor's name and label files stay in place.
    tree.remove(QStringLiteral("class/hwmon/hwmon0/temp1_input"));
    EXPECT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TC0P")), 45.5f);
}

namespace {

// A start disk as sysfs shows it: sda with its partition sda2 (device 8:2) mounted on "/".
struct StartDisk : SysTree {
    QString mountInfo = dir.path() + QStringLiteral("/mountinfo");
    const QString sda = QStringLiteral("devices/pci0000:00/ata1/host0/target0:0:0/0:0:0:0/block/sda");

    // Takes the device number that mountinfo gives for "/". The default 8:2 leads through
    // dev/block to the sda2 folder, which lies inside the folder of its disk. The other mountinfo
    // entry is for /proc and must not be taken for the start disk.
    explicit StartDisk(const QByteArray& rootDevice = "8:2")
    {
        file(sda + QStringLiteral("/dev"), "8:0");
        file(sda + QStringLiteral("/sda2/partition"), "2");
        file(sda + QStringLiteral("/sda2/dev"), "8:2");
        // Resolved from the sda folder, three steps up is target0:0:0, so the link ends at the
        // 0:0:0:0 folder, where driveTemperature() puts the monitor.
        link(sda + QStringLiteral("/device"), QStringLiteral("../../../0:0:0:0"));
        link(QStringLiteral("dev/block/8:2"), root + QLatin1Char('/') + sda + QStringLiteral("/sda2"));
        link(QStringLiteral("class/block/sda"), root + QLatin1Char('/') + sda);
        QFile f(mountInfo);
        f.open(QIODevice::WriteOnly);
        f.write("22 1 0:21 / /proc rw - proc proc rw\n29 1 " + rootDevice + " / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n");
    }

    // drivetemp's monitor of the disk.
    void driveTemperature(const QByteArray& milli)
    {
        file(QStringLiteral("devices/pci0000:00/ata1/host0/target0:0:0/0:0:0:0/hwmon/hwmon4/temp1_input"), milli);
    }

    // Answers -1000 when the reader has no temperature, a value none of the disks here can have.
    // The sink writes to the caller's list, so it is cleared before returning; this also removes a
    // sink the caller had set.
    int temperature(const QString& name, QStringList* log = nullptr)
    {
        SysfsSmartPlatform platform(root, mountInfo);
        CSMARTAttribute::Services services;
        services.platform = &platform;
        if (log)
            setLogSink([log](const QString& line) { log->append(line); });
        CSMARTAttribute reader(services);
        reader.getSmartAttribute(name);
        setLogSink({});
        return reader.hasTemperature() ? reader.getTemperature() : -1000;
    }
};

} // namespace

TEST(SysfsSmart, TheStartDisksDriveMonitorGivesItsTemperature)
{
    StartDisk disk;
    disk.driveTemperature("38000");
    EXPECT_EQ(disk.temperature(QStringLiteral("disk0")), 38);
    EXPECT_EQ(disk.temperature(QStringLiteral("sda")), 38); // "/dev/sda", a registry path here
    EXPECT_EQ(disk.temperature(QStringLiteral("rdisk0")), 38);
}

TEST(SysfsSmart, ADiskWithoutAMonitorIsUnavailable)
{
    StartDisk disk;
    QStringList log;
    EXPECT_EQ(disk.temperature(QStringLiteral("disk0"), &log), -1000);
    EXPECT_TRUE(log.contains("Find this device's parent and try again"));
    EXPECT_EQ(disk.temperature(QStringLiteral("disk1")), -1000);
    EXPECT_EQ(disk.temperature(QStringLiteral("../sda")), -1000);
}

TEST(SysfsSmart, AnEncryptedStartVolumeTakesTheDiskBelowIt)
{
    // Here "/" is on 254:0, which is dm-0 and no partition. The way to the disk goes from
    // dev/block/254:0 to dm-0, from its slaves folder to sda2, and from there up to sda.
    StartDisk disk("254:0");
    disk.driveTemperature("35500");
    disk.file(QStringLiteral("devices/virtual/block/dm-0/dev"), "254:0");
    disk.link(QStringLiteral("devices/virtual/block/dm-0/slaves/sda2"), disk.root + QLatin1Char('/') + disk.sda + QStringLiteral("/sda2"));
    disk.link(QStringLiteral("dev/block/254:0"), disk.root + QStringLiteral("/devices/virtual/block/dm-0"));
    // 35500 is rounded to the nearest degree; cutting it off would give 35.
    EXPECT_EQ(disk.temperature(QStringLiteral("disk0")), 36);
}

TEST(SysfsSmart, AnNvmeControllersCompositeMonitorGivesTheTemperature)
{
    SysTree tree;
    const QString ctrl = QStringLiteral("devices/pci0000:00/0000:00:1d.0/nvme/nvme0");
    tree.file(ctrl + QStringLiteral("/nvme0n1/nvme0n1p2/partition"), "2");
    // Leads from the namespace folder back to the controller folder, where the monitor lies
    // directly, without a hwmon folder in between.
    tree.link(ctrl + QStringLiteral("/nvme0n1/device"), QStringLiteral("../../nvme0"));
    tree.file(ctrl + QStringLiteral("/hwmon2/temp1_label"), "Composite");
    tree.file(ctrl + QStringLiteral("/hwmon2/temp1_input"), "41850");
    tree.link(QStringLiteral("dev/block/259:2"), tree.root + QLatin1Char('/') + ctrl + QStringLiteral("/nvme0n1/nvme0n1p2"));
    const QString mountInfo = tree.dir.path() + QStringLiteral("/mountinfo");
    QFile f(mountInfo);
    f.open(QIODevice::WriteOnly);
    f.write("29 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n");
    // Closed by hand because f is still in scope when the platform reads the file, and unflushed
    // text would be missing from it.
    f.close();

    SysfsSmartPlatform platform(tree.root, mountInfo);
    CSMARTAttribute::Services services;
    services.platform = &platform;
    CSMARTAttribute reader(services);
    // The empty name asks for the start disk, found here through the "/" entry: 259:2 leads to
    // nvme0n1p2 and so to its controller. 41850 is then rounded up to 42.
    reader.getSmartAttribute(QString());
    EXPECT_TRUE(reader.hasTemperature());
    EXPECT_EQ(reader.getTemperature(), 42);
}
