#include "RightView/CleanJunker/Tool/KwTreeNodeBlocks.h"

#include "Platform/MemoryBlocks.h"

#include <cstdint>
#include <cstdlib>
#include <atomic>
#include <mutex>
#include <thread>
#include <new>
#include <utility>

static_assert(KwTreeNodeBlocks::SlotSize % KwTreeNodeBlocks::SlotAlignment == 0, "every slot aligned");
namespace {

constexpr size_t BlockSize = MemoryBlocks::BlockSize;

// At the start of every block, the slots after it. A slot that was given back holds the next free
// slot of its block.
struct Block {
    Block* previous = nullptr; // in the list of blocks with free slots
    Block* next = nullptr;
    void* freeSlots = nullptr; // given back, to be taken again first
    size_t used = 0;           // slots handed out and not given back
    size_t fresh = 0;          // slots never handed out begin here (bytes from the block's start)
    bool mapped = false;       // from MemoryBlocks, else from the allocator
    bool listed = false;       // in the list of blocks with free slots

    bool hasFreeSlot() const { return freeSlots || fresh + KwTreeNodeBlocks::SlotSize <= BlockSize; }
};

// Where the first slot of a block begins: after the block's own fields, on a slot's boundary.
constexpr size_t FirstSlot = (sizeof(Block) + KwTreeNodeBlocks::SlotSize - 1) / KwTreeNodeBlocks::SlotSize
                             * KwTreeNodeBlocks::SlotSize;

// Held for the few instructions of taking or giving back one slot, so a thread that finds it held
// spins rather than sleeps.
class SpinLock
{
public:
    void lock()
    {
        while (m_held.exchange(true, std::memory_order_acquire)) {
            while (m_held.load(std::memory_order_relaxed))
                std::this_thread::yield();
        }
    }
    void unlock() { m_held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_held{false};
};

struct Blocks {
    SpinLock lock;
    Block* current = nullptr; // slots are taken from here
    Block* withFree = nullptr; // other blocks with free slots
    Block* spare = nullptr;    // an empty block kept for the next slots

    void list(Block* block)
    {
        block->previous = nullptr;
        block->next = withFree;
        if (withFree)
            withFree->previous = block;
        withFree = block;
        block->listed = true;
    }

    void unlist(Block* block)
    {
        if (block->previous)
            block->previous->next = block->next;
        else
            withFree = block->next;
        if (block->next)
            block->next->previous = block->previous;
        block->previous = block->next = nullptr;
        block->listed = false;
    }

    static Block* make()
    {
        void* memory = MemoryBlocks::allocate();
        const bool mapped = memory != nullptr;
        if (!memory)
            memory = std::aligned_alloc(BlockSize, BlockSize);
        if (!memory)
            return nullptr;
        Block* block = new (memory) Block;
        block->mapped = mapped;
        block->fresh = FirstSlot;
        return block;
    }

    static void release(Block* block)
    {
        const bool mapped = block->mapped;
        block->~Block();
        if (mapped)
            MemoryBlocks::release(block);
        else
            std::free(block);
    }

    // A block to take slots from when the current one has none left.
    Block* next()
    {
        if (withFree) {
            Block* block = withFree;
            unlist(block);
            return block;
        }
        if (spare)
            return std::exchange(spare, nullptr);
        return make();
    }
};

Blocks& blocks()
{
    // Never destroyed: nodes may be let go while the program ends.
    static Blocks* const all = new Blocks;
    return *all;
}

Block* blockOf(void* slot)
{
    return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(slot) & ~std::uintptr_t(BlockSize - 1));
}

} // namespace

void* KwTreeNodeBlocks::take()
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer watches each node on its own.
    return ::operator new(SlotSize, std::nothrow);
#endif
    Blocks& all = blocks();
    std::lock_guard held(all.lock);
    if (!all.current || !all.current->hasFreeSlot()) {
        Block* block = all.next();
        if (!block)
            return nullptr;
        all.current = block;
    }
    Block* block = all.current;
    void* slot = nullptr;
    if (block->freeSlots) {
        slot = block->freeSlots;
        block->freeSlots = *static_cast<void**>(slot);
    } else {
        slot = reinterpret_cast<char*>(block) + block->fresh;
        block->fresh += SlotSize;
    }
    ++block->used;
    return slot;
}

void KwTreeNodeBlocks::giveBack(void* slot)
{
    if (!slot)
        return;
#if defined(__SANITIZE_ADDRESS__)
    ::operator delete(slot);
    return;
#endif
    Blocks& all = blocks();
    std::lock_guard held(all.lock);
    Block* block = blockOf(slot);
    *static_cast<void**>(slot) = block->freeSlots;
    block->freeSlots = slot;
    --block->used;
    if (block == all.current)
        return;
    if (block->used > 0) {
        if (!block->listed)
            all.list(block);
        return;
    }
    // No node lives in the block any more.
    if (block->listed)
        all.unlist(block);
    if (!all.spare) {
        block->freeSlots = nullptr;
        block->fresh = FirstSlot;
        all.spare = block;
    } else {
        Blocks::release(block);
    }
}
