/*
 * Checks how temperature sensors are listed, chosen, read and named, with a fake controller in
 * place of the hardware. The reader builds its sensor list once, on first need, while a
 * temperature reading opens and closes a connection of its own, which is why the tests count opens
 * and closes. A good reading is kept per sensor and answered again when a later read fails. The
 * last tests feed hand-built byte tables to the walk over the library's lookup array.
 */
#include "support/FakeSmcTransport.h"

#include "Platform/Log.h"
#include "Tab/LiSd/SmcDescriptions.h"
#include "Tab/LiSd/TemperatureReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The default value 2A80 reads as 42.5 degrees: 0x2A80 is 10880, and 10880 / 256 is 42.5.
FakeSmcTransport::Key sp78(const char* name, const char* hexValue = "2A80")
{
    return {name, "sp78", QByteArray::fromHex(hexValue)};
}

// A path that cannot be loaded keeps the results independent of what is installed on the machine.
const QString kNoLibrary = QStringLiteral("/nonexistent/libSMC.dylib");

struct LogCapture {
    QStringList lines;
    LogCapture()
    {
        // The sink keeps a pointer to this object, so the object must stay where it is while the
        // sink is installed.
        setLogSink([this](const QString& line) { lines.append(line); });
    }
    // Replaces the sink before lines is destroyed; otherwise a later log line would be appended to
    // a dead list.
    ~LogCapture() { setLogSink({}); }
};

} // namespace

TEST(TemperatureReader, ListsTheKeysBeginningWithTOfTypeSp78InIndexOrder)
{
    // The keys left out each break a condition: TC0F has another type, FNum and tc0p do not begin
    // with a capital T, and Th0H refuses its read. TC0D comes before TA0P, so the expected order
    // is the controller's and not alphabetical.
    FakeSmcTransport smc({sp78("TC0D"), {"TC0F", "fpe2", QByteArray::fromHex("0100")}, {"FNum", "sp78", {}},
                          sp78("TA0P"), {"Th0H", "sp78", QByteArray::fromHex("1000"), /*refused*/ true},
                          sp78("tc0p")});
    TemperatureReader reader(smc, kNoLibrary);
    EXPECT_EQ(reader.sensorNames(), QStringList({"TC0D", "TA0P"}));
    // One connection serves the whole build of the list, however many keys it looks at.
    EXPECT_EQ(smc.opens, 1);
    EXPECT_EQ(smc.closes, 1);

    // Built once: a key added later is not seen.
    smc.key("TC1C") = sp78("TC1C");
    EXPECT_EQ(reader.sensorNames(), QStringList({"TC0D", "TA0P"}));
    EXPECT_EQ(smc.opens, 1);
}

TEST(TemperatureReader, TheDefaultSensorIsTC0PElseTheFirstTCKeyElseTheFirstKey)
{
    const struct {
        const char* what;
        QList<FakeSmcTransport::Key> keys;
        QString expected;
    } cases[] = {
        {"TC0P behind other TC keys", {sp78("TC0D"), sp78("TC1C"), sp78("TC0P")}, "TC0P"},
        {"no TC0P: the first TC key, past other T keys", {sp78("TA0P"), sp78("Tm0P"), sp78("TC1C"), sp78("TC0D")}, "TC1C"},
        {"no TC key: the first key", {sp78("TA0P"), sp78("TG0D")}, "TA0P"},
        {"only keys of another type: empty list", {{"TC0D", "fpe2", QByteArray::fromHex("0100")}}, "TC0P"},
    };
    for (const auto& c : cases) {
        FakeSmcTransport smc(c.keys);
        TemperatureReader reader(smc, kNoLibrary);
        // In the last case the list is empty, so TC0P is answered as a fixed name although the
        // controller has no such key.
        EXPECT_EQ(reader.defaultSensor(), c.expected) << c.what;
    }
}

TEST(TemperatureReader, WithoutAControllerTheListIsMissingAndTheDefaultIsTC0P)
{
    FakeSmcTransport smc({sp78("TC0D")});
    smc.present = false;
    TemperatureReader reader(smc, kNoLibrary);
    EXPECT_EQ(reader.sensorNames(), std::nullopt);
    EXPECT_EQ(reader.defaultSensor(), QStringLiteral("TC0P"));
    // -273.15, absolute zero, stands for a sensor that could not be read.
    EXPECT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TC0D")), -273.15f);
    // An open that failed is not followed by a close.
    EXPECT_EQ(smc.closes, 0);

    // The list stays missing once its first build found no controller; the default is kept.
    smc.present = true;
    EXPECT_EQ(reader.sensorNames(), std::nullopt);
    EXPECT_EQ(reader.defaultSensor(), QStringLiteral("TC0P"));
}

