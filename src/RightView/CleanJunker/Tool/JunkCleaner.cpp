#include "RightView/CleanJunker/Tool/JunkCleaner.h"

#include "Platform/FileOperations.h"
#include "Platform/ListedFolder.h"
#include "Platform/Log.h"
#include "Public/AppServices.h"
#include "Door/KwPathSafety.h"
#include "Door/RemovalDoor.h"
#include "RightView/CleanJunker/Tool/FastCleanFileNode.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"
#include "RightView/CleanJunker/Tool/JunkSelection.h"
#include "RightView/CleanJunker/Tool/JunkWalk.h"
#include "Public/CommUti.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QHash>
#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

namespace {

// Where a node's name begins in its path, when the node lies directly in the folder its parent
// node stands for: it then goes as an entry of that folder.
struct PlaceInFolder {
    qsizetype nameStart = -1; // in the path's text, or in its bytes when byBytes
    bool byBytes = false;
    bool named = false; // the node keeps its name in its parent's folder: no path needed
    bool found() const { return named || nameStart >= 0; }
};

PlaceInFolder placeInParentFolder(const KwTreeNode* node)
{
    const KwTreeNode* parent = node->parentNode();
    if (!parent || !parent->hasPath())
        return {};
    if (!node->nameInParentFolderView().isEmpty())
        return {-1, false, true};
    if (node->hasOwnPathBytes() || parent->hasOwnPathBytes()) {
        // A name that is not valid UTF-8 on the way: the bytes decide.
        const QByteArray path = node->pathBytes();
        const qsizetype slash = path.lastIndexOf('/');
        if (slash <= 0 || slash + 1 >= path.size())
            return {};
        const QByteArray folder = parent->pathBytes();
        if (folder.size() != slash || !path.startsWith(folder))
            return {};
        return {slash + 1, true};
    }
    // The text spells the bytes: compared as text, and only the name is encoded.
    const QString& path = node->path();
    const QString& folder = parent->path();
    const qsizetype start = folder.size() + 1;
    if (path.size() <= start || !path.startsWith(folder) || path.at(folder.size()) != QLatin1Char('/')
        || path.indexOf(QLatin1Char('/'), start) >= 0)
        return {};
    return {start, false};
}

// The node's name in its parent's folder as bytes, at the place found for it.
QByteArray nameInParentFolder(const KwTreeNode* node, PlaceInFolder place)
{
    if (place.named)
        return node->nameInParentFolder();
    if (place.byBytes)
        return node->pathBytes().mid(place.nameStart);
    return QStringView(node->path()).mid(place.nameStart).toUtf8(); // the file-name encoding of this system
}

// Removes the given nodes through remover and answers each node's outcome in the nodes' order. The
// nodes that do not lie directly in their parent node's folder go first, one at a time in their
// order; then the others folder by folder, as entries of their folder, opened once: the folders in
// the order their first node comes, a folder's nodes in their order. One folder's batch is made
// at a time.
std::vector<RemovalOutcome> removeNodes(FastCleanFileNode* remover, const std::vector<KwTreeNode*>& nodes,
                                        bool onlyIfEmpty)
{
    std::vector<RemovalOutcome> outcomes(nodes.size(), RemovalOutcome::Failed);
    constexpr quint32 Alone = std::numeric_limits<quint32>::max();
    std::vector<quint32> folderOf(nodes.size(), Alone);
    // Where each node's name starts in its path's text; -1 when it is to be found again (in bytes).
    std::vector<qint32> nameStart(nodes.size(), -1);
    std::vector<const KwTreeNode*> folders; // in the order their first node comes
    std::vector<quint32> batchStart;        // per folder: its count, then where its nodes start in order
    QHash<const KwTreeNode*, quint32> folderIndex;
    const KwTreeNode* lastParent = nullptr; // the nodes of one folder mostly come one after another
    quint32 at = 0;
    size_t inFolders = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const KwTreeNode* node = nodes[i];
        const PlaceInFolder place = placeInParentFolder(node);
        if (!place.found()) {
            const QByteArray path = node->pathBytes();
            outcomes[i] = onlyIfEmpty ? remover->removeListedEmptyFolder(path, node->identity())
                                      : remover->removeListedItem(path, node->identity());
            continue;
        }
        const KwTreeNode* parent = node->parentNode();
        if (parent != lastParent) {
            const auto found = folderIndex.constFind(parent);
            if (found == folderIndex.constEnd()) {
                at = quint32(folders.size());
                folderIndex.insert(parent, at);
                folders.push_back(parent);
                batchStart.push_back(0);
            } else {
                at = *found;
            }
            lastParent = parent;
        }
        folderOf[i] = at;
        if (!place.named && !place.byBytes && place.nameStart <= std::numeric_limits<qint32>::max())
            nameStart[i] = qint32(place.nameStart);
        ++batchStart[at];
        ++inFolders;
    }
    if (folders.empty())
        return outcomes;
    folderIndex.clear();
    // Each folder's nodes together, in their order.
    quint32 next = 0;
    for (quint32& start : batchStart)
        next += std::exchange(start, next);
    batchStart.push_back(next);
    std::vector<quint32> order(inFolders);
    {
        std::vector<quint32> fill(batchStart.begin(), batchStart.end() - 1);
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (folderOf[i] != Alone)
                order[fill[folderOf[i]]++] = quint32(i);
        }
    }
    folderOf = {};
    // The folders of a clean mostly come as entries of one folder after another: that folder's
    // path is made once for all of them.
    const KwTreeNode* madeFor = nullptr;
    QByteArray madeBytes;
    const auto pathBytesOf = [&](const KwTreeNode* folder) {
        const QByteArrayView name = folder->nameInParentFolderView();
        const KwTreeNode* above = folder->parentNode();
        if (name.isEmpty() || !above)
            return folder->pathBytes();
        if (above != madeFor) {
            madeFor = above;
            madeBytes = above->pathBytes();
        }
        QByteArray bytes;
        bytes.reserve(madeBytes.size() + 1 + name.size());
        bytes.append(madeBytes);
        if (!bytes.isEmpty() && !bytes.endsWith('/'))
            bytes.append('/');
        bytes.append(name);
        return bytes;
    };
    ListedFolder batch;
    for (size_t f = 0; f < folders.size(); ++f) {
        const quint32 first = batchStart[f];
        const quint32 end = batchStart[f + 1];
        batch.folder = ListedItem(pathBytesOf(folders[f]), folders[f]->identity());
        batch.entries.clear();
        batch.entries.reserve(end - first);
        for (quint32 k = first; k < end; ++k) {
            const KwTreeNode* node = nodes[order[k]];
            const qint32 start = nameStart[order[k]];
            const PlaceInFolder place = start >= 0 ? PlaceInFolder{start, false} : placeInParentFolder(node);
            batch.entries.push_back({nameInParentFolder(node, place), node->identity(), onlyIfEmpty});
        }
        remover->removeListedEntries(batch, [&](qsizetype index, RemovalOutcome outcome) {
            outcomes[order[first + quint32(index)]] = outcome;
        });
    }
    return outcomes;
}

