#pragma once

#include "Platform/Error.h"
#include "Platform/ItemIdentity.h"
#include "Platform/ProtectedFolders.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>
#include <vector>

class OpenFolder;
struct ListedItem;

// What lstat says about one entry: a final symbolic link is described, never followed.
struct ItemStatus {
    quint64 device = 0;
    quint64 inode = 0;
    quint64 mountId = 0; // the kernel's id of the mount the entry is on; 0 when it does not tell
    mode_t mode = 0;
    uid_t owner = 0;
    qint64 size = 0;
    quint64 links = 0; // the number of names the entry has (hard links)

    bool isSymbolicLink() const;
    bool isDirectory() const;
    ItemIdentity identity() const;
};

// The mode and flags an entry had before a removal widened them, so they can be put back when the
// removal still fails.
struct SavedAttributes {
    quint64 device = 0;
    quint64 inode = 0;
    bool modeChanged = false;
    mode_t mode = 0;
    bool flagsChanged = false;
    int flags = 0;
};

// The file-system operations the guarded deleter needs.
//
// Errors: queries (itemStatus, entryStatus, openFolder) answer the POSIX error as it is (domain
// NSPOSIXErrorDomain, code errno). Operations that change the disk answer EACCES and EPERM as the
// file manager does, as NSCocoaErrorDomain 513 ("write not permitted") with the POSIX error as its
// underlying error; any other errno stays a POSIX error. ESTALE says the entry is no longer the one
// that was expected (isChangedItem).
//
// Entries are reached without following links: a folder is opened from the standard form of its
// path (PhysicalPath) one component at a time, never through a link (a link where a folder should
// be: ELOOP), and the operations on an entry act relative to the open folder that holds it, so a
// folder swapped for a link after a check is never followed. The entry itself is never followed
// either: a link is removed as the link it is.
class FileOperations
{
public:
    virtual ~FileOperations() = default;

    // lstat of the entry at path.
    virtual bool itemStatus(const QString& path, ItemStatus* status, Error* error) = 0;

    // Opens the folder at path (any form: it is brought to its standard form first).
    virtual bool openFolder(const QByteArray& path, OpenFolder* folder, Error* error) = 0;

    // lstat of the entry name in the folder.
    virtual bool entryStatus(const OpenFolder& folder, const QByteArray& name, ItemStatus* status, Error* error) = 0;

    // The file manager's "is deletable": the entry exists, the process may write and search its
    // folder, and when that folder is sticky the process is root or owns the entry or the folder.
    virtual bool isDeletableEntry(const OpenFolder& folder, const QByteArray& name) = 0;

    // Adds the owner bits a removal needs (read, write and search on a folder, write on anything
    // else) to the entry itself. A symbolic link is never changed. Answers whether the mode changed;
    // *saved then holds the old mode and the entry it belongs to.
    virtual bool widenEntryPermissions(const OpenFolder& folder, const QByteArray& name, SavedAttributes* saved) = 0;

    // Clears the immutable and append-only flags of a file or folder (never through a link).
    // Answers whether the flags changed; *saved then holds the old flags.
    virtual bool clearEntryLockFlags(const OpenFolder& folder, const QByteArray& name, SavedAttributes* saved) = 0;

    // Puts back what the two above changed, only while the same entry is still there.
    virtual void restoreEntryAttributes(const OpenFolder& folder, const QByteArray& name,
                                        const SavedAttributes& saved) = 0;

    // The entry at path as a listing records it: its path's bytes and its identity now, the entry
    // reached as a removal reaches it (no link followed on the way, the entry itself not followed).
    bool listItem(const QByteArray& path, ListedItem* item, Error* error);

    // The same operations for an entry given by its path: the folder holding it is opened, then
    // the operation acts on the entry in it, whatever it is now.
    bool isDeletableFile(const QString& path);
    bool widenOwnerPermissions(const QString& path, SavedAttributes* saved);
    bool clearLockFlags(const QString& path, SavedAttributes* saved);
    void restoreAttributes(const QString& path, const SavedAttributes& saved);

    // One entry of a folder for removeEntries: removeEntry's name and expected entry, or
    // removeEmptyEntry's when onlyIfEmpty.
    struct EntryToRemove {
        QByteArray name;
        ItemIdentity expected;
        bool onlyIfEmpty = false;
    };
    // What became of the entry at index of removeEntries' list: removed, or not with the error.
    using EntryRemoved = std::function<void(size_t index, bool removed, const Error& error)>;

