/*
 * Checks the path from raw system figures to the texts of the monitor panel: power supply folders
 * become a power manager's report, BatteryState turns the report into charge and state texts, and
 * GetSystemInfo joins these with the processor and memory figures. Machine supplies a fake load
 * and a fake tool, so most steps need no real hardware. Sampling and storing are separate calls,
 * and their order decides whether a label shows the current refresh or the one before. Reports
 * that say nothing must leave the earlier texts standing.
 */
#include "Platform/PowerSourceReport.h"
#include "Platform/ProcessRunner.h"
#include "Tab/Monitor/BatteryState.h"
#include "Tab/Monitor/GetSystemInfo.h"
#include "Tab/Monitor/HqCpuMonitor.h"
#include "Tab/Monitor/HqMemoryMonitor.h"
#include "support/FakeSystemLoad.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Gives an optional, so expected texts compare directly with fields that may be unset. The
// literals hold Chinese characters, hence UTF-8.
std::optional<QString> text(const char* s) { return QString::fromUtf8(s); }

} // namespace

TEST(BatteryState, ReportsOfThePowerManager)
{
    // Each row is a report with its expected charge and state. A report naming a source but no
    // battery reads as a full desktop machine. A time is shown without leading zeros, so 10:05
    // gives 5 minutes, while a charged battery shows its state and not its 0:00. Without an
    // estimate the state word itself is shown.
    const struct {
        const char* report;
        std::optional<QString> charge;
        std::optional<QString> state;
    } cases[] = {
        {"Now drawing from 'AC Power'\n", text("100"), text("Mac Mini")},
        {"Now drawing from 'Battery Power'\n -InternalBattery-0 (id=1)\t85%; discharging; 3:12 remaining present: true\n",
         text("85"), text("剩余3小时12分")},
        {"Now drawing from 'Battery Power'\n -InternalBattery-0 (id=1)\t85%; discharging; 10:05 remaining present: true\n",
         text("85"), text("剩余10小时5分")},
        {"Now drawing from 'AC Power'\n -InternalBattery-0 (id=1)\t60%; charging; 1:30 remaining present: true\n",
         text("60"), text("剩余1小时30分")},
        {"Now drawing from 'Battery Power'\n -InternalBattery-0 (id=1)\t75%; discharging; (no estimate) present: true\n",
         text("75"), text("discharging")},
        {"Now drawing from 'AC Power'\n -InternalBattery-0 (id=1)\t75%; charging; (no estimate) present: true\n",
         text("75"), text("charging")},
        {"Now drawing from 'AC Power'\n -InternalBattery-0 (id=1)\t80%; AC attached; not charging present: true\n",
         text("80"), text("AC attached")},
        {"Now drawing from 'AC Power'\n -InternalBattery-0 (id=1)\t100%; charged; 0:00 remaining present: true\n",
         text("100"), text("charged")},
        {"", std::nullopt, std::nullopt},
        {"something else entirely\n", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh state for each row: a silent report keeps the old texts, so a shared one would
        // carry "charged" into the empty rows.
        BatteryState state;
        state.readReport(QString::fromUtf8(c.report));
        EXPECT_EQ(state.batteryB, c.charge) << c.report;
        EXPECT_EQ(state.batteryT, c.state) << c.report;
    }
}

TEST(BatteryState, AReportThatSaysNothingKeepsThePreviousTexts)
{
    BatteryState state;
    state.readReport(QStringLiteral(" -InternalBattery-0\t85%; discharging; 3:12 remaining present: true"));
    state.readReport(QString()); // the tool failed
    EXPECT_EQ(state.batteryB, text("85"));
    EXPECT_EQ(state.batteryT, text("剩余3小时12分"));
}

namespace {

QByteArray eightBytes(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A machine of four processors, 8 GiB, 2 GiB free and nothing inactive; the power manager's
// report is what the test says.
struct Machine {
    // Must stay ahead of the two monitors, which are built with a reference to it; members are
    // initialised in the order they are declared.
    FakeSystemLoad load;
    HqCpuMonitor cpu{load};
    HqMemoryMonitor memory{load};
    QByteArray report = "Now drawing from 'AC Power'\n";
    bool toolStarts = true;
    bool toolTimesOut = false;
    // One entry per tool run, with program, arguments and time limit, recorded even when the run
    // is set to fail.
    QStringList commands;

    Machine()
    {
        load.setProcessorCount(4);
        load.setProcessorTicks(ticks(0, 0, 0, 0, 0));
        load.setSystemValue("hw.memsize", eightBytes(8ull << 30));
        load.setSystemValue("hw.pagesize", eightBytes(4096));
        load.setMemoryFigures("MemFree: 2097152 kB\nActive: 0 kB\nInactive: 0 kB\nUnevictable: 0 kB\n");
    }

    // Each processor's busy ticks since the start, after 100 ticks per step.
    static QByteArray ticks(int step, int a, int b, int c, int d)
    {
        // The total line is all zeros because only the numbered lines count as processors. Busy
        // ticks go in the user column and the rest in idle, so step 1 with 50 busy gives "cpu0 50
        // 0 0 50".
        QByteArray text = "cpu  0 0 0 0\n";
        const int busy[] = {a, b, c, d};
        for (int i = 0; i < 4; ++i)
            text += QStringLiteral("cpu%1 %2 0 0 %3\n").arg(i).arg(busy[i]).arg(100 * step - busy[i]).toLatin1();
        return text;
    }

    // The result holds pointers to this machine's monitors and a lambda that captures this, so the
    // machine must outlive any GetSystemInfo built from it and must not be moved meanwhile.
    GetSystemInfo::Services services()
    {
        GetSystemInfo::Services s;
        s.cpuMonitor = &cpu;
        s.memoryMonitor = &memory;
        s.runTool = [this](const QString& program, const QStringList& arguments, int timeoutMs) {
            commands.append(program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(" /%1ms").arg(timeoutMs));
            ProcessResult result;
            result.started = toolStarts;
            result.timedOut = toolTimesOut;
            // A run marked as timed out still carries the report, so a test can show that the flag
            // alone makes it count for nothing.
            result.output = toolStarts ? report : QByteArray();
            return result;
        };
        return s;
    }
};

// One refresh as the panel makes it: the battery taken, the labels read, then the load stored.
struct Shown {
    std::optional<QString> cpu, memory, charge, state;
};
// The labels are read between the two take calls, so the battery texts belong to this sample while
// the load texts are those stored by the previous refresh.
Shown refresh(GetSystemInfo& info)
{
    const GetSystemInfo::Sample sample = info.sample();
    info.takeBatteryAndTemperature(sample);
    Shown shown{info.cpuB(), info.memoryB(), info.batteryB(), info.batteryT()};
    info.takeLoad(sample);
    return shown;
}

} // namespace

TEST(GetSystemInfo, PanelShowsTheLoadOfTheRefreshBefore)
{
    Machine machine;
    GetSystemInfo info(machine.services());
    EXPECT_EQ(info.cpuCount(), 4u);

    const Shown first = refresh(info); // primes the CPU sampler
    EXPECT_FALSE(first.cpu);
    EXPECT_FALSE(first.memory);
    EXPECT_EQ(first.charge, text("100")); // the battery is current
    EXPECT_EQ(first.state, text("Mac Mini"));

    // Over these 100 ticks the shares are 0.5, 0.25, 0.25 and 0. They are stored at the end of the
    // second refresh and so first appear in the third.
    machine.load.setProcessorTicks(Machine::ticks(1, 50, 25, 25, 0));
    const Shown second = refresh(info);
    EXPECT_FALSE(second.cpu);
    // Memory needs no priming, so the first refresh already stored it: 8 GiB less 2 GiB free is 6
    // of 8, or 75%.
    EXPECT_EQ(second.memory, text("75.0%"));

    machine.load.setProcessorTicks(Machine::ticks(2, 50, 25, 25, 0)); // idle since
    const Shown third = refresh(info);
    EXPECT_EQ(third.cpu, text("25.0%")); // the mean of 0.5, 0.25, 0.25 and 0
    EXPECT_EQ(refresh(info).cpu, text("0.0%"));

    EXPECT_EQ(machine.commands.value(0), QStringLiteral("/usr/bin/pmset -g batt /2000ms"));
}

TEST(GetSystemInfo, NoTotalLeavesTheMemoryTextAlone)
{
    Machine machine;
    machine.load.setSystemValue("hw.memsize", std::nullopt);
    GetSystemInfo info(machine.services());
    // Memory would show from the second refresh on, so three are enough to prove that it stays
    // unset.
    for (int i = 0; i < 3; ++i)
        refresh(info);
    EXPECT_FALSE(info.memoryB()); // never "nan%" nor "inf%"

    EXPECT_FALSE(GetSystemInfo::cpuText(QList<CpuShare>{}, 0)); // never "nan%" nor "0.0%"
    EXPECT_FALSE(GetSystemInfo::cpuText(QList<CpuShare>{{0.5, 0.5}}, 2));
    EXPECT_EQ(GetSystemInfo::cpuText(QList<CpuShare>{{0.9, 0.9}}, 1), text("100.0%")); // clamped
}

// The figure is the mean over the processors each sample measured: a processor going offline, or
// coming back, costs one refresh (the sample before no longer fits) and the figure goes on.
TEST(GetSystemInfo, TheCpuFigureFollowsProcessorsGoingOfflineAndOnline)
{
    // Each listed processor's busy ticks since the start, after 100 ticks per step.
    const auto procStat = [](int step, std::initializer_list<std::pair<int, int>> busy) {
        QByteArray text = "cpu  0 0 0 0\n";
        for (const auto& [processor, busyTicks] : busy)
            text += QStringLiteral("cpu%1 %2 0 0 %3\n").arg(processor).arg(busyTicks).arg(100 * step - busyTicks).toLatin1();
        return text;
    };
    Machine machine; // four processors at set-up
    GetSystemInfo info(machine.services());
    // The rows build on each other and must run in order. A sample that only primes leaves the
    // text as it was, so row three still says 25.0%. In row four cpu0 and cpu3 each gain 100 busy
    // ticks and cpu1 none, giving two thirds. The last row again has four processors, but not the
    // same four, so it primes too.
    const struct {
        QByteArray ticks;
        std::optional<QString> cpu; // the text after the refresh
    } steps[] = {
        {procStat(1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}), std::nullopt},           // primes
        {procStat(2, {{0, 100}, {1, 0}, {2, 0}, {3, 0}}), text("25.0%")},        // one of four busy
        {procStat(3, {{0, 200}, {1, 0}, {3, 0}}), text("25.0%")},                // cpu2 offline: primes again
        {procStat(4, {{0, 300}, {1, 0}, {3, 100}}), text("66.7%")},              // two of three busy
        {procStat(5, {{0, 400}, {1, 0}, {2, 0}, {3, 200}}), text("66.7%")},      // cpu2 back: primes again
        {procStat(6, {{0, 400}, {1, 100}, {2, 100}, {3, 300}}), text("75.0%")}, // three of four busy
        {procStat(7, {{0, 400}, {1, 100}, {3, 300}, {4, 100}}), text("75.0%")},  // cpu2 off, cpu4 on: primes
    };
    for (const auto& step : steps) {
        machine.load.setProcessorTicks(step.ticks);
        const GetSystemInfo::Sample sample = info.sample();
        // Here the load is stored before the label is read, so each expected text belongs to its
        // own row and not to the one before.
        info.takeLoad(sample);
        EXPECT_EQ(info.cpuB(), step.cpu) << step.ticks.constData();
    }
}

TEST(GetSystemInfo, AToolThatFailsOrHangsSaysNothing)
{
    Machine machine;
    machine.report = "Now drawing from 'Battery Power'\n -InternalBattery-0\t85%; discharging; 3:12 remaining present: true\n";
    GetSystemInfo info(machine.services());
    // Puts a good reading in place, which both failures below must leave untouched.
    refresh(info);
    ASSERT_EQ(info.batteryB(), text("85"));

    machine.report = "Now drawing from 'AC Power'\n"; // would read as "Mac Mini"
    machine.toolTimesOut = true;
    refresh(info);
    // Cleared so that the next refresh tests a tool that cannot start on its own, apart from the
    // timeout.
    machine.toolTimesOut = false;
    machine.toolStarts = false;
    refresh(info);
    EXPECT_EQ(info.batteryB(), text("85"));
    EXPECT_EQ(info.batteryT(), text("剩余3小时12分"));
}

TEST(GetSystemInfo, TemperatureTextWithAndWithoutAReader)
{
    Machine machine;
    // With no temperature reader in the services the label still gets a text, a fixed one, and is
    // not left unset.
    GetSystemInfo unread(machine.services());
    unread.takeBatteryAndTemperature(unread.sample());
    EXPECT_EQ(unread.cpuTemp(), text("-273.1°C"));

    GetSystemInfo::Services services = machine.services();
    services.cpuTemperature = [] { return std::optional<float>(51.5f); };
    GetSystemInfo read(services);
    read.takeBatteryAndTemperature(read.sample());
    EXPECT_EQ(read.cpuTemp(), text("51.5°C"));
}

TEST(GetSystemInfo, ARealToolThatHangsIsStoppedWithinItsTime)
{
    // The runner the program uses: a program that never ends is killed, and reaped, after 2 s.
    const ProcessResult result = runProcess(QStringLiteral("/bin/sleep"), {QStringLiteral("30")},
                                            OutputChannels::Separate, {}, GetSystemInfo::kToolTimeoutMs);
    // A hung tool counts as started and timed out, a missing one as never started, so a caller can
    // tell the two apart.
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    const ProcessResult missing = runProcess(QStringLiteral("/nonexistent/pmset"), {}, OutputChannels::Separate, {}, 2000);
    EXPECT_FALSE(missing.started);
}

namespace {

// Opening for writing truncates the file, so a second call with the same name replaces the value;
// the later steps change the battery that way. The folder is created when missing.
void writeValue(const QString& folder, const char* name, const char* value)
{
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(value);
    file.write("\n");
}

} // namespace

TEST(PowerSourceReport, PowerSupplyFoldersInThePowerManagersForm)
{
    TempHome home;
    const QString root = home.path() + QStringLiteral("/power_supply");
    QDir().mkpath(root);
    // No supply at all: a machine on the mains.
    EXPECT_EQ(PowerSourceReport::fromPowerSupplyFolder(root), QStringLiteral("Now drawing from 'AC Power'\n"));

    // With the mains supply offline the report must name the battery as the source.
    writeValue(root + QStringLiteral("/AC"), "type", "Mains");
    writeValue(root + QStringLiteral("/AC"), "online", "0");
    const QString bat = root + QStringLiteral("/BAT0");
    writeValue(bat, "type", "Battery");
    writeValue(bat, "present", "1");
    writeValue(bat, "capacity", "85");
    writeValue(bat, "status", "Discharging");
    // The remaining time is energy over power: 32000000 / 10000000 is 3.2 hours, and 0.2 of an
    // hour is 12 minutes, hence 3:12.
    writeValue(bat, "energy_now", "32000000");
    writeValue(bat, "power_now", "10000000");
    const QString hid = root + QStringLiteral("/hid-mouse");
    writeValue(hid, "type", "Battery");
    // The scope marks this battery as a peripheral's. It must add no line to the report, though it
    // too is discharging.
    writeValue(hid, "scope", "Device");
    writeValue(hid, "capacity", "5");
    writeValue(hid, "status", "Discharging");

    QString report = PowerSourceReport::fromPowerSupplyFolder(root);
    EXPECT_EQ(report, QStringLiteral("Now drawing from 'Battery Power'\n"
                                     " -InternalBattery-0 (id=0)\t85%; discharging; 3:12 remaining present: true\n"));
    // Feeds the generated report to the parser, so the two sides are held to the same format.
    BatteryState state;
    state.readReport(report);
    EXPECT_EQ(state.batteryB, text("85"));
    EXPECT_EQ(state.batteryT, text("剩余3小时12分"));

    // With no power drawn there is nothing to divide by, so the report says there is no estimate.
    writeValue(bat, "power_now", "0");
    EXPECT_TRUE(PowerSourceReport::fromPowerSupplyFolder(root).contains(QStringLiteral("85%; discharging; (no estimate)")));

    writeValue(root + QStringLiteral("/AC"), "online", "1");
    // On the mains without charging, the report puts "AC attached" first, the part BatteryState
    // shows as the state.
    writeValue(bat, "status", "Not charging");
    report = PowerSourceReport::fromPowerSupplyFolder(root);
    EXPECT_TRUE(report.startsWith(QStringLiteral("Now drawing from 'AC Power'\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("85%; AC attached; not charging")));

    writeValue(bat, "status", "Full");
    writeValue(bat, "capacity", "100");
    // Starts afresh, so the texts checked below can only come from the new report and not from the
    // 85% read earlier.
    state = BatteryState();
    state.readReport(PowerSourceReport::fromPowerSupplyFolder(root));
    EXPECT_EQ(state.batteryB, text("100"));
    EXPECT_EQ(state.batteryT, text("charged"));
}
