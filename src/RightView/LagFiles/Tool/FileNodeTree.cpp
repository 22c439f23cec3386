/*
 * Keeps the node lists and sizes of a size tree in step between threads that add nodes and the one
 * that publishes. New nodes are linked through m_nextPending into their holder's pending list,
 * singly or as a prepared chain, and noteList queues the holder; publish then moves them into the
 * children vector and sorts it. One mutex guards the lists and the noted queue, while sizes are
 * atomics that can grow outside it. A folder's total climbs one level when finishFolder runs, and
 * removal and replacement follow the same finished flags to correct the sizes above.
 */
#include "RightView/LagFiles/Tool/FileNodeTree.h"

#include "RightView/LagFiles/Tool/FileNodeStore.h"

#include <algorithm>

FileNodeTree::FileNodeTree(const QByteArray& rootPath, SystemFolder systemFolder)
    : m_store(std::make_shared<FileNodeStore>(rootPath, std::move(systemFolder)))
{
    // The root has no holder, and this null holder is what ends every climb towards the top. It
    // takes number 0, since reserveSequences starts at 1.
    m_root = FileNodePtr(m_store, m_store->makeNode(nullptr, nullptr, 0, true, ItemIdentity{}, 0));
}

// The exchange on m_listDirty keeps a holder in m_noted at most once between publishes. A null
// holder is ignored, so callers can pass a node's m_holder unchecked.
void FileNodeTree::noteList(FileNode* holder)
{
    // Called with the lock held.
    if (!holder || holder->m_listDirty.exchange(true))
        return;
    m_noted.push_back(holder);
}

void FileNodeTree::link(FileNode*& first, FileNode*& last, size_t& count, FileNode* node)
{
    // A node moved from another tree still carries the link of its former pending list; left in
    // place, it would lead a walk of this list into foreign nodes.
    node->m_nextPending = nullptr;
    if (last)
        last->m_nextPending = node;
    else
        first = node;
    last = node;
    ++count;
}

void FileNodeTree::attach(FileNode& holder, FileNode* node)
{
    FileNodeFolder* lists = holder.lists();
    if (!lists)
        return; // a file holds nothing: the node stays out of every list
    std::lock_guard lock(m_mutex);
    link(lists->pendingFirst, lists->pendingLast, lists->pendingCount, node);
    noteList(&holder);
}

// fetch_add answers the old counter, hence the + 1: with the counter at 0, a request for 3 gives 1
// and reserves 1 to 3, and the next request starts at 4.
quint64 FileNodeTree::reserveSequences(quint64 count) { return m_sequence.fetch_add(count) + 1; }

FileNode* FileNodeTree::addNode(FileNode& holder, const QByteArray& name, bool isDirectory, quint64 size,
                                const ItemIdentity& identity)
{
    FileNode* node = m_store->makeNode(&holder, name.constData(), size_t(name.size()), isDirectory, identity,
                                       reserveSequences(1));
    // Stored before attach, whose lock makes the value visible to the publishing thread, so
    // relaxed order is enough.
    node->m_size.store(size, std::memory_order_relaxed);
    attach(holder, node);
    return node;
}

FileNode* FileNodeTree::makeNode(FileNode& holder, const QByteArray& name, bool isDirectory, quint64 size,
                                 const ItemIdentity& identity, Chain& chain)
{
    FileNode* node = m_store->makeNode(&holder, name.constData(), size_t(name.size()), isDirectory, identity,
                                       reserveSequences(1));
    node->m_size.store(size, std::memory_order_relaxed);
    // The chain belongs to the calling thread, so no lock is taken until join.
    link(chain.m_first, chain.m_last, chain.m_count, node);
    return node;
}

FileNode* FileNodeTree::Builder::makeNode(FileNode& holder, const QByteArray& name, bool isDirectory, quint64 size,
                                          const ItemIdentity& identity, Chain& chain)
{
    // Both bounds start at 0, so the first node fetches a range. If that range starts at 1, the
    // end is 4097 and numbers 1 to 4096 are used before the next fetch. Numbers left over at the
    // end are harmless gaps, as order only compares them.
    if (m_nextSequence == m_sequenceEnd) {
        m_nextSequence = m_tree.reserveSequences(SequenceRange);
        m_sequenceEnd = m_nextSequence + SequenceRange;
    }
    FileNode* node = m_arena.makeNode(&holder, name.constData(), size_t(name.size()), isDirectory, identity,
                                      m_nextSequence++);
    node->m_size.store(size, std::memory_order_relaxed);
    link(chain.m_first, chain.m_last, chain.m_count, node);
    return node;
}

