/*
 * Opens folders relative to a parent's descriptor and reports an entry's status without following
 * a final link. Opening records the folder's mount id, which later entry lookups copy into the
 * identities they return. Both public lookups end in one helper that writes the status only on
 * success.
 */
#include "Platform/FolderWalk.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// What lstat gives, the final link not followed and no automount set off.
constexpr int LookFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
constexpr unsigned LookMask = STATX_BASIC_STATS | STATX_MNT_ID;

bool statusAt(int folderFd, const char* name, quint64 mountId, FolderWalk::EntryStatus* status)
{
    FolderEntryStatus seen;
    if (!FolderListing::statusAt(folderFd, name, LookFlags, LookMask, &seen))
        return false;
    status->identity.device = seen.device;
    status->identity.inode = seen.inode;
    status->identity.mountId = mountId;
    status->identity.type = seen.type();
    status->mode = seen.mode;
    status->size = qint64(seen.size);
    // statx counts blocks in 512-byte units whatever the file system's block size, so 8 blocks are
    // 4096 bytes.
    status->allocatedSize = seen.blocks * 512;
    return true;
}

} // namespace

bool FolderWalk::EntryStatus::isDirectory() const { return S_ISDIR(mode); }
bool FolderWalk::EntryStatus::isSymbolicLink() const { return S_ISLNK(mode); }
bool FolderWalk::EntryStatus::isRegularFile() const { return S_ISREG(mode); }

bool FolderWalk::open(const FolderWalk* parent, const QByteArray& name)
{
    // Cleared first, so a failed open keeps no id from the previous folder.
    m_mountId = 0;
    const int base = parent ? parent->m_listing.descriptor() : AT_FDCWD;
    if (!m_listing.open(base, name.constData()))
        return false;
    FolderEntryStatus own;
    // The empty name asks about the descriptor itself, not a path that may have changed; on
    // failure the id stays 0 and the open still succeeds.
    if (FolderListing::statusAt(m_listing.descriptor(), "", AT_EMPTY_PATH | LookFlags, STATX_MNT_ID, &own))
        m_mountId = own.mountId;
    return true;
}

bool FolderWalk::entryStatus(const char* name, EntryStatus* status) const
{
    if (!m_listing.isOpen()) {
        errno = EBADF;
        return false;
    }
    return statusAt(m_listing.descriptor(), name, m_mountId, status);
}

bool FolderWalk::status(const FolderWalk* parent, const QByteArray& name, EntryStatus* status)
{
    if (parent)
        return parent->entryStatus(name.constData(), status);
    return statusAt(AT_FDCWD, name.constData(), 0, status);
}
