#include "RightView/CleanJunker/Tool/JunkWalk.h"

#include "Platform/DirectoryEnumerator.h"
#include "Platform/Error.h"
#include "Platform/FileTree.h"
#include "Platform/Log.h"
#include "Public/CommUti.h"
#include "Public/PathStandardizer.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QFile>
#include <cerrno>
#include <memory>

namespace {

// folder + "/" + name in a string of exactly that size: the path is kept by the node for as long as
// the tree lives, so no room for growth is carried along.
QString childPath(const QString& folder, const QString& name)
{
    const bool separator = !folder.isEmpty() && !folder.endsWith(QLatin1Char('/'));
    QString path;
    path.reserve(folder.size() + (separator ? 1 : 0) + name.size());
    path.append(folder);
    if (separator)
        path.append(QLatin1Char('/'));
    path.append(name);
    return path;
}

bool isPackage(const QString& name, mode_t mode)
{
    DirectoryEnumerator::Entry entry;
    entry.name = name;
    entry.mode = mode;
    return DirectoryEnumerator::isPackage(entry);
}

// The path's bytes without trailing "/": a link given as "link/" is still the link.
QByteArray entryBytes(const QString& path)
{
    QByteArray bytes = QFile::encodeName(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    return bytes;
}

// A name the text cannot spell again (not valid UTF-8) decodes with replacement characters.
bool decodesLossily(const QString& title) { return title.contains(QChar::ReplacementCharacter); }

} // namespace

struct JunkWalk::WalkRules {
    QSet<QString>* seenPaths; // nullptr: the walk's paths meet no other walk's, none is recorded
    const QSet<QString>& excludedNames;
    qint32 defaultState;
    QStringList& categoryChildren;
    qint32 maxDepth;
};

const QStringList& JunkWalk::chatContainerTexts()
{
    static const QStringList texts{QStringLiteral("/Containers/com.tencent.qq/"),
                                   QStringLiteral("/Containers/com.tencent.xinWeChat/"),
                                   QStringLiteral("/Containers/com.alibaba.dingtalk/"),
                                   QStringLiteral("/Containers/com.alibaba.DingTalkMac/"),
                                   QStringLiteral("/Caches/com.alibaba.DingTalkMac")};
    return texts;
}

bool JunkWalk::containsChatContainerText(const QString& path)
{
    for (const QString& text : chatContainerTexts()) {
        if (path.contains(text))
            return true;
    }
    return false;
}

void JunkWalk::reportVisitedPath(const QString& path) { Q_UNUSED(path); }

KwTreeNode::SizeStyle JunkWalk::sizeStyle() const
{
    return m_measuringAllocatedSize ? KwTreeNode::SizeStyle::Leftover : KwTreeNode::SizeStyle::Volume;
}

quint64 JunkWalk::measuredSize(const FolderWalk::EntryStatus& status) const
{
    if (m_measuringAllocatedSize)
        return status.allocatedSize;
    return status.size > 0 ? quint64(status.size) : 0;
}

quint64 JunkWalk::displaySizeAtPath(const QString& path)
{
    if (!m_measuringAllocatedSize)
        return CommUti::sizeOfFileRef(path);
    FolderWalk::EntryStatus status;
    if (!FolderWalk::status(nullptr, QFile::encodeName(path), &status))
        return 0;
    return measuredSize(status);
}

quint64 JunkWalk::recursiveScanDir(const QString& folder, KwTreeNode* node, QSet<QString>& seenPaths,
                                   const QSet<QString>& excludedNames, qint32 defaultState,
                                   QStringList& categoryChildren, qint32 depth, qint32 maxDepth)
{
    const WalkRules rules{&seenPaths, excludedNames, defaultState, categoryChildren, maxDepth};
    return scanFolder(nullptr, entryBytes(folder), folder, QByteArray(), node, rules, depth, false, 0);
}

quint64 JunkWalk::recursiveScanUnsharedDir(const QString& folder, KwTreeNode* node, const QSet<QString>& excludedNames,
                                           qint32 defaultState, QStringList& categoryChildren, qint32 depth,
                                           qint32 maxDepth)
{
    const WalkRules rules{nullptr, excludedNames, defaultState, categoryChildren, maxDepth};
    return scanFolder(nullptr, entryBytes(folder), folder, QByteArray(), node, rules, depth, false, 0);
}

quint64 JunkWalk::scanFolder(const FolderWalk* parent, const QByteArray& name, const QString& folder,
                             const QByteArray& folderBytes, KwTreeNode* node, const WalkRules& rules, qint32 depth,
                             bool linkAndPackageTested, quint64 parentMountId)
{
    if (depth > rules.maxDepth)
        return 0;
    if (!m_scanningApplicationTargets && m_residualRoots.contains(folder))
        return 0;
    if (!linkAndPackageTested) {
        FolderWalk::EntryStatus status;
        if (FolderWalk::status(parent, name, &status)
            && (status.isSymbolicLink() || isPackage(PathStandardizer::lastComponent(folder), status.mode)))
            return 0;
    }
    // Opened relative to the folder above and never through a link, so a folder swapped for a link
    // since it was looked at is not followed.
    FolderWalk dir;
    if (!dir.open(parent, name))
        return 0;
    // Another mount is not entered, a bind mount of the same device included (as du -x).
    const quint64 mountId = dir.mountId();
    if (parentMountId != 0 && mountId != 0 && mountId != parentMountId)
        return 0;

    quint64 total = 0;
    while (const char* itemName = dir.nextName()) {
        if (beStop())
            break;
        const QByteArray entryName(itemName);
        const QString title = QFile::decodeName(entryName);
        if (title.startsWith(QLatin1String("._")) || rules.excludedNames.contains(title))
            continue;
        const QString path = childPath(folder, title);
        // The bytes are carried only where the text cannot spell them again.
        QByteArray pathBytes;
        if (!folderBytes.isEmpty() || decodesLossily(title))
            pathBytes = (folderBytes.isEmpty() ? QFile::encodeName(folder) : folderBytes) + '/' + entryName;
        if (rules.seenPaths) {
            if (rules.seenPaths->contains(path))
                continue;
            // Seen before the tests below: a path they skip is not looked at again in this category.
            rules.seenPaths->insert(path);
        }
        if (containsChatContainerText(path))
            continue;
        FolderWalk::EntryStatus status;
        if (!dir.entryStatus(itemName, &status))
            continue; // gone since the listing
        if (status.isSymbolicLink() || isPackage(title, status.mode))
            continue;
        const bool isFolder = status.isDirectory();
        if (isFolder && depth >= rules.maxDepth) {
            // Too deep to be shown; the path still counts as taken in.
            rules.categoryChildren.append(path);
            continue;
        }
        quint64 size = 0;
        if (!isFolder) {
            size = measuredSize(status);
            total += size;
        }
        rules.categoryChildren.append(path);

        auto child = std::make_unique<KwTreeNode>();
        child->setPath(path);
        child->setTitle(title);
        child->setSelectState(rules.defaultState);
        child->setImage(KwTreeNode::Image::workspaceIcon(path));
        child->setParentNode(node);
        child->setIdentity(status.identity);
        if (!pathBytes.isEmpty())
            child->setPathBytes(pathBytes);
        if (!isFolder) {
            child->setNodeSize(qint64(size));
            child->setSizeFromNodeSize(sizeStyle());
            node->appendChild(std::move(child));
        } else {
            const quint64 below =
                scanFolder(&dir, entryName, path, pathBytes, child.get(), rules, depth + 1, true, mountId);
            total += below;
            child->setNodeSize(qint64(below));
            child->setSizeFromNodeSize(sizeStyle());
            if (!child->detailChildren().empty())
                node->appendChild(std::move(child));
        }
        reportVisitedPath(path);
    }
    // The folder is complete: give back what the child list reserved for growth.
    node->detailChildren().shrink_to_fit();
    return total;
}

quint64 JunkWalk::scanTrashDirectory(const QString& trashPath, KwTreeNode* node, QSet<QString>& seenPaths,
                                     QStringList& categoryChildren)
{
    const QByteArray trashBytes = entryBytes(trashPath);
    FolderWalk::EntryStatus status;
    if (!FolderWalk::status(nullptr, trashBytes, &status) || !status.isDirectory())
        return 0;
    FolderWalk dir;
    if (!dir.open(nullptr, trashBytes)) {
        writeLog(QStringLiteral("Unable to scan trash %1: %2")
                     .arg(trashPath, Error::posix(errno, trashPath).localizedDescription()));
        return 0;
    }
    quint64 total = 0;
    while (const char* itemName = dir.nextName()) {
        if (beStop())
            break;
        if (qstrcmp(itemName, ".DS_Store") == 0)
            continue;
        const QByteArray entryName(itemName);
        const QString title = QFile::decodeName(entryName);
        const QString path = PathStandardizer::join(trashPath, title);
        if (seenPaths.contains(path))
            continue;
        FolderWalk::EntryStatus itemStatus;
        if (!dir.entryStatus(itemName, &itemStatus))
            continue; // gone since the listing
        const QByteArray itemBytes = trashBytes + '/' + entryName;
        const quint64 size = FileTree::logicalSize(itemBytes, &m_beStop);
        if (beStop())
            break;
        seenPaths.insert(path);
        auto child = std::make_unique<KwTreeNode>();
        child->setPath(path);
        child->setTitle(title);
        child->setNodeSize(qint64(size));
        child->setSizeFromNodeSize(KwTreeNode::SizeStyle::Volume);
        child->setSelectState(0);
        child->setImage(KwTreeNode::Image::workspaceIcon(path));
        child->setIdentity(itemStatus.identity);
        if (decodesLossily(title))
            child->setPathBytes(itemBytes);
        node->appendChild(std::move(child));
        categoryChildren.append(path);
        total += size;
    }
    return total;
}

quint64 JunkWalk::trashItemSizeAtPath(const QString& path)
{
    // With a bounded number of open folders however deep the item is, and never across a mount.
    return FileTree::logicalSize(entryBytes(path), &m_beStop);
}
