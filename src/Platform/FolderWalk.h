#pragma once

#include "Platform/FolderListing.h"
#include "Platform/ItemIdentity.h"

#include <QByteArray>
#include <QtGlobal>
#include <sys/types.h>

// One folder of a walk that builds its own picture of a tree (the junk scan): opened without
// following a link, read entry by entry as the file system hands the names out, each entry looked
// at without following it. A walk goes down by opening a child relative to the open folder, so a
// folder replaced by a link since its listing is never followed, and it can tell a mount point by
// the folder's mount id. Holds one descriptor while it is open.
class FolderWalk
{
public:
    // What lstat says of one entry, with the mount of the folder it was read in.
    struct EntryStatus {
        ItemIdentity identity;
        mode_t mode = 0;
        qint64 size = 0;           // the logical size
        quint64 allocatedSize = 0; // the bytes of the blocks it takes on the disk

        bool isDirectory() const;
        bool isSymbolicLink() const;
        bool isRegularFile() const;
    };

    FolderWalk() = default;
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // Opens the folder name of parent (nullptr: name is a path), never through a link as its last
    // component. Answers false with errno set; a folder held before is closed either way. A walk
    // that keeps one FolderWalk per level and opens each folder of the level in it reads every
    // listing into the same memory.
    bool open(const FolderWalk* parent, const QByteArray& name);
    bool isOpen() const { return m_listing.isOpen(); }
    // Lets the folder's descriptor go; the listing's memory stays for the next open.
    void close() { m_listing.closeDescriptor(); }

    // The kernel's id of the mount the open folder is on; 0 when it does not tell.
    quint64 mountId() const { return m_mountId; }

    // The next entry's name ("." and ".." are never handed out), valid until the next call; nullptr
    // at the end of the listing or when it cannot be read further.
    const char* nextName() { return m_listing.nextName(); }

    // lstat of the entry name of this folder; its identity carries this folder's mount id. Answers
    // false with errno set (ENOENT: gone since the listing).
    bool entryStatus(const char* name, EntryStatus* status) const;

    // lstat of the entry name of parent (nullptr: name is a path); the identity's mount id is
    // parent's, or 0 for a path.
    static bool status(const FolderWalk* parent, const QByteArray& name, EntryStatus* status);

private:
    FolderListing m_listing;
    quint64 m_mountId = 0;
};
