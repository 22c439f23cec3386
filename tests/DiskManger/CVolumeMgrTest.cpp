#include "Platform/Log.h"
#include "Platform/PropertyList.h"
#include "RightView/DiskManger/Tool/CVolumeMgr.h"
#include "support/DiskUtilStandIn.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QProcess>
#include <mutex>

// Failures show a dictionary as its keys and values.
void PrintTo(const QVariantMap& map, std::ostream* os)
{
    // GoogleTest finds PrintTo by argument-dependent lookup, so this function has to stand in the
    // global namespace beside Qt's types; inside the unnamed namespace below it would not be
    // found.
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, which flushes its text into
    // the string before it is read.
    QDebug(&text).noquote() << map;
    *os << text.toStdString();
}

namespace {

const QStringList kList{"list", "-plist"};

QStringList info(const char* identifier) { return {"info", "-plist", QStringLiteral("/dev/") + QLatin1String(identifier)}; }

// An engine over the stand-in with a flag and a scheduler of its own: the scheduled clearing is
// kept for the test to run.
struct Engine {
    // Handed to the managers by address, so the Engine must outlive them.
    std::atomic<bool> flag{false};
    QList<int> delays;
    QList<std::function<void()>> scheduled;

    // Each call gives a new manager on the same flag, which lets a test act as separate users of
    // the disk utility.
    CVolumeMgr make(const QString& program = DiskUtilStandIn::program())
    {
        CVolumeMgr::Services services;
        services.diskUtility = program;
        services.reentryFlag = &flag;
        // Nothing runs the block by itself: the flag stays set until a test calls it, so no test
        // has to wait out the delay.
        services.scheduleAfter = [this](int delayMs, std::function<void()> block) {
            delays.append(delayMs);
            scheduled.append(std::move(block));
        };
        return CVolumeMgr(services);
    }
};

// Log lines while it lives.
struct CapturedLog {
    // Guards the list in case the sink is called from another thread. The tests read the lines
    // without it, after the call under test has returned.
    std::mutex mutex;
    QStringList lines;
    CapturedLog()
    {
        setLogSink([this](const QString& line) {
            std::lock_guard lock(mutex);
            lines.append(line);
        });
    }
    // Takes the sink away before the members are destroyed; it holds this object's address, and a
    // later log line would write into a dead object.
    ~CapturedLog() { setLogSink({}); }
};

QVariantMap dictionary(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QVariantMap map;
    for (const auto& [key, value] : values)
        map.insert(QLatin1String(key), value);
    return map;
}

} // namespace