FileNode* FileNodeTree::Builder::addNode(FileNode& holder, const QByteArray& name, bool isDirectory, quint64 size,
                                         const ItemIdentity& identity, quint64 sequence)
{
    FileNode* node =
        m_arena.makeNode(&holder, name.constData(), size_t(name.size()), isDirectory, identity, sequence);
    node->m_size.store(size, std::memory_order_relaxed);
    m_tree.attach(holder, node);
    return node;
}

void FileNodeTree::join(FileNode& holder, Chain& chain)
{
    if (chain.empty())
        return;
    FileNodeFolder* lists = holder.lists();
    if (lists) {
        std::lock_guard lock(m_mutex);
        // The whole chain is spliced on by its two ends, so the time under the lock does not
        // depend on its length.
        if (lists->pendingLast)
            lists->pendingLast->m_nextPending = chain.m_first;
        else
            lists->pendingFirst = chain.m_first;
        lists->pendingLast = chain.m_last;
        lists->pendingCount += chain.m_count;
        noteList(&holder);
    }
    // Emptied even when holder is a file and the nodes join no list; a chain kept after joining
    // would link its nodes a second time.
    chain = Chain();
}

FileNodePtr FileNodeTree::addChild(const FileNodePtr& holder, QByteArray name, bool isDirectory, quint64 size,
                                   const ItemIdentity& identity)
{
    FileNode* node = addNode(*holder, name, isDirectory, size, identity);
    return FileNodePtr(m_store, node);
}

void FileNodeTree::addToSize(FileNode& folder, quint64 amount)
{
    if (amount == 0)
        return;
    folder.m_size.fetch_add(amount, std::memory_order_relaxed);
    // The folder's size decides its place in its holder's list, so the holder is noted, not the
    // folder. The unlocked check spares the mutex when the holder is already noted.
    FileNode* holder = folder.m_holder;
    if (holder && !holder->m_listDirty.load(std::memory_order_relaxed)) {
        std::lock_guard lock(m_mutex);
        noteList(holder);
    }
}

quint64 FileNodeTree::finishFolder(FileNode& folder)
{
    FileNode* holder = folder.m_holder;
    // The lock orders this against removeNode: either the folder is detached first and adds
    // nothing here, or it is finished first and removeNode takes its total back.
    std::lock_guard lock(m_mutex);
    folder.m_finished.store(true);
    if (folder.m_detached.load() || !holder)
        return 0;
    const quint64 amount = folder.size();
    if (amount > 0) {
        // Only the direct holder grows. A folder of 300 brings a holder of 500 to 800, and the
        // folder above that one sees the 800 when the holder itself finishes.
        holder->m_size.fetch_add(amount, std::memory_order_relaxed);
        noteList(holder->m_holder);
    }
    noteList(holder);
    return amount;
}

bool FileNodeTree::hasUnpublished() const
{
    std::lock_guard lock(m_mutex);
    return !m_noted.empty();
}

// Sizes are copied before sorting because other threads may grow them meanwhile; a key changing
// under std::sort would break its ordering rules. The size shown is the same copy, so it agrees
// with the row. Sizes 50 (number 3), 80 (number 1) and 50 (number 7) become 80, 50 (7), 50 (3) in
// rows 0 to 2.
void FileNodeTree::order(FileNode& holder, std::vector<Keyed>& keyed)
{
    std::vector<FileNode*>& children = holder.lists()->children;
    keyed.clear();
    keyed.reserve(children.size());
    for (FileNode* child : children)
        keyed.push_back({child->size(), child->m_sequence, child});
    // Larger first; of equal sizes the later node first, as the insertion rule places it.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.size != b.size ? a.size > b.size : a.sequence > b.sequence;
    });
    for (size_t i = 0; i < keyed.size(); ++i) {
        keyed[i].node->m_row = int(i);
        keyed[i].node->setShownSize(keyed[i].size);
        children[i] = keyed[i].node;
    }
}

void FileNodeTree::publish()
{
    std::vector<FileNode*> noted;
    std::lock_guard lock(m_mutex);
    noted.swap(m_noted);
    for (FileNode* holder : noted) {
        // Cleared before the sizes are read, so growth that arrives during the sort can note the
        // holder again for the next publish.
        holder->m_listDirty.store(false);
        FileNodeFolder& folder = *holder->lists();
        folder.children.reserve(folder.children.size() + folder.pendingCount);
        for (FileNode* child = folder.pendingFirst; child; child = child->m_nextPending)
            folder.children.push_back(child);
        folder.pendingFirst = folder.pendingLast = nullptr;
        folder.pendingCount = 0;
        order(*holder, m_keyed);
    }
}

