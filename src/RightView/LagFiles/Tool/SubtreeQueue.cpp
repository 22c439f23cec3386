/*
 * Shares folder walks among threads and finishes each folder when its last part ends. A walker
 * loops on next, which gives queued sub-folders, then top-level entries, and otherwise sleeps
 * until work arrives or nobody is busy. Completion climbs through the Waiting counters: the thread
 * that ends the last part calls finish, which ends a part of the folder above.
 */
#include "RightView/LagFiles/Tool/SubtreeQueue.h"

#include "RightView/LagFiles/Tool/FileNodeTree.h"

SubtreeQueue::SubtreeQueue(FileNodeTree& tree, size_t topLevelCount, const std::atomic<bool>& stop,
                           std::atomic<int>& finishedTopLevel)
    : m_tree(tree), m_stop(stop), m_finishedTopLevel(finishedTopLevel), m_topLevelCount(topLevelCount)
{
}

// Two idle walkers and one queued folder give 1, so one more is wanted; a second queued folder
// brings it to 0.
void SubtreeQueue::updateWanted()
{
    // With the lock held.
    m_wanted.store(m_idle - int(m_handed.size()), std::memory_order_relaxed);
}

SubtreeQueue::Work SubtreeQueue::next(bool finished)
{
    std::unique_lock lock(m_mutex);
    if (finished)
        --m_busy;
    for (;;) {
        if (!m_handed.empty()) {
            Work work = std::move(m_handed.front());
            m_handed.pop_front();
            ++m_busy;
            updateWanted();
            return work;
        }
        if (m_nextTopLevel < m_topLevelCount) {
            if (!m_stop.load()) {
                Work work;
                work.kind = Work::Kind::TopLevel;
                work.index = m_nextTopLevel++;
                ++m_busy;
                return work;
            }
            m_skipped.store(true);
            // Moving the index to the end keeps later calls from handing out the remaining
            // entries.
            m_nextTopLevel = m_topLevelCount;
        }
        // Nothing is left to take, and nobody walks who could hand something over.
        if (m_done || m_busy == 0) {
            m_done = true;
            m_changed.notify_all();
            return Work();
        }
        ++m_idle;
        updateWanted();
        m_changed.wait(lock);
        --m_idle;
        updateWanted();
    }
}

void SubtreeQueue::handOver(FileNode& node, std::unique_ptr<FolderBatchReader::Iterator> folder, Waiting* above)
{
    // Counted before the work is visible in the queue; otherwise a fast taker could bring the
    // count to zero while the folder's own walk still runs.
    addPart(above);
    Work work;
    work.kind = Work::Kind::Handed;
    work.node = &node;
    work.folder = std::move(folder);
    work.above = above;
    std::lock_guard lock(m_mutex);
    m_handed.push_back(std::move(work));
    updateWanted();
    m_changed.notify_one();
}

SubtreeQueue::Waiting* SubtreeQueue::wait(FileNode& node, Waiting* above, bool topLevel)
{
    auto* waiting = new Waiting;
    waiting->node = &node;
    waiting->above = above;
    waiting->topLevel = topLevel;
    return waiting;
}

void SubtreeQueue::endPart(Waiting* waiting)
{
    // fetch_sub answers the count before it, so 1 marks the last part. That thread alone owns and
    // frees the Waiting.
    if (waiting && waiting->parts.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const std::unique_ptr<Waiting> ended(waiting);
        finish(*ended->node, ended->above, ended->topLevel);
    }
}

void SubtreeQueue::finish(FileNode& node, Waiting* above, bool topLevel)
{
    // The total must reach the holder before endPart, which may finish the holder and pass its
    // size on.
    m_tree.finishFolder(node);
    if (topLevel)
        m_finishedTopLevel.fetch_add(1);
    endPart(above);
}
