#include "Tab/Monitor/HqCpuMonitor.h"
#include "Tab/Monitor/HqMemoryMonitor.h"
#include "support/FakeSystemLoad.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// /proc/stat columns: user nice system idle iowait irq softirq steal guest guest_nice.
QByteArray stat(const QList<QByteArray>& cpuLines)
{
    QByteArray text = "cpu  1 1 1 1 1 1 1 1 0 0\n";
    for (int i = 0; i < cpuLines.size(); ++i)
        text += "cpu" + QByteArray::number(i) + ' ' + cpuLines.at(i) + '\n';
    return text + "intr 12345 0 0\nctxt 999\nbtime 1700000000\n";
}

QByteArray eightBytes(quint64 value)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

} // namespace

TEST(HqCpuMonitor, ProcStatColumnsMapToUserSystemIdleNice)
{
    const auto ticks = HqCpuMonitor::parseProcStat(stat({"10 20 30 40 50 60 70 80 90 100", "1 2 3 4"}));
    ASSERT_TRUE(ticks);
    ASSERT_EQ(ticks->size(), 2u);
    EXPECT_EQ((*ticks)[0].user, 10u);
    EXPECT_EQ((*ticks)[0].nice, 20u);
    EXPECT_EQ((*ticks)[0].system, 30u + 60 + 70 + 80); // with interrupts and stolen time
    EXPECT_EQ((*ticks)[0].idle, 40u + 50);            // with time waiting for I/O
    EXPECT_EQ((*ticks)[1].system, 3u);
    EXPECT_EQ((*ticks)[1].idle, 4u);
    EXPECT_FALSE(HqCpuMonitor::parseProcStat("cpu  1 2 3 4\nintr 1\n")); // the total line is no processor
}

TEST(HqCpuMonitor, FirstSampleOnlyPrimesThenSharesPerProcessor)
{
    FakeSystemLoad load;
    HqCpuMonitor monitor(load);
    load.setProcessorTicks(stat({"100 0 100 800", "0 0 0 0", std::to_string(0xFFFFFFF0u).c_str() + QByteArray(" 0 0 0")}));
    auto first = monitor.monitorCPU();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isEmpty());

    // cpu0: 50 user + 10 nice, 20 system, 20 idle of 100; cpu1: no ticks; cpu2: user wrapped past 2^32 by 0x20.
    load.setProcessorTicks(stat({"150 10 120 820", "0 0 0 0", "16 0 0 0"}));
    auto second = monitor.monitorCPU();
    ASSERT_TRUE(second);
    ASSERT_EQ(second->size(), 3);
    EXPECT_DOUBLE_EQ((*second)[0].user, 0.6);
    EXPECT_DOUBLE_EQ((*second)[0].system, 0.2);
    EXPECT_DOUBLE_EQ((*second)[1].user, 0.0);
    EXPECT_DOUBLE_EQ((*second)[1].system, 0.0);
    EXPECT_DOUBLE_EQ((*second)[2].user, 1.0); // 0x20 ticks, all user

    // A processor gone offline: the previous sample no longer fits, so this one primes again.
    load.setProcessorTicks(stat({"200 10 120 820", "0 0 0 0"}));
    auto changed = monitor.monitorCPU();
    ASSERT_TRUE(changed);
    EXPECT_TRUE(changed->isEmpty());

    // As many processors as before, but cpu1 went offline and cpu2 came online: the previous
    // sample does not fit either (cpu2 is not compared with cpu1).
    load.setProcessorTicks("cpu  0 0 0 0\ncpu0 250 10 120 820\ncpu2 0 0 0 0\n");
    auto swapped = monitor.monitorCPU();
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(swapped->isEmpty());
    load.setProcessorTicks(stat({"200 10 120 820", "0 0 0 0"}));
    EXPECT_TRUE(monitor.monitorCPU()->isEmpty());

    // Unreadable: nothing, and the previous sample stays.
    load.setProcessorTicks(std::nullopt);
    EXPECT_FALSE(monitor.monitorCPU());
    load.setProcessorTicks(stat({"300 10 120 820", "0 0 0 100"}));
    auto after = monitor.monitorCPU();
    ASSERT_TRUE(after);
    ASSERT_EQ(after->size(), 2);
    EXPECT_DOUBLE_EQ((*after)[0].user, 1.0);
    EXPECT_DOUBLE_EQ((*after)[1].user, 0.0);
}

