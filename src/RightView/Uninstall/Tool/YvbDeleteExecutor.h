#pragma once

#include "Platform/Error.h"
#include "RightView/Uninstall/Tool/YbAppItem.h"

#include <atomic>
#include <functional>

struct AppServices;
class FileOperations;
class RemovalDoor;

// What the delete executor works through: the door, which removes, and the file operations it
// looks at a bundle with.
struct YvbDeleteExecutorServices {
    RemovalDoor* door = nullptr;
    FileOperations* files = nullptr;

    // The program's door and file operations.
    static YvbDeleteExecutorServices from(const AppServices& app);
};

// Removes the items of an uninstall one by one, in list order, on the calling thread, and reports
// each exactly once to the run's sink. Nothing goes to the trash. It never starts a thread of its
// own: the page runs it off the main thread and hands the reports over.
//
// Every item goes only while it is still the entry its record listed: a changed item is kept and
// reported failed. An application bundle (whose removal is the job) is first removed in the guarded
// deleter's bundle mode (plainly, without its path rules), and handed to its ordinary removal only
// when that fails; every other item (a file the application left in the Library folders) goes
// straight to the ordinary removal, so its path-safety rules come before any removal. Permissions are never widened here: the guarded deleter lifts only the owner
// bits a removal needs, and puts them back when it still fails.
class YvbDeleteExecutor
{
public:
    // What became of one item.
    struct ItemResult {
        bool deleted = false;
        bool existedAtStart = false; // something was at its path when its removal started
        Error error;                 // why it was not deleted
    };

    // Where a run reports, on the thread that runs it, once per item and in list order. A member
    // left empty hears nothing.
    struct Sink {
        // The item is gone. existedAtStart tells whether anything was at its path when its removal
        // started: an item that was already gone frees nothing.
        std::function<void(const YbAppItemPtr& item, bool existedAtStart)> deleted;
        // The item could not be removed.
        std::function<void(const YbAppItemPtr& item)> failed;
    };

    // How a run ended.
    struct Result {
        qsizetype deleted = 0;
        qsizetype failed = 0;
        bool stopped = false; // stop was seen before the last item: the items after it were left
    };

    explicit YvbDeleteExecutor(YvbDeleteExecutorServices services);

    // Removes items in order, each reported to sink, and returns once the last one was reported.
    // stop is looked at before each item; once it is set, the items left are neither removed nor
    // reported.
    Result run(const YbAppItemList& items, const std::atomic<bool>& stop, const Sink& sink);

    // Removes one item and reports it to sink; logs a failure. Answers whether it was deleted.
    bool removeTrahFile(const YbAppItemPtr& item, const Sink& sink);

    // Removes one item and says how it went, reporting nothing.
    ItemResult removeItem(const YbAppItem& item);

private:
    // The plain removal of a bundle (the deleter's bundle mode), only while it is still the entry
    // listed. Answers true when the item is settled (removed, or changed while it was being
    // removed); false hands it on to the deleter's ordinary removal.
    bool removeBundlePlainly(const YbAppItem& item, ItemResult* result);

    YvbDeleteExecutorServices m_services;
};
