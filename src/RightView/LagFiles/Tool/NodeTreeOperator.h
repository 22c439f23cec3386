#pragma once

#include "Platform/FolderBatchReader.h"
#include "RightView/LagFiles/Tool/FileNodeTree.h"
#include "RightView/LagFiles/Tool/SubtreeQueue.h"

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
//
// One operator is one thread's walker: it makes its nodes through a builder of its own. Given a
// queue, it is one of a scan's walkers and hands a sub-folder over to the queue instead of walking
// it while another walker waits for work.
class NodeTreeOperator
{
public:
    static constexpr int batchSize = 40;

    NodeTreeOperator(FolderBatchReader& reader, Progress& pause, const std::atomic<bool>& stop,
                     std::shared_ptr<FileNodeTree> tree, SubtreeQueue* queue = nullptr);

    // Walks the opened folder into node (a folder node of the tree), all of it on this thread.
    // node's size grows while its content is counted; the caller finishes the node
    // (FileNodeTree::finishFolder).
    void getFileSizeWithPat(FolderBatchReader::Iterator& folder, const FileNodePtr& node);
    // Walks the opened folder into node as one of the queue's walkers; node is finished (and the
    // part of above it is, or it counts as a finished top-level entry) once its walk and every
    // part of it handed over have ended.
    void walkTask(FolderBatchReader::Iterator& folder, FileNode& node, SubtreeQueue::Waiting* above, bool topLevel);
    // Makes the top-level nodes of this walker.
    FileNodeTree::Builder& builder() { return m_builder; }
    // The logical size of the item at path; 0 when it cannot be read.
    quint64 getOneFileSizeWithPath(const QByteArray& path);

    bool isStopScan() const { return m_stop.load(); }

    // Whether the walk may enter the entry listed in folder: a folder (a link is listed as the
    // link it is, never as a folder) on folder's own mount. Two entries lie on the same mount when
    // the kernel's mount ids say so where both are known (a bind mount shows the same device), else
    // when their devices do. Every walk of a scan, at the top level and below, asks this alone.
    static bool mayEnter(const FolderBatchEntry& entry, const FolderBatchReader::Iterator& folder);

private:
    // A folder being walked on this thread.
    struct Frame {
        FileNode& node;
        Frame* caller = nullptr; // the walk of its holder on this thread; none for a walker's task
        SubtreeQueue::Waiting* above = nullptr; // a task's: the folder that waits for it
        bool topLevel = false; // a task's: a top-level folder
        SubtreeQueue::Waiting* waiting = nullptr; // once a part below it was handed over
    };

    void walk(FolderBatchReader::Iterator& folder, Frame& frame, size_t depth);
    // The frame's folder waits for parts from now on (and so does every folder it was entered
    // from on this thread).
    SubtreeQueue::Waiting* waitingOf(Frame& frame);

    FolderBatchReader& m_reader;
    Progress& m_pause;
    const std::atomic<bool>& m_stop;
    std::shared_ptr<FileNodeTree> m_tree;
    FileNodeTree::Builder m_builder;
    SubtreeQueue* m_queue = nullptr;
    // One batch per level of the walk, kept from folder to folder.
    std::deque<std::vector<FolderBatchEntry>> m_batches;
};
