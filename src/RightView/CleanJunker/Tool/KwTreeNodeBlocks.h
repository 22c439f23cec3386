#pragma once

#include <cstddef>

// The memory the junk scan's tree nodes live in: slots of one size carved from 2 MiB blocks
// (Platform/MemoryBlocks, huge pages where the system gives them), so that a scan making a node for
// each of hundreds of thousands of files takes a few page faults instead of one for every 4 KiB.
// A block goes back to the system once none of its nodes lives any more (one empty block is kept
// for the next nodes). Any thread may take and give back slots: a tree is built on the scan's
// thread and let go on the page's or the clean's. Built with the address sanitizer, each slot is
// the allocator's own, so the sanitizer watches every node.
class KwTreeNodeBlocks
{
public:
    KwTreeNodeBlocks() = delete;

    // The size of every slot: a node's.
    static constexpr size_t SlotSize = 104;
    static constexpr size_t SlotAlignment = 8;

    // A slot of SlotSize bytes aligned to SlotAlignment; nullptr when no memory can be had.
    static void* take();
    // Gives back a slot take() answered.
    static void giveBack(void* slot);
};
