#include "Platform/MemoryBlocks.h"

#include <cstdint>
#include <sys/mman.h>

void* MemoryBlocks::allocate()
{
    // Twice the size is mapped and trimmed to the aligned block inside it: a huge page needs a
    // block that starts on its own boundary.
    const size_t span = 2 * BlockSize;
    void* mapped = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + BlockSize - 1) & ~std::uintptr_t(BlockSize - 1);
    const size_t head = size_t(aligned - start);
    const size_t tail = span - head - BlockSize;
    if (head > 0)
        ::munmap(mapped, head);
    if (tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + BlockSize), tail);
    void* block = reinterpret_cast<void*>(aligned);
    // Only advice: without it (or without huge pages) the block is filled a page at a time.
    ::madvise(block, BlockSize, MADV_HUGEPAGE);
    return block;
}

void MemoryBlocks::release(void* block)
{
    if (block)
        ::munmap(block, BlockSize);
}
