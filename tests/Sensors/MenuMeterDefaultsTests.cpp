/*
 * Checks how the CPU meter's settings are read, bounded, saved and moved over from an older
 * preference file. Each fixture has a property list of its own in a temporary folder, so a test
 * can compare what a getter answers with what stands in the file. A bad value answers the default;
 * an interval out of range is also corrected in the file, while a bad graph length is left there.
 * The move runs once: it sets a marker key in the new file, even when there was nothing to copy.
 */
#include "Platform/FileOperations.h"
#include "Platform/Log.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "Tab/LiSd/MenuMeterDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The order of the members matters, since each is built from one above it: path from dir, defaults
// from path, meter from defaults.
struct Fixture {
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/com.velmora.Pomvex.plist");
    UserDefaults defaults{path};
    MenuMeterDefaults meter{defaults};
    LinuxFileOperations files;

    // What lands in the file.
    QVariantMap onDisk() const { return PropertyList::readDictionary(path).value_or(QVariantMap()); }
};

} // namespace

TEST(MenuMeterDefaults, TheIntervalIsBoundedByHundredthsAndWrittenBackWhenOutOfRange)
{
    // Both ends of the range are allowed: 0.5 is 50 hundredths and 10.0 is 1000. The integer 3 is
    // answered as 3.0 but stays an integer in the file, so a value within bounds is not rewritten.
    const struct {
        QVariant stored;
        double answered;
        QVariant onDisk; // invalid: nothing stored
    } cases[] = {
        {0.499, 1.0, 1.0},   // floor 49 < 50: reset and written back
        {0.5, 0.5, 0.5},
        {10.0, 10.0, 10.0},
        {10.001, 1.0, 1.0}, // ceil 1001 > 1000
        {qlonglong(3), 3.0, qlonglong(3)},
        {QStringLiteral("fast"), 1.0, QStringLiteral("fast")}, // not a number: default, nothing written
    };
    for (const auto& c : cases) {
        Fixture f;
        f.defaults.setObject(QStringLiteral("CPUInterval"), c.stored);
        EXPECT_DOUBLE_EQ(f.meter.cpuInterval(), c.answered) << c.stored.toString().toStdString();
        // Must come after the call to cpuInterval(), because the getter itself writes the
        // corrected value back.
        EXPECT_EQ(f.onDisk().value(QStringLiteral("CPUInterval")), c.onDisk) << c.stored.toString().toStdString();
    }
    // With nothing stored the default is only answered; asking for it must not create the key.
    Fixture missing;
    EXPECT_DOUBLE_EQ(missing.meter.cpuInterval(), 1.0);
    EXPECT_FALSE(missing.onDisk().contains(QStringLiteral("CPUInterval")));
}

TEST(MenuMeterDefaults, IntegerAndFlagSettingsOutOfBoundsAnswerTheirDefaultWithoutWriting)
{
    Fixture f;
    EXPECT_EQ(f.meter.cpuGraphLength(), 33);
    // Too short a graph: the getter falls back to 33, yet the 10 stays in the file, unlike an
    // interval out of range.
    f.defaults.setObject(QStringLiteral("CPUGraphLength"), qlonglong(10));
    EXPECT_EQ(f.meter.cpuGraphLength(), 33);
    EXPECT_EQ(f.onDisk().value(QStringLiteral("CPUGraphLength")), QVariant(qlonglong(10)));
    f.meter.saveCpuGraphLength(88);
    EXPECT_EQ(f.meter.cpuGraphLength(), 88);

    // A width of 401 is refused as a whole and answers the default of 120; it is not cut down to
    // the nearest allowed width.
    f.defaults.setObject(QStringLiteral("CPUMenuWidth"), qlonglong(401));
    EXPECT_EQ(f.meter.cpuMenuWidth(), 120);
    f.defaults.setObject(QStringLiteral("CPUPowerMateMode"), qlonglong(3));
    EXPECT_EQ(f.meter.cpuPowerMateMode(), 3);

    EXPECT_EQ(f.meter.cpuDisplayMode(), 1u);
    f.meter.saveCpuDisplayMode(0xF);
    EXPECT_EQ(f.meter.cpuDisplayMode(), 0xFu);
    // 0x12 has one bit within 0xF and one above it. The extra bit makes the whole value invalid,
    // so the default 1 comes back; masking would have given 2.
    f.meter.saveCpuDisplayMode(0x12);
    EXPECT_EQ(f.meter.cpuDisplayMode(), 1u);
}

