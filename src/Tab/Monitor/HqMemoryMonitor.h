#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <mutex>
#include <optional>

class SystemLoad;

// The physical memory figures of one sample, in bytes.
struct HqMemoryInfo {
    std::uint64_t totalMemory = 0;
    std::uint64_t freeMemory = 0;
    std::uint64_t wiredMemory = 0;
    std::uint64_t activeMemory = 0;
    std::uint64_t inactiveMemory = 0;
    std::uint64_t usedMomory = 0; // total less free and inactive, never below 0
    std::uint64_t pageIn = 0;
    std::uint64_t pageOut = 0;
    std::uint64_t virtualMemory = 0; // page faults

    // A byte count as "12.50 KB", "3.00 MB" or "1.50 GB" (binary units, 32-bit float, two
    // decimals, C locale).
    static QString covertMemory(std::uint64_t bytes);

    // The share of memory in use, 0 to 100; nothing when the total is not known.
    std::optional<double> usedPercent() const;
};

// The memory sampler. The program makes one and hands it to every client; a sample is taken
// under its lock. A value that cannot be read keeps its previous reading (the page size is 4096
// until one is read).
class HqMemoryMonitor
{
public:
    explicit HqMemoryMonitor(SystemLoad& load);

    // Refreshes the page size, the total and the counters; answers 0 (the Linux system has no
    // error number to give for a value whose size cannot be asked).
    int getMemoryInfo();

    // A fresh sample.
    HqMemoryInfo usagePercent();

    // A stored system value: its first min(size, 8) bytes in the machine's order, zero-extended
    // (a 4-byte value is read as a 32-bit number); nothing for an empty value.
    static std::optional<std::uint64_t> valueFromBytes(const QByteArray& bytes);

private:
    struct Counters {
        std::uint64_t free = 0, active = 0, inactive = 0, wired = 0;
        std::uint64_t pageIns = 0, pageOuts = 0, faults = 0;
    };
    void getMemoryInfoLocked();

    SystemLoad& m_load;
    std::mutex m_lock;
    std::uint64_t m_pagesize = 4096;
    std::uint64_t m_totalMemory = 0;
    Counters m_vmstat;
};
