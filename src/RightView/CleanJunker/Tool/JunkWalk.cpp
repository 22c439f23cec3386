#include "RightView/CleanJunker/Tool/JunkWalk.h"

#include "Platform/DirectoryEnumerator.h"
#include "Platform/Error.h"
#include "Platform/FileTree.h"
#include "Platform/Log.h"
#include "Public/CommUti.h"
#include "Public/PathStandardizer.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

bool isAscii(const char* text, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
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
    TakenPaths& categoryChildren;
    qint32 maxDepth;
    // The excluded names as the folders list them (a name that is not valid UTF-8 reads with
    // replacement characters, which no excluded name holds).
    QSet<QByteArray> excludedBytes;
    // The nodes made in the folders being walked, each folder's above its parent's, until the
    // folder is complete and its list is made at its final size.
    KwTreeNode::NodeList pending;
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

bool JunkWalk::containsChatContainerText(const QString& path, qsizetype folderSize, bool folderHasText)
{
    if (folderHasText)
        return true;
    static const qsizetype longest = [] {
        qsizetype size = 0;
        for (const QString& text : chatContainerTexts())
            size = std::max(size, text.size());
        return size;
    }();
    // A text not wholly in the folder's part ends after it, so it starts at most longest - 1
    // characters before the folder's end.
    const qsizetype from = std::max<qsizetype>(0, folderSize - (longest - 1));
    const QStringView tail = QStringView(path).mid(from);
    // Every text holds this part: a path without it holds none of them.
    static const QString common = [] {
        const QString part = QStringLiteral("/com.");
        for (const QString& text : chatContainerTexts()) {
            if (!text.contains(part))
                return QString();
        }
        return part;
    }();
    if (!common.isEmpty() && !tail.contains(common))
        return false;
    for (const QString& text : chatContainerTexts()) {
        if (tail.contains(text))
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
                                   TakenPaths& categoryChildren, qint32 depth, qint32 maxDepth)
{
    WalkRules rules{&seenPaths, excludedNames, defaultState, categoryChildren, maxDepth, {}, {}};
    return walk(folder, node, rules, depth);
}

quint64 JunkWalk::recursiveScanDir(const QString& folder, KwTreeNode* node, QSet<QString>& seenPaths,
                                   const QSet<QString>& excludedNames, qint32 defaultState,
                                   QStringList& categoryChildren, qint32 depth, qint32 maxDepth)
{
    TakenPaths taken;
    const quint64 total =
        recursiveScanDir(folder, node, seenPaths, excludedNames, defaultState, taken, depth, maxDepth);
    categoryChildren.append(taken.toList());
    return total;
}

quint64 JunkWalk::recursiveScanUnsharedDir(const QString& folder, KwTreeNode* node, const QSet<QString>& excludedNames,
                                           qint32 defaultState, TakenPaths& categoryChildren, qint32 depth,
                                           qint32 maxDepth)
{
    WalkRules rules{nullptr, excludedNames, defaultState, categoryChildren, maxDepth, {}, {}};
    return walk(folder, node, rules, depth);
}

quint64 JunkWalk::recursiveScanUnsharedDir(const QString& folder, KwTreeNode* node, const QSet<QString>& excludedNames,
                                           qint32 defaultState, QStringList& categoryChildren, qint32 depth,
                                           qint32 maxDepth)
{
    TakenPaths taken;
    const quint64 total =
        recursiveScanUnsharedDir(folder, node, excludedNames, defaultState, taken, depth, maxDepth);
    categoryChildren.append(taken.toList());
    return total;
}

quint64 JunkWalk::walk(const QString& folder, KwTreeNode* node, WalkRules& rules, qint32 depth)
{
    for (const QString& name : rules.excludedNames)
        rules.excludedBytes.insert(QFile::encodeName(name));
    // The nodes keep their names only where the node walked into stands for the folder itself.
    const bool namesInParent = node->hasPath() && node->path() == folder;
    const TakenPaths::Index start = rules.categoryChildren.folder(folder);
    return scanFolder(nullptr, entryBytes(folder), folder, start, namesInParent, node, rules, depth, false, 0);
}

quint64 JunkWalk::scanFolder(const FolderWalk* parent, const QByteArray& name, const QString& folder,
                             TakenPaths::Index folderEntry, bool namesInParent, KwTreeNode* node, WalkRules& rules,
                             qint32 depth, bool linkAndPackageTested, quint64 parentMountId)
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

    const bool separator = !folder.isEmpty() && !folder.endsWith(QLatin1Char('/'));
    const qsizetype prefix = folder.size() + (separator ? 1 : 0);
    const bool folderHasChatText = containsChatContainerText(folder);
    const size_t firstPending = rules.pending.size();
    quint64 total = 0;
    while (const char* itemName = dir.nextName()) {
        if (beStop())
            break;
        const qsizetype nameSize = qsizetype(std::strlen(itemName));
        if (nameSize >= 2 && itemName[0] == '.' && itemName[1] == '_')
            continue;
        if (!rules.excludedBytes.isEmpty() && rules.excludedBytes.contains(QByteArray::fromRawData(itemName, nameSize)))
            continue;
        // folder + "/" + name, the name read as the file-name encoding reads it.
        QString path;
        path.reserve(prefix + nameSize);
        path.append(folder);
        if (separator)
            path.append(QLatin1Char('/'));
        bool lossy = false;
        if (isAscii(itemName, nameSize)) {
            path.append(QLatin1StringView(itemName, nameSize));
        } else {
            const QString title = QFile::decodeName(QByteArray::fromRawData(itemName, nameSize));
            lossy = decodesLossily(title);
            path.append(title);
        }
        if (rules.seenPaths) {
            if (rules.seenPaths->contains(path))
                continue;
            // Seen before the tests below: a path they skip is not looked at again in this category.
            rules.seenPaths->insert(path);
        }
        if (containsChatContainerText(path, prefix, folderHasChatText))
            continue;
        FolderWalk::EntryStatus status;
        if (!dir.entryStatus(itemName, &status))
            continue; // gone since the listing
        if (status.isSymbolicLink())
            continue;
        const bool isFolder = status.isDirectory();
        if (isFolder && isPackage(path.mid(prefix), status.mode))
            continue;
        if (isFolder && depth >= rules.maxDepth) {
            // Too deep to be shown; the path still counts as taken in.
            rules.categoryChildren.appendEntry(folderEntry, itemName, nameSize);
            continue;
        }
        quint64 size = 0;
        if (!isFolder) {
            size = measuredSize(status);
            total += size;
        }
        const TakenPaths::Index entry = rules.categoryChildren.appendEntry(folderEntry, itemName, nameSize);

        auto child = std::make_unique<KwTreeNode>();
        child->setParentNode(node);
        if (namesInParent) {
            child->setNameInParentFolder(itemName, nameSize);
        } else {
            child->setPath(path);
            child->setTitle(path.mid(prefix));
            child->setImage(KwTreeNode::Image::workspaceIcon(path));
            // The bytes are carried only where the text cannot spell them again.
            if (lossy)
                child->setPathBytes(QFile::encodeName(folder) + '/' + QByteArray(itemName, nameSize));
        }
        child->setSelectState(rules.defaultState);
        child->setIdentity(status.identity);
        if (!isFolder) {
            child->setNodeSize(qint64(size));
            child->setSizeFromNodeSize(sizeStyle());
            rules.pending.push_back(std::move(child));
        } else {
            const QByteArray entryName = QByteArray::fromRawData(itemName, nameSize);
            const quint64 below =
                scanFolder(&dir, entryName, path, entry, true, child.get(), rules, depth + 1, true, mountId);
            total += below;
            child->setNodeSize(qint64(below));
            child->setSizeFromNodeSize(sizeStyle());
            if (!child->detailChildren().empty())
                rules.pending.push_back(std::move(child));
        }
        reportVisitedPath(path);
    }
    // The folder is complete: its list is made at its final size.
    if (rules.pending.size() > firstPending) {
        KwTreeNode::NodeList& children = node->detailChildren();
        children.reserve(children.size() + (rules.pending.size() - firstPending));
        for (size_t i = firstPending; i < rules.pending.size(); ++i)
            children.push_back(std::move(rules.pending[i]));
        rules.pending.resize(firstPending);
    }
    return total;
}

quint64 JunkWalk::scanTrashDirectory(const QString& trashPath, KwTreeNode* node, QSet<QString>& seenPaths,
                                     QStringList& categoryChildren)
{
    TakenPaths taken;
    const quint64 total = scanTrashDirectory(trashPath, node, seenPaths, taken);
    categoryChildren.append(taken.toList());
    return total;
}

quint64 JunkWalk::scanTrashDirectory(const QString& trashPath, KwTreeNode* node, QSet<QString>& seenPaths,
                                     TakenPaths& categoryChildren)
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
