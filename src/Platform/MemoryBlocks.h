#pragma once

#include <cstddef>

// Blocks of memory for a structure of millions of small records that lives for a while (the
// large-file scan's tree): each block is mapped on its own, aligned to its size and offered to the
// system for huge pages, so filling it costs a few page faults rather than one for every 4 KiB.
// Where the system gives no huge page the block is ordinary memory.
class MemoryBlocks
{
public:
    MemoryBlocks() = delete;

    static constexpr size_t BlockSize = size_t(2) * 1024 * 1024;

    // A zero-filled block of BlockSize bytes, aligned to BlockSize; nullptr when none can be mapped.
    static void* allocate();
    // Gives back a block allocate answered.
    static void release(void* block);
};
