#pragma once

#include <QByteArray>
#include <optional>

// What the system tells of its processors and its memory: the raw texts the samplers read, and
// the system values ("hw.pagesize", "hw.memsize") as the bytes of their stored value.
//
// The Linux backend reads /proc/stat, /proc/meminfo and /proc/vmstat, counts the processors with
// sysconf, and answers "hw.pagesize" from sysconf and "hw.memsize" from the total of
// /proc/meminfo, each as eight bytes in the machine's order. Safe on any thread.
class SystemLoad
{
public:
    virtual ~SystemLoad() = default;

    // The processors' tick counters: the text of /proc/stat; nothing when it cannot be read.
    virtual std::optional<QByteArray> processorTicks() = 0;
    // The memory figures: the text of /proc/meminfo.
    virtual std::optional<QByteArray> memoryFigures() = 0;
    // The paging counters: the text of /proc/vmstat.
    virtual std::optional<QByteArray> pagingCounters() = 0;
    // The number of processors online; 0 when it cannot be told.
    virtual unsigned processorCount() = 0;
    // A system value by name, as the bytes it is stored in (of its own size); nothing when the
    // value is unknown or cannot be read.
    virtual std::optional<QByteArray> systemValue(const char* name) = 0;
};

class LinuxSystemLoad : public SystemLoad
{
public:
    std::optional<QByteArray> processorTicks() override;
    std::optional<QByteArray> memoryFigures() override;
    std::optional<QByteArray> pagingCounters() override;
    unsigned processorCount() override;
    std::optional<QByteArray> systemValue(const char* name) override;
};
