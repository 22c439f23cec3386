#pragma once

#include "RightView/FileErase/Tool/FileObj.h"
#include "RightView/FileErase/Tool/SecureEraser.h"

#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class EraseCalls;
class FileOperations;
class OpenFolder;
class UserDefaults;

// The shredder's engine. It takes an ordered erase list (each folder after everything inside it)
// and works through it one item at a time on a worker of the global queue: a symbolic link is
// removed as the link, a folder is removed when it is empty (an ".app" bundle whole, without
// overwriting), an empty file is removed, and a file holding data is overwritten and removed by
// the secure overwrite with the pass count of "WipeTimes". Each item ends "Success" or "Fail";
// every "Fail" raises the failure flag. After the last item (or a cancel) the file systems it
// touched are flushed, on the worker, and the end is reported.
//
// Threads: start, cancel and every report are on the main thread. Between items the worker hands
// over to the main thread without waiting, and the main thread never waits for the worker: there is
// no lock that both take. The engine lives in a shared_ptr (make it with create()); each queued
// block holds it until it has run.
class RemoveFileAndFolder : public std::enable_shared_from_this<RemoveFileAndFolder>
{
public:
    struct Services {
        FileOperations* files = nullptr; // opens folders and looks at entries
        EraseCalls* calls = nullptr;     // opens, changes the mode of and flushes through descriptors
        // The secure overwrite of one listed item (SecureEraser::securelyEraseFile).
        std::function<SecureEraser::Result(const ListedItem& item, int passes)> securelyEraseFile;
        UserDefaults* defaults = nullptr; // "WipeTimes"
        // Removes what is not overwritten (a link, a node, an empty file, a bundle, an emptied
        // folder) in the door's overwrite-then-remove modes.
        GetAuthorization* door = nullptr;

        static Services sharedServices();
    };

    struct Result {
        std::vector<FileObjPtr> processed; // every item processed, in order, with its failStr
        bool failed = false;    // some processed item ended "Fail"
        bool cancelled = false; // the run was cancelled before its last item
    };

    // What one run reports, on the main thread. Any of them may be empty.
    struct Sink {
        // Before the run's first item (30 for a one-item list, else 0) and after each item but
        // the last (floor(k * 100 / n) after the k-th), with the path of the item about to be erased.
        std::function<void(float percent, const QString& path)> removeProgress;
        // An item is done; its failStr is set.
        std::function<void(const FileObjPtr& item)> itemDone;
        // An item ended "Fail" (once per failed item).
        std::function<void()> haveFailWipe;
        // The run is over.
        std::function<void(const Result& result)> removeObjEnd;
    };

    static std::shared_ptr<RemoveFileAndFolder> create(Services services = Services::sharedServices());

    explicit RemoveFileAndFolder(Services services);
    RemoveFileAndFolder(const RemoveFileAndFolder&) = delete;
    RemoveFileAndFolder& operator=(const RemoveFileAndFolder&) = delete;

    // Starts a run over items (main thread). Answers false, and changes nothing, when items is
    // empty or a run of this engine is still going.
    bool benginToTraskWithArr(std::vector<FileObjPtr> items, Sink sink);

    // Queues the worker block for the current item (main thread). A block whose item was taken
    // already (it is in work or done) returns without touching any item. Answers true.
    bool runTaskWithPath();

    // Not a question: asks the run to stop. The item in work is finished; the run ends after it.
    void isCancel();

    // An item is in work on the worker.
    bool isRunning() const;

    // The pass count stored under "WipeTimes"; missing, 0 or less gives 1.
    int getWipeTimes() const;

    // The erase list of the current or last run (main thread).
    const std::vector<FileObjPtr>& allFilesArr() const { return m_items; }

    // What one item's erase comes to, as the worker decides it.
    struct ItemOutcome {
        bool success = false;
        quint64 mountId = 0; // the file system the item was on (0: none was touched)
    };
    // Erases one item now on the calling thread: the worker's step. A file system it changed is
    // kept open in *touched (by mount id), for the flush at the end of the run.
    ItemOutcome eraseItem(const FileObj& item, std::map<quint64, OpenFolder>* touched) const;

private:
    void doneErasing(size_t index, bool success);
    void endRun();
    void finish();

    const Services m_services;

    // Main thread only.
    std::vector<FileObjPtr> m_items;
    std::vector<FileObjPtr> m_processed;
    Sink m_sink;
    size_t m_idx = 0;
    bool m_inRun = false;
    bool m_failed = false;
    quint64 m_generation = 0; // one per run

    // Shared with the worker.
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
    // Which item a worker block may take next: the run's number in the high half, the count of
    // items taken in the low half. A block takes its item only by moving it on by one.
    std::atomic<quint64> m_claim{0};
    std::mutex m_touchedMutex; // the worker's alone: one block at a time uses m_touched
    std::map<quint64, OpenFolder> m_touched;
};
