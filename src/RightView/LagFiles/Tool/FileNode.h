#pragma once

#include "Platform/ItemIdentity.h"
#include "Platform/ListedItem.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

class FileNode;
using FileNodePtr = std::shared_ptr<FileNode>;

// One file or folder of the large-file finder's size tree.
//
// The scan's worker makes the nodes and grows their sizes; the page reads them on the main thread.
// Nodes are shared: a node the page has dropped lives on while the worker (paused, say) still holds
// it. What both sides touch is atomic (the size and the flags); the lists of children the page
// shows are the published ones, which only the main thread reads and changes (FileNodeTree hands the
// worker's new nodes over on each publish).
//
// A node's path is its folder's path with its name appended; the hidden root node of a scan holds
// the chosen folder's path, and its children are the top-level entries, which have no father.
class FileNode : public std::enable_shared_from_this<FileNode>
{
public:
    // The root of a scan: the chosen folder, holding the top-level list.
    static FileNodePtr makeRoot(const QByteArray& path);
    FileNode(QByteArray name, bool isDirectory, const FileNodePtr& holder, const ItemIdentity& identity,
             quint64 sequence);

    QString name() const;
    const QByteArray& nameBytes() const { return m_name; }
    QByteArray pathBytes() const;
    QString path() const;
    // The last component of the path.
    QString displayName() const;
    bool isDirectory() const { return m_isDirectory; }
    // Asked of SystemFolder for the path at each query: the node is a system path (the table's, the
    // home or its Library) or a folder that holds one. Such a node has no check box, no rule checks
    // it and it is never removed; it may be entered, and what lies inside it may be checked.
    bool isSystemFile() const;

    // The folder that holds the node; none for a top-level entry.
    FileNodePtr father() const;
    // The node whose list holds this one: the father, or the scan's root for a top-level entry.
    FileNodePtr holder() const { return m_holder.lock(); }
    bool isScanRoot() const { return m_isRoot; }

    // The published children, largest first (main thread).
    const std::vector<FileNodePtr>& children() const { return m_children; }
    // The node's place in its holder's published list; -1 while it is not shown.
    int row() const { return m_row; }

    // Check box: 0 unchecked, 1 checked, 2 partly checked (main thread).
    qint64 state() const { return m_state; }
    void setState(qint64 state) { m_state = state; }
    bool isExpand() const { return m_isExpand; }
    void setIsExpand(bool expand) { m_isExpand = expand; }
    qint32 isButtonState() const { return m_isButtonState; }
    void setIsButtonState(qint32 state) { m_isButtonState = state; }
    QRectF checkBoxRect() const { return m_checkBoxRect; }
    void setCheckBoxRect(const QRectF& rect) { m_checkBoxRect = rect; }
    // Why a removal kept this node ("" when none did; main thread).
    QString removalNote() const { return m_removalNote; }
    void setRemovalNote(const QString& note) { m_removalNote = note; }

    // Logical bytes: a file's own size; a folder's running, then final, total of the files below it.
    quint64 size() const { return m_size.load(std::memory_order_relaxed); }
    void setSize(quint64 size) { m_size.store(size, std::memory_order_relaxed); }
    // The size at the last publish, the one the published order rests on (main thread).
    quint64 shownSize() const { return m_shownSize; }

    // The entry as the scan met it, for its removal.
    const ItemIdentity& identity() const { return m_identity; }
    ListedItem listedItem() const { return ListedItem(pathBytes(), m_identity); }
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

    QByteArray m_name; // the root: the chosen folder's path
    bool m_isDirectory = true;
    bool m_isRoot = false;
    std::weak_ptr<FileNode> m_holder;
    ItemIdentity m_identity;
    quint64 m_sequence = 0;

    std::atomic<quint64> m_size{0};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_detached{false};
    // Set when the holder's published list needs the next publish (new children or new sizes).
    std::atomic<bool> m_listDirty{false};

    // The worker's new children, not yet shown (FileNodeTree's lock).
    std::vector<FileNodePtr> m_pending;

    // Main thread.
    std::vector<FileNodePtr> m_children;
    int m_row = -1;
    quint64 m_shownSize = 0;
    qint64 m_state = 0;
    bool m_isExpand = false;
    qint32 m_isButtonState = 0;
    QRectF m_checkBoxRect;
    QString m_removalNote;
};