TEST(TemperatureReader, ReadsTheFirstTwoValueBytesOver256SignedAsTheirTypeSays)
{
    // The two bytes form a big-endian signed number. FB00 is 64256, or -1280 as signed 16 bits,
    // and -1280 / 256 is -5. 7FFF is 32767, which gives the highest value, 127.99609375.
    const struct {
        const char* bytes;
        float degrees;
    } cases[] = {{"2A80", 42.5f}, {"0000", 0.0f}, {"0140", 1.25f}, {"FB00", -5.0f}, {"FF00", -1.0f}, {"FFC0", -0.25f},
                 {"7FFF", 127.99609375f}};
    for (const auto& c : cases) {
        FakeSmcTransport smc({sp78("TC0P", c.bytes)});
        TemperatureReader reader(smc, kNoLibrary);
        EXPECT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TC0P")), c.degrees) << c.bytes;
        // Exactly one connection also shows that reading by name does not build the sensor list.
        EXPECT_EQ(smc.opens, 1);
        EXPECT_EQ(smc.closes, 1);
    }
    // A sensor of another type, chosen by name, reads unsigned.
    FakeSmcTransport smc({{"TC0P", "fpe2", QByteArray::fromHex("FF00")}});
    TemperatureReader reader(smc, kNoLibrary);
    // The same bytes FF00 give -1 as sp78, but here 65280 / 256 = 255, so the sign depends on the
    // type the key reports.
    EXPECT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TC0P")), 255.0f);
}

TEST(TemperatureReader, ASensorNeverReadAnswersUnreadableAndClosesTheConnection)
{
    FakeSmcTransport smc({sp78("TC0P")});
    TemperatureReader reader(smc, kNoLibrary);
    EXPECT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TZZZ")), -273.15f);
    EXPECT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("T")), -273.15f);
    // Both failed reads opened a connection, and each one has to be closed on the failure path
    // too.
    EXPECT_EQ(smc.opens, 2);
    EXPECT_EQ(smc.closes, 2);
}

TEST(TemperatureReader, AFailedReadLeavesTheLastGoodTemperature)
{
    FakeSmcTransport smc({sp78("TC0P", "2A80"), sp78("TA0P", "1E00")});
    TemperatureReader reader(smc, kNoLibrary);
    // These two readings fill the kept values that the checks below rely on, so the test stops if
    // either fails.
    ASSERT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TC0P")), 42.5f);
    ASSERT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TA0P")), 30.0f);

    smc.key("TC0P").refused = true;
    EXPECT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TC0P")), 42.5f);
    // A missing controller has to lead to the kept value just as a refused key does.
    smc.present = false;
    EXPECT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TC0P")), 42.5f);
    // Kept values belong to their sensor: TA0P answers its own 30, not the 42.5 read from TC0P.
    EXPECT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TA0P")), 30.0f);

    // A good read again replaces it.
    smc.present = true;
    // Replacing the whole key also clears its refused mark. The new value 0x3000 is 12288, and
    // 12288 / 256 is 48.
    smc.key("TC0P") = sp78("TC0P", "3000");
    EXPECT_FLOAT_EQ(reader.temperatureOfSensorWithName(QStringLiteral("TC0P")), 48.0f);
}

TEST(TemperatureReader, WithoutTheControllerLibraryEveryDisplayNameIsTheBareKey)
{
    // Installed before the reader exists, so the message about the library is caught whenever the
    // load is tried.
    LogCapture log;
    FakeSmcTransport smc({sp78("TC0P"), sp78("TG0P")});
    TemperatureReader reader(smc, kNoLibrary);
    EXPECT_EQ(reader.displayNameForSensor(QStringLiteral("TC0P")), QStringLiteral("TC0P"));
    EXPECT_EQ(reader.displayNameForSensor(QStringLiteral("TG0P")), QStringLiteral("TG0P"));
    // A key that is not in the sensor list has no display name at all, not even the bare key.
    EXPECT_EQ(reader.displayNameForSensor(QStringLiteral("TA0P")), std::nullopt);
    // Three lookups leave a single line, so the failure is not logged again for each name.
    EXPECT_EQ(log.lines, QStringList({"Unable to open libSMC.dylib!"}));
}

TEST(TemperatureReader, DisplayNamesTakeTheLibrarysDescriptionWithoutUnitAndKey)
{
    FakeSmcTransport smc({sp78("TC0P"), sp78("TG0P"), sp78("TA0P"), sp78("TC0D")});
    // The build has to define this macro as the path of the test library.
    TemperatureReader reader(smc, QStringLiteral(POMVEX_TEST_SMC_LIBRARY));
    // Only the unit and the key are cut out; the spaces around them stay, so double and trailing
    // spaces are expected here.
    EXPECT_EQ(reader.displayNameForSensor(QStringLiteral("TC0P")), QStringLiteral("TC0P: CPU Proximity  "));
    EXPECT_EQ(reader.displayNameForSensor(QStringLiteral("TC0D")), QStringLiteral("TC0D: CPU Die "));
    EXPECT_EQ(reader.displayNameForSensor(QStringLiteral("TG0P")), QStringLiteral("TG0P: GPU  Proximity"));
    EXPECT_EQ(reader.displayNameForSensor(QStringLiteral("TA0P")), QStringLiteral("TA0P"));
}

