#include "RightView/LagFiles/Tool/NodeTreeOperator.h"

#include "RightView/LagFiles/Tool/Progress.h"

NodeTreeOperator::NodeTreeOperator(FolderBatchReader& reader, Progress& pause, const std::atomic<bool>& stop,
                                   std::shared_ptr<FileNodeTree> tree)
    : m_reader(reader), m_pause(pause), m_stop(stop), m_tree(std::move(tree))
{
}

bool NodeTreeOperator::sameMount(const ItemIdentity& one, const ItemIdentity& other)
{
    if (one.mountId != 0 && other.mountId != 0)
        return one.mountId == other.mountId;
    return one.device == other.device;
}

quint64 NodeTreeOperator::getOneFileSizeWithPath(const QByteArray& path)
{
    FolderBatchEntry entry;
    return m_reader.itemStatus(path, &entry) ? entry.logicalSize : 0;
}

void NodeTreeOperator::getFileSizeWithPat(FolderBatchReader::Iterator& folder, const FileNodePtr& node)
{
    std::vector<FolderBatchEntry> batch;
    batch.reserve(batchSize);
    while (!isStopScan()) {
        m_pause.isPause();
        batch.clear();
        const int status = folder.readBatch(batchSize, batch);
        if (status != 0 && status != FolderBatchReader::NoMoreItems)
            break; // the folder keeps what was counted so far
        for (FolderBatchEntry& entry : batch) {
            if (isStopScan())
                return;
            m_pause.isPause();
            // The page took this folder out while the walk was paused in it: nothing more is counted.
            if (node->isDetached())
                return;
            if (entry.isDirectory) {
                FileNodePtr child = m_tree->addChild(node, entry.name, true, 0, entry.identity);
                if (sameMount(entry.identity, folder.identity())) {
                    int openStatus = 0;
                    QByteArray fallback = child->pathBytes();
                    std::unique_ptr<FolderBatchReader::Iterator> sub =
                        m_reader.openChild(folder, entry, fallback, &openStatus);
                    // A folder that cannot be opened keeps size 0 and no children.
                    if (sub)
                        getFileSizeWithPat(*sub, child);
                }
                m_tree->finishFolder(*child);
            } else {
                m_tree->addChild(node, std::move(entry.name), false, entry.logicalSize, entry.identity);
                m_tree->addToSize(*node, entry.logicalSize);
            }
        }
        if (status == FolderBatchReader::NoMoreItems)
            break;
    }
}