TEST(MenuMeterDefaults, TheSensorSettingAndTheOtherDefaults)
{
    Fixture f;
    // With nothing stored the answer is this fixed text and not a sensor key, so a caller has to
    // tell it apart from a key such as TC0P.
    EXPECT_EQ(f.meter.cpuTemperatureSensor(), QStringLiteral("CPUTemperatureSensorDefault"));
    f.meter.saveCpuTemperatureSensor(QStringLiteral("TC0P"));
    EXPECT_EQ(f.meter.cpuTemperatureSensor(), QStringLiteral("TC0P"));
    EXPECT_EQ(f.onDisk().value(QStringLiteral("CPUTemperatureSensor")), QVariant(QStringLiteral("TC0P")));

    EXPECT_TRUE(f.meter.cpuShowTemperature());
    EXPECT_FALSE(f.meter.cpuPowerMate());
    f.meter.saveCpuPowerMate(true);
    EXPECT_TRUE(f.meter.cpuPowerMate());
    EXPECT_EQ(f.meter.cpuMaxProcessCount(), 5);
    EXPECT_EQ(f.meter.cpuHorizontalRows(), 2);
    EXPECT_EQ(f.meter.cpuPercentDisplay(), 1);
    EXPECT_EQ(f.meter.cpuTemperatureUnit(), 0);
}

TEST(MenuMeterDefaults, ColoursAreStoredAsFourNumbersAndAnythingElseAnswersTheDefault)
{
    Fixture f;
    EXPECT_EQ(f.meter.cpuSystemColor(), MenuMeterDefaults::kSystemRed);
    EXPECT_EQ(f.meter.cpuUserColor(), MenuMeterDefaults::kSystemBlue);
    // These fractions are exact in binary, so the colour can be compared for equality after its
    // way through the file. The list in the file keeps the order of the components.
    const MeterColor green{0.0, 0.5, 0.25, 1.0};
    f.meter.saveCpuTemperatureColor(green);
    EXPECT_EQ(f.meter.cpuTemperatureColor(), green);
    EXPECT_EQ(f.onDisk().value(QStringLiteral("CPUTemperatureColor")), QVariant(QVariantList{0.0, 0.5, 0.25, 1.0}));

    // In turn: bytes instead of a list, three numbers instead of four, a component above 1, and
    // text in place of a number. A valid green was saved before, so the red answered for each can
    // only be the default.
    for (const QVariant& bad : {QVariant(QByteArray("archive")), QVariant(QVariantList{0.0, 0.5, 0.25}),
                                QVariant(QVariantList{0.0, 1.5, 0.25, 1.0}), QVariant(QVariantList{"a", 0.5, 0.25, 1.0})}) {
        f.defaults.setObject(QStringLiteral("CPUTemperatureColor"), bad);
        EXPECT_EQ(f.meter.cpuTemperatureColor(), MenuMeterDefaults::kSystemRed);
    }
}

