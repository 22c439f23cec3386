#pragma once

#include "RightView/LagFiles/Tool/FileNode.h"
#include "RightView/LagFiles/Tool/SystemFolder.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

// The memory of one size tree. Each node is carved from large blocks (huge pages where the system
// gives them, Platform/MemoryBlocks) with a folder's lists and the node's name right after it, so a
// scan of a million entries makes a few hundred allocations rather than millions and touches few
// pages; no node is freed before the store. The device and mount of the entries, which few differ
// in, are a table of the store's that the nodes index. The system paths the tree was made with
// (SystemFolder) are kept here too, where every node of the tree reaches them.
//
// A FileNodePtr of the tree shares the ownership of the store (its nodes point at each other
// plainly); the store of a tree whose nodes joined another tree (FileNodeTree::replaceContent) is
// kept by that tree's store.
//
// Nodes are made through an Arena: each thread that makes nodes has its own, which takes the
// blocks' memory in pieces of its own (Arena::PieceSize) and chains the folders it makes, so
// threads that make nodes at the same time meet only once a piece. The store's own arena
// (makeNode) serves one thread at a time. The marks and adopt are the main thread's; the mount
// table may be read from any thread.
class FileNodeStore : public std::enable_shared_from_this<FileNodeStore>
{
public:
    FileNodeStore(const QByteArray& rootPath, SystemFolder systemFolder);
    ~FileNodeStore();
    FileNodeStore(const FileNodeStore&) = delete;
    FileNodeStore& operator=(const FileNodeStore&) = delete;

    class Arena
    {
    public:
        // The memory an arena takes at a time; a node bigger than a quarter of it is carved apart.
        static constexpr size_t PieceSize = 64 * 1024;

        explicit Arena(FileNodeStore& store) : m_store(store) {}
        // Hands its chain of folders to the store; the rest of its piece is left unused.
        ~Arena() { handOver(); }
        Arena(const Arena&) = delete;
        Arena& operator=(const Arena&) = delete;

        // A node with its lists (a folder) and its name. The root: no holder, and its name is the
        // path the store was made with.
        FileNode* makeNode(FileNode* holder, const char* name, size_t nameSize, bool isDirectory,
                           const ItemIdentity& identity, quint64 sequence);

    private:
        friend class FileNodeStore;
        void* carve(size_t size);
        // The folders made so far join the store's chain, which it destroys.
        void handOver();

        FileNodeStore& m_store;
        char* m_next = nullptr;
        size_t m_room = 0;
        FileNodeFolder* m_firstMade = nullptr; // its chain of folders, until the store takes it
        FileNodeFolder* m_lastMade = nullptr;
        // The last device and mount asked for, and its index in the store's table.
        quint64 m_lastDevice = 0;
        quint64 m_lastMountId = 0;
        quint32 m_lastMount = 0;
        bool m_hasLastMount = false;
    };

    // A node made through the store's own arena (one thread at a time).
    FileNode* makeNode(FileNode* holder, const char* name, size_t nameSize, bool isDirectory,
                       const ItemIdentity& identity, quint64 sequence)
    {
        return m_arena.makeNode(holder, name, nameSize, isDirectory, identity, sequence);
    }
    const QByteArray& rootPath() const { return m_rootPath; }
    // Which of the tree's paths are system paths (FileNode::isSystemFile); read-only, any thread.
    const SystemFolder& systemFolder() const { return m_systemFolder; }

    // The device and mount of an entry of this store, as makeNode was given them.
    std::pair<quint64, quint64> mount(quint32 index) const;
    // The index of a device and mount here, added when new (any thread).
    quint32 mountIndex(quint64 device, quint64 mountId);

    // A node's marks, made when first asked for (main thread).
    FileNodeMarks& marks(const FileNode* node);
    const FileNodeMarks* findMarks(const FileNode* node) const;

    // Keeps other, and so every node in it, as long as this store lives.
    void adopt(std::shared_ptr<FileNodeStore> other);

private:
    struct Block {
        void* memory = nullptr;
        bool mapped = false; // from MemoryBlocks, else from new[]
    };

    // size bytes (a multiple of 8) at an address that is a multiple of 8, from the blocks (any
    // thread).
    void* carve(size_t size);
    void addBlock(size_t atLeast);
    // A chain of folders joins the store's.
    void keepFolders(FileNodeFolder* first, FileNodeFolder* last);

    // The first block is small, for the small trees (a folder measured again); then blocks of
    // MemoryBlocks::BlockSize.
    static constexpr size_t FirstBlock = 64 * 1024;

    QByteArray m_rootPath;
    const SystemFolder m_systemFolder;
    std::mutex m_blockLock; // the blocks, the place reached in the last one, and the chain
    std::vector<Block> m_blocks;
    char* m_next = nullptr;
    size_t m_room = 0;
    FileNodeFolder* m_folders = nullptr; // every folder's lists, destroyed with the store

    mutable std::mutex m_mountLock;
    std::vector<std::pair<quint64, quint64>> m_mounts;

    std::unordered_map<const FileNode*, FileNodeMarks> m_marks;
    std::vector<std::shared_ptr<FileNodeStore>> m_adopted;
    Arena m_arena{*this}; // last: it hands its folders over before the rest goes
};
