#include "RightView/LagFiles/Tool/FileNode.h"

#include "RightView/LagFiles/Tool/SystemFolder.h"

#include <QFile>
#include <algorithm>

FileNodePtr FileNode::makeRoot(const QByteArray& path)
{
    auto root = std::make_shared<FileNode>(path, true, FileNodePtr(), ItemIdentity{}, 0);
    root->m_isRoot = true;
    return root;
}

FileNode::FileNode(QByteArray name, bool isDirectory, const FileNodePtr& holder, const ItemIdentity& identity,
                   quint64 sequence)
    : m_name(std::move(name)), m_isDirectory(isDirectory), m_holder(holder), m_identity(identity),
      m_sequence(sequence)
{
    m_finished.store(!isDirectory);
}

QString FileNode::name() const { return QFile::decodeName(m_name); }

QByteArray FileNode::pathBytes() const
{
    if (m_isRoot)
        return m_name;
    const FileNodePtr holder = m_holder.lock();
    if (!holder)
        return m_name;
    QByteArray path = holder->pathBytes();
    // A component is appended: the chosen folder "/" gives "/usr", never "//usr".
    if (!path.endsWith('/'))
        path += '/';
    return path + m_name;
}

QString FileNode::path() const { return QFile::decodeName(pathBytes()); }

QString FileNode::displayName() const
{
    const QString full = path();
    const qsizetype slash = full.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 && slash + 1 < full.size() ? full.mid(slash + 1) : full;
}

bool FileNode::isSystemFile() const { return SystemFolder::holdsSystemPath(path()); }

FileNodePtr FileNode::father() const
{
    FileNodePtr holder = m_holder.lock();
    return holder && !holder->m_isRoot ? holder : FileNodePtr();
}

int FileNode::compareSize(const FileNode& other) const
{
    const quint64 mine = size();
    const quint64 theirs = other.size();
    return mine > theirs ? -1 : (mine < theirs ? 1 : 0);
}

void FileNode::decendingSort()
{
    std::vector<std::pair<quint64, FileNodePtr>> keyed;
    keyed.reserve(m_children.size());
    for (const FileNodePtr& child : m_children)
        keyed.emplace_back(child->size(), child);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) {
        m_children[i] = keyed[i].second;
        m_children[i]->m_row = int(i);
        m_children[i]->m_shownSize = keyed[i].first;
    }
    for (const FileNodePtr& child : m_children)
        child->decendingSort();
}
