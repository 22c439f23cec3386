/*
 * Turns successive readings of the processors' tick counters into shares of time. monitorCPU reads
 * the text, parseProcStat makes one CpuTicks per processor, and sharesBetween divides each
 * counter's growth by the growth of all four. The previous sample is a member shared by all
 * callers, so a share covers the time since the last successful call by any of them. meanLoad then
 * reduces one result to a single figure and touches no shared state.
 */
#include "Tab/Monitor/HqCpuMonitor.h"

#include "Platform/SystemLoad.h"

#include <algorithm>

HqCpuMonitor::HqCpuMonitor(SystemLoad& load) : m_load(load) {}

unsigned HqCpuMonitor::getNumCPUs() { return m_load.processorCount(); }

std::optional<std::vector<CpuTicks>> HqCpuMonitor::parseProcStat(const QByteArray& text)
{
    std::vector<CpuTicks> cpus;
    for (const QByteArray& line : text.split('\n')) {
        // "cpu0 user nice system idle iowait irq softirq steal ...": the aggregate "cpu " line is
        // not a processor.
        if (line.size() < 4 || !line.startsWith("cpu") || line.at(3) < '0' || line.at(3) > '9')
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Columns that a shorter line lacks stay 0, so they add nothing to the sums below.
        quint64 column[8] = {};
        for (int i = 0; i < 8 && i + 1 < fields.size(); ++i)
            column[i] = fields.at(i + 1).toULongLong();
        CpuTicks ticks;
        ticks.processor = std::uint32_t(fields.at(0).mid(3).toUInt());
        ticks.user = std::uint32_t(column[0]);
        ticks.nice = std::uint32_t(column[1]);
        // The sum is taken in 64 bits and then cut to 32; sharesBetween subtracts modulo 2^32, so
        // the cut does not disturb the difference.
        ticks.system = std::uint32_t(column[2] + column[5] + column[6] + column[7]);
        ticks.idle = std::uint32_t(column[3] + column[4]);
        cpus.push_back(ticks);
    }
    if (cpus.empty())
        return std::nullopt;
    return cpus;
}

bool HqCpuMonitor::sameProcessors(const std::vector<CpuTicks>& a, const std::vector<CpuTicks>& b)
{
    // The four-iterator form also compares lengths, so a longer or shorter list counts as
    // different.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CpuTicks& x, const CpuTicks& y) { return x.processor == y.processor; });
}

std::optional<double> HqCpuMonitor::meanLoad(const std::optional<QList<CpuShare>>& shares)
{
    if (!shares || shares->isEmpty())
        return std::nullopt;
    double sum = 0;
    for (const CpuShare& share : *shares)
        sum += share.user + share.system;
    return sum / double(shares->size());
}

QList<CpuShare> HqCpuMonitor::sharesBetween(const std::vector<CpuTicks>& prior, const std::vector<CpuTicks>& now)
{
    QList<CpuShare> shares;
    shares.reserve(qsizetype(now.size()));
    for (std::size_t i = 0; i < now.size() && i < prior.size(); ++i) {
        // Unsigned 32-bit differences: a counter that wrapped still gives the right difference.
        const std::uint32_t user = now[i].user - prior[i].user;
        const std::uint32_t system = now[i].system - prior[i].system;
        const std::uint32_t idle = now[i].idle - prior[i].idle;
        const std::uint32_t nice = now[i].nice - prior[i].nice;
        // Growth of user 30, nice 10, system 20 and idle 140 gives a total of 200: system is 0.1
        // and user, with nice, 0.2. The sum is 64 bits wide because four 32-bit differences can
        // exceed 32 bits. If no counter moved, the divisor becomes 1 and both shares are 0 instead
        // of NaN.
        std::uint64_t total = std::uint64_t(user) + nice + system + idle;
        if (total == 0)
            total = 1;
        CpuShare share;
        share.system = double(system) / double(total);
        share.user = double(std::uint64_t(user) + nice) / double(total);
        shares.append(share);
    }
    return shares;
}

std::optional<QList<CpuShare>> HqCpuMonitor::monitorCPU()
{
    std::lock_guard lock(m_lock);
    const std::optional<QByteArray> text = m_load.processorTicks();
    if (!text)
        return std::nullopt;
    std::optional<std::vector<CpuTicks>> now = parseProcStat(*text);
    if (!now)
        return std::nullopt;
    // Processors that went offline or came online since the previous sample: it no longer fits.
    if (!sameProcessors(*now, m_priorCPUTicks))
        m_isFirstCall = false;
    // Despite its name, the flag is true while a comparable previous sample is held. Without one,
    // this reading becomes the baseline and the answer is an empty list.
    if (!m_isFirstCall) {
        m_isFirstCall = true;
        m_priorCPUTicks = std::move(*now);
        return QList<CpuShare>{};
    }
    QList<CpuShare> shares = sharesBetween(m_priorCPUTicks, *now);
    m_priorCPUTicks = std::move(*now);
    return shares;
}
