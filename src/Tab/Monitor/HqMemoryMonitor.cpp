/*
 * Samples physical memory and paging counters and converts them to bytes. getMemoryInfoLocked
 * refreshes the page size, the total and the counters, which are held in pages; usagePercent does
 * that refresh and multiplies the pages back into an HqMemoryInfo. Both public sampling calls take
 * m_lock first, because the refresh itself does not lock. The HqMemoryInfo returned is a plain
 * copy that can be formatted or turned into a percentage without the lock.
 */
#include "Tab/Monitor/HqMemoryMonitor.h"

#include "Platform/Log.h"
#include "Platform/SystemLoad.h"

#include <QList>
#include <algorithm>
#include <cstring>

// Each limit is the last byte count below the next unit: 1536 gives "1.50 KB" and 1048576 gives
// "1.00 MB". Rounding comes after the unit is chosen, so 1048575 reads "1024.00 KB".
QString HqMemoryInfo::covertMemory(std::uint64_t bytes)
{
    if (bytes == 0)
        return QString::asprintf("%0.2f KB", 0.0);
    if (bytes <= 1048575)
        return QString::asprintf("%0.2f KB", double(float(bytes) / 1024.0f));
    if (bytes <= 1073741823)
        return QString::asprintf("%0.2f MB", double(float(bytes) / 1048576.0f));
    return QString::asprintf("%0.2f GB", double(float(bytes) / 1073741824.0f));
}

std::optional<double> HqMemoryInfo::usedPercent() const
{
    if (totalMemory == 0)
        return std::nullopt;
    const double percent = double(usedMomory) / double(totalMemory) * 100.0;
    // The fields are public and can be filled by anyone, so the range is enforced here too. 2 GiB
    // used of 8 GiB gives 25.
    return std::clamp(percent, 0.0, 100.0);
}

HqMemoryMonitor::HqMemoryMonitor(SystemLoad& load) : m_load(load) {}

std::optional<std::uint64_t> HqMemoryMonitor::valueFromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    const std::size_t size = std::min<std::size_t>(std::size_t(bytes.size()), 8);
    // Narrower values keep their own width: copy what there is into the low bytes.
    switch (size) {
    case 4: {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.constData(), 4);
        return value;
    }
    case 2: {
        std::uint16_t value = 0;
        std::memcpy(&value, bytes.constData(), 2);
        return value;
    }
    case 8: {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes.constData(), 8);
        return value;
    }
    // Lengths 1, 3, 5, 6 and 7 are assembled with the first byte lowest: 01 02 03 becomes
    // 0x030201, or 197121.
    default: {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= std::uint64_t(std::uint8_t(bytes.at(qsizetype(i)))) << (8 * i);
        return value;
    }
    }
}

namespace {

// "Name:   1234 kB" lines of /proc/meminfo, or "name 1234" lines of /proc/vmstat.
std::optional<std::uint64_t> field(const QByteArray& text, const QByteArray& name)
{
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(name))
            continue;
        // What follows the name must be a colon or a space, so "Active" passes over
        // "Active(anon):" and goes on searching. "MemFree:  2048 kB" leaves "2048 kB" after
        // trimming and yields 2048. A line whose number does not parse is skipped as well.
        QByteArray rest = line.mid(name.size());
        if (rest.startsWith(':'))
            rest = rest.mid(1);
        else if (!rest.startsWith(' '))
            continue;
        bool ok = false;
        const std::uint64_t value = rest.simplified().split(' ').value(0).toULongLong(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

} // namespace

// The caller must hold m_lock. The page size is refreshed first because the page counts below are
// divided by it.
void HqMemoryMonitor::getMemoryInfoLocked()
{
    // A page size of 0 is refused, since it would make the division in pages() fail.
    if (const std::optional<QByteArray> bytes = m_load.systemValue("hw.pagesize"))
        if (const std::optional<std::uint64_t> value = valueFromBytes(*bytes); value && *value > 0)
            m_pagesize = *value;
    if (const std::optional<QByteArray> bytes = m_load.systemValue("hw.memsize"))
        if (const std::optional<std::uint64_t> value = valueFromBytes(*bytes))
            m_totalMemory = *value;

    const std::optional<QByteArray> memory = m_load.memoryFigures();
    const std::optional<QByteArray> paging = m_load.pagingCounters();
    const auto pages = [&](const char* name) -> std::optional<std::uint64_t> {
        if (!memory)
            return std::nullopt;
        const std::optional<std::uint64_t> kib = field(*memory, name);
        if (!kib)
            return std::nullopt;
        // 8192 kB with 4096-byte pages is 2048 pages; a remainder smaller than a page is dropped.
        return *kib * 1024 / m_pagesize;
    };
    const std::optional<std::uint64_t> free = pages("MemFree");
    const std::optional<std::uint64_t> active = pages("Active");
    const std::optional<std::uint64_t> inactive = pages("Inactive");
    const std::optional<std::uint64_t> wired = pages("Unevictable");
    // All four figures are needed. If one is missing, m_vmstat keeps the previous sample whole
    // instead of mixing old and new figures.
    if (!free || !active || !inactive || !wired) {
        writeLog(QStringLiteral("host_statistics failed"));
        return;
    }
    Counters counters;
    counters.free = *free;
    counters.active = *active;
    counters.inactive = *inactive;
    counters.wired = *wired;
    if (paging) {
        counters.pageIns = field(*paging, "pswpin").value_or(0);
        counters.pageOuts = field(*paging, "pswpout").value_or(0);
        counters.faults = field(*paging, "pgfault").value_or(0);
    }
    m_vmstat = counters;
}

int HqMemoryMonitor::getMemoryInfo()
{
    std::lock_guard lock(m_lock);
    getMemoryInfoLocked();
    return 0;
}

HqMemoryInfo HqMemoryMonitor::usagePercent()
{
    // The lock covers both the refresh and the copying, so another thread's refresh cannot change
    // the page size or counters halfway.
    std::lock_guard lock(m_lock);
    getMemoryInfoLocked();
    HqMemoryInfo info;
    info.totalMemory = m_totalMemory;
    info.freeMemory = m_vmstat.free * m_pagesize;
    info.wiredMemory = m_vmstat.wired * m_pagesize;
    info.activeMemory = m_vmstat.active * m_pagesize;
    info.inactiveMemory = m_vmstat.inactive * m_pagesize;
    const std::uint64_t notUsed = info.freeMemory + info.inactiveMemory;
    // A total of 16 GiB with 4 free and 6 inactive gives 6 GiB used. The comparison prevents an
    // unsigned wrap when the total is still 0 or smaller than the two together.
    info.usedMomory = info.totalMemory > notUsed ? info.totalMemory - notUsed : 0;
    info.pageIn = m_vmstat.pageIns * m_pagesize;
    info.pageOut = m_vmstat.pageOuts * m_pagesize;
    info.virtualMemory = m_vmstat.faults * m_pagesize;
    return info;
}
