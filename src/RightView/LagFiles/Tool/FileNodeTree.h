#pragma once

#include "RightView/LagFiles/Tool/FileNode.h"
#include "RightView/LagFiles/Tool/FileNodeStore.h"

#include <QByteArray>
#include <atomic>
#include <mutex>
#include <vector>

// The size tree of one scan, shared by the scan's worker and the page.
//
// The worker adds nodes and grows sizes without waiting for the main thread: a new node goes to its
// holder's pending list, and every list whose content or sizes changed is noted. The page publishes
// on the main thread (every refresh): the pending nodes join the lists it shows, and each noted list
// is ordered again by size, larger first, a later node before an earlier one of equal size (the
// place the insertion rule gives it: before the first node that is not larger). So what the page
// shows at each refresh is the size order, and the worker never blocks on the page.
//
// The nodes live in the tree's store (FileNodeStore), which the tree and every FileNodePtr of it
// share. The tree's own calls that make nodes serve one thread at a time; threads that make nodes
// at the same time each make them through a Builder of their own.
class FileNodeTree
{
public:
    // The tree of the folder at rootPath, whose nodes are system nodes (FileNode::isSystemFile) as
    // systemFolder says; nodes that join it from another tree (replaceContent) answer by this one.
    FileNodeTree(const QByteArray& rootPath, SystemFolder systemFolder);

    // The hidden root: its published children are the top-level list.
    const FileNodePtr& root() const { return m_root; }

    // ---- worker ----
    // A new node in holder's list, with its size (a folder starts at 0).
    FileNodePtr addChild(const FileNodePtr& holder, QByteArray name, bool isDirectory, quint64 size,
                         const ItemIdentity& identity);
    // The same for the walk, which holds its nodes plainly (the tree keeps them); name is copied.
    FileNode* addNode(FileNode& holder, const QByteArray& name, bool isDirectory, quint64 size,
                      const ItemIdentity& identity);
    // New nodes of one holder, made one by one and joined to its list together (one lock).
    class Chain
    {
    public:
        bool empty() const { return m_count == 0; }

    private:
        friend class FileNodeTree;
        FileNode* m_first = nullptr;
        FileNode* m_last = nullptr;
        size_t m_count = 0;
    };
    // A node of holder's, made and put on chain; it joins holder's list with join.
    FileNode* makeNode(FileNode& holder, const QByteArray& name, bool isDirectory, quint64 size,
                       const ItemIdentity& identity, Chain& chain);
    // The chain's nodes join holder's list (the next publish shows them); the chain is emptied.
    void join(FileNode& holder, Chain& chain);
    // count numbers in a row for nodes whose order is known before they are made (the top-level
    // entries, in the order listed); answers the first.
    quint64 reserveSequences(quint64 count);

    // One thread's making of nodes, beside other threads': its nodes come from an arena of its own
    // and take their numbers from a range of its own, in the order it makes them (so the nodes it
    // makes in one folder keep their order among equal sizes).
    class Builder
    {
    public:
        explicit Builder(FileNodeTree& tree) : m_tree(tree), m_arena(*tree.m_store) {}

        // As FileNodeTree::makeNode.
        FileNode* makeNode(FileNode& holder, const QByteArray& name, bool isDirectory, quint64 size,
                           const ItemIdentity& identity, Chain& chain);
        // A node that joins holder's list at once, with a number reserveSequences gave.
        FileNode* addNode(FileNode& holder, const QByteArray& name, bool isDirectory, quint64 size,
                          const ItemIdentity& identity, quint64 sequence);

    private:
        // Numbers are taken from the tree this many at a time.
        static constexpr quint64 SequenceRange = 4096;

        FileNodeTree& m_tree;
        FileNodeStore::Arena m_arena;
        quint64 m_nextSequence = 0;
        quint64 m_sequenceEnd = 0;
    };

    // Grows a folder's size by amount (its list is ordered again at the next publish).
    void addToSize(FileNode& folder, quint64 amount);
    // The walk of a folder has returned: it is finished, and its total joins its holder's size
    // unless the page has taken the folder out meanwhile. Answers the amount added.
    quint64 finishFolder(FileNode& folder);

    // ---- main thread ----
    // Whether a publish would change what the page shows.
    bool hasUnpublished() const;
    // Hands the pending nodes over and orders every noted list.
    void publish();
    // Takes a shown node out of the tree: it leaves its holder's list, and its size leaves the
    // sizes that counted it (its folder, and further up as long as each folder's walk had returned
    // and was added to the next); those lists are ordered again at the next publish.
    void removeNode(const FileNodePtr& node);
    // Replaces a shown folder's content with another tree's (a walk of the same folder made
    // later): the folder's children leave the tree, the other tree's top-level nodes become its
    // children at the next publish, its size becomes the other tree's total, and the sizes above
    // it change by the difference as far as they counted it. The other tree is left empty.
    void replaceContent(const FileNodePtr& folder, FileNodeTree& content);

private:
    void noteList(FileNode* holder);
    // Takes amount off the sizes above node that counted it (lock held).
    void shrinkAbove(FileNode* node, quint64 amount);
    struct Keyed {
        quint64 size;
        quint64 sequence;
        FileNode* node;
    };
    // Orders holder's published list, keyed through scratch.
    static void order(FileNode& holder, std::vector<Keyed>& scratch);
    // Appends node to a list linked through the nodes (a pending list, a chain).
    static void link(FileNode*& first, FileNode*& last, size_t& count, FileNode* node);
    // A new node joins holder's pending list.
    void attach(FileNode& holder, FileNode* node);
    // A node of another store, and everything below it, takes this store's mount table.
    void rehome(FileNode& node, const FileNodeStore& from);

    std::shared_ptr<FileNodeStore> m_store;
    FileNodePtr m_root;
    std::atomic<quint64> m_sequence{0};
    mutable std::mutex m_mutex;
    std::vector<FileNode*> m_noted; // holders whose lists change at the next publish
    std::vector<Keyed> m_keyed; // the publish's, kept from list to list
};
