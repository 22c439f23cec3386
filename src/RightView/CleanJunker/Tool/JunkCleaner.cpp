#include "RightView/CleanJunker/Tool/JunkCleaner.h"

#include "Platform/ListedFolder.h"
#include "Platform/Log.h"
#include "Public/AppServices.h"
#include "Public/GetAuthorization.h"
#include "Public/KwPathSafety.h"
#include "RightView/CleanJunker/Tool/FastCleanFileNode.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"
#include "RightView/CleanJunker/Tool/JunkSelection.h"
#include "RightView/CleanJunker/Tool/JunkWalk.h"
#include "Public/CommUti.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <QHash>
#include <algorithm>

namespace {

// Keeps the deleter's cleanup session open for as long as it lives, so that the session is closed
// on every way out of a clean, an exception included.
class CleanupSession
{
public:
    explicit CleanupSession(GetAuthorization* deleter) : m_deleter(deleter)
    {
        m_deleter->beginCleanupAuthorizationSession();
    }
    ~CleanupSession() { m_deleter->endCleanupAuthorizationSession(); }
    CleanupSession(const CleanupSession&) = delete;
    CleanupSession& operator=(const CleanupSession&) = delete;

private:
    GetAuthorization* m_deleter;
};

// The node's name in its parent's folder as bytes, when the node lies directly in the folder its
// parent stands for; empty otherwise (a parent without a path, or a node from another folder).
QByteArray nameInParentFolder(const KwTreeNode* node)
{
    const KwTreeNode* parent = node->parentNode();
    if (!parent || parent->path().isEmpty())
        return {};
    if (node->hasOwnPathBytes() || parent->hasOwnPathBytes()) {
        // A name that is not valid UTF-8 on the way: the bytes decide.
        const QByteArray path = node->pathBytes();
        const qsizetype slash = path.lastIndexOf('/');
        if (slash <= 0 || slash + 1 >= path.size())
            return {};
        const QByteArray folder = parent->pathBytes();
        if (folder.size() != slash || !path.startsWith(folder))
            return {};
        return path.mid(slash + 1);
    }
    // The text spells the bytes: compared as text, and only the name is encoded.
    const QString& path = node->path();
    const QString& folder = parent->path();
    const qsizetype start = folder.size() + 1;
    if (path.size() <= start || !path.startsWith(folder) || path.at(folder.size()) != QLatin1Char('/')
        || path.indexOf(QLatin1Char('/'), start) >= 0)
        return {};
    return QStringView(path).mid(start).toUtf8(); // the file-name encoding of this system
}

// Removes the given nodes through remover, folder by folder: the nodes that lie directly in their
// parent node's folder go as entries of that folder, opened once; the others one at a time. Each
// node's outcome is answered in the nodes' order.
std::vector<RemovalOutcome> removeNodes(FastCleanFileNode* remover, const std::vector<KwTreeNode*>& nodes,
                                        bool onlyIfEmpty)
{
    std::vector<RemovalOutcome> outcomes(nodes.size(), RemovalOutcome::Failed);
    struct Batch {
        ListedFolder folder;
        std::vector<size_t> nodeIndex;
    };
    std::vector<Batch> batches;
    QHash<const KwTreeNode*, size_t> batchOfParent;
    const KwTreeNode* lastParent = nullptr; // the nodes of one folder mostly come one after another
    size_t at = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const KwTreeNode* node = nodes[i];
        const QByteArray name = nameInParentFolder(node);
        if (name.isEmpty()) {
            const QByteArray path = node->pathBytes();
            outcomes[i] = onlyIfEmpty ? remover->removeListedEmptyFolder(path, node->identity())
                                      : remover->removeListedItem(path, node->identity());
            continue;
        }
        const KwTreeNode* parent = node->parentNode();
        if (parent != lastParent) {
            auto found = batchOfParent.constFind(parent);
            if (found == batchOfParent.constEnd()) {
                at = batches.size();
                batchOfParent.insert(parent, at);
                batches.emplace_back();
                batches.back().folder.folder = ListedItem(parent->pathBytes(), parent->identity());
                batches.back().folder.entries.reserve(parent->detailChildren().size());
            } else {
                at = *found;
            }
            lastParent = parent;
        }
        batches[at].folder.entries.push_back({name, node->identity(), onlyIfEmpty});
        batches[at].nodeIndex.push_back(i);
    }
    for (const Batch& batch : batches) {
        remover->removeListedEntries(batch.folder, [&](qsizetype index, RemovalOutcome outcome) {
            outcomes[batch.nodeIndex[size_t(index)]] = outcome;
        });
    }
    return outcomes;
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
    services.remover = std::make_shared<FastCleanFileNode>(app.deleter, app.files);
    services.deleter = app.deleter;
    return services;
}

JunkCleaner::JunkCleaner(Services services) : m_services(services) {}

JunkCleaner::Result JunkCleaner::clean(const std::vector<KwTreeNode*>& categories)
{
    const CleanupSession session(m_services.deleter);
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
    std::vector<KwTreeNode*> removed;
    qint32 failures = 0;
    // Each item goes only while it is still the entry the scan found, reached from its path's bytes
    // without following a link on the way; the items of one folder go together.
    const std::vector<RemovalOutcome> outcomes = removeNodes(m_services.remover.get(), leaves, false);
    for (size_t i = 0; i < leaves.size(); ++i) {
        KwTreeNode* leaf = leaves[i];
        const RemovalOutcome outcome = outcomes[i];
        if (outcome == RemovalOutcome::Removed || outcome == RemovalOutcome::WasGone) {
            removed.push_back(leaf);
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
                     .arg(title, QString::number(quint64(leaves.size())), QString::number(quint64(removed.size())),
                          QString::number(failures)));
    }

    std::vector<const KwTreeNode*> removedSorted(removed.begin(), removed.end());
    std::sort(removedSorted.begin(), removedSorted.end());
    pruneRemovedLeaves(root, removedSorted, true);
    calculateTotalSize(root);
}

bool JunkCleaner::pruneRemovedLeaves(KwTreeNode* node, const std::vector<const KwTreeNode*>& removed, bool topLevel)
{
    // One pass, bottom up, so that a folder with many removed items costs no more than the items:
    // a removed leaf leaves its parent, and an inner node that this left without children leaves
    // its own parent, its folder removed if it is empty on disk.
    KwTreeNode::NodeList& children = node->detailChildren();
    std::vector<bool> leaving(children.size(), false);
    std::vector<KwTreeNode*> emptied;
    for (size_t i = 0; i < children.size(); ++i) {
        KwTreeNode* child = children[i].get();
        if (child->detailChildren().empty()) {
            leaving[i] = std::binary_search(removed.begin(), removed.end(), child);
            continue;
        }
        if (!pruneRemovedLeaves(child, removed, false))
            continue;
        leaving[i] = true;
        // The category's top-level entries are the folders the scan was given: the trash folders,
        // the caches and logs folders and their kin. Emptying them keeps them.
        if (!topLevel && !child->path().isEmpty() && !FindJunkerPath::isTrashRoot(child->path()))
            emptied.push_back(child);
    }
    // rmdir, not a recursive removal: a file written into a folder since it was listed stays, and
    // a folder goes only while it is the one the scan walked.
    removeNodes(m_services.remover.get(), emptied, true);
    size_t kept = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        if (!leaving[i])
            children[kept++] = std::move(children[i]);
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
        else if (child->selectState() == 1 && !child->path().isEmpty())
            leaves.push_back(child.get());
    }
}

void JunkCleaner::removeEmptyDirectoryForNode(const KwTreeNode* node)
{
    if (!node || node->path().isEmpty())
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