void FileNodeTree::removeNode(const FileNodePtr& node)
{
    FileNode* holder = node->m_holder;
    std::lock_guard lock(m_mutex);
    // A second removal of the same node stops here, so its size is taken off once.
    if (!holder || node->m_detached.exchange(true))
        return;
    std::vector<FileNode*>& list = holder->lists()->children;
    const auto it = std::find(list.begin(), list.end(), node.get());
    if (it != list.end()) {
        list.erase(it);
        // Rows match positions in the vector again at once, without waiting for the next publish.
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->m_row = int(i);
    }
    node->m_row = -1;
    shrinkAbove(node.get(), node->size());
    noteList(holder);
}

void FileNodeTree::shrinkAbove(FileNode* node, quint64 amount)
{
    // Up the chain of sizes that counted it: a node counts in its holder once it is finished, and
    // a folder's size counts further up only once its own walk has returned.
    FileNode* counted = node;
    // Example: a finished node of 300 lies in finished B (1000), which lies in unfinished C
    // (5000). B drops to 700 and C to 4700, then the climb stops because C has not been added to
    // its holder.
    while (amount > 0 && counted->m_finished.load()) {
        FileNode* above = counted->m_holder;
        if (!above)
            break;
        const quint64 was = above->m_size.load();
        // The unsigned size must not wrap below zero. Between the load and the subtraction
        // addToSize can only raise it, so the smaller of the two stays valid.
        above->m_size.fetch_sub(std::min(was, amount));
        noteList(above->m_holder);
        if (above->m_isRoot)
            break;
        counted = above;
    }
}

// m_mount is an index into one store's table, so it is translated through the device and mount id
// it stands for. Pending nodes are visited as well as published ones.
void FileNodeTree::rehome(FileNode& node, const FileNodeStore& from)
{
    const auto [device, mountId] = from.mount(node.m_mount);
    node.m_mount = m_store->mountIndex(device, mountId);
    if (FileNodeFolder* lists = node.lists()) {
        for (FileNode* child : lists->children)
            rehome(*child, from);
        for (FileNode* child = lists->pendingFirst; child; child = child->m_nextPending)
            rehome(*child, from);
    }
}

void FileNodeTree::replaceContent(const FileNodePtr& folder, FileNodeTree& content)
{
    if (!folder->lists())
        return;
    // Comes before the locks because publish takes content's mutex itself. It also moves the
    // pending nodes into children, the only list the transfer below reads. content must be another
    // tree, as one std::mutex cannot be locked twice by a thread.
    content.publish();
    std::lock_guard lock(m_mutex);
    std::lock_guard contentLock(content.m_mutex);
    FileNodeFolder& lists = *folder->lists();
    for (FileNode* child : lists.children) {
        // A detached folder whose walk is still running adds nothing to this folder when
        // finishFolder is called for it.
        child->m_detached.store(true);
        child->m_row = -1;
    }
    for (FileNode* child = lists.pendingFirst; child; child = child->m_nextPending) {
        child->m_detached.store(true);
        child->m_row = -1;
    }
    lists.children.clear();
    lists.pendingFirst = lists.pendingLast = nullptr;
    lists.pendingCount = 0;
    // The other tree's nodes join this one: its store lives as long as this tree's, and their
    // devices and mounts are this store's from now on.
    m_store->adopt(content.m_store);
    FileNode& other = *content.m_root;
    FileNodeFolder& otherLists = *other.lists();
    for (FileNode* child : otherLists.children) {
        rehome(*child, *content.m_store);
        child->m_holder = folder.get();
        child->m_row = -1;
        link(lists.pendingFirst, lists.pendingLast, lists.pendingCount, child);
    }
    otherLists.children.clear();
    // Only the difference travels upwards: from 500 to 200 takes 300 off the sizes above, from 500
    // to 800 adds 300. Both directions stop at the first folder that is not finished.
    const quint64 was = folder->size();
    const quint64 now = other.size();
    folder->m_size.store(now);
    if (now < was) {
        shrinkAbove(folder.get(), was - now);
    } else if (now > was) {
        for (FileNode* counted = folder.get(); counted->m_finished.load();) {
            FileNode* above = counted->m_holder;
            if (!above)
                break;
            above->m_size.fetch_add(now - was);
            noteList(above->m_holder);
            if (above->m_isRoot)
                break;
            counted = above;
        }
    }
    // The folder has new pending nodes, and its changed size may move it within its holder's list,
    // so both lists are noted.
    noteList(folder.get());
    noteList(folder->m_holder);
}
