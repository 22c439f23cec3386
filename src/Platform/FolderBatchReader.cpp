/*
 * Hands out a folder's entries batch by batch, pairing each name from a FolderListing with a statx
 * made relative to that listing's descriptor. Folders opened by path or as a child end up in
 * openAt, which passes the descriptor to a LinuxIterator; its listing owns it and closes it. The
 * iterator only moves forward: readBatch appends to the vector, readBatchInto writes over its
 * elements, and both advance the same position. Outcomes travel as an int: 0, a negated errno or
 * one of the reader's own codes.
 */
#include "Platform/FolderBatchReader.h"

#include "Platform/FolderListing.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Fills everything but the name, which the caller sets. On failure the entry is left as it was,
// with errno from statx; a folder gets size 0 whatever statx says.
bool describe(int folder, const char* name, int flags, FolderBatchEntry* entry)
{
    FolderEntryStatus seen;
    if (!FolderListing::statusAt(folder, name, flags | AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
                                 STATX_TYPE | STATX_SIZE | STATX_INO | STATX_MNT_ID, &seen))
        return false;
    entry->isDirectory = S_ISDIR(seen.mode);
    entry->logicalSize = entry->isDirectory ? 0 : seen.size;
    entry->identity.device = seen.device;
    entry->identity.inode = seen.inode;
    entry->identity.mountId = seen.mountId;
    entry->identity.type = seen.type();
    return true;
}

class LinuxIterator : public FolderBatchReader::Iterator
{
public:
    explicit LinuxIterator(int fd)
    {
        m_listing.adopt(fd);
        // The empty name with AT_EMPTY_PATH makes statx answer for fd itself, so the identity is
        // that of the folder really opened.
        describe(fd, "", AT_EMPTY_PATH, &m_self);
    }
    // A folder whose identity its parent's listing just gave: one status call fewer per folder.
    LinuxIterator(int fd, const ItemIdentity& identity)
    {
        m_listing.adopt(fd);
        m_self.identity = identity;
    }

    int fd() const { return m_listing.descriptor(); }
    const ItemIdentity& identity() const override { return m_self.identity; }

    int readBatch(int max, std::vector<FolderBatchEntry>& entries) override
    {
        int added = 0;
        while (added < max) {
            const char* name = m_listing.nextName();
            if (!name) {
                // The final code can come with entries: with max 10 and 4 names left, those 4 are
                // appended and NoMoreItems is returned at once. With exactly 10 left the answer is
                // 0, and the next call adds none and returns NoMoreItems.
                return m_listing.error() != 0 ? -m_listing.error() : FolderBatchReader::NoMoreItems;
            }
            FolderBatchEntry entry;
            entry.name = QByteArray(name, qsizetype(std::strlen(name)));
            // An entry that went away between the listing and its status is passed over.
            if (!describe(m_listing.descriptor(), name, 0, &entry))
                continue;
            entries.push_back(std::move(entry));
            ++added;
        }
        return 0;
    }

    int readBatchInto(int max, std::vector<FolderBatchEntry>& entries, int* count) override
    {
        // The vector only grows here, so the elements keep their name buffers between batches; the
        // caller must go by *count, not by size(). A negative max counts as 0 and reads nothing.
        if (entries.size() < size_t(std::max(max, 0)))
            entries.resize(size_t(max));
        int added = 0;
        int status = 0;
        while (added < max) {
            const char* name = m_listing.nextName();
            if (!name) {
                status = m_listing.error() != 0 ? -m_listing.error() : FolderBatchReader::NoMoreItems;
                break;
            }
            FolderBatchEntry& entry = entries[size_t(added)];
            const qsizetype length = qsizetype(std::strlen(name));
            entry.name.resize(length);
            std::memcpy(entry.name.data(), name, size_t(length));
            // An entry that went away between the listing and its status is passed over.
            if (!describe(m_listing.descriptor(), name, 0, &entry))
                continue;
            // Counted only once described: a slot whose status call failed is written over by the
            // next name.
            ++added;
        }
        *count = added;
        return status;
    }

private:
    FolderListing m_listing;
    FolderBatchEntry m_self;
};

std::unique_ptr<FolderBatchReader::Iterator> openAt(int folder, const char* path, int* status,
                                                    const ItemIdentity* known = nullptr)
{
    const int fd = FolderListing::openFolder(folder, path);
    if (fd < 0) {
        // Saved at once, since the describe call below may change errno.
        const int error = errno;
        if (status) {
            // A link where a folder is asked for is no folder: it is never followed.
            *status = (error == ENOTDIR || error == ELOOP) ? FolderBatchReader::NotAFolder : -error;
            // ENOTDIR and ELOOP can also come from the middle of a path. For "/a/file/x", where
            // "file" is a regular file, the status call fails too, so the answer is -ENOTDIR and
            // not NotAFolder, which is kept for an item that exists.
            if (error == ENOTDIR || error == ELOOP) {
                FolderBatchEntry entry;
                if (!describe(folder, path, 0, &entry))
                    *status = -error;
            }
        }
        return nullptr;
    }
    if (status)
        *status = 0;
    if (known)
        return std::make_unique<LinuxIterator>(fd, *known);
    return std::make_unique<LinuxIterator>(fd);
}

} // namespace

int FolderBatchReader::Iterator::readBatchInto(int max, std::vector<FolderBatchEntry>& entries, int* count)
{
    entries.clear();
    const int status = readBatch(max, entries);
    *count = int(entries.size());
    return status;
}

std::unique_ptr<FolderBatchReader::Iterator> LinuxFolderBatchReader::openFolder(const QByteArray& path, int* status)
{
    return openAt(AT_FDCWD, path.constData(), status);
}

std::unique_ptr<FolderBatchReader::Iterator> LinuxFolderBatchReader::openChild(Iterator& parent,
                                                                               const FolderBatchEntry& entry,
                                                                               const QByteArray& pathForFallback,
                                                                               int* status)
{
    // Only a LinuxIterator has a descriptor to open the child from; another kind of parent leaves
    // the full path as the only way.
    auto* linuxParent = dynamic_cast<LinuxIterator*>(&parent);
    if (!linuxParent)
        return openFolder(pathForFallback, status);
    // Kept apart from *status so that a fallback reports its own outcome, not the failed first
    // try.
    int childStatus = 0;
    auto child = openAt(linuxParent->fd(), entry.name.constData(), &childStatus, &entry.identity);
    if (!child && (childStatus == -EMFILE || childStatus == -ENFILE))
        return openFolder(pathForFallback, status);
    if (status)
        *status = childStatus;
    return child;
}

bool LinuxFolderBatchReader::itemStatus(const QByteArray& path, FolderBatchEntry* entry)
{
    // Filled aside, so *entry is untouched on failure; a null entry just asks whether the item can
    // be read.
    FolderBatchEntry described;
    if (!describe(AT_FDCWD, path.constData(), 0, &described))
        return false;
    const qsizetype slash = path.lastIndexOf('/');
    // "/a/b" gives "b", a path without a slash gives itself, and one ending in a slash gives an
    // empty name.
    described.name = slash >= 0 ? path.mid(slash + 1) : path;
    if (entry)
        *entry = std::move(described);
    return true;
}

QByteArray LinuxFolderBatchReader::resolvedPath(const QByteArray& path)
{
    // With a null buffer realpath allocates the result with malloc, so it is copied and then
    // released with free.
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray answer(resolved);
    ::free(resolved);
    return answer;
}