TEST(HqCpuMonitor, TwoClientsMeasureSinceEachOthersSample)
{
    FakeSystemLoad load;
    HqCpuMonitor shared(load);
    load.setProcessorTicks(stat({"0 0 0 0"}));
    shared.monitorCPU(); // the panel primes
    load.setProcessorTicks(stat({"10 0 0 10"}));
    EXPECT_DOUBLE_EQ(shared.monitorCPU()->at(0).user, 0.5); // the process page: since the panel's sample
    load.setProcessorTicks(stat({"10 0 0 40"}));
    EXPECT_DOUBLE_EQ(shared.monitorCPU()->at(0).user, 0.0); // the panel: since the process page's sample
}

TEST(HqMemoryMonitor, UsedIsTotalLessFreeAndInactive)
{
    FakeSystemLoad load;
    load.setSystemValue("hw.pagesize", eightBytes(4096));
    load.setSystemValue("hw.memsize", eightBytes(8ull << 30));
    load.setMemoryFigures("MemTotal:        8388608 kB\nMemFree:         1048576 kB\nMemAvailable:    4000000 kB\n"
                          "Active:          3145728 kB\nInactive:        2097152 kB\nActive(anon):     100 kB\n"
                          "Inactive(anon):    200 kB\nUnevictable:       4096 kB\n");
    load.setPagingCounters("pgpgin 999\npswpin 3\npswpout 5\npgfault 7\n");
    HqMemoryMonitor monitor(load);
    const HqMemoryInfo info = monitor.usagePercent();
    EXPECT_EQ(info.totalMemory, 8ull << 30);
    EXPECT_EQ(info.freeMemory, 1ull << 30);
    EXPECT_EQ(info.inactiveMemory, 2ull << 30);
    EXPECT_EQ(info.activeMemory, 3ull << 30);
    EXPECT_EQ(info.wiredMemory, 4096ull * 1024);
    EXPECT_EQ(info.usedMomory, 5ull << 30);
    EXPECT_EQ(info.pageIn, 3u * 4096);
    EXPECT_EQ(info.pageOut, 5u * 4096);
    EXPECT_EQ(info.virtualMemory, 7u * 4096);
    EXPECT_DOUBLE_EQ(*info.usedPercent(), 62.5);
}

TEST(HqMemoryMonitor, UnknownTotalGivesNoPercentAndNothingWraps)
{
    FakeSystemLoad load;
    load.setMemoryFigures("MemFree: 1024 kB\nActive: 0 kB\nInactive: 1024 kB\nUnevictable: 0 kB\n");
    HqMemoryMonitor monitor(load);
    HqMemoryInfo info = monitor.usagePercent(); // no total could be read
    EXPECT_EQ(info.totalMemory, 0u);
    EXPECT_EQ(info.usedMomory, 0u);
    EXPECT_FALSE(info.usedPercent());

    load.setSystemValue("hw.memsize", eightBytes(1024 * 1024)); // less than free + inactive
    info = monitor.usagePercent();
    EXPECT_EQ(info.usedMomory, 0u);
    EXPECT_DOUBLE_EQ(*info.usedPercent(), 0.0);
}

TEST(HqMemoryMonitor, ShortSystemValueIsReadAtItsOwnWidth)
{
    // A 4-byte page size followed by unrelated bytes in memory must read as 16384, nothing more.
    QByteArray four(4, '\0');
    qToLittleEndian(quint32(16384), four.data());
    EXPECT_EQ(HqMemoryMonitor::valueFromBytes(four), 16384u);
    EXPECT_EQ(HqMemoryMonitor::valueFromBytes(eightBytes(0x1122334455667788ull)), 0x1122334455667788ull);
    EXPECT_EQ(HqMemoryMonitor::valueFromBytes(QByteArray("\x01\x02\x03", 3)), 0x030201u);
    EXPECT_FALSE(HqMemoryMonitor::valueFromBytes(QByteArray()));

    FakeSystemLoad load;
    load.setSystemValue("hw.pagesize", four);
    load.setSystemValue("hw.memsize", eightBytes(1ull << 30));
    load.setMemoryFigures("MemFree: 16 kB\nActive: 0 kB\nInactive: 0 kB\nUnevictable: 0 kB\n");
    HqMemoryMonitor monitor(load);
    EXPECT_EQ(monitor.usagePercent().freeMemory, 16384u); // one 16 KiB page
}

TEST(HqMemoryInfo, CovertMemoryUnits)
{
    const struct {
        quint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0.00 KB"},
        {512, "0.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {3ull << 30 | 1ull << 29, "3.50 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HqMemoryInfo::covertMemory(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}
