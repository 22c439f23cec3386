#include "RightView/LagFiles/Tool/NodeTreeOperator.h"

#include "RightView/LagFiles/Tool/Progress.h"

#include <utility>

NodeTreeOperator::NodeTreeOperator(FolderBatchReader& reader, Progress& pause, const std::atomic<bool>& stop,
                                   std::shared_ptr<FileNodeTree> tree, SubtreeQueue* queue)
    : m_reader(reader), m_pause(pause), m_stop(stop), m_tree(std::move(tree)), m_builder(*m_tree), m_queue(queue)
{
}

bool NodeTreeOperator::mayEnter(const FolderBatchEntry& entry, const FolderBatchReader::Iterator& folder)
{
    if (!entry.isDirectory)
        return false;
    const ItemIdentity& inside = folder.identity();
    if (entry.identity.mountId != 0 && inside.mountId != 0)
        return entry.identity.mountId == inside.mountId;
    return entry.identity.device == inside.device;
}

quint64 NodeTreeOperator::getOneFileSizeWithPath(const QByteArray& path)
{
    FolderBatchEntry entry;
    return m_reader.itemStatus(path, &entry) ? entry.logicalSize : 0;
}

void NodeTreeOperator::getFileSizeWithPat(FolderBatchReader::Iterator& folder, const FileNodePtr& node)
{
    SubtreeQueue* const queue = std::exchange(m_queue, nullptr);
    Frame frame{*node};
    walk(folder, frame, 0);
    m_queue = queue;
}

void NodeTreeOperator::walkTask(FolderBatchReader::Iterator& folder, FileNode& node, SubtreeQueue::Waiting* above,
                                bool topLevel)
{
    Frame frame{node, nullptr, above, topLevel};
    walk(folder, frame, 0);
    if (frame.waiting)
        m_queue->endPart(frame.waiting);
    else
        m_queue->finish(node, above, topLevel);
}

SubtreeQueue::Waiting* NodeTreeOperator::waitingOf(Frame& frame)
{
    if (!frame.waiting) {
        SubtreeQueue::Waiting* above = frame.above;
        if (frame.caller) {
            // Its holder no longer finishes it when its walk returns: the holder waits for it.
            above = waitingOf(*frame.caller);
            SubtreeQueue::addPart(above);
        }
        frame.waiting = m_queue->wait(frame.node, above, frame.topLevel);
    }
    return frame.waiting;
}

void NodeTreeOperator::walk(FolderBatchReader::Iterator& folder, Frame& frame, size_t depth)
{
    if (m_batches.size() <= depth)
        m_batches.emplace_back();
    std::vector<FolderBatchEntry>& batch = m_batches[depth];
    FileNodeTree& tree = *m_tree;
    FileNode& node = frame.node;
    // The entries of a batch join the folder's list together, and their bytes its size, before the
    // walk of a sub-folder and at the end of the batch.
    FileNodeTree::Chain chain;
    quint64 bytes = 0;
    const auto settle = [&] {
        tree.join(node, chain);
        tree.addToSize(node, bytes);
        bytes = 0;
    };
    while (!isStopScan()) {
        m_pause.isPause();
        int count = 0;
        const int status = folder.readBatchInto(batchSize, batch, &count);
        if (status != 0 && status != FolderBatchReader::NoMoreItems)
            break; // the folder keeps what was counted so far
        for (int i = 0; i < count; ++i) {
            const FolderBatchEntry& entry = batch[size_t(i)];
            if (isStopScan()) {
                settle();
                return;
            }
            // What this batch counted so far is shown while the scan is held.
            if (m_pause.isSet())
                settle();
            m_pause.isPause();
            // The page took this folder out while the walk was paused in it: nothing more is counted.
            if (node.isDetached()) {
                settle();
                return;
            }
            if (entry.isDirectory) {
                FileNode* child = m_builder.makeNode(node, entry.name, true, 0, entry.identity, chain);
                settle();
                if (mayEnter(entry, folder)) {
                    int openStatus = 0;
                    std::unique_ptr<FolderBatchReader::Iterator> sub =
                        m_reader.openChild(folder, entry, child->pathBytes(), &openStatus);
                    // A folder that cannot be opened keeps size 0 and no children.
                    if (sub && m_queue && m_queue->wanted()) {
                        // Another walker waits: it walks this one.
                        m_queue->handOver(*child, std::move(sub), waitingOf(frame));
                        continue;
                    }
                    if (sub) {
                        Frame inner{*child, &frame};
                        walk(*sub, inner, depth + 1);
                        if (inner.waiting) {
                            m_queue->endPart(inner.waiting);
                            continue;
                        }
                    }
                }
                tree.finishFolder(*child);
            } else {
                m_builder.makeNode(node, entry.name, false, entry.logicalSize, entry.identity, chain);
                bytes += entry.logicalSize;
            }
        }
        settle();
        if (status == FolderBatchReader::NoMoreItems)
            break;
    }
}
