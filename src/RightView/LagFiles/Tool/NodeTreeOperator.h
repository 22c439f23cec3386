#pragma once

#include "Platform/FolderBatchReader.h"
#include "RightView/LagFiles/Tool/FileNodeTree.h"

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

class Progress;

// The recursive walk of one folder of a scan: reads it in batches of up to 40 entries, makes a node
// for every entry and walks every sub-folder, growing the folder's size by its own entries (the
// nodes and bytes of a batch are handed to the tree together: at the batch's end, before the walk of
// a sub-folder, and whenever the walk is held or ends) and its holder's when the walk of the folder
// returns. Links are never followed (a link is an
// item of its own size), and a folder on another mount is listed but not entered. The walk pauses
// on the switch it was given before each batch and each entry, and ends after the entry it is on
// once the stop flag it was given is set.
class NodeTreeOperator
{
public:
    static constexpr int batchSize = 40;

    NodeTreeOperator(FolderBatchReader& reader, Progress& pause, const std::atomic<bool>& stop,
                     std::shared_ptr<FileNodeTree> tree);

    // Walks the opened folder into node (a folder node of the tree). node's size grows while its
    // content is counted; the caller finishes the node (FileNodeTree::finishFolder).
    void getFileSizeWithPat(FolderBatchReader::Iterator& folder, const FileNodePtr& node);
    // The logical size of the item at path; 0 when it cannot be read.
    quint64 getOneFileSizeWithPath(const QByteArray& path);

    bool isStopScan() const { return m_stop.load(); }

    // Whether two entries lie on the same mount: the kernel's mount ids when both are known (a bind
    // mount shows the same device), else the devices.
    static bool sameMount(const ItemIdentity& one, const ItemIdentity& other);

private:
    void walk(FolderBatchReader::Iterator& folder, FileNode& node, size_t depth);

    FolderBatchReader& m_reader;
    Progress& m_pause;
    const std::atomic<bool>& m_stop;
    std::shared_ptr<FileNodeTree> m_tree;
    // One batch per level of the walk, kept from folder to folder.
    std::deque<std::vector<FolderBatchEntry>> m_batches;
};
