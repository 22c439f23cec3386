/*
 * Serves a tree's nodes by moving a pointer through large blocks, at two levels: an arena takes a
 * piece from the store under the block lock, then cuts nodes from it without locking. Folder lists
 * own heap memory through their vectors, so they are chained as they are made and destroyed
 * through that chain before the blocks are released. Device and mount pairs go into a small locked
 * table, and a node keeps only the index.
 */
#include "RightView/LagFiles/Tool/FileNodeStore.h"

#include "Platform/MemoryBlocks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// Nodes are never destroyed one by one: their blocks are given back whole.
static_assert(std::is_trivially_destructible_v<FileNode>);
// A node is as small as its fields allow: it is most of what a scan keeps.
static_assert(sizeof(FileNode) <= 56);
// The lists start exactly sizeof(FileNode) bytes after a node, and carved addresses are multiples
// of 8, so these two checks keep both objects aligned.
static_assert(sizeof(FileNode) % alignof(FileNodeFolder) == 0);
static_assert(alignof(FileNode) <= 8 && alignof(FileNodeFolder) <= 8);

FileNodeStore::FileNodeStore(const QByteArray& rootPath, SystemFolder systemFolder)
    : m_rootPath(rootPath), m_systemFolder(std::move(systemFolder))
{
}

FileNodeStore::~FileNodeStore()
{
    // The store's own arena is destroyed only after this body, when the blocks are gone, so its
    // folders must join the chain now.
    m_arena.handOver();
    for (FileNodeFolder* folder = m_folders; folder;) {
        // Read before the destructor call, which ends the life of the object holding the link.
        FileNodeFolder* next = folder->nextMade;
        folder->~FileNodeFolder();
        folder = next;
    }
    for (const Block& block : m_blocks) {
        if (block.mapped)
            MemoryBlocks::release(block.memory);
        else
            delete[] static_cast<char*>(block.memory);
    }
}

void FileNodeStore::addBlock(size_t atLeast)
{
    Block block;
    size_t size = m_blocks.empty() ? FirstBlock : MemoryBlocks::BlockSize;
    // MemoryBlocks gives one fixed size, so the first block, an oversized request and a failed
    // allocation all take the new[] path below.
    if (size == MemoryBlocks::BlockSize && atLeast <= size) {
        block.memory = MemoryBlocks::allocate();
        block.mapped = block.memory != nullptr;
    }
    if (!block.memory) {
        size = std::max(size, atLeast);
        block.memory = new char[size];
    }
    m_blocks.push_back(block);
    // Whatever was left of the previous block stays unused.
    m_next = static_cast<char*>(block.memory);
    m_room = size;
}

void* FileNodeStore::carve(size_t size)
{
    std::lock_guard lock(m_blockLock);
    if (size > m_room)
        addBlock(size);
    char* at = m_next;
    m_next += size;
    m_room -= size;
    return at;
}

void FileNodeStore::keepFolders(FileNodeFolder* first, FileNodeFolder* last)
{
    if (!first)
        return;
    std::lock_guard lock(m_blockLock);
    // Joins the whole chain in front in one step, however long it is, which keeps the lock short.
    last->nextMade = m_folders;
    m_folders = first;
}

void FileNodeStore::Arena::handOver()
{
    m_store.keepFolders(m_firstMade, m_lastMade);
    // Cleared so that a second call, as when the destructor follows an explicit handover, adds
    // nothing twice.
    m_firstMade = m_lastMade = nullptr;
}

void* FileNodeStore::Arena::carve(size_t size)
{
    // Rounds up to a multiple of 8 to keep the next address aligned: 61 becomes 64, and 64 stays
    // 64.
    size = (size + 7) & ~size_t(7);
    if (size > m_room) {
        // Above 16384 bytes the request goes straight to the store and the current piece stays in
        // use. A piece is therefore given up only with less than 16384 bytes left in it.
        if (size > PieceSize / 4)
            return m_store.carve(size);
        m_next = static_cast<char*>(m_store.carve(PieceSize));
        m_room = PieceSize;
    }
    char* at = m_next;
    m_next += size;
    m_room -= size;
    return at;
}

FileNode* FileNodeStore::Arena::makeNode(FileNode* holder, const char* name, size_t nameSize, bool isDirectory,
                                         const ItemIdentity& identity, quint64 sequence)
{
    if (!holder)
        nameSize = 0; // the root's name is the store's path
    // The node stores its name's length in 16 bits.
    nameSize = std::min(nameSize, size_t(0xffff));
    const size_t listsSize = isDirectory ? sizeof(FileNodeFolder) : 0;
    char* at = static_cast<char*>(carve(sizeof(FileNode) + listsSize + nameSize));
    quint32 mount = 0;
    // A run of entries on one mount asks the store's table, and takes its lock, only once.
    if (m_hasLastMount && identity.device == m_lastDevice && identity.mountId == m_lastMountId) {
        mount = m_lastMount;
    } else {
        mount = m_store.mountIndex(identity.device, identity.mountId);
        m_lastDevice = identity.device;
        m_lastMountId = identity.mountId;
        m_lastMount = mount;
        m_hasLastMount = true;
    }
    auto* node = new (at) FileNode(holder, quint16(nameSize), isDirectory, mount, identity, sequence);
    if (isDirectory) {
        auto* lists = new (at + sizeof(FileNode)) FileNodeFolder();
        if (!holder)
            lists->store = &m_store;
        if (m_lastMade)
            m_lastMade->nextMade = lists;
        else
            m_firstMade = lists;
        m_lastMade = lists;
    }
    // No terminating zero is written; readers must go by the stored length.
    if (nameSize > 0)
        std::memcpy(at + sizeof(FileNode) + listsSize, name, nameSize);
    return node;
}

quint32 FileNodeStore::mountIndex(quint64 device, quint64 mountId)
{
    std::lock_guard lock(m_mountLock);
    const std::pair<quint64, quint64> wanted{device, mountId};
    const auto found = std::find(m_mounts.begin(), m_mounts.end(), wanted);
    if (found != m_mounts.end())
        return quint32(found - m_mounts.begin());
    m_mounts.push_back(wanted);
    // Pairs are only ever appended, so an index given to a node stays valid.
    return quint32(m_mounts.size() - 1);
}

std::pair<quint64, quint64> FileNodeStore::mount(quint32 index) const
{
    std::lock_guard lock(m_mountLock);
    // Returned by value under the lock, because an append on another thread may move the table. An
    // unknown index gives two zeros.
    return index < m_mounts.size() ? m_mounts[index] : std::pair<quint64, quint64>{0, 0};
}

// The map does not move its entries when it grows, so the reference outlasts later insertions.
FileNodeMarks& FileNodeStore::marks(const FileNode* node) { return m_marks[node]; }

const FileNodeMarks* FileNodeStore::findMarks(const FileNode* node) const
{
    const auto found = m_marks.find(node);
    return found != m_marks.end() ? &found->second : nullptr;
}

void FileNodeStore::adopt(std::shared_ptr<FileNodeStore> other)
{
    // A store that held itself would never be freed.
    if (other && other.get() != this)
        m_adopted.push_back(std::move(other));
}
