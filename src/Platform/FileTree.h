#pragma once

#include "Platform/FileOperations.h"
#include "Platform/ItemIdentity.h"
#include "Platform/ProtectedFolders.h"

#include <QByteArray>
#include <atomic>
#include <functional>

// Walks of the whole tree below one entry with a bounded number of open folders, however deep the
// tree is: the removal of an entry and the logical size of one. A folder's listing is read whole
// when the walk enters it, so its descriptor can be closed while the walk is further down and
// reopened through ".." (checked to be the same folder) on the way back, as rm does. Neither walk
// follows a symbolic link or enters another mount: mounts are told apart by the kernel's mount id,
// so a bind mount (which shows the same device) is a boundary too.
class FileTree
{
public:
    FileTree() = delete;

    // Where a removal failed first: its errno and the path of the entry it failed on. A protected
    // folder met is told before any other failure: errnum EBUSY, protectedFolder set, its path.
    struct Failure {
        int errnum = 0;
        QByteArray path;
        bool protectedFolder = false;
    };

    // The status of name in the folder folderFd (AT_FDCWD: name is a path), a final link not
    // followed; an empty name: the folder itself. Answers false with errno set.
    static bool status(int folderFd, const QByteArray& name, ItemStatus* status);

    // Removes the entry name of the folder folderFd (folderPath names it in messages), a folder
    // with all it holds, when it is still the entry expected names (unknown: whatever is there).
    // ESTALE when it is not, or when a folder of the tree is swapped for another during the walk
    // (the walk then stops); EXDEV for a mount point inside it, which stays with what is mounted
    // there. A folder of protectedFolders, the entry itself or one met inside it, is neither
    // entered nor removed: it stays whole (and so do the folders holding it). Everything else that
    // can go goes; the first failure is answered.
    static bool removeEntry(int folderFd, const QByteArray& folderPath, const QByteArray& name,
                            const ItemIdentity& expected, const ProtectedFolders& protectedFolders,
                            Failure* failure);

    // The logical size of everything that is not a folder in the tree at path: a file gives its own
    // size, a symbolic link its own, a folder the sum over its tree; a missing path 0. Skips what it
    // cannot read; stops early, with what it counted, once *stop is set.
    static quint64 logicalSize(const QByteArray& path, const std::atomic<bool>* stop = nullptr);

    // The moments at which a walk is most exposed to the disk changing under it: the entry to
    // remove looked at and not yet opened, and a finished folder about to reopen the folder above
    // it (closed on the way down) through "..". A hook set here runs at each, with the path of the
    // entry or of the finished folder; tests use it to change the disk at that moment. Empty: none.
    enum class Moment { BeforeOpen, BeforeReopenAbove };
    using MomentHook = std::function<void(Moment, const QByteArray& path)>;
    static void setMomentHook(MomentHook hook);
};
