#include "RightView/LagFiles/Tool/FileNodeTree.h"

#include <algorithm>

FileNodeTree::FileNodeTree(const QByteArray& rootPath) : m_root(FileNode::makeRoot(rootPath)) {}

void FileNodeTree::noteList(FileNode* holder)
{
    // Called with the lock held.
    if (!holder || holder->m_listDirty.exchange(true))
        return;
    m_noted.push_back(holder->shared_from_this());
}

FileNodePtr FileNodeTree::addChild(const FileNodePtr& holder, QByteArray name, bool isDirectory, quint64 size,
                                   const ItemIdentity& identity)
{
    auto node = std::make_shared<FileNode>(std::move(name), isDirectory, holder, identity, ++m_sequence);
    node->m_size.store(size, std::memory_order_relaxed);
    std::lock_guard lock(m_mutex);
    holder->m_pending.push_back(node);
    noteList(holder.get());
    return node;
}

void FileNodeTree::addToSize(FileNode& folder, quint64 amount)
{
    if (amount == 0)
        return;
    folder.m_size.fetch_add(amount, std::memory_order_relaxed);
    FileNodePtr holder = folder.holder();
    if (holder && !holder->m_listDirty.load(std::memory_order_relaxed)) {
        std::lock_guard lock(m_mutex);
        noteList(holder.get());
    }
}

quint64 FileNodeTree::finishFolder(FileNode& folder)
{
    FileNodePtr holder = folder.holder();
    std::lock_guard lock(m_mutex);
    auto& node = folder;
    node.m_finished.store(true);
    if (node.m_detached.load() || !holder)
        return 0;
    const quint64 amount = node.size();
    if (amount > 0) {
        holder->m_size.fetch_add(amount, std::memory_order_relaxed);
        if (FileNodePtr above = holder->holder())
            noteList(above.get());
    }
    noteList(holder.get());
    return amount;
}

bool FileNodeTree::hasUnpublished() const
{
    std::lock_guard lock(m_mutex);
    return !m_noted.empty();
}

void FileNodeTree::order(FileNode& holder)
{
    struct Keyed {
        quint64 size;
        quint64 sequence;
        FileNodePtr node;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(holder.m_children.size());
    for (FileNodePtr& child : holder.m_children)
        keyed.push_back({child->size(), child->m_sequence, std::move(child)});
    // Larger first; of equal sizes the later node first, as the insertion rule places it.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.size != b.size ? a.size > b.size : a.sequence > b.sequence;
    });
    for (size_t i = 0; i < keyed.size(); ++i) {
        keyed[i].node->m_row = int(i);
        keyed[i].node->m_shownSize = keyed[i].size;
        holder.m_children[i] = std::move(keyed[i].node);
    }
}

void FileNodeTree::publish()
{
    std::vector<FileNodePtr> noted;
    std::lock_guard lock(m_mutex);
    noted.swap(m_noted);
    for (const FileNodePtr& holder : noted) {
        holder->m_listDirty.store(false);
        for (FileNodePtr& child : holder->m_pending)
            holder->m_children.push_back(std::move(child));
        holder->m_pending.clear();
        order(*holder);
    }
}

void FileNodeTree::removeNode(const FileNodePtr& node)
{
    FileNodePtr holder = node->holder();
    std::lock_guard lock(m_mutex);
    if (!holder || node->m_detached.exchange(true))
        return;
    auto& list = holder->m_children;
    const auto it = std::find(list.begin(), list.end(), node);
    if (it != list.end()) {
        list.erase(it);
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->m_row = int(i);
    }
    node->m_row = -1;
    shrinkAbove(node, node->size());
    noteList(holder.get());
}

void FileNodeTree::shrinkAbove(const FileNodePtr& node, quint64 amount)
{
    // Up the chain of sizes that counted it: a node counts in its holder once it is finished, and
    // a folder's size counts further up only once its own walk has returned.
    FileNodePtr counted = node;
    while (amount > 0 && counted->m_finished.load()) {
        FileNodePtr above = counted->holder();
        if (!above)
            break;
        const quint64 was = above->m_size.load();
        above->m_size.fetch_sub(std::min(was, amount));
        if (FileNodePtr further = above->holder())
            noteList(further.get());
        if (above->m_isRoot)
            break;
        counted = above;
    }
}

void FileNodeTree::replaceContent(const FileNodePtr& folder, FileNodeTree& content)
{
    content.publish();
    std::lock_guard lock(m_mutex);
    std::lock_guard contentLock(content.m_mutex);
    for (std::vector<FileNodePtr>* list : {&folder->m_children, &folder->m_pending})
        for (const FileNodePtr& child : *list) {
            child->m_detached.store(true);
            child->m_row = -1;
        }
    folder->m_children.clear();
    folder->m_pending.clear();
    FileNode& other = *content.m_root;
    for (FileNodePtr& child : other.m_children) {
        child->m_holder = folder;
        child->m_row = -1;
        folder->m_pending.push_back(std::move(child));
    }
    other.m_children.clear();
    const quint64 was = folder->size();
    const quint64 now = other.size();
    folder->m_size.store(now);
    if (now < was) {
        shrinkAbove(folder, was - now);
    } else if (now > was) {
        for (FileNodePtr counted = folder; counted->m_finished.load();) {
            FileNodePtr above = counted->holder();
            if (!above)
                break;
            above->m_size.fetch_add(now - was);
            if (FileNodePtr further = above->holder())
                noteList(further.get());
            if (above->m_isRoot)
                break;
            counted = above;
        }
    }
    noteList(folder.get());
    if (FileNodePtr holder = folder->holder())
        noteList(holder.get());
}
