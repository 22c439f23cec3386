/*
 * Answers a node's questions about itself from the bytes placed behind it: a folder's lists come
 * first, then the name, and the node keeps no pointer to either. What a whole tree shares, such as
 * the chosen path, the mount table and the marks, is found by climbing the holders to the root,
 * whose lists name the store. Pointers given out share that store, so holding one keeps the memory
 * of every node in the tree. Sorting settles the published order, and with it the rows and the
 * shown sizes.
 */
#include "RightView/LagFiles/Tool/FileNode.h"

#include "RightView/LagFiles/Tool/FileNodeStore.h"

#include <QFile>
#include <algorithm>
#include <new>
#include <stdexcept>
#include <sys/stat.h>

FileNodePtr FileNodeList::const_iterator::operator*() const { return (*m_at)->shared_from_this(); }

FileNodePtr FileNodeList::operator[](size_t index) const { return (*m_list)[index]->shared_from_this(); }

FileNodePtr FileNodeList::at(size_t index) const
{
    if (index >= size())
        throw std::out_of_range("FileNodeList::at");
    return (*this)[index];
}

FileNodeList::operator std::vector<FileNodePtr>() const
{
    std::vector<FileNodePtr> copy;
    copy.reserve(size());
    for (size_t i = 0; i < size(); ++i)
        copy.push_back((*this)[i]);
    return copy;
}

// The type bits of the mode fit in four bits once shifted: a regular file's 0100000 becomes 8, a
// folder's 0040000 becomes 4.
FileNode::FileNode(FileNode* holder, quint16 nameSize, bool isDirectory, quint32 mount, const ItemIdentity& identity,
                   quint64 sequence)
    : m_holder(holder), m_inode(identity.inode), m_sequence(quint32(sequence)), m_mount(mount), m_nameSize(nameSize),
      m_type(quint8((identity.type & S_IFMT) >> 12)), m_isDirectory(isDirectory), m_isRoot(holder == nullptr)
{
    m_finished.store(!isDirectory, std::memory_order_relaxed);
}

FileNodeFolder* FileNode::lists() const
{
    if (!m_isDirectory)
        return nullptr;
    // The offset must match the one makeNode builds the lists at. They are an object of their own
    // past the node's end, hence the launder.
    char* after = reinterpret_cast<char*>(const_cast<FileNode*>(this)) + sizeof(FileNode);
    return std::launder(reinterpret_cast<FileNodeFolder*>(after));
}

const char* FileNode::nameData() const
{
    if (m_isRoot)
        return store().rootPath().constData();
    return reinterpret_cast<const char*>(this) + sizeof(FileNode) + (m_isDirectory ? sizeof(FileNodeFolder) : 0);
}

const FileNode* FileNode::top() const
{
    const FileNode* node = this;
    while (node->m_holder)
        node = node->m_holder;
    return node;
}

// Works from any node because the root is a folder and its lists carry the store; the cost is one
// step per level.
FileNodeStore& FileNode::store() const { return *top()->lists()->store; }

QByteArray FileNode::nameBytes() const
{
    if (m_isRoot)
        return store().rootPath();
    return QByteArray(nameData(), qsizetype(m_nameSize));
}

QString FileNode::name() const
{
    if (m_isRoot)
        return QFile::decodeName(store().rootPath());
    // The raw view copies nothing and lives only for this call; decodeName builds a string of its
    // own.
    return QFile::decodeName(QByteArray::fromRawData(nameData(), qsizetype(m_nameSize)));
}

ItemIdentity FileNode::identity() const
{
    const auto [device, mountId] = store().mount(m_mount);
    // Undoes the constructor's shift, so 8 becomes 0100000 again; permission bits were not kept
    // and come back as zero.
    return ItemIdentity{device, m_inode, mountId, mode_t(mode_t(m_type) << 12)};
}

