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
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Closes a folder stream when it goes out of scope.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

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

bool isDotOrDotDot(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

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

// The identity of an entry of a folder on the mount mountId, from its status.
ItemIdentity identityOf(const struct stat& status, quint64 mountId)
{
    ItemIdentity identity;
    identity.device = quint64(status.st_dev);
    identity.inode = quint64(status.st_ino);
    identity.mountId = mountId;
    identity.type = status.st_mode & S_IFMT;
    return identity;
}

// The kernel's id of the mount the open folder is on; 0 when it does not tell.
quint64 mountIdOf(int folderFd)
{
    ItemStatus status;
    return FileTree::status(folderFd, QByteArray(), &status) ? status.mountId : 0;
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

quint64 JunkWalk::measuredSize(const struct stat& status) const
{
    if (m_measuringAllocatedSize)
        return quint64(status.st_blocks) * 512;
    return status.st_size > 0 ? quint64(status.st_size) : 0;
}

quint64 JunkWalk::displaySizeAtPath(const QString& path)
{
    if (!m_measuringAllocatedSize)
        return CommUti::sizeOfFileRef(path);
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return measuredSize(status);
}

quint64 JunkWalk::recursiveScanDir(const QString& folder, KwTreeNode* node, QSet<QString>& seenPaths,
                                   const QSet<QString>& excludedNames, qint32 defaultState,
                                   QStringList& categoryChildren, qint32 depth, qint32 maxDepth)
{
    const WalkRules rules{&seenPaths, excludedNames, defaultState, categoryChildren, maxDepth};
    return scanFolder(AT_FDCWD, entryBytes(folder), folder, QByteArray(), node, rules, depth, false, 0);
}

quint64 JunkWalk::recursiveScanUnsharedDir(const QString& folder, KwTreeNode* node, const QSet<QString>& excludedNames,
                                           qint32 defaultState, QStringList& categoryChildren, qint32 depth,
                                           qint32 maxDepth)
{
    const WalkRules rules{nullptr, excludedNames, defaultState, categoryChildren, maxDepth};
    return scanFolder(AT_FDCWD, entryBytes(folder), folder, QByteArray(), node, rules, depth, false, 0);
}

quint64 JunkWalk::scanFolder(int parentFd, const QByteArray& name, const QString& folder,
                             const QByteArray& folderBytes, KwTreeNode* node, const WalkRules& rules, qint32 depth,
                             bool linkAndPackageTested, quint64 parentMountId)
{
    if (depth > rules.maxDepth)
        return 0;
    if (!m_scanningApplicationTargets && m_residualRoots.contains(folder))
        return 0;
    if (!linkAndPackageTested) {
        struct stat status {};
        if (::fstatat(parentFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
            && (S_ISLNK(status.st_mode) || isPackage(PathStandardizer::lastComponent(folder), status.st_mode)))
            return 0;
    }
    // Opened relative to the folder above and never through a link, so a folder swapped for a link
    // since it was looked at is not followed.
    const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // Another mount is not entered, a bind mount of the same device included (as du -x).
    const quint64 mountId = mountIdOf(fd);
    if (parentMountId != 0 && mountId != 0 && mountId != parentMountId) {
        ::close(fd);
        return 0;
    }
    DirHandle dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return 0;
    }

    quint64 total = 0;
    while (const dirent* item = ::readdir(dir.get())) {
        if (beStop())
            break;
        if (isDotOrDotDot(item->d_name))
            continue;
        const QByteArray entryName(item->d_name);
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
        struct stat status {};
        if (::fstatat(::dirfd(dir.get()), entryName.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since the listing
        if (S_ISLNK(status.st_mode) || isPackage(title, status.st_mode))
            continue;
        const bool isFolder = S_ISDIR(status.st_mode);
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
        child->setIdentity(identityOf(status, mountId));
        if (!pathBytes.isEmpty())
            child->setPathBytes(pathBytes);
        if (!isFolder) {
            child->setNodeSize(qint64(size));
            child->setSizeFromNodeSize(sizeStyle());
            node->appendChild(std::move(child));
        } else {
            const quint64 below = scanFolder(::dirfd(dir.get()), entryName, path, pathBytes, child.get(), rules,
                                             depth + 1, true, mountId);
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
    struct stat status {};
    if (::lstat(trashBytes.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return 0;
    DirHandle dir(::opendir(trashBytes.constData()));
    if (!dir) {
        writeLog(QStringLiteral("Unable to scan trash %1: %2")
                     .arg(trashPath, Error::posix(errno, trashPath).localizedDescription()));
        return 0;
    }
    const quint64 mountId = mountIdOf(::dirfd(dir.get()));
    quint64 total = 0;
    while (const dirent* item = ::readdir(dir.get())) {
        if (beStop())
            break;
        if (isDotOrDotDot(item->d_name) || qstrcmp(item->d_name, ".DS_Store") == 0)
            continue;
        const QByteArray entryName(item->d_name);
        const QString title = QFile::decodeName(entryName);
        const QString path = PathStandardizer::join(trashPath, title);
        if (seenPaths.contains(path))
            continue;
        struct stat itemStatus {};
        if (::fstatat(::dirfd(dir.get()), entryName.constData(), &itemStatus, AT_SYMLINK_NOFOLLOW) != 0)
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
        child->setIdentity(identityOf(itemStatus, mountId));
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
