#pragma once

#include "Platform/Error.h"
#include "Platform/ListedItem.h"
#include "RightView/LagFiles/Tool/EumeRoot.h"
#include "RightView/LagFiles/Tool/FileNode.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct AppServices;
class ControllerDelegate;
class RemovalDoor;
class Workspace;
enum class RemovalOutcome;

// The large-file finder's controller: makes scans and reads their progress, keeps the three-state
// check boxes of the size tree consistent, and removes the checked items. It runs nothing on a
// thread of its own: the screen runs the scan and the deletion on its workers.
//
// System nodes (FileNode::isSystemFile: a system path, the home or its Library, or a folder that
// holds one) take part in nothing: no rule ever changes their state, and they are never on the
// deletion list. Every removal goes through the guarded deleter's listed removal (its path-safety
// rules, no link followed, no mount crossed, and only while the entry is still the one the scan
// listed). An item that was not removed stays in the tree, unchecked and marked with why (a folder
// that lost part of its content shows what is left); after each removal the sizes that counted it
// shrink, the lists are ordered again and the check states above it are worked out anew.
class Controller
{
public:
    struct Services {
        EumeRoot::Services scan;
        // Removes one listed item and tells what became of it, and why it stayed (the guarded
        // deleter).
        std::function<RemovalOutcome(const ListedItem& item, Error* error)> remove;
        // Shows and opens items in the file viewer; nothing is shown without one.
        Workspace* workspace = nullptr;

        static Services from(const AppServices& app);
        // Removals through the door; nothing else is set.
        static Services throughDoor(RemovalDoor* door);
    };

    // Told on the deletion's worker, in order. note: why a kept item stayed (keptNote); left: a
    // kept folder's content measured again (null when the item went, was no folder, or could not
    // be measured).
    struct DeletionSink {
        std::function<void(int percent, const QString& path)> progress;
        std::function<void(size_t index, RemovalOutcome outcome, const QString& note,
                           const std::shared_ptr<FileNodeTree>& left)>
            itemDone;
    };

    struct DeletionResult {
        size_t removed = 0;
        size_t kept = 0;
        bool stopped = false;
        size_t handled = 0; // items whose removal was tried
    };

    explicit Controller(Services services);

    ControllerDelegate* aDelegate() const { return m_delegate; }
    void setADelegate(ControllerDelegate* delegate) { m_delegate = delegate; }

    // ---- scan ----
    // A new scan of path, prepared (its tree made, nothing listed yet) and made the current one; the
    // caller runs it (EumeRoot::run) on its worker with its own stop flag and pause switch. A running
    // scan is not stopped by this: the screen stops it first. Main thread.
    std::shared_ptr<EumeRoot> newScan(const QString& path);
    float getProgress() const;
    std::shared_ptr<EumeRoot> eumeRoot() const { return m_eumeRoot; }
    std::shared_ptr<FileNodeTree> tree() const;
    // The top-level list as published (empty before the first scan).
    FileNodeList rootNodeArr() const;
    // Drops the tree (the screen went back); a scan still running goes on into the dropped tree.
    void clearTree();

    // ---- check boxes (main thread) ----
    void changeSelectWithNode(const FileNodePtr& node, qint64 state);
    // The downward rule: the node, its children, and further down only below expanded folders.
    void changeChildrenFilNodeStateWithFileNode(const FileNodePtr& node, qint64 state);
    // The upward rule from node's father up to the top.
    void changeFatherNodeSelectStateWithFileNode(const FileNodePtr& node, qint64 state);
    void changeSelectAllButtonState();
    void selectAllFileNode(bool select);
    void reloadTree();
    // The select-all state (0 none, 1 every top-level entry that has a box is checked, 2 some) and
    // the number of items checked for removal (the deletion list's length).
    std::pair<int, int> selectAllState() const;

    // ---- the file viewer ----
    void openFileWithFileNode(const FileNodePtr& node);
    void pereviewFileWithFileNode(const FileNodePtr& node);

    // ---- deletion ----
    // The items to remove, in order: a checked node goes whole; a partly checked folder is entered; a
    // system node (FileNode::isSystemFile) never goes, and what was checked inside it may.
    static std::vector<FileNodePtr> deleteFilesWithDic(const std::vector<FileNodePtr>& list);
    // The entries the nodes stand for, read on the main thread before the worker removes them.
    static std::vector<ListedItem> listedItemsOf(const std::vector<FileNodePtr>& nodes);
    // The percent shown before the item at index of count: 30 for a single item, else index × 100 / count.
    static int percentBefore(size_t index, size_t count);
    // Removes the items in order on the calling thread (the deletion's worker) through
    // services.remove until stop is set: the percent before each, its outcome after it (with what is
    // left of a folder that failed, measured again through services.scan.reader when there is one),
    // and 100 at the end or at the stop.
    static DeletionResult removeSelectFiles(const std::vector<ListedItem>& items, const Services& services,
                                            const std::atomic<bool>& stop, const DeletionSink& sink);
    // The content of the folder a listed item names, walked again as a scan walks it (no link
    // followed, no other mount entered) into a tree of its own; null when the folder is gone or is
    // no longer the one listed. Any thread.
    static std::shared_ptr<FileNodeTree> measureAgain(FolderBatchReader& reader, const ListedItem& folder);
    // What the outcome of a node's removal does to the tree (main thread): gone, it leaves the tree
    // and the sizes that counted it; kept, it stays unchecked and marked with note (keptNote of
    // the outcome when none is given). A kept folder that lost part of its content (left, measured
    // again, holds less) shows what is left: its content and size are replaced by left's, the
    // sizes above it shrink, and it is marked as not removed entirely. The states above it are
    // worked out anew either way.
    void applyRemovalOutcome(const FileNodePtr& node, RemovalOutcome outcome,
                             const std::shared_ptr<FileNodeTree>& left = nullptr, const QString& note = QString());
    // The end of a deletion: every box cleared (main thread).
    void endRemoval();
    const Services& services() const { return m_services; }
    // How a node leaves the tree (the screen tells its outline); the tree's removeNode by default.
    void setNodeRemover(std::function<void(const FileNodePtr&)> remover) { m_nodeRemover = std::move(remover); }
    // How a folder's content is replaced (the screen tells its outline); the tree's replaceContent
    // by default.
    void setContentReplacer(std::function<void(const FileNodePtr&, FileNodeTree& content)> replacer)
    {
        m_contentReplacer = std::move(replacer);
    }

    // The text a kept item is marked with: for an item the deleter's rules refused, the rule's
    // reason as the deleter gives it (a bundle is for the uninstaller to remove), never a
    // failure it did not meet.
    static QString keptNote(RemovalOutcome outcome, const Error& error = Error());
    // The text a folder is marked with when only part of it was removed.
    static QString partlyRemovedNote();

private:
    void recomputeState(const FileNodePtr& folder);

    Services m_services;
    ControllerDelegate* m_delegate = nullptr;
    std::shared_ptr<EumeRoot> m_eumeRoot;
    std::function<void(const FileNodePtr&)> m_nodeRemover;
    std::function<void(const FileNodePtr&, FileNodeTree&)> m_contentReplacer;
};