// Whether the folder node is a trash folder itself. Every trash folder is named ".Trash" or lies
// directly in a ".Trashes" folder: an entry of its folder named otherwise, whose folder is an entry
// named otherwise too, is none, as its path's last two names tell without the path being made.
bool isTrashFolder(const KwTreeNode* node, MountedVolumes* mounts)
{
    const QByteArrayView name = node->nameInParentFolderView();
    if (!name.isEmpty() && name != ".Trash") {
        const KwTreeNode* parent = node->parentNode();
        const QByteArrayView parentName = parent ? parent->nameInParentFolderView() : QByteArrayView();
        if (!parentName.isEmpty() && parentName != ".Trashes")
            return false;
    }
    return FindJunkerPath::isTrashRoot(node->path(), mounts);
}

// The sum below node, written into node and every inner node below it. residual: node lies in the
// leftovers of removed applications, whose sizes are written in their own style.
qint64 sumIntoNode(KwTreeNode* node, bool residual)
{
    qint64 sum = 0;
    for (const std::unique_ptr<KwTreeNode>& child : node->detailChildren()) {
        if (child->detailChildren().empty())
            sum += child->nodeSize();
        else
            sum += sumIntoNode(child.get(), residual || child->residualRole() != KwTreeNode::ResidualRole::None);
    }
    node->setNodeSize(sum);
    // The text is made from nodeSize when asked, in the style displaySizeForNode uses.
    node->setSizeFromNodeSize(residual ? KwTreeNode::SizeStyle::Leftover : KwTreeNode::SizeStyle::Volume);
    return sum;
}

} // namespace

