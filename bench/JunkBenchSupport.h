#pragma once

#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QFile>
#include <QtGlobal>
#include <cstddef>
#include <malloc.h>

// What the junk benchmarks measure of a scan's trees: how many nodes they hold, how much heap is in
// use and how much memory the process holds resident.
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

} // namespace JunkBenchSupport
