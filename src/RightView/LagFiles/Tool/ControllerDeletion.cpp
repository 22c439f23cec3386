// The large-file controller's deletion: the list of checked items, their removal on a worker through
// the guarded deleter, and what each outcome does to the tree.
#include "RightView/LagFiles/Tool/Controller.h"

#include "Platform/Log.h"
#include "Door/RemovalDoor.h"
#include "RightView/LagFiles/Tool/ControllerDelegate.h"
#include "RightView/LagFiles/Tool/Progress.h"

namespace {

template <class List>
void collect(const List& list, std::vector<FileNodePtr>& out)
{
    for (const FileNodePtr& node : list) {
        // A system node never goes; what was checked inside it may.
        if (node->isSystemFile()) {
            collect(node->children(), out);
            continue;
        }
        if (node->state() == 1)
            out.push_back(node);
        else if (node->state() != 0 && !node->children().empty())
            collect(node->children(), out);
    }
}

// The number of entries below a folder as the tree holds them.
size_t entriesBelow(const FileNode& folder)
{
    size_t count = folder.children().size();
    for (const FileNodePtr& child : folder.children())
        count += entriesBelow(*child);
    return count;
}

} // namespace

std::vector<FileNodePtr> Controller::deleteFilesWithDic(const std::vector<FileNodePtr>& list)
{
    std::vector<FileNodePtr> out;
    collect(list, out);
    return out;
}

std::vector<ListedItem> Controller::listedItemsOf(const std::vector<FileNodePtr>& nodes)
{
    std::vector<ListedItem> items;
    items.reserve(nodes.size());
    for (const FileNodePtr& node : nodes)
        items.push_back(node->listedItem());
    return items;
}

int Controller::percentBefore(size_t index, size_t count)
{
    if (count == 1)
        return 30;
    return count == 0 ? 0 : int(index * 100 / count);
}

Controller::DeletionResult Controller::removeSelectFiles(const std::vector<ListedItem>& items, const Services& services,
                                                         const std::atomic<bool>& stop, const DeletionSink& sink)
{
    DeletionResult result;
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        const QString path = items[i].displayPath();
        if (stop.load()) {
            result.stopped = true;
            if (sink.progress)
                sink.progress(100, path);
            return result;
        }
        if (sink.progress)
            sink.progress(percentBefore(i, count), path);
        Error error;
        const RemovalOutcome outcome = services.remove ? services.remove(items[i], &error) : RemovalOutcome::Failed;
        ++result.handled;
        std::shared_ptr<FileNodeTree> left;
        QString note;
        if (outcome == RemovalOutcome::Removed || outcome == RemovalOutcome::WasGone) {
            ++result.removed;
        } else {
            ++result.kept;
            note = keptNote(outcome, error);
            writeLog(QStringLiteral("--delete file error ---::%1 (%2)").arg(path, note));
            // A folder the deleter could not take whole may have lost part of its content; one its
            // rules refused was never touched.
            if (outcome == RemovalOutcome::Failed && !RemovalDoor::isRefusalByRules(error) && services.scan.reader)
                left = measureAgain(*services.scan.reader, items[i]);
        }
        if (sink.itemDone)
            sink.itemDone(i, outcome, note, left);
    }
    if (count > 0 && sink.progress)
        sink.progress(100, items.back().displayPath());
    return result;
}

std::shared_ptr<FileNodeTree> Controller::measureAgain(FolderBatchReader& reader, const ListedItem& folder)
{
    int status = 0;
    std::unique_ptr<FolderBatchReader::Iterator> opened = reader.openFolder(folder.path, &status);
    if (!opened || (folder.identity.isKnown() && !folder.identity.isSameEntry(opened->identity())))
        return nullptr;
    // No system paths of its own: its nodes join the shown tree and answer by that tree's.
    auto content = std::make_shared<FileNodeTree>(folder.path, SystemFolder());
    // A switch and a stop of its own: the page's pause holds scans, not this, and it is walked whole.
    Progress running;
    const std::atomic<bool> never{false};
    NodeTreeOperator walk(reader, running, never, content);
    walk.getFileSizeWithPat(*opened, content->root());
    content->publish();
    return content;
}

QString Controller::keptNote(RemovalOutcome outcome, const Error& error)
{
    switch (outcome) {
    case RemovalOutcome::Changed:
        return QStringLiteral("扫描后已更改");
    case RemovalOutcome::Failed: {
        // A refusal by the rules, or a protected folder kept inside: the door says why.
        const QString reason = RemovalDoor::refusalReason(error);
        return reason.isEmpty() ? QStringLiteral("无法删除") : reason;
    }
    default:
        return QString();
    }
}

QString Controller::partlyRemovedNote() { return QStringLiteral("未能完全删除"); }

void Controller::applyRemovalOutcome(const FileNodePtr& node, RemovalOutcome outcome,
                                     const std::shared_ptr<FileNodeTree>& left, const QString& note)
{
    if (!node)
        return;
    const FileNodePtr father = node->father();
    if (outcome == RemovalOutcome::Removed || outcome == RemovalOutcome::WasGone) {
        // Gone from the disk (by this removal or before it): it leaves the tree and every size that
        // counted it.
        if (m_nodeRemover)
            m_nodeRemover(node);
        else if (const std::shared_ptr<FileNodeTree> current = tree())
            current->removeNode(node);
    } else {
        node->setState(0);
        node->setRemovalNote(note.isEmpty() ? keptNote(outcome) : note);
        // Part of the folder went: it shows what is left of it, not what the scan found.
        if (left && node->isDirectory() && node->isFinished()
            && (left->root()->size() < node->size() || entriesBelow(*left->root()) < entriesBelow(*node))) {
            if (m_contentReplacer)
                m_contentReplacer(node, *left);
            else if (const std::shared_ptr<FileNodeTree> current = tree())
                current->replaceContent(node, *left);
            if (note.isEmpty() || note == keptNote(outcome))
                node->setRemovalNote(partlyRemovedNote()); // a reason the door gave stays
        }
    }
    if (father)
        recomputeState(father);
    changeSelectAllButtonState();
    reloadTree();
}

void Controller::endRemoval() { selectAllFileNode(false); }