QByteArray FileNode::pathBytes() const
{
    // The root's path, then the names from the top down, each after a "/": the chosen folder "/"
    // gives "/usr", never "//usr".
    const FileNode* chain[256];
    // Up to 256 levels need no allocation here; deeper ancestors go on in this vector.
    std::vector<const FileNode*> deeper;
    size_t depth = 0;
    qsizetype length = 0;
    const FileNode* root = this;
    for (; root->m_holder; root = root->m_holder) {
        if (depth < std::size(chain))
            chain[depth] = root;
        else
            deeper.push_back(root);
        ++depth;
        // One more byte for the slash before each name.
        length += qsizetype(root->m_nameSize) + 1;
    }
    const QByteArray& rootPath = root->lists()->store->rootPath();
    if (depth == 0)
        return rootPath;
    QByteArray path;
    path.reserve(rootPath.size() + length);
    path.append(rootPath);
    // The chain was filled from the node upwards, so it is read backwards: with 300 levels, i =
    // 299 takes deeper[43], the entry just below the root. For root "/a" and names "b" and "c", 2
    // + 4 bytes are reserved for "/a/b/c".
    for (size_t i = depth; i-- > 0;) {
        const FileNode* node = i < std::size(chain) ? chain[i] : deeper[i - std::size(chain)];
        if (!path.endsWith('/'))
            path += '/';
        path.append(node->nameData(), qsizetype(node->m_nameSize));
    }
    return path;
}

QString FileNode::path() const { return QFile::decodeName(pathBytes()); }

QString FileNode::displayName() const
{
    if (!m_isRoot && m_nameSize > 0)
        return name();
    const QString full = path();
    const qsizetype slash = full.lastIndexOf(QLatin1Char('/'));
    // A root of "/data/film" shows "film"; for "/" nothing follows the slash, so the whole path is
    // shown.
    return slash >= 0 && slash + 1 < full.size() ? full.mid(slash + 1) : full;
}

bool FileNode::isSystemFile() const { return store().systemFolder().holdsSystemPath(path()); }

FileNodePtr FileNode::shared_from_this() const
{
    // Shares the store's count while pointing at the node, which has no count of its own. The
    // store must itself be held by a shared_ptr.
    return FileNodePtr(store().shared_from_this(), const_cast<FileNode*>(this));
}

FileNodePtr FileNode::holder() const { return m_holder ? m_holder->shared_from_this() : FileNodePtr(); }

FileNodePtr FileNode::father() const
{
    return m_holder && !m_holder->m_isRoot ? m_holder->shared_from_this() : FileNodePtr();
}

FileNodeList FileNode::children() const
{
    const FileNodeFolder* folder = lists();
    return FileNodeList(folder ? &folder->children : nullptr);
}

FileNodeMarks& FileNode::marks()
{
    // The getters test this flag to skip the map lookup, and then use findMarks' result unchecked,
    // so the flag may be set only together with making the entry.
    m_hasMarks = true;
    return store().marks(this);
}

qint32 FileNode::isButtonState() const { return m_hasMarks ? store().findMarks(this)->buttonState : 0; }

void FileNode::setIsButtonState(qint32 state) { marks().buttonState = state; }

QRectF FileNode::checkBoxRect() const { return m_hasMarks ? store().findMarks(this)->checkBoxRect : QRectF(); }

void FileNode::setCheckBoxRect(const QRectF& rect) { marks().checkBoxRect = rect; }

QString FileNode::removalNote() const { return m_hasMarks ? store().findMarks(this)->removalNote : QString(); }

void FileNode::setRemovalNote(const QString& note) { marks().removalNote = note; }

quint64 FileNode::shownSize() const
{
    if (const FileNodeFolder* folder = lists())
        return folder->shownSize;
    // A file keeps no second size: before its first publish it counts as 0.
    return m_wasShown ? size() : 0;
}

void FileNode::setShownSize(quint64 size)
{
    if (FileNodeFolder* folder = lists())
        folder->shownSize = size;
    m_wasShown = true;
}

int FileNode::compareSize(const FileNode& other) const
{
    const quint64 mine = size();
    const quint64 theirs = other.size();
    // Compared rather than subtracted, since a difference of unsigned sizes would wrap below zero.
    return mine > theirs ? -1 : (mine < theirs ? 1 : 0);
}

void FileNode::decendingSort()
{
    FileNodeFolder* folder = lists();
    if (!folder)
        return;
    // Each size is read once, up front. The worker may raise a folder's size during the sort, and
    // a comparison that read it afresh could contradict itself.
    std::vector<std::pair<quint64, FileNode*>> keyed;
    std::vector<FileNode*>& children = folder->children;
    keyed.reserve(children.size());
    for (FileNode* child : children)
        keyed.emplace_back(child->size(), child);
    // Stable, so children of equal size keep the order they already had.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) {
        children[i] = keyed[i].second;
        children[i]->m_row = int(i);
        // Stores the size the sort used, not a newer one, so that order and shown size agree.
        children[i]->setShownSize(keyed[i].first);
    }
    for (FileNode* child : children)
        child->decendingSort();
}
