#pragma once

#include "Platform/Error.h"

#include <QString>
#include <sys/types.h>

// What lstat says about one entry: a final symbolic link is described, never followed.
struct ItemStatus {
    quint64 device = 0;
    quint64 inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    qint64 size = 0;

    bool isSymbolicLink() const;
    bool isDirectory() const;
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
// Errors: queries (itemStatus) answer the POSIX error as it is (domain NSPOSIXErrorDomain, code
// errno). Operations that change the disk answer EACCES and EPERM as the file manager does, as
// NSCocoaErrorDomain 513 ("write not permitted") with the POSIX error as its underlying error; any
// other errno stays a POSIX error.
//
// Paths handed to the changing operations must be physical: no symbolic link among their folders.
// The folder holding the entry is reached by walking down from "/" one component at a time without
// following links, so a folder swapped for a link after the caller's check is refused (ELOOP or
// ENOTDIR) instead of followed. The entry itself is never followed either.
class FileOperations
{
public:
    virtual ~FileOperations() = default;

    // lstat of the entry.
    virtual bool itemStatus(const QString& path, ItemStatus* status, Error* error) = 0;

    // The file manager's "is deletable": the entry exists, the process may write and search its
    // folder, and when that folder is sticky the process is root or owns the entry or the folder.
    virtual bool isDeletableFile(const QString& path) = 0;

    // Removes the entry: a file or link is unlinked, a folder is emptied and removed, working
    // relative to opened folders and never following a link. Folders on another file system than
    // the entry's own folder are not entered (EXDEV). Entries that can be removed are removed even
    // when another fails; the first failure is answered.
    virtual bool removeItem(const QString& path, Error* error) = 0;

    // Removes the entry as removeItem does when isDeletableFile says it may go. *attempted tells
    // whether it did say so, that is whether the removal was tried. The Linux backend looks at the
    // entry and its folder once for both.
    virtual bool removeItemIfDeletable(const QString& path, bool* attempted, Error* error);

    // Removes the entry only when it is an empty folder (rmdir): a folder that has gained an entry
    // meanwhile stays with it (ENOTEMPTY), and a file or link is refused (ENOTDIR).
    virtual bool removeEmptyFolder(const QString& path, Error* error) = 0;

    // Adds the owner bits a removal needs (read, write and search on a folder, write on anything
    // else) to the entry itself. A symbolic link is never changed. Answers whether the mode changed;
    // *saved then holds the old mode.
    virtual bool widenOwnerPermissions(const QString& path, SavedAttributes* saved) = 0;

    // Clears the immutable and append-only flags of a file or folder (never through a link).
    // Answers whether the flags changed; *saved then holds the old flags.
    virtual bool clearLockFlags(const QString& path, SavedAttributes* saved) = 0;

    // Puts back what widenOwnerPermissions and clearLockFlags changed, when the same entry is still
    // there.
    virtual void restoreAttributes(const QString& path, const SavedAttributes& saved) = 0;

    // The process-wide instance (the Linux backend unless a test installed another).
    static FileOperations& shared();
    static void setShared(FileOperations* operations); // nullptr restores the Linux backend

    // "Already gone": the error of a status query that says no entry is there (ENOENT, ENOTDIR).
    static bool isNoSuchItem(const Error& error);
    // A permission refusal: Cocoa 513, or POSIX EACCES or EPERM, on the error or along its chain of
    // underlying errors.
    static bool isPermissionError(const Error& error);
    // The error of an operation that changes the disk (see the mapping above).
    static Error changeError(int errnum, const QString& path);
};

class LinuxFileOperations : public FileOperations
{
public:
    bool itemStatus(const QString& path, ItemStatus* status, Error* error) override;
    bool isDeletableFile(const QString& path) override;
    bool removeItem(const QString& path, Error* error) override;
    bool removeItemIfDeletable(const QString& path, bool* attempted, Error* error) override;
    bool removeEmptyFolder(const QString& path, Error* error) override;
    bool widenOwnerPermissions(const QString& path, SavedAttributes* saved) override;
    bool clearLockFlags(const QString& path, SavedAttributes* saved) override;
    void restoreAttributes(const QString& path, const SavedAttributes& saved) override;
};
