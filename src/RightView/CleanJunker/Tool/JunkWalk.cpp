#include "RightView/CleanJunker/Tool/JunkWalk.h"

#include "Platform/DirectoryEnumerator.h"
#include "Platform/Error.h"
#include "Platform/FileTree.h"
#include "Platform/Log.h"
#include "Public/CommUti.h"
#include "Door/PathStandardizer.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QFile>
#include <QVarLengthArray>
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
    const SharedPaths& shared;
    const QSet<QString>& excludedNames;
    qint32 defaultState;
    TakenPaths& categoryChildren;
    qint32 maxDepth;
    // The excluded names as the folders list them (a name that is not valid UTF-8 reads with
    // replacement characters, which no excluded name holds).
    QSet<QByteArray> excludedBytes;
    // Which sizes of name the excluded names have (bit n: some excluded name has n bytes, names
    // of 64 bytes or more on bit 63): a name of another size is none of them.
    quint64 excludedSizes = 0;

    bool isExcluded(const char* name, qsizetype size) const
    {
        return (excludedSizes >> std::min<qsizetype>(size, 63) & 1)
               && excludedBytes.contains(QByteArray::fromRawData(name, size));
    }
    // The nodes made in the folders being walked, each folder's above its parent's, until the
    // folder is complete and its list is made at its final size.
    KwTreeNode::NodeList pending;
    // One open folder per level below the walk's first, each level's folders read in turn into the
    // same listing memory.
    std::vector<std::unique_ptr<FolderWalk>> levels;

    FolderWalk& level(size_t index)
    {
        while (levels.size() <= index)
            levels.push_back(std::make_unique<FolderWalk>());
        return *levels[index];
    }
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

namespace {

// Which entries of one folder have a chat-container text in their path, told without searching each
// path. An entry's path is `start` (the folder's path and the "/" after it) and its name, which holds
// no "/"; every text begins with "/" and holds another. So a text lies in start, or across its end:
// its part up to its last "/" ends start and the rest begins the name.
class ChatTextsInFolder
{
public:
    // searchWhole: start is looked through for the texts (the first folder of a walk). Otherwise
    // start's folder holds none, as an entry whose path holds one is never entered: a text can then
    // lie in start only at its end.
    ChatTextsInFolder(const QString& start, bool searchWhole)
    {
        for (const Split& split : splits()) {
            if (searchWhole ? start.contains(split.text) : start.endsWith(split.text)) {
                m_inEveryEntry = true;
                return;
            }
        }
        for (const Split& split : splits()) {
            if (!split.nameStart.isEmpty() && start.endsWith(split.beforeName))
                m_nameStarts.append(split.nameStart);
        }
    }

    // Whether the path of the entry name (its bytes as the folder lists them) holds a text. The
    // texts are ASCII, so a name's bytes and the text it reads as begin with them alike.
    bool inEntry(const char* name, qsizetype size) const
    {
        if (m_inEveryEntry)
            return true;
        for (const QByteArray& nameStart : m_nameStarts) {
            if (size >= nameStart.size() && std::memcmp(name, nameStart.constData(), size_t(nameStart.size())) == 0)
                return true;
        }
        return false;
    }

private:
    struct Split {
        QString text;
        QString beforeName;   // the text up to its last "/", which ends start
        QByteArray nameStart; // the rest, which begins the name; empty for a text ending with "/"
    };
    static const std::vector<Split>& splits()
    {
        static const std::vector<Split> table = [] {
            std::vector<Split> made;
            for (const QString& text : JunkWalk::chatContainerTexts()) {
                const qsizetype cut = text.lastIndexOf(QLatin1Char('/')) + 1;
                made.push_back({text, text.left(cut), text.mid(cut).toLatin1()});
            }
            return made;
        }();
        return table;
    }

    bool m_inEveryEntry = false;
    QVarLengthArray<QByteArray, 2> m_nameStarts;
};

} // namespace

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

