// The large-file controller's deletion: the list of checked items, their removal on a worker through
// the guarded deleter, and what each outcome does to the tree.
#include "RightView/LagFiles/Tool/Controller.h"

#include "Platform/Log.h"
#include "Public/GetAuthorization.h"
#include "RightView/LagFiles/Tool/ControllerDelegate.h"

namespace {

void collect(const std::vector<FileNodePtr>& list, std::vector<FileNodePtr>& out)
{
    for (const FileNodePtr& node : list) {
        // A system path never goes; what was checked inside it may.
        if (node->isSystemFile()) {
            collect(node->children(), out);
            continue;
        }
        if (node->state() == 1 && !node->holdsSystemPath())
            out.push_back(node);
        else if (node->state() != 0 && !node->children().empty())
            collect(node->children(), out);
    }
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

Controller::DeletionResult Controller::removeSelectFiles(const std::vector<ListedItem>& items,
                                                         const std::function<RemovalOutcome(const ListedItem&)>& remove,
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
        const RemovalOutcome outcome = remove ? remove(items[i]) : RemovalOutcome::Failed;
        ++result.handled;
        if (outcome == RemovalOutcome::Removed || outcome == RemovalOutcome::WasGone) {
            ++result.removed;
        } else {
            ++result.kept;
            writeLog(QStringLiteral("--delete file error ---::%1 (%2)").arg(path, keptNote(outcome)));
        }
        if (sink.itemDone)
            sink.itemDone(i, outcome);
    }
    if (count > 0 && sink.progress)
        sink.progress(100, items.back().displayPath());
    return result;
}

QString Controller::keptNote(RemovalOutcome outcome)
{
    switch (outcome) {
    case RemovalOutcome::Changed:
        return QStringLiteral("扫描后已更改");
    case RemovalOutcome::Failed:
        return QStringLiteral("无法删除");
    default:
        return QString();
    }
}

void Controller::applyRemovalOutcome(const FileNodePtr& node, RemovalOutcome outcome)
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
        node->setRemovalNote(keptNote(outcome));
    }
    if (father)
        recomputeState(father);
    changeSelectAllButtonState();
    reloadTree();
}

void Controller::endRemoval() { selectAllFileNode(false); }
