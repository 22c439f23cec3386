/*
 * Runs CSMARTAttribute against a fake platform and a clock the test moves by hand, so no test
 * waits or touches a disk. A first read looks for a capable device from the named disk upwards,
 * switches SMART on, reads the tables and arms the re-read. Later calls of reReadIfDue() read
 * again once a minute has passed and post the temperature. The cases break this chain at one step
 * after another and check which values, log lines and posts remain.
 */
#include "support/FakeSmartPlatform.h"

#include "Platform/Log.h"
#include "Tab/LiSd/CSMARTAttribute.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace std::chrono_literals;

namespace {

// Lays the records out from byte 2 on, twelve bytes each, with the id first and the raw value from
// byte 5 of the record. Each raw value must have at least six bytes. Unused slots keep id 0.
SmartInterface::Block blockWith(std::initializer_list<std::pair<uint8_t, QByteArray>> records)
{
    SmartInterface::Block block{};
    int slot = 0;
    for (const auto& [id, raw] : records) {
        uint8_t* r = block.data() + 2 + 12 * slot++;
        r[0] = id;
        std::memcpy(r + 5, raw.constData(), 6);
    }
    return block;
}

QByteArray raw(const char* hex) { return QByteArray::fromHex(hex); }

// A start disk "disk0s2" whose parent "disk0" is capable, with an interface answering 42°.
struct Disk {
    FakeSmartPlatform platform;
    std::shared_ptr<FakeSmartInterface> smart = std::make_shared<FakeSmartInterface>();
    std::chrono::steady_clock::time_point clock{};
    QStringList posted;
    QStringList log;

    // Only disk0 is capable and has an interface, so a read that starts at disk0s2 has to climb
    // one step to succeed. The raw values stand for 10000 hours, 1000 power cycles (0x03E8) and 42
    // degrees.
    Disk()
    {
        platform.bsdNames = {{"disk0", "disk0s2"}, {"disk0s2", "disk0s2"}};
        platform.parents = {{"disk0s2", "disk0"}, {"disk0", "controller"}};
        platform.capable = {"disk0"};
        platform.interfaces = {{"disk0", smart}};
        smart->data = blockWith({{9, raw("102700000100")}, {12, raw("E80300000000")}, {194, raw("2A0000000000")}});
        setLogSink([this](const QString& line) { log.append(line); });
    }
    // The sink points to this object's log, so it must not stay set after the object is gone.
    ~Disk() { setLogSink({}); }

    // The functions handed out refer to this object, so it has to outlive the reader made from
    // them. The reader sees time pass only when a test changes clock.
    CSMARTAttribute::Services services()
    {
        CSMARTAttribute::Services s;
        s.platform = &platform;
        s.now = [this] { return clock; };
        s.updateTemperature = [this](const QString& t) { posted.append(t); };
        return s;
    }
};

} // namespace

TEST(SmartReader, FindsTheCapableDeviceAboveTheDiskAndReadsItOnce)
{
    // The empty name and the raw name both end up as disk0, while a partition name is looked up as
    // it stands.
    const struct {
        QString name;
        QString matched;
    } cases[] = {{"", "disk0"}, {"disk0", "disk0"}, {"rdisk0", "disk0"}, {"disk0s2", "disk0s2"}};
    for (const auto& c : cases) {
        Disk disk;
        CSMARTAttribute reader(disk.services());
        reader.getSmartAttribute(c.name);
        EXPECT_EQ(disk.platform.matched, QStringList({c.matched})) << c.name.toStdString();
        EXPECT_EQ(reader.getTemperature(), 42);
        EXPECT_TRUE(reader.hasTemperature());
        EXPECT_EQ(reader.getPowerOnHour(), 10000u);
        EXPECT_EQ(reader.getPowerCycleCount(), 1000u);
        EXPECT_EQ(disk.smart->enables, 1);
        EXPECT_TRUE(reader.isReReading());
        EXPECT_TRUE(disk.posted.isEmpty()); // the first read posts nothing
    }
}

TEST(SmartReader, ADeviceTheOldDriverDescribesIsCapableByItsAtaFeatures)
{
    Disk disk;
    disk.platform.capable.clear();
    // 0x1F has the five lowest bits set but lacks bit 5, which is the only one set in 0x20. So
    // disk0s2 does not count as capable and the search goes on to disk0.
    disk.platform.ataDevices = {{"disk0s2", 0x1F}, {"disk0", 0x20}};
    CSMARTAttribute reader(disk.services());
    reader.getSmartAttribute(QStringLiteral("disk0"));
    EXPECT_EQ(reader.getTemperature(), 42);
}

TEST(SmartReader, ADiskWithoutACapableAncestorStaysUnreadAndIsNeverReRead)
{
    Disk disk;
    disk.platform.capable.clear();
    CSMARTAttribute reader(disk.services());
    // Cleared first, so that the 19 below, ENODEV on Linux, cannot be left over from an earlier
    // call.
    errno = 0;
    reader.getSmartAttribute(QStringLiteral("disk0"));
    EXPECT_EQ(errno, 19);
    EXPECT_TRUE(disk.log.contains("Find this device's parent and try again"));
    EXPECT_EQ(disk.log.first(), QStringLiteral("pathname = /dev/disk0"));
    EXPECT_EQ(reader.getTemperature(), 0);
    EXPECT_FALSE(reader.hasTemperature());
    EXPECT_FALSE(reader.isReReading());
    // Ten minutes is far beyond the re-read interval, so the refusal comes from the re-read never
    // having been armed, not from the time.
    disk.clock += 10min;
    EXPECT_FALSE(reader.reReadIfDue());
    EXPECT_EQ(disk.smart->dataReads, 0);
}