TEST(CVolumeMgrTest, TheMacListsItsStartVolumeAndItsOwnVolumesOnly)
{
    DiskUtilStandIn standIn(DiskUtilStandIn::macFixture());
    Engine engine;

    const std::optional<QList<QVariantMap>> volumes = engine.make().enumDiskVolumesInfo();

    ASSERT_TRUE(volumes.has_value());
    // Counts are held as decimal strings and flags as booleans. The size texts round to two
    // decimals within their unit: 1048575 free bytes / 1024 = 1023.999, shown as "1024.00 KB".
    const QList<QVariantMap> expected{
        dictionary({{"FreeSpace", "312345678848"},
                    {"TotalSize", "500068036608"},
                    {"volumeName", "Macintosh HD"},
                    {"volumePath", "disk1s5"},
                    {"volumeTotalSize", "465.72 GB"},
                    {"volumeFreeSize", "290.89 GB"},
                    {"Writable", true},
                    {"BusProtocol", "PCI-Express"},
                    {"Ejectable", false},
                    {"FilesystemName", "APFS"},
                    {"DeviceNode", "/dev/disk1s5"},
                    {"MountPoint", "/"},
                    {"ParentWholeDisk", "disk1"},
                    {"DiskUUID", "9F8E0005-1C2B-4D3E-8F90-A1B2C3D4E5F6"}}),
        // The FAT32 stick has no partition UUID: its dictionary has no "DiskUUID", only its file
        // system's serial.
        dictionary({{"FreeSpace", "12884901888"},
                    {"TotalSize", "15727591424"},
                    {"volumeName", "STICK"},
                    {"volumePath", "disk2s1"},
                    {"volumeTotalSize", "14.65 GB"},
                    {"volumeFreeSize", "12.00 GB"},
                    {"Writable", true},
                    {"BusProtocol", "USB"},
                    {"Ejectable", true},
                    {"FilesystemName", "MS-DOS FAT32"},
                    {"DeviceNode", "/dev/disk2s1"},
                    {"MountPoint", "/Volumes/STICK"},
                    {"ParentWholeDisk", "disk2"},
                    {"VolumeUUID", "1234-ABCD"}}),
        dictionary({{"FreeSpace", "400000000000"},
                    {"TotalSize", "999995129856"},
                    {"volumeName", "Backup"},
                    {"volumePath", "disk3s2"},
                    {"volumeTotalSize", "931.32 GB"},
                    {"volumeFreeSize", "372.53 GB"},
                    {"Writable", true},
                    {"BusProtocol", "USB"},
                    {"Ejectable", true},
                    {"FilesystemName", "Journaled HFS+"},
                    {"DeviceNode", "/dev/disk3s2"},
                    {"MountPoint", "/Volumes/Backup"},
                    {"ParentWholeDisk", "disk3"},
                    {"DiskUUID", "3C1D2E4F-5A6B-4C7D-8E9F-0A1B2C3D4E5F"},
                    {"VolumeUUID", "7A8B9C0D-1E2F-3A4B-5C6D-7E8F9A0B1C2D"}}),
        // A missing name and an empty one both show as "Untitled".
        dictionary({{"FreeSpace", "1023"},
                    {"TotalSize", "64022208512"},
                    {"volumeName", "Untitled"},
                    {"volumePath", "disk4s1"},
                    {"volumeTotalSize", "59.63 GB"},
                    {"volumeFreeSize", "1023 byte"},
                    {"Writable", true},
                    {"BusProtocol", "SATA"},
                    {"Ejectable", false},
                    {"FilesystemName", "ExFAT"},
                    {"DeviceNode", "/dev/disk4s1"},
                    {"MountPoint", "/Volumes/Untitled"},
                    {"ParentWholeDisk", "disk4"},
                    {"DiskUUID", "0B1C2D3E-4F5A-4B6C-8D7E-9F0A1B2C3D4E"}}),
        dictionary({{"FreeSpace", "1048575"},
                    {"TotalSize", "8003256320"},
                    {"volumeName", "Untitled"},
                    {"volumePath", "disk5s1"},
                    {"volumeTotalSize", "7.45 GB"},
                    {"volumeFreeSize", "1024.00 KB"},
                    {"Writable", true},
                    {"BusProtocol", "USB"},
                    {"Ejectable", true},
                    {"FilesystemName", "MS-DOS FAT32"},
                    {"DeviceNode", "/dev/disk5s1"},
                    {"MountPoint", "/Volumes/Untitled 1"},
                    {"ParentWholeDisk", "disk5"}}),
    };
    // Whole dictionaries are compared, so an extra or absent key fails as much as a wrong value,
    // and so does another order of the volumes.
    EXPECT_EQ(*volumes, expected);

    // The EFI partitions, the APFS container's partition and the data volume (rules on the list
    // entry) cost no "info" run; the container disk itself, having no partitions, is asked for.
    const QList<QStringList> expectedCalls{kList,           info("disk1"),   info("disk1s2"), info("disk1s3"),
                                           info("disk1s4"), info("disk1s5"), info("disk1s6"), info("disk2s1"),
                                           info("disk3s2"), info("disk4s1"), info("disk5s1")};
    // disk1s2, disk1s3, disk1s4 and disk1s6 are asked for but not listed, so they are dropped on
    // their information, not on their list entry.
    EXPECT_EQ(standIn.calls(), expectedCalls);
}

