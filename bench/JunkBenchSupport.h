#pragma once

#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QFile>
#include <QtGlobal>
#include <cstddef>
#include <malloc.h>
#include <sys/resource.h>

// What the junk benchmarks measure of a scan's trees: how many nodes they hold, how much heap is in
// use and how much memory the process holds resident; and the CPU time spent and the machine's load.
namespace JunkBenchSupport {

inline qint64 countNodes(const KwTreeNode& node)
{
    qint64 count = 1;
    for (const auto& child : node.detailChildren())
        count += countNodes(*child);
    return count;
}

// Large blocks (a category's path list) are mapped on their own and counted apart from the rest.
inline size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A field of /proc/self/status in bytes: "VmRSS" (resident now) or "VmHWM" (the peak so far).
inline qint64 processMemory(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = field + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024; // "<n> kB"
    }
    return 0;
}

// CPU time in milliseconds: RUSAGE_SELF, this process's so far (every thread); RUSAGE_CHILDREN,
// that of the children waited for so far (with their own children). The user part is the program's
// own work, the system part the kernel's on its behalf.
struct CpuTime {
    double user = 0;
    double system = 0;
    double total() const { return user + system; }
    CpuTime operator-(const CpuTime& earlier) const { return {user - earlier.user, system - earlier.system}; }
};

inline CpuTime cpuTime(int who)
{
    struct rusage usage {};
    ::getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return {ms(usage.ru_utime), ms(usage.ru_stime)};
}

// The machine's load averages as /proc/loadavg gives them (a line).
inline QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown\n";
    return file.readLine();
}

} // namespace JunkBenchSupport
