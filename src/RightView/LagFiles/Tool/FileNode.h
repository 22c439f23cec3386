#pragma once

#include "Platform/ItemIdentity.h"
#include "Platform/ListedItem.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

class FileNode;
class FileNodeStore;
using FileNodePtr = std::shared_ptr<FileNode>;

// A published list of children, largest first: a view of the list the node holds (main thread),
// whose entries are handed out as FileNodePtr. It follows the list: what a publish changes shows
// through a view taken before it.
class FileNodeList
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = FileNodePtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const FileNodePtr*;
        using reference = FileNodePtr;

        const_iterator() = default;
        explicit const_iterator(FileNode* const* at) : m_at(at) {}
        FileNodePtr operator*() const;
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }
        bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }

    private:
        FileNode* const* m_at = nullptr;
    };

    FileNodeList() = default;
    explicit FileNodeList(const std::vector<FileNode*>* list) : m_list(list) {}

    size_t size() const { return m_list ? m_list->size() : 0; }
    bool empty() const { return size() == 0; }
    FileNodePtr operator[](size_t index) const;
    // As operator[], out of range an exception.
    FileNodePtr at(size_t index) const;
    FileNodePtr front() const { return (*this)[0]; }
    FileNodePtr back() const { return (*this)[size() - 1]; }
    // The node at index without taking a share of it.
    FileNode* nodeAt(size_t index) const { return (*m_list)[index]; }
    const_iterator begin() const { return const_iterator(m_list ? m_list->data() : nullptr); }
    const_iterator end() const { return const_iterator(m_list ? m_list->data() + m_list->size() : nullptr); }
    // A copy of the list as it is now.
    operator std::vector<FileNodePtr>() const;

private:
    const std::vector<FileNode*>* m_list = nullptr;
};

// What only a folder has: its lists (kept right after its node). The root's also names the store
// of its tree.
struct FileNodeFolder {
    std::vector<FileNode*> children; // published, largest first (main thread)
    FileNode* pendingFirst = nullptr; // the worker's new children, not yet shown (the tree's lock)
    FileNode* pendingLast = nullptr;
    size_t pendingCount = 0;
    quint64 shownSize = 0; // the folder's size at the last publish (main thread)
    FileNodeStore* store = nullptr; // the root's only
    FileNodeFolder* nextMade = nullptr; // the store's chain of every folder's lists, to destroy them
};

// What the page keeps for a few nodes only (main thread).
struct FileNodeMarks {
    QRectF checkBoxRect;
    QString removalNote;
    qint32 buttonState = 0;
};

// One file or folder of the large-file finder's size tree.
//
// The scan's worker makes the nodes and grows their sizes; the page reads them on the main thread.
// A node lives as long as its tree's store (FileNodeStore), which every FileNodePtr of the tree
// shares: a node the page has dropped lives on while the worker (paused, say) still holds it. What
// both sides touch is atomic (the size and the flags); the lists of children the page shows are the
// published ones, which only the main thread reads and changes (FileNodeTree hands the worker's new
// nodes over on each publish).
//
// A node keeps its name, not its path: its path is its folder's path with its name appended, built
// when asked. The hidden root node of a scan holds the chosen folder's path, and its children are
// the top-level entries, which have no father.
class FileNode
{
public:
    FileNode(const FileNode&) = delete;
    FileNode& operator=(const FileNode&) = delete;

    QString name() const;
    // The name as the file system gave it (a copy).
    QByteArray nameBytes() const;
    QByteArray pathBytes() const;
    QString path() const;
    // The last component of the path.
    QString displayName() const;
    bool isDirectory() const { return m_isDirectory; }
    // Asked of its tree's SystemFolder for the path at each query: the node is a system path (the
    // table's, the home or its Library) or a folder that holds one. Such a node has no check box, no
    // rule checks it and it is never removed; it may be entered, and what lies inside it may be
    // checked.
    bool isSystemFile() const;

