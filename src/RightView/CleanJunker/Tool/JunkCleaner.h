#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

struct AppServices;
class FastCleanFileNode;
class FileOperations;
class RemovalDoor;
class KwTreeNode;
class MountedVolumes;
enum class RemovalOutcome;

// The clean of the junk cleaner: deletes the selected leaves of the category trees, counts what was
// removed and what failed, takes the removed leaves out of the trees with the folders that became
// empty, and recomputes the sizes. Runs on the clean's worker thread; the page keeps its controls
// disabled meanwhile, since the trees are changed without locks.
class JunkCleaner
{
public:
    // What the cleaner works with. The door is not owned and must outlive the cleaner.
    struct Services {
        std::shared_ptr<FastCleanFileNode> remover; // deletes each item, through door
        RemovalDoor* door = nullptr;                // the door whose cleanup session is open during clean()
        MountedVolumes* mounts = nullptr;           // the volumes, whose trash folders stay when emptied

        // The program's own: a remover over the program's door.
        static Services from(const AppServices& app);
    };

    struct Result {
        qint64 cleanTotalSize = 0;   // bytes of the leaves that were really removed
        qint64 cleanFailedCount = 0; // leaves whose removal failed
    };

    explicit JunkCleaner(Services services);
    // Virtual so that a test of the page can give it a cleaner whose clean() follows a script.
    virtual ~JunkCleaner() = default;
    JunkCleaner(const JunkCleaner&) = delete;
    JunkCleaner& operator=(const JunkCleaner&) = delete;

    // Cleans the given category roots in order. For each: recomputes its states, collects its
    // selected leaves that have a path, removes each folder by folder, only while it is still the
    // entry the scan found and never through a link (one this clean removed adds its nodeSize to
    // cleanTotalSize, one that was already gone only leaves the tree, a failed or changed one stays
    // in the tree with its state, counts in cleanFailedCount and is logged), logs a summary line when something
    // failed, prunes the folders that became empty (never the category root, never a trash folder
    // itself) and recomputes the sizes.
    // The cleanup session is opened first and closed on every way out; an exception is passed on
    // to the caller after the session was closed.
    virtual Result clean(const std::vector<KwTreeNode*>& categories);

    // The clean as the page's worker runs it: clean(categories), and always an answer. Should the
    // clean break off with an exception (logged), its own counts are lost; what it achieved is then
    // read from the disk through files instead: each leaf that was chosen when the clean began
    // counts as removed (its nodeSize) when nothing is at its path any more, as failed when
    // something still is, and at least one failure is reported, since the clean did not finish.
    // The nodes the clean takes out of the trees are destroyed when this returns. One run at a
    // time per cleaner.
    Result runClean(const std::vector<KwTreeNode*>& categories, FileOperations& files);

    // Appends the leaves below node that are selected and have a path, depth-first in child order.
    // Inner nodes are never taken, nor node itself: these are the leaves the selection counts.
    static void collectLeafNodesToDelete(KwTreeNode* node, std::vector<KwTreeNode*>& leaves);

    // Removes node's folder when it is an empty folder on disk; the removal itself refuses a folder
    // that gained an entry meanwhile. Nothing for a node without a path, a file, a link or a folder
    // with contents; a failed removal is logged by the remover and otherwise ignored.
    void removeEmptyDirectoryForNode(const KwTreeNode* node);

    // Recomputes node's nodeSize as the sum over its children (an inner child by its own
    // recomputed size, a leaf by its nodeSize) and gives node and every recomputed inner node the
    // size text of its new size; leaves keep their texts. Answers the sum.
    static qint64 calculateTotalSize(KwTreeNode* node);

    // The size text of bytes for node: the leftover style ("<n> Byte" up to 999 bytes, then
    // 1000-based units) inside the leftovers of removed applications, else 1024-based.
    static QString displaySizeForNode(const KwTreeNode* node, quint64 bytes);

    // Whether node or one of its ancestors carries a leftover role.
    static bool isResidualNode(const KwTreeNode* node);

private:
    // One category: recompute, remove, count, log, prune, recompute the sizes.
    void cleanCategory(KwTreeNode* root, Result& result);
    // Takes the leaves below node whose removal removed them (or found them gone) out of the tree,
    // then every inner node below node that this left without children, removing its folder when
    // it is empty on disk, except for node's own children when topLevel is set (node is the
    // category root). Answers whether node itself is left without children (node itself always
    // stays). leaves are the leaves collectLeafNodesToDelete collected below the category root,
    // with their outcomes; next is the first of them not yet met (the walk meets them in the same
    // order).
    bool pruneRemovedLeaves(KwTreeNode* node, const std::vector<KwTreeNode*>& leaves,
                            const std::vector<RemovalOutcome>& outcomes, size_t& next, bool topLevel);

    const Services m_services;
    // While runClean runs: where the nodes taken out of the trees are kept until it ends.
    std::vector<std::unique_ptr<KwTreeNode>>* m_takenOut = nullptr;
};
