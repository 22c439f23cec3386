#pragma once

#include "Platform/Error.h"
#include "RightView/Uninstall/Tool/YbAppItem.h"
#include "RightView/Uninstall/Tool/YvbDeleteExecutorDelegate.h"

#include <memory>

class FileOperations;
class GetAuthorization;

// What the delete executor works through: the guarded deleter, which removes, and the file
// operations it looks at a bundle with.
struct YvbDeleteExecutorServices {
    GetAuthorization* deleter = nullptr;
    FileOperations* files = nullptr;

    // The shared guarded deleter and the process-wide file operations.
    static YvbDeleteExecutorServices platformServices();
};

// Removes the items of an uninstall one by one, in list order, on a worker of the global queue,
// and reports each exactly once to its listener. Nothing goes to the trash.
//
// Every item goes only while it is still the entry its record listed: a changed item is kept and
// reported failed. An application bundle (whose removal is the job) is first removed in the guarded
// deleter's bundle mode (plainly, without its path rules), and handed to its ordinary removal only
// when that fails; every other item (a file the application left in the Library folders) goes
// straight to the ordinary removal, so its path-safety rules come before any removal. Permissions are never widened here: the guarded deleter lifts only the owner
// bits a removal needs, and puts them back when it still fails.
class YvbDeleteExecutor : public std::enable_shared_from_this<YvbDeleteExecutor>
{
public:
    // What became of one item.
    struct ItemResult {
        bool deleted = false;
        bool existedAtStart = false; // something was at its path when its removal started
        Error error;                 // why it was not deleted
    };

    explicit YvbDeleteExecutor(YvbDeleteExecutorServices services = YvbDeleteExecutorServices::platformServices());

    // Starts removing a copy of items on the global queue and returns at once. The worker keeps
    // this executor alive until the run ends; delegate is held weakly, and a listener that is gone
    // hears nothing while the run still goes to its end.
    void executeDelete(const YbAppItemList& items, std::weak_ptr<YvbDeleteExecutorDelegate> delegate);

    // Removes one item and reports it to delegate when that still lives; logs a failure. Answers
    // whether it was deleted. Any thread.
    bool removeTrahFile(const YbAppItemPtr& item, const std::weak_ptr<YvbDeleteExecutorDelegate>& delegate);

    // Removes one item and says how it went, reporting nothing.
    ItemResult removeItem(const YbAppItem& item);

private:
    // The plain removal of a bundle (the deleter's bundle mode), only while it is still the entry
    // listed. Answers true when the item is settled (removed, or changed while it was being
    // removed); false hands it on to the deleter's ordinary removal.
    bool removeBundlePlainly(const YbAppItem& item, ItemResult* result);

    YvbDeleteExecutorServices m_services;
};