JunkCleaner::Services JunkCleaner::Services::from(const AppServices& app)
{
    Services services;
    services.remover = std::make_shared<FastCleanFileNode>(app.door, app.mounts, app.requestAdministratorRight);
    services.door = app.door;
    services.mounts = app.mounts;
    return services;
}

JunkCleaner::JunkCleaner(Services services) : m_services(services) {}

JunkCleaner::Result JunkCleaner::runClean(const std::vector<KwTreeNode*>& categories, FileOperations& files)
{
    // The chosen leaves themselves are noted: the clean sets aside the nodes it takes out of the
    // trees instead of destroying them, until this run ends, so each stays readable.
    std::vector<KwTreeNode*> chosen;
    KwTreeNode::NodeList takenOut;
    struct TakenOutDuringRun {
        KwTreeNode::NodeList*& slot;
        TakenOutDuringRun(KwTreeNode::NodeList*& held, KwTreeNode::NodeList* list) : slot(held) { slot = list; }
        ~TakenOutDuringRun() { slot = nullptr; }
        TakenOutDuringRun(const TakenOutDuringRun&) = delete;
        TakenOutDuringRun& operator=(const TakenOutDuringRun&) = delete;
    } during(m_takenOut, &takenOut);
    try {
        for (KwTreeNode* category : categories)
            collectLeafNodesToDelete(category, chosen);
        return clean(categories);
    } catch (const std::exception& error) {
        writeLog(QStringLiteral("[清理] 清理中断: %1").arg(QString::fromLocal8Bit(error.what())));
    } catch (...) {
        writeLog(QStringLiteral("[清理] 清理中断"));
    }
    Result result;
    for (const KwTreeNode* leaf : chosen) {
        ItemStatus status;
        if (files.itemStatus(leaf->path(), &status, nullptr))
            ++result.cleanFailedCount;
        else
            result.cleanTotalSize += leaf->nodeSize();
    }
    result.cleanFailedCount = std::max<qint64>(result.cleanFailedCount, 1);
    return result;
}

JunkCleaner::Result JunkCleaner::clean(const std::vector<KwTreeNode*>& categories)
{
    const RemovalDoor::CleanupSession session(*m_services.door);
    Result result;
    for (KwTreeNode* root : categories) {
        if (root)
            cleanCategory(root, result);
    }
    return result;
}

void JunkCleaner::cleanCategory(KwTreeNode* root, Result& result)
{
    JunkSelection::refreshSelectionStateForNode(root);
    std::vector<KwTreeNode*> leaves;
    collectLeafNodesToDelete(root, leaves);

    const QString title = root->title();
    qsizetype removedCount = 0;
    qint32 failures = 0;
    // Each item goes only while it is still the entry the scan found, reached from its path's bytes
    // without following a link on the way; the items of one folder go together.
    const std::vector<RemovalOutcome> outcomes = removeNodes(m_services.remover.get(), leaves, false);
    for (size_t i = 0; i < leaves.size(); ++i) {
        KwTreeNode* leaf = leaves[i];
        const RemovalOutcome outcome = outcomes[i];
        if (outcome == RemovalOutcome::Removed || outcome == RemovalOutcome::WasGone) {
            ++removedCount;
            // An item that was already gone (removed with another category's folder, or by the
            // user since the scan) leaves the tree like a removed one, but this clean freed nothing.
            if (outcome == RemovalOutcome::Removed)
                result.cleanTotalSize += leaf->nodeSize();
        } else {
            ++failures;
            ++result.cleanFailedCount;
            writeLog(QStringLiteral("[清理] 删除失败(%1): %2").arg(title, leaf->path()));
        }
    }
    if (failures > 0) {
        writeLog(QStringLiteral("[清理] %1: 共 %2 项，成功 %3，失败 %4")
                     .arg(title, QString::number(quint64(leaves.size())), QString::number(quint64(removedCount)),
                          QString::number(failures)));
    }

    size_t next = 0;
    pruneRemovedLeaves(root, leaves, outcomes, next, true);
    calculateTotalSize(root);
}

