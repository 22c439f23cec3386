#pragma once

#include "RightView/FileErase/Tool/FileObj.h"
#include "RightView/FileErase/Tool/SecureEraser.h"

#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <vector>

struct AppServices;
class EraseCalls;
class FileOperations;
class OpenFolder;
class UserDefaults;

// The shredder's engine. It takes an ordered erase list (each folder after everything inside it)
// and works through it one item at a time on the calling thread: a symbolic link is removed as the
// link, a folder is removed when it is empty (an ".app" bundle whole, without overwriting), an
// empty file is removed, and a file holding data is overwritten and removed by the secure
// overwrite with the pass count of "WipeTimes". Each item ends "Success" or "Fail"; every "Fail"
// raises the failure flag. A file whose old bytes the overwrite cannot reach (see SecureEraser) is
// removed all the same and ends FileObj::MayRemainText, which is no failure. After the last item
// (or a stop) the file systems it touched are flushed, and the run answers its Result.
//
// Threads: run() is synchronous and dispatches nothing; the page calls it on a worker of its own
// (BackgroundWork) and relays the sink's reports to the main thread. The sink is called on the
// thread of run(), in the order the items are done. An item's failStr is written by run() before
// its itemDone and never after, so whoever receives that report may read it.
class RemoveFileAndFolder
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
        RemovalDoor* door = nullptr;

        static Services from(const AppServices& app);
    };

    struct Result {
        bool started = false;              // the run was taken (a list, and no other run of this engine going)
        std::vector<FileObjPtr> processed; // every item processed, in order, with its failStr
        bool failed = false;    // some processed item ended "Fail"
        bool cancelled = false; // a stop was asked: the run ended after the item in work
        QString refusal;        // why the door refused an item, in the user's words (the first); "" none
    };

    // What one run reports, on the thread of run(). Any of them may be empty.
    struct Sink {
        // Before the run's first item (30 for a one-item list, else 0) and after each item but
        // the last (floor(k * 100 / n) after the k-th), with the path of the item about to be erased.
        std::function<void(float percent, const QString& path)> removeProgress;
        // An item is done; its failStr is set.
        std::function<void(const FileObjPtr& item)> itemDone;
        // An item ended "Fail" (once per failed item).
        std::function<void()> haveFailWipe;
    };

    explicit RemoveFileAndFolder(Services services);
    RemoveFileAndFolder(const RemoveFileAndFolder&) = delete;
    RemoveFileAndFolder& operator=(const RemoveFileAndFolder&) = delete;

    // Erases items in order, on the calling thread, and answers once the touched file systems are
    // flushed. stop, set from any thread, ends the run after the item in work. Answers at once,
    // not started and with nothing touched, when items is empty or a run of this engine is going
    // on another thread.
    Result run(const std::vector<FileObjPtr>& items, const std::atomic<bool>& stop, const Sink& sink);

    // A run is going. Any thread.
    bool isRunning() const { return m_running; }

    // The pass count stored under "WipeTimes"; missing, 0 or less gives 1.
    int getWipeTimes() const;

    // What one item's erase comes to.
    struct ItemOutcome {
        bool success = false;
        bool mayRemain = false; // removed, but its old bytes may remain on the volume
        quint64 mountId = 0; // the file system the item was on (0: none was touched)
        QString refusal;     // why the door refused it (RemovalDoor::refusalReason); "" otherwise
    };
    // Erases one item now on the calling thread: the run's step. A file system it changed is kept
    // open in *touched (by mount id), for the flush at the end of the run.
    ItemOutcome eraseItem(const FileObj& item, std::map<quint64, OpenFolder>* touched) const;

private:
    const Services m_services;
    std::atomic<bool> m_running{false};
};