TEST(MenuMeterDefaults, TheMoveFromTheOlderDomainCopiesOnlyItsOwnSettingsWithinBoundsAndOnlyOnce)
{
    Fixture f;
    QStringList log;
    // The sink holds a reference to the local log, so it has to be cleared before the test ends.
    setLogSink([&](const QString& line) { log.append(line); });
    const QString old = f.dir.path() + QStringLiteral("/com.velmora.Pomvex.CPUMeter.plist");
    // Only CPUInterval and CPUTemperatureSensor qualify: they are settings of the meter, have the
    // right type, lie within bounds and differ from their defaults. Each of the other entries
    // breaks one of these conditions.
    ASSERT_TRUE(PropertyList::writeFile(old, QVariantMap{
                                                 {"CPUInterval", 2.5},
                                                 {"CPUGraphLength", qlonglong(33)},   // its default
                                                 {"CPUMenuWidth", qlonglong(4000)},   // out of bounds
                                                 {"CPUTemperatureSensor", "TA0P"},
                                                 {"CPUPowerMate", QStringLiteral("yes")}, // not a boolean
                                                 {"Bookmark_/Users/demo", QByteArray("planted")},
                                                 {"BrowserPrivacyAuth_1", true},
                                             }));
    f.meter.movePreferencesIfNecessary(f.dir.path(), f.files);
    setLogSink({});

    const QVariantMap disk = f.onDisk();
    EXPECT_EQ(disk.value("CPUInterval"), QVariant(2.5));
    EXPECT_EQ(disk.value("CPUTemperatureSensor"), QVariant(QStringLiteral("TA0P")));
    EXPECT_FALSE(disk.contains("CPUGraphLength"));
    EXPECT_FALSE(disk.contains("CPUMenuWidth"));
    EXPECT_FALSE(disk.contains("CPUPowerMate"));
    EXPECT_FALSE(disk.contains("Bookmark_/Users/demo"));
    EXPECT_FALSE(disk.contains("BrowserPrivacyAuth_1"));
    // The marker is kept in the new file next to the settings, so it survives a restart of the
    // program.
    EXPECT_EQ(disk.value("CPUMeterPreferencesMoved"), QVariant(true));
    EXPECT_TRUE(log.contains("\tCPUInterval has non-default value; copying"));
    EXPECT_TRUE(log.contains("\tCPUGraphLength has default value; no need to copy"));

    // Once per user: a second move copies nothing more.
    f.defaults.setObject(QStringLiteral("CPUInterval"), 4.0);
    // The 4.0 set after the first move is the probe: copying again could bring back the older 2.5.
    f.meter.movePreferencesIfNecessary(f.dir.path(), f.files);
    EXPECT_EQ(f.onDisk().value("CPUInterval"), QVariant(4.0));
}

TEST(MenuMeterDefaults, AnUnreadableOrMissingOlderFileCopiesNothingAndSetsTheMarker)
{
    Fixture f;
    QStringList log;
    setLogSink([&](const QString& line) { log.append(line); });
    f.meter.movePreferencesIfNecessary(f.dir.path(), f.files);
    // A missing older file is the normal case for a new user, so it is not logged.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(f.onDisk().value("CPUMeterPreferencesMoved"), QVariant(true));

    // The sink set above is still in place and log is still empty, so the list compared below
    // holds the lines of this move alone.
    Fixture g;
    QFile bad(g.dir.path() + QStringLiteral("/com.velmora.Pomvex.CPUMeter.plist"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a property list");
    bad.close();
    g.meter.movePreferencesIfNecessary(g.dir.path(), g.files);
    EXPECT_EQ(log, QStringList({"error reading old pref plist: not a readable property list"}));
    // The marker is the only key, so an unreadable file is not tried again at the next start
    // either.
    EXPECT_EQ(g.onDisk().keys(), QStringList({"CPUMeterPreferencesMoved"}));

    // A link there, even one that leads nowhere, is a file that cannot be read, never a missing one.
    Fixture h;
    // Drops the line left by g, since the same text is expected once more.
    log.clear();
    // The target is never created. A test for existence follows links and would call this file
    // missing, which would skip the error line expected below.
    ASSERT_TRUE(QFile::link(h.dir.path() + QStringLiteral("/gone.plist"),
                            h.dir.path() + QStringLiteral("/com.velmora.Pomvex.CPUMeter.plist")));
    h.meter.movePreferencesIfNecessary(h.dir.path(), h.files);
    setLogSink({});
    EXPECT_EQ(log, QStringList({"error reading old pref plist: not a readable property list"}));
    EXPECT_EQ(h.onDisk().keys(), QStringList({"CPUMeterPreferencesMoved"}));
}