TEST(CVolumeMgrTest, TheDemoMacsDiskUtilTellsTheFormatsAMacMakes)
{
    Engine engine;
    const CVolumeMgr demo = engine.make(QStringLiteral(POMVEX_SOURCE_DIR "/scripts/demo-root/diskutil"));
    EXPECT_EQ(demo.listFilesystems(), QStringList({"APFS", "Journaled HFS+", "ExFAT", "MS-DOS FAT32"}));
}

TEST(CVolumeMgrTest, SizeTextsAreSinglePrecisionAnd1024Based)
{
    // The unit is picked from the exact count and the number rounded afterwards: 1048575 stays in
    // KB although it prints as 1024.00. GB is the largest unit, so 2^42 bytes give 4096.00 GB. The
    // last count, 2^64 - 1, becomes 2^64 in single precision, and 2^64 / 2^30 = 17179869184.
    const struct {
        quint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 byte"},
        {1023, "1023 byte"},
        {1024, "1.00 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {5000000000, "4.66 GB"},
        {4398046511104, "4096.00 GB"},
        {18446744073709551615ull, "17179869184.00 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertSize2String(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(CVolumeMgrTest, TheFreeCountFallsBackToTheContainersFreeSpace)
{
    // A free space of 0 is replaced by the container's 5000000000, and 5000000000 / 1073741824 =
    // 4.657 gives "4.66 GB". The value goes under "FreeSpace"; "APFSContainerFree" itself is not
    // passed on.
    const QVariantMap volume = CVolumeMgr::MakeVolumeInfo(
        dictionary({{"FreeSpace", qint64(0)}, {"APFSContainerFree", qint64(5000000000)}, {"TotalSize", qint64(-1)}}));
    EXPECT_EQ(volume.value("FreeSpace"), QVariant("5000000000"));
    EXPECT_EQ(volume.value("volumeFreeSize"), QVariant("4.66 GB"));
    // The reader gives an unsigned count above 2^63 as a negative signed one: its bits are kept.
    EXPECT_EQ(volume.value("TotalSize"), QVariant("18446744073709551615"));
    // What the information lacks is absent; the texts are always there.
    EXPECT_EQ(volume.keys(), QStringList({"FreeSpace", "TotalSize", "volumeFreeSize", "volumeName", "volumeTotalSize"}));
    EXPECT_EQ(volume.value("volumeName"), QVariant("Untitled"));
}

TEST(CVolumeMgrTest, ASecondEnumerationWithinTheSecondIsDeclinedUntilTheFlagIsCleared)
{
    DiskUtilStandIn standIn(DiskUtilStandIn::macFixture());
    Engine engine;

    // The manager is a temporary and gone after this statement, while the clearing it scheduled is
    // called later. That block must therefore work on the flag and not on the manager.
    ASSERT_TRUE(engine.make().enumDiskVolumesInfo().has_value());
    EXPECT_EQ(engine.delays, QList<int>{1000});
    const qsizetype callsAfterFirst = standIn.calls().size();

    // Another engine shares the flag: nothing comes back and nothing is run.
    EXPECT_FALSE(engine.make().enumDiskVolumesInfo().has_value());
    EXPECT_EQ(standIn.calls().size(), callsAfterFirst);
    EXPECT_TRUE(engine.flag.load());

    // The one block is from the first call: a declined call must not schedule a clearing, which
    // could reset the flag during someone else's enumeration.
    ASSERT_EQ(engine.scheduled.size(), 1);
    // Clears the flag by hand in place of the 1000 ms delay.
    engine.scheduled.front()();
    const std::optional<QList<QVariantMap>> again = engine.make().enumDiskVolumesInfo();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->size(), 5);
    EXPECT_EQ(standIn.calls().size(), 2 * callsAfterFirst);
}

TEST(CVolumeMgrTest, AFailedListGivesNoResult)
{
    DiskUtilStandIn standIn;
    CapturedLog log;
    const QByteArray plist = PropertyList::toXml(QVariantMap{{"AllDisksAndPartitions", QVariantList()}});
    // In the first case the output alone would be a valid empty list, so it is the exit status
    // that makes it fail.
    const struct {
        const char* label;
        QByteArray output;
        int status;
    } cases[] = {
        {"a property list, but a non-zero exit status", plist, 1},
        {"output that is no property list", "Could not find disk\n", 0},
        {"a property list that is no dictionary", PropertyList::toXml(QVariantList{1, 2}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        standIn.answer(kList, c.output, {}, c.status);
        // A new Engine brings a cleared flag. With a shared one, a later case could be declined as
        // a repeat and give no result for the wrong reason.
        Engine engine;
        EXPECT_FALSE(engine.make().enumDiskVolumesInfo().has_value());
        standIn.forget(kList);
    }
    EXPECT_TRUE(log.lines.contains("diskutil list error"));

    // A list without disks is an empty result, not a failure.
    standIn.answer(kList, plist);
    Engine engine;
    const std::optional<QList<QVariantMap>> none = engine.make().enumDiskVolumesInfo();
    // An optional without a value means failure or a declined call, an empty list means no disks
    // to show; a caller can tell them apart.
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
}

TEST(CVolumeMgrTest, AProgramThatCannotStartGivesNoResult)
{
    Engine engine;
    CVolumeMgr manager = engine.make(QStringLiteral("/nonexistent/diskutil"));
    EXPECT_FALSE(manager.enumDiskVolumesInfo().has_value());
    const CVolumeMgr::Result run = manager.run({"list", "-plist"});
    EXPECT_FALSE(run.started);
    EXPECT_FALSE(run.succeeded());
}

TEST(CVolumeMgrTest, AFailedInfoRunDropsItsVolumeAndNeverShowsAnotherVolumesInformation)
{
    DiskUtilStandIn standIn(DiskUtilStandIn::macFixture());
    // The stick's information run fails after the start volume's succeeded; the HFS+ disk's prints
    // its information with a non-zero status; the first "Untitled" one prints a warning on standard
    // error beside a good answer.
    standIn.forget(info("disk2s1"));
    standIn.answer(info("disk2s1"), {}, "disk2s1: no such disk\n", 1);
    // Answer files are named after the arguments joined by spaces, with % for each slash, so
    // /dev/disk3s2 becomes %dev%disk3s2. The .status file sets the exit status while the fixture's
    // output stays, so a good property list meets a failing status.
    QFile hfs(standIn.answers() + "/info -plist %dev%disk3s2.status");
    ASSERT_TRUE(hfs.open(QIODevice::WriteOnly));
    hfs.write("1");
    // Closing writes the buffered bytes out before the child process reads the file.
    hfs.close();
    QFile warning(standIn.answers() + "/info -plist %dev%disk4s1.err");
    ASSERT_TRUE(warning.open(QIODevice::WriteOnly));
    warning.write("warning: the volume is busy\n");
    warning.close();
    CapturedLog log;

    Engine engine;
    const std::optional<QList<QVariantMap>> volumes = engine.make().enumDiskVolumesInfo();

    ASSERT_TRUE(volumes.has_value());
    QStringList paths;
    for (const QVariantMap& volume : *volumes)
        paths.append(volume.value("volumePath").toString());
    // Paths identify the volumes, since the last two share the name "Untitled". That they are
    // listed shows that a failed run does not end the enumeration.
    EXPECT_EQ(paths, QStringList({"disk1s5", "disk4s1", "disk5s1"}));
    // Standard error is logged, never parsed with the output.
    EXPECT_TRUE(log.lines.contains("diskutil info -plist /dev/disk4s1: warning: the volume is busy"));
    EXPECT_TRUE(log.lines.contains("diskutil info -plist /dev/disk2s1: disk2s1: no such disk"));
}

TEST(CVolumeMgrTest, RunAnswersTheExitStatusAndBothStreamsApart)
{
    DiskUtilStandIn standIn;
    standIn.answer({"unmount", "disk2s1"}, "Unmount of disk2s1 failed\n", "at least one volume could not be unmounted\n", 1);
    Engine engine;
    const CVolumeMgr manager = engine.make();

    const CVolumeMgr::Result run = manager.run({"unmount", "disk2s1"});

    EXPECT_TRUE(run.started);
    EXPECT_FALSE(run.succeeded());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardOutput, QByteArray("Unmount of disk2s1 failed\n"));
    EXPECT_EQ(run.standardError, QByteArray("at least one volume could not be unmounted\n"));

    // An empty argument vector starts nothing.
    EXPECT_FALSE(manager.run({}).started);
    EXPECT_FALSE(ExecDiskUtilCommandWithArgs(DiskUtilStandIn::program(), {}).has_value());
    // Names go to the tool as they are, one argument each.
    standIn.answer({"rename", "disk2s1", "My \"USB\" $HOME; rm"}, "Volume on disk2s1 renamed\n");
    // A shell would act on the quotes, the dollar sign and the semicolon. The answer is stored for
    // the exact argument, so success here shows that it arrived unchanged.
    EXPECT_TRUE(manager.run({"rename", "disk2s1", "My \"USB\" $HOME; rm"}).succeeded());

    const QList<QStringList> expectedCalls{{"unmount", "disk2s1"}, {"rename", "disk2s1", "My \"USB\" $HOME; rm"}};
    EXPECT_EQ(standIn.calls(), expectedCalls);
}

TEST(CVolumeMgrTest, TheStandInPrintsChunksApartAndByteForByte)
{
    DiskUtilStandIn standIn;
    const QStringList verify{"verifyvolume", "disk2s1"};
    // The second chunk ends inside a two-byte character that the third one completes.
    const QByteArray chunks[] = {"Started file system verification on disk2s1\n", "Checking \xe5\x8d", "\xb7 U\n"};
    QDir answers(standIn.answers());
    for (int i = 0; i < 3; ++i) {
        QFile chunk(answers.filePath("verifyvolume disk2s1." + QString::number(i + 1)));
        ASSERT_TRUE(chunk.open(QIODevice::WriteOnly));
        // The file is flushed and closed when chunk goes out of scope at the end of each round.
        chunk.write(chunks[i]);
    }
    QFile pause(answers.filePath("verifyvolume disk2s1.pause"));
    ASSERT_TRUE(pause.open(QIODevice::WriteOnly));
    // The pause separates the chunks in time. Without it several could arrive in one read, and the
    // list of reads would no longer match chunk for chunk.
    pause.write("0.3");
    pause.close();
    QFile status(answers.filePath("verifyvolume disk2s1.status"));
    ASSERT_TRUE(status.open(QIODevice::WriteOnly));
    status.write("8");
    status.close();

    QProcess process;
    // Started through QProcess directly, because run() hands back the output as a whole and the
    // test needs to see each read.
    process.start(DiskUtilStandIn::program(), verify);
    QList<QByteArray> reads;
    while (process.waitForReadyRead(5000))
        reads.append(process.readAllStandardOutput());
    // Reading can end before the process has exited, and the exit code is valid only after that.
    process.waitForFinished(5000);

    // Compared as bytes because of the split character: the second chunk ends in e5 8d and the
    // third starts with b7, which decoded separately would not give the character back.
    EXPECT_EQ(reads, QList<QByteArray>(std::begin(chunks), std::end(chunks)));
    EXPECT_EQ(process.exitCode(), 8);
    EXPECT_EQ(standIn.calls(), QList<QStringList>{verify});
}