bool JunkCleaner::pruneRemovedLeaves(KwTreeNode* node, const std::vector<KwTreeNode*>& leaves,
                                     const std::vector<RemovalOutcome>& outcomes, size_t& next, bool topLevel)
{
    // One pass, bottom up, so that a folder with many removed items costs no more than the items:
    // a removed leaf leaves its parent, and an inner node that this left without children leaves
    // its own parent, its folder removed if it is empty on disk.
    KwTreeNode::NodeList& children = node->detailChildren();
    std::vector<char> leaving(children.size(), false);
    std::vector<KwTreeNode*> emptied;
    for (size_t i = 0; i < children.size(); ++i) {
        KwTreeNode* child = children[i].get();
        if (child->detailChildren().empty()) {
            // This walk meets the leaves in the order they were collected in.
            if (next < leaves.size() && leaves[next] == child) {
                const RemovalOutcome outcome = outcomes[next++];
                leaving[i] = outcome == RemovalOutcome::Removed || outcome == RemovalOutcome::WasGone;
            }
            continue;
        }
        if (!pruneRemovedLeaves(child, leaves, outcomes, next, false))
            continue;
        leaving[i] = true;
        // The category's top-level entries are the folders the scan was given: the trash folders,
        // the caches and logs folders and their kin. Emptying them keeps them.
        if (!topLevel && child->hasPath() && !isTrashFolder(child, m_services.mounts))
            emptied.push_back(child);
    }
    // rmdir, not a recursive removal: a file written into a folder since it was listed stays, and
    // a folder goes only while it is the one the scan walked.
    removeNodes(m_services.remover.get(), emptied, true);
    if (m_takenOut) {
        // Room first, so that nothing below can fail with the children half moved.
        const size_t needed = m_takenOut->size() + size_t(std::count(leaving.begin(), leaving.end(), char(true)));
        if (m_takenOut->capacity() < needed)
            m_takenOut->reserve(std::max(needed, 2 * m_takenOut->capacity()));
    }
    size_t kept = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        if (!leaving[i])
            children[kept++] = std::move(children[i]);
        else if (m_takenOut)
            m_takenOut->push_back(std::move(children[i]));
    }
    children.resize(kept);
    return children.empty();
}

void JunkCleaner::collectLeafNodesToDelete(KwTreeNode* node, std::vector<KwTreeNode*>& leaves)
{
    if (!node)
        return;
    for (const std::unique_ptr<KwTreeNode>& child : node->detailChildren()) {
        if (!child->detailChildren().empty())
            collectLeafNodesToDelete(child.get(), leaves);
        else if (child->selectState() == 1 && child->hasPath())
            leaves.push_back(child.get());
    }
}

void JunkCleaner::removeEmptyDirectoryForNode(const KwTreeNode* node)
{
    if (!node || !node->hasPath())
        return;
    // rmdir, not a recursive removal: a file written into the folder since it was listed stays,
    // and the folder goes only while it is the one the scan walked.
    m_services.remover->removeListedEmptyFolder(node->pathBytes(), node->identity());
}

qint64 JunkCleaner::calculateTotalSize(KwTreeNode* node)
{
    return node ? sumIntoNode(node, isResidualNode(node)) : 0;
}

QString JunkCleaner::displaySizeForNode(const KwTreeNode* node, quint64 bytes)
{
    return isResidualNode(node) ? CommUti::convertLeftoverSpace(bytes) : CommUti::convertVolSpace(bytes);
}

bool JunkCleaner::isResidualNode(const KwTreeNode* node)
{
    for (; node; node = node->parentNode()) {
        if (node->residualRole() != KwTreeNode::ResidualRole::None)
            return true;
    }
    return false;
}
