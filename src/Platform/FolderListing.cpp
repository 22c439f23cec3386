/*
 * Opens folders and walks the raw getdents64 records read from them, held in one buffer. m_next
 * and m_used are offsets into that buffer: nextRecord steps m_next through the records and calls
 * fill when they run out, while readAll calls fill repeatedly to append the rest. Once m_atEnd is
 * set no more is read until open or adopt starts a new listing. The object owns its descriptor,
 * and the records outlive its closing.
 */
#include "Platform/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {

// Listing records are read at least this many bytes at a time: a folder of a million entries is
// handed out piece by piece, not held whole, unless the walk asks for it whole.
constexpr size_t ListingChunk = 32 * 1024;

} // namespace

int FolderListing::openFolder(int base, const char* name, FinalLink finalLink)
{
    // O_NOFOLLOW concerns the last part of name only; links earlier in a path are still followed.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK
                      | (finalLink == FinalLink::NotFollowed ? O_NOFOLLOW : 0);
    return ::openat(base, name, flags);
}

bool FolderListing::statusAt(int folderFd, const char* name, int flags, unsigned mask, FolderEntryStatus* status)
{
    struct statx sx {};
    if (::statx(folderFd, name, flags, mask, &sx) != 0)
        return false;
    status->mode = sx.stx_mode;
    status->device = quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    status->inode = sx.stx_ino;
    // The kernel sets the mask bit only when it filled the field in, so without it the id becomes
    // 0, unknown.
    status->mountId = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
    status->owner = sx.stx_uid;
    status->links = sx.stx_nlink;
    status->size = sx.stx_size;
    status->blocks = sx.stx_blocks;
    status->mtimeNs = qint64(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
    return true;
}

FolderListing::~FolderListing() { closeDescriptor(); }

// The source ends up closed, with no buffer and zero offsets, so it hands out no names but can
// adopt a folder again. Its capacity must be zeroed along with the buffer, or a later fill would
// write through null.
FolderListing::FolderListing(FolderListing&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_buffer(std::move(other.m_buffer)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_used(std::exchange(other.m_used, 0)),
      m_next(std::exchange(other.m_next, 0)),
      m_atEnd(other.m_atEnd),
      m_error(other.m_error)
{
}

FolderListing& FolderListing::operator=(FolderListing&& other) noexcept
{
    if (this != &other) {
        closeDescriptor();
        m_fd = std::exchange(other.m_fd, -1);
        m_buffer = std::move(other.m_buffer);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_used = std::exchange(other.m_used, 0);
        m_next = std::exchange(other.m_next, 0);
        m_atEnd = other.m_atEnd;
        m_error = other.m_error;
    }
    return *this;
}

bool FolderListing::open(int base, const char* name, FinalLink finalLink)
{
    // The old folder goes first, so base must not be this listing's own descriptor; a failed open
    // leaves the listing closed and empty.
    closeDescriptor();
    reset();
    const int fd = openFolder(base, name, finalLink);
    if (fd < 0)
        return false;
    m_fd = fd;
    return true;
}

void FolderListing::adopt(int fd)
{
    closeDescriptor();
    reset();
    m_fd = fd;
}

// Nothing is reset, and a newly opened descriptor reads from the folder's start, so this suits a
// listing that readAll has finished: otherwise names already handed out would come again.
void FolderListing::resume(int fd)
{
    closeDescriptor();
    m_fd = fd;
}

void FolderListing::closeDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void FolderListing::reset()
{
    m_used = 0;
    m_next = 0;
    m_atEnd = false;
    m_error = 0;
}

// Reads the next records into the buffer from offset at, keeping what lies before it.
bool FolderListing::fill(size_t at)
{
    // Without a descriptor the listing simply ends, with no error set; call readAll before closing
    // to keep every name.
    if (m_fd < 0) {
        m_atEnd = true;
        return false;
    }
    // From an empty buffer the first capacity is 32768. Appending at 32000 leaves 768 bytes, too
    // few, so it grows to max(65536, 64768) = 65536. Reading piece by piece always has at 0 and
    // keeps the same buffer.
    if (m_capacity - at < ListingChunk) {
        const size_t capacity = std::max(m_capacity * 2, at + ListingChunk);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (at > 0)
            std::memcpy(grown.get(), m_buffer.get(), at);
        m_buffer = std::move(grown);
        m_capacity = capacity;
    }
    for (;;) {
        const ssize_t n = ::getdents64(m_fd, m_buffer.get() + at, m_capacity - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                m_error = errno;
            m_atEnd = true;
            return false;
        }
        m_used = at + size_t(n);
        return true;
    }
}

const char* FolderListing::nextName(unsigned char* type)
{
    const dirent64* record = nextRecord();
    if (record && type)
        *type = record->d_type;
    return record ? record->d_name : nullptr;
}

// Unlike nextName, both pointers must be given; they are written only when there is an entry.
const char* FolderListing::nextEntry(unsigned char* type, quint64* inode)
{
    const dirent64* record = nextRecord();
    if (!record)
        return nullptr;
    *type = record->d_type;
    *inode = record->d_ino;
    return record->d_name;
}

const dirent64* FolderListing::nextRecord()
{
    for (;;) {
        if (m_next >= m_used) {
            if (m_atEnd)
                return nullptr;
            // Refilling from offset 0 overwrites the records before, which is why a name lasts
            // only until the next call.
            m_used = 0;
            m_next = 0;
            if (!fill(0))
                return nullptr;
        }
        const auto* record = reinterpret_cast<const dirent64*>(m_buffer.get() + m_next);
        m_next += record->d_reclen;
        if (!isDotOrDotDot(record->d_name))
            return record;
    }
}

bool FolderListing::readAll()
{
    // Appending after m_used keeps records not yet handed out, and m_next, being an offset, stays
    // right when the buffer moves.
    while (!m_atEnd && fill(m_used)) {
    }
    return m_error == 0;
}
