#pragma once

#include "Platform/FolderBatchReader.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

class FileNode;
class FileNodeTree;

// The work of one scan's walkers, who walk beside each other: the top-level entries, handed out
// one at a time in the order listed, and the sub-folders a walker hands over while another walker
// has nothing to do (each walker walks what it took whole, depth first, unless someone waits).
//
// A folder's total joins its holder's size once its own walk and the walks of every sub-folder it
// handed over (and of theirs) have ended, on whichever thread ends the last of them: such a folder
// waits (Waiting) for its parts. A top-level folder counts as finished at that moment. So the sizes
// grow and settle as a walk on one thread makes them, only sooner.
class SubtreeQueue
{
public:
    // A folder whose total waits for parts walked elsewhere.
    struct Waiting {
        std::atomic<int> parts{1}; // its own walk, and each handed-over part below it still walked
        FileNode* node = nullptr;
        Waiting* above = nullptr; // the folder that waits for this one; none for a top-level folder
        bool topLevel = false;
    };

    // What a walker takes: a top-level entry (its index in the listing), a handed-over sub-folder
    // (opened, and the folder that waits for it), or nothing more (every walk has ended).
    struct Work {
        enum class Kind { Done, TopLevel, Handed };
        Kind kind = Kind::Done;
        size_t index = 0;
        FileNode* node = nullptr;
        std::unique_ptr<FolderBatchReader::Iterator> folder;
        Waiting* above = nullptr;
    };

    // finishedTopLevel counts the top-level entries finished.
    SubtreeQueue(FileNodeTree& tree, size_t topLevelCount, const std::atomic<bool>& stop,
                 std::atomic<int>& finishedTopLevel);
    SubtreeQueue(const SubtreeQueue&) = delete;
    SubtreeQueue& operator=(const SubtreeQueue&) = delete;

    // The next work of a walker (finished: it has done the work next gave it before), waiting while
    // others still walk and may hand something over. Handed-over folders come first (each holds an
    // open folder), then the top-level entries; no top-level entry is handed out once the stop
    // flag is set.
    Work next(bool finished);
    // Whether a walker waits for work that nobody has handed over yet (a guess without the lock).
    bool wanted() const { return m_wanted.load(std::memory_order_relaxed) > 0; }
    // Hands over the opened sub-folder node of the folder that waits for it (above, which counts
    // it as a part).
    void handOver(FileNode& node, std::unique_ptr<FolderBatchReader::Iterator> folder, Waiting* above);

    // A folder that starts to wait for parts: its own walk is its first part.
    Waiting* wait(FileNode& node, Waiting* above, bool topLevel);
    // One more part of waiting.
    static void addPart(Waiting* waiting) { waiting->parts.fetch_add(1, std::memory_order_relaxed); }
    // One part of waiting ended; when it was the last, the folder is finished.
    void endPart(Waiting* waiting);
    // A folder whose walk has ended with nothing handed over: it is finished, and a part of the
    // folder above it ends.
    void finish(FileNode& node, Waiting* above, bool topLevel);

    // A top-level entry that was taken and then left because of the stop flag.
    void skipped() { m_skipped.store(true); }
    // Whether a top-level entry was left out because of the stop flag.
    bool wasStopped() const { return m_skipped.load(); }

private:
    void updateWanted();

    FileNodeTree& m_tree;
    const std::atomic<bool>& m_stop;
    std::atomic<int>& m_finishedTopLevel;
    const size_t m_topLevelCount;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Work> m_handed;
    size_t m_nextTopLevel = 0;
    int m_busy = 0; // walkers holding work
    int m_idle = 0; // walkers waiting in next
    bool m_done = false;
    std::atomic<int> m_wanted{0}; // waiting walkers less handed-over folders not yet taken
    std::atomic<bool> m_skipped{false};
};