    // "Already gone": the error of a status query that says no entry is there (ENOENT, ENOTDIR).
    static bool isNoSuchItem(const Error& error);
    // The entry is not the one that was expected any more (ESTALE).
    static bool isChangedItem(const Error& error);
    // A removal met a protected folder (the entry itself or one inside it) and left it whole: a
    // POSIX EBUSY marked under protectedFolderKey, with the folder's path. Nothing may take that
    // tree by other means.
    static bool isProtectedFolder(const Error& error);
    static Error protectedFolderError(const QString& path);
    static const QString protectedFolderKey; // "ProtectedFolder"
    // A permission refusal: Cocoa 513, or POSIX EACCES or EPERM, on the error or along its chain of
    // underlying errors.
    static bool isPermissionError(const Error& error);
    // The error of an operation that changes the disk (see the mapping above).
    static Error changeError(int errnum, const QString& path);

protected:
    // The removals themselves. Only the guarded deleter reaches them (through EntryRemoval, whose
    // header it alone includes): pages and engines remove through the deleter's modes.
    friend class EntryRemoval;

    // Removes the entry name of the folder when it is still the entry expected names (unknown:
    // whatever is there; ESTALE otherwise): a file or link is unlinked, a folder is emptied and
    // removed, never following a link and with a bounded number of open descriptors however deep
    // it is. A mount point inside the entry is not entered (EXDEV): it stays, with what is mounted
    // there. A folder of protectedFolders, the entry or one met inside it, is neither entered nor
    // removed (isProtectedFolder, answered before any other failure). Entries that can be removed
    // are removed even when another fails; the first failure is answered.
    virtual bool removeEntry(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& expected,
                             const ProtectedFolders& protectedFolders, Error* error) = 0;

    // Removes the entry name only when it is an empty folder (rmdir) and still the one expected
    // names: a folder that has gained an entry meanwhile stays with it (ENOTEMPTY), and a file or
    // link is refused (ENOTDIR).
    virtual bool removeEmptyEntry(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& expected,
                                  Error* error) = 0;

    // removeEntry (removeEmptyEntry for an entry onlyIfEmpty) of entries of one folder, each
    // reported once, in any order, with the same checks and the same answers as one at a time.
    // This one removes them one at a time, in order.
    virtual void removeEntries(const OpenFolder& folder, const std::vector<EntryToRemove>& entries,
                               const ProtectedFolders& protectedFolders, const EntryRemoved& report);

    // The same two for an entry given by its path (the folder holding it opened first), whatever
    // the entry is now.
    bool removeItem(const QString& path, Error* error);
    bool removeEmptyFolder(const QString& path, Error* error);

private:
    // Opens the folder holding the entry at path and gives the entry's name.
    bool openParent(const QByteArray& path, OpenFolder* folder, QByteArray* name, Error* error);
    bool openParent(const QString& path, OpenFolder* folder, QByteArray* name, Error* error);
};

class LinuxFileOperations : public FileOperations
{
public:
    bool itemStatus(const QString& path, ItemStatus* status, Error* error) override;
    bool openFolder(const QByteArray& path, OpenFolder* folder, Error* error) override;
    bool entryStatus(const OpenFolder& folder, const QByteArray& name, ItemStatus* status, Error* error) override;
    bool isDeletableEntry(const OpenFolder& folder, const QByteArray& name) override;
    bool widenEntryPermissions(const OpenFolder& folder, const QByteArray& name, SavedAttributes* saved) override;
    bool clearEntryLockFlags(const OpenFolder& folder, const QByteArray& name, SavedAttributes* saved) override;
    void restoreEntryAttributes(const OpenFolder& folder, const QByteArray& name,
                                const SavedAttributes& saved) override;

protected:
    bool removeEntry(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& expected,
                     const ProtectedFolders& protectedFolders, Error* error) override;
    bool removeEmptyEntry(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& expected,
                          Error* error) override;
    // Many entries at once are checked against the folder's listing instead of one look each.
    void removeEntries(const OpenFolder& folder, const std::vector<EntryToRemove>& entries,
                       const ProtectedFolders& protectedFolders, const EntryRemoved& report) override;
};