    // The folder that holds the node; none for a top-level entry.
    FileNodePtr father() const;
    // The node whose list holds this one: the father, or the scan's root for a top-level entry.
    FileNodePtr holder() const;
    bool isScanRoot() const { return m_isRoot; }
    // This node as a FileNodePtr, sharing its tree's store.
    FileNodePtr shared_from_this() const;

    // The published children, largest first (main thread).
    FileNodeList children() const;
    // The published child at row, without taking a share of it (main thread).
    FileNode* childAt(size_t row) const { return lists()->children[row]; }
    // The node's place in its holder's published list; -1 while it is not shown.
    int row() const { return m_row; }

    // Check box: 0 unchecked, 1 checked, 2 partly checked (main thread).
    qint64 state() const { return m_state; }
    void setState(qint64 state) { m_state = qint8(state); }
    bool isExpand() const { return m_isExpand; }
    void setIsExpand(bool expand) { m_isExpand = expand; }
    qint32 isButtonState() const;
    void setIsButtonState(qint32 state);
    QRectF checkBoxRect() const;
    void setCheckBoxRect(const QRectF& rect);
    // Why a removal kept this node ("" when none did; main thread).
    QString removalNote() const;
    void setRemovalNote(const QString& note);

    // Logical bytes: a file's own size; a folder's running, then final, total of the files below it.
    quint64 size() const { return m_size.load(std::memory_order_relaxed); }
    void setSize(quint64 size) { m_size.store(size, std::memory_order_relaxed); }
    // The size at the last publish, the one the published order rests on (main thread).
    quint64 shownSize() const;

    // The entry as the scan met it, for its removal.
    ItemIdentity identity() const;
    ListedItem listedItem() const { return ListedItem(pathBytes(), identity()); }
    // The order of creation within a scan: among equal sizes the later node comes first.
    quint64 sequence() const { return m_sequence; }
    // The walk of a folder has returned (a file is finished when made).
    bool isFinished() const { return m_finished.load(); }
    // The page has taken the node out of the tree.
    bool isDetached() const { return m_detached.load(); }

    // The platform's ordering of this node against another, larger first: -1 when this node goes
    // first (it is larger), 1 when the other does, 0 for equal sizes.
    int compareSize(const FileNode& other) const;
    // Orders the published children by compareSize, and their children, down the whole tree.
    void decendingSort();

private:
    friend class FileNodeTree;
    friend class FileNodeStore;

    // Made by the store, which places a folder's lists and then the name right after the node.
    FileNode(FileNode* holder, quint16 nameSize, bool isDirectory, quint32 mount, const ItemIdentity& identity,
             quint64 sequence);
    // A folder's lists; none for a file.
    FileNodeFolder* lists() const;
    const char* nameData() const;
    // The scan's root, and its store.
    const FileNode* top() const;
    FileNodeStore& store() const;
    FileNodeMarks& marks();
    // Records the size the published order rests on (main thread).
    void setShownSize(quint64 size);

    FileNode* m_holder = nullptr;
    FileNode* m_nextPending = nullptr; // in the holder's pending list (the tree's lock)
    std::atomic<quint64> m_size{0};
    quint64 m_inode = 0;
    quint32 m_sequence = 0;
    qint32 m_row = -1; // main thread
    quint32 m_mount = 0; // the device and mount, in the store's table
    quint16 m_nameSize = 0; // the root's name is its store's
    quint8 m_type = 0; // the file-type bits of the mode, shifted down
    qint8 m_state = 0; // main thread
    bool m_isDirectory = true;
    bool m_isRoot = false;
    bool m_isExpand = false; // main thread
    bool m_hasMarks = false; // main thread
    bool m_wasShown = false; // a publish has placed it (main thread): a file's shown size is its size
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_detached{false};
    // Set when the holder's published list needs the next publish (new children or new sizes).
    std::atomic<bool> m_listDirty{false};
};
