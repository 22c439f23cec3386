#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class SystemLoad;

// One processor's share of time since the previous sample, each 0 to 1.
struct CpuShare {
    double user = 0;   // user and nice time
    double system = 0; // system time
};

// One processor's tick counters in the order the sampler keeps them.
struct CpuTicks {
    std::uint32_t processor = 0; // its number ("cpu<N>"): processors go offline and come back
    std::uint32_t user = 0;
    std::uint32_t system = 0;
    std::uint32_t idle = 0;
    std::uint32_t nice = 0;
};

// The processors' load. The program makes one and hands it to every client (the status panel, the
// process page), so the previous sample is shared: each client measures the time since anyone's
// last sample. A sample reads, compares and replaces the previous one as one step under a lock, so
// calls from several threads never overlap.
class HqCpuMonitor
{
public:
    explicit HqCpuMonitor(SystemLoad& load);

    // The number of processors; 0 when it cannot be told.
    unsigned getNumCPUs();

    // One share per processor online, in processor order, since the previous sample; an empty list
    // when this call only took the first sample (or processors went offline or came online since
    // the previous one); nothing when the ticks cannot be read (the previous sample stays). A
    // sample's own count is the number of processors it measured.
    std::optional<QList<CpuShare>> monitorCPU();

    // The load of a sample: the mean of its processors' user and system shares, over the sample's
    // own processors; nothing for a sample that is missing or empty.
    static std::optional<double> meanLoad(const std::optional<QList<CpuShare>>& shares);

    // The tick counters of each "cpuN" line of a /proc/stat text (the processors online), in
    // processor order: user; system with interrupts and stolen time; idle with time waiting for
    // I/O; nice. Each is kept to its low 32 bits: differences are taken modulo 2^32. Nothing when
    // no processor line is found.
    static std::optional<std::vector<CpuTicks>> parseProcStat(const QByteArray& text);

    // Whether two samples are of the same processors.
    static bool sameProcessors(const std::vector<CpuTicks>& a, const std::vector<CpuTicks>& b);
    // The shares between two samples of the same processors.
    static QList<CpuShare> sharesBetween(const std::vector<CpuTicks>& prior, const std::vector<CpuTicks>& now);

private:
    SystemLoad& m_load;
    std::mutex m_lock;
    std::vector<CpuTicks> m_priorCPUTicks; // by processor, of the processors online then
    bool m_isFirstCall = false; // set once a previous sample is held
};
