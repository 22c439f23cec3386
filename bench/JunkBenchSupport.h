#pragma once

#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QtGlobal>
#include <cstddef>
#include <malloc.h>

// What the junk benchmarks measure of a scan's trees: how many nodes they hold and how much heap
// is in use.
namespace JunkBenchSupport {

inline qint64 countNodes(const KwTreeNode& node)
{
    qint64 count = 1;
    for (const auto& child : node.detailChildren())
        count += countNodes(*child);
    return count;
}

inline size_t heapInUse() { return mallinfo2().uordblks; }

} // namespace JunkBenchSupport