TEST(SmartReader, ACapableDeviceWithoutAnInterfaceIsNeverRead)
{
    Disk disk;
    disk.platform.interfaces.clear();
    CSMARTAttribute reader(disk.services());
    reader.getSmartAttribute(QString());
    EXPECT_TRUE(disk.log.contains("Please enable smart!"));
    EXPECT_FALSE(reader.isReReading());
    EXPECT_FALSE(reader.hasTemperature());
}

TEST(SmartReader, AFailedFirstStepStillArmsTheReRead)
{
    Disk disk;
    // Switching SMART on fails, which ends the first read before any data is fetched but still
    // arms the re-read.
    disk.smart->enableResult = 5;
    CSMARTAttribute reader(disk.services());
    reader.getSmartAttribute(QString());
    EXPECT_TRUE(disk.log.contains("SMARTEnableDisableOperations failed with 5!"));
    EXPECT_EQ(disk.smart->dataReads, 0);
    EXPECT_FALSE(reader.hasTemperature());
    EXPECT_TRUE(reader.isReReading());

    disk.clock += 60s;
    EXPECT_TRUE(reader.reReadIfDue());
    EXPECT_EQ(reader.getTemperature(), 42); // the re-read does not switch SMART on again
    EXPECT_EQ(disk.smart->enables, 1);
    EXPECT_EQ(disk.posted, QStringList({"42"}));
}

TEST(SmartReader, ReReadsOnceAMinuteAndPostsATemperatureAboveZero)
{
    Disk disk;
    CSMARTAttribute reader(disk.services());
    reader.getSmartAttribute(QString());
    ASSERT_EQ(disk.smart->dataReads, 1);

    disk.clock += 59s;
    EXPECT_FALSE(reader.reReadIfDue());
    // This table has only id 194, so the hours and cycles of the first read must survive the
    // re-read. 59 s is still too early, and exactly 60 s is due.
    disk.smart->data = blockWith({{194, raw("2B0000000000")}});
    disk.clock += 1s;
    EXPECT_TRUE(reader.reReadIfDue());
    EXPECT_EQ(reader.getTemperature(), 43);
    EXPECT_EQ(reader.getPowerOnHour(), 10000u); // an id the table lacks keeps its value
    EXPECT_EQ(disk.posted, QStringList({"43"}));
    // The clock has not moved since the last re-read, and the minute counts from that one.
    EXPECT_FALSE(reader.reReadIfDue());

    // Below zero: stored, nothing posted.
    disk.smart->data = blockWith({{194, raw("E20000000000")}});
    disk.clock += 60s;
    EXPECT_TRUE(reader.reReadIfDue());
    EXPECT_EQ(reader.getTemperature(), -30);
    EXPECT_EQ(disk.posted, QStringList({"43"}));
    // Three reads in all: the first one and the two re-reads that were due. The calls that
    // answered false did not touch the device.
    EXPECT_EQ(disk.smart->dataReads, 3);
}

TEST(SmartReader, ALaterRecordOfAnIdReplacesAnEarlierOne)
{
    Disk disk;
    CSMARTAttribute reader(disk.services());
    // The table is walked from the front, so 0x24 = 36 replaces 42 and the hours end at 2. Called
    // directly, printSMART() needs no device found first; the cycle count stays 0 because the
    // table has no id 12.
    const auto block = blockWith({{194, raw("2A0000000000")}, {9, raw("010000000000")}, {194, raw("240000000000")},
                                  {9, raw("020000000000")}});
    reader.printSMART(block.data());
    EXPECT_EQ(reader.getTemperature(), 36);
    EXPECT_EQ(reader.getPowerOnHour(), 2u);
    EXPECT_EQ(disk.log.last(), QStringLiteral("Uptime = 2, Powercyclecount = 0, iTemperature = 36"));
}

TEST(SmartReader, AFailedReReadLeavesTheLastGoodValues)
{
    // In the second case the new data, 0x50 = 80 degrees, has been read without error and is still
    // dropped, so values are taken over only when both reads succeed.
    const struct {
        const char* what;
        int dataResult;
        int thresholdsResult;
    } cases[] = {{"data read fails", 5, 0}, {"thresholds read fails", 0, 5}};
    for (const auto& c : cases) {
        Disk disk;
        CSMARTAttribute reader(disk.services());
        reader.getSmartAttribute(QString());
        ASSERT_EQ(reader.getTemperature(), 42);

        disk.smart->data = blockWith({{194, raw("500000000000")}});
        disk.smart->dataResult = c.dataResult;
        disk.smart->thresholdsResult = c.thresholdsResult;
        disk.clock += 60s;
        // True says that a re-read was due and tried, not that it succeeded. The old temperature
        // is posted again even after a failure.
        EXPECT_TRUE(reader.reReadIfDue());
        EXPECT_EQ(reader.getTemperature(), 42) << c.what;
        EXPECT_EQ(reader.getPowerOnHour(), 10000u) << c.what;
        EXPECT_EQ(disk.posted, QStringList({"42"})) << c.what;
    }
}