TEST(SmcDescriptions, ALibraryWithoutTheLookupArrayGivesNone)
{
    LogCapture log;
    // Any loadable library without the array will do: the C library.
    EXPECT_EQ(SmcDescriptions::SMCHumanReadableDescriptions(QStringLiteral("libc.so.6")), std::nullopt);
    // The message names libSMC.dylib whatever path was asked for.
    EXPECT_EQ(log.lines, QStringList({"Unable to locate lookup array in libSMC.dylib!"}));
}

namespace {

// An entry of the lookup array: key in native order at 0, description at 5, words at 262 and 268.
QByteArray entry(uint32_t key, const char* description, uint16_t word16 = 0, uint32_t word32 = 0)
{
    // 272 bytes end exactly after the last word, 268 + 4. The zero fill also terminates the
    // description, which must therefore stay within 256 bytes to end before the word at 262.
    QByteArray e(272, '\0');
    std::memcpy(e.data(), &key, 4);
    std::memcpy(e.data() + 5, description, strlen(description));
    std::memcpy(e.data() + 262, &word16, 2);
    std::memcpy(e.data() + 268, &word32, 4);
    return e;
}

// Builds one 48-byte record of the lookup array: a leading byte, two table pointers at 16 and 24,
// and their entry counts at 32 and 36. The record stores raw addresses into the tables, so these
// must outlive it and stay unmodified. Pointers are taken to be 8 bytes wide.
QByteArray record(uint8_t first, const QByteArray* table1, uint32_t count1, const QByteArray* table2 = nullptr,
                  uint32_t count2 = 0)
{
    QByteArray r(48, '\0');
    r[0] = char(first);
    const char* p1 = table1 ? table1->constData() : nullptr;
    const char* p2 = table2 ? table2->constData() : nullptr;
    std::memcpy(r.data() + 16, &p1, 8);
    std::memcpy(r.data() + 24, &p2, 8);
    std::memcpy(r.data() + 32, &count1, 4);
    std::memcpy(r.data() + 36, &count2, 4);
    return r;
}

// A view without a copy: the array must live as long as the walk uses it.
const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

} // namespace

TEST(SmcDescriptions, TheWalkEndsAtItsTerminatorAMarkedEntryOrTheArraysSize)
{
    const QByteArray a = entry(0x54433050, "first") + entry(0x54433050, "replaced") + entry(0x54413050, "ambient");
    const QByteArray b = entry(0x54473050, "graphics");
    // The keys are TH0P, TI0P and TJ0P; the 1 given to TI0P is the word at 262 that marks it.
    const QByteArray stop = entry(0x54483050, "kept") + entry(0x54493050, "after a mark", 1) + entry(0x544A3050, "never");

    // Both sub-tables, a later entry replacing an earlier; the top bit ends the walk.
    const QByteArray array = record(1, &a, 3, &b, 1) + record(0x80, &b, 1);
    // A size of 0 sets no limit, so this walk depends on the 0x80 record to end.
    const auto walked = SmcDescriptions::walkLookupArray(bytes(array), 0);
    EXPECT_EQ(walked.value("TC0P"), QStringLiteral("replaced"));
    EXPECT_EQ(walked.value("TA0P"), QStringLiteral("ambient"));
    EXPECT_EQ(walked.value("TG0P"), QStringLiteral("graphics"));
    EXPECT_EQ(walked.size(), 3);

    // A non-zero word ends the whole walk, later records included.
    const QByteArray marked = record(1, &stop, 3) + record(1, &b, 1) + record(0, nullptr, 0);
    const auto cut = SmcDescriptions::walkLookupArray(bytes(marked), 0);
    EXPECT_EQ(cut.value("TH0P"), QStringLiteral("kept"));
    // The count says 3, but the marked entry is itself left out, along with TJ0P after it and TG0P
    // in the next record.
    EXPECT_EQ(cut.size(), 1);

    // The array's declared size ends a walk that has no terminator.
    const QByteArray unterminated = record(1, &b, 1);
    // 48 is exactly one record, so the walk has to stop there instead of reading past the buffer.
    EXPECT_EQ(SmcDescriptions::walkLookupArray(bytes(unterminated), 48).size(), 1);
}