QString JunkWalk::entryPrefix(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

JunkWalk::SharedPaths JunkWalk::SharedPaths::everything(QSet<QString>& seen)
{
    SharedPaths shared;
    shared.seen = &seen;
    shared.keepEverywhere = true;
    shared.askEverywhere = true;
    return shared;
}

JunkWalk::SeenReach JunkWalk::seenReach(const SharedPaths& shared, SeenReach above, const QString& entryPrefix)
{
    // A folder the seen paths do not reach has no folder below that they reach; one whose every
    // path they reach passes that on.
    SeenReach reach = above;
    if (reach.keep == Reach::Below) {
        reach.keep = Reach::None;
        for (const QString& folder : shared.keepBelow) {
            if (entryPrefix.startsWith(folder)) {
                reach.keep = Reach::All;
                break;
            }
            if (folder.startsWith(entryPrefix))
                reach.keep = Reach::Below;
        }
    }
    if (reach.ask == Reach::Below) {
        reach.ask = Reach::None;
        for (const QString& path : shared.askBelow) {
            if (path.startsWith(entryPrefix)) {
                reach.ask = Reach::Below;
                break;
            }
        }
    }
    return reach;
}

quint64 JunkWalk::recursiveScanDir(const QString& folder, KwTreeNode* node, QSet<QString>& seenPaths,
                                   const QSet<QString>& excludedNames, qint32 defaultState,
                                   TakenPaths& categoryChildren, qint32 depth, qint32 maxDepth)
{
    return recursiveScanDir(folder, node, SharedPaths::everything(seenPaths), excludedNames, defaultState,
                            categoryChildren, depth, maxDepth);
}

quint64 JunkWalk::recursiveScanDir(const QString& folder, KwTreeNode* node, const SharedPaths& shared,
                                   const QSet<QString>& excludedNames, qint32 defaultState,
                                   TakenPaths& categoryChildren, qint32 depth, qint32 maxDepth)
{
    WalkRules rules{shared, excludedNames, defaultState, categoryChildren, maxDepth, {}, 0, {}, {}};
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
                                           qint32 defaultState, QStringList& categoryChildren, qint32 depth,
                                           qint32 maxDepth)
{
    TakenPaths taken;
    const quint64 total = recursiveScanDir(folder, node, SharedPaths(), excludedNames, defaultState, taken, depth, maxDepth);
    categoryChildren.append(taken.toList());
    return total;
}

quint64 JunkWalk::walk(const QString& folder, KwTreeNode* node, WalkRules& rules, qint32 depth)
{
    for (const QString& name : rules.excludedNames) {
        const QByteArray bytes = QFile::encodeName(name);
        rules.excludedBytes.insert(bytes);
        rules.excludedSizes |= quint64(1) << std::min<qsizetype>(bytes.size(), 63);
    }
    // The nodes keep their names only where the node walked into stands for the folder itself.
    const bool namesInParent = node->hasPath() && node->path() == folder;
    const TakenPaths::Index start = rules.categoryChildren.folder(folder);
    SeenReach reach;
    if (rules.shared.seen) {
        reach.keep = rules.shared.keepEverywhere ? Reach::All : Reach::Below;
        reach.ask = rules.shared.askEverywhere ? Reach::All : Reach::Below;
    }
    return scanFolder(nullptr, entryBytes(folder), folder, start, namesInParent, node, rules, depth, 0, false, 0, reach);
}

quint64 JunkWalk::scanFolder(const FolderWalk* parent, const QByteArray& name, const QString& folder,
                             TakenPaths::Index folderEntry, bool namesInParent, KwTreeNode* node, WalkRules& rules,
                             qint32 depth, size_t level, bool linkAndPackageTested, quint64 parentMountId,
                             SeenReach above)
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
    // since it was looked at is not followed. Closed again when the folder is done.
    FolderWalk& dir = rules.level(level);
    if (!dir.open(parent, name))
        return 0;
    struct Closing {
        FolderWalk& dir;
        ~Closing() { dir.close(); }
    } closing{dir};
    // Another mount is not entered, a bind mount of the same device included (as du -x).
    const quint64 mountId = dir.mountId();
    if (parentMountId != 0 && mountId != 0 && mountId != parentMountId)
        return 0;

    const bool separator = !folder.isEmpty() && !folder.endsWith(QLatin1Char('/'));
    const qsizetype prefix = folder.size() + (separator ? 1 : 0);
    const SeenReach reach =
        above.keep == Reach::Below || above.ask == Reach::Below ? seenReach(rules.shared, above, entryPrefix(folder)) : above;
    const size_t firstPending = rules.pending.size();
    // Each entry's path: folder + "/" + name, the name read as the file-name encoding reads it,
    // written over the last one's.
    QString path;
    path.reserve(prefix + 64);
    path.append(folder);
    if (separator)
        path.append(QLatin1Char('/'));
    // A walk's first folder is looked through for the chat texts; a folder below it holds none.
    const ChatTextsInFolder chatTexts(path, level == 0);
    quint64 total = 0;
    while (const char* itemName = dir.nextName()) {
        if (beStop())
            break;
        const qsizetype nameSize = qsizetype(std::strlen(itemName));
        if (nameSize >= 2 && itemName[0] == '.' && itemName[1] == '_')
            continue;
        if (rules.isExcluded(itemName, nameSize))
            continue;
        bool lossy = false;
        if (isAscii(itemName, nameSize)) {
            // Written in place: the path keeps its room from entry to entry.
            path.resize(prefix + nameSize);
            QChar* out = path.data() + prefix;
            for (qsizetype i = 0; i < nameSize; ++i)
                out[i] = QLatin1Char(itemName[i]);
        } else {
            path.truncate(prefix);
            const QString title = QFile::decodeName(QByteArray::fromRawData(itemName, nameSize));
            lossy = decodesLossily(title);
            path.append(title);
        }
        if (reach.ask != Reach::None && rules.shared.seen->contains(path))
            continue;
        // Seen before the tests below: a path they skip is not looked at again in this category.
        if (reach.keep != Reach::None)
            rules.shared.seen->insert(path);
        if (chatTexts.inEntry(itemName, nameSize))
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
                scanFolder(&dir, entryName, path, entry, true, child.get(), rules, depth + 1, level + 1, true, mountId,
                           reach);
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
