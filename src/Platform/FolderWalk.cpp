#include "Platform/FolderWalk.h"

#include "Platform/FileTree.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Listing records are read this many bytes at a time: a folder of a million entries is handed out
// piece by piece, not held whole.
constexpr size_t ListingChunk = 32 * 1024;

bool isDotOrDotDot(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

bool statusAt(int folderFd, const char* name, quint64 mountId, FolderWalk::EntryStatus* status)
{
    struct stat st {};
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    status->identity.device = quint64(st.st_dev);
    status->identity.inode = quint64(st.st_ino);
    status->identity.mountId = mountId;
    status->identity.type = st.st_mode & S_IFMT;
    status->mode = st.st_mode;
    status->size = qint64(st.st_size);
    status->allocatedSize = quint64(st.st_blocks) * 512;
    return true;
}

} // namespace

bool FolderWalk::EntryStatus::isDirectory() const { return S_ISDIR(mode); }
bool FolderWalk::EntryStatus::isSymbolicLink() const { return S_ISLNK(mode); }
bool FolderWalk::EntryStatus::isRegularFile() const { return S_ISREG(mode); }

FolderWalk::~FolderWalk() { close(); }

void FolderWalk::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_mountId = 0;
    m_used = 0;
    m_next = 0;
    m_atEnd = false;
}

bool FolderWalk::open(const FolderWalk* parent, const QByteArray& name)
{
    close();
    const int base = parent ? parent->m_fd : AT_FDCWD;
    const int fd = ::openat(base, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    m_fd = fd;
    ItemStatus own;
    m_mountId = FileTree::status(fd, QByteArray(), &own) ? own.mountId : 0;
    return true;
}

const char* FolderWalk::nextName()
{
    while (m_fd >= 0) {
        if (m_next >= m_used) {
            if (m_atEnd)
                return nullptr;
            if (m_listing.size() < ListingChunk)
                m_listing.resize(ListingChunk);
            const ssize_t n = ::getdents64(m_fd, m_listing.data(), m_listing.size());
            if (n < 0 && errno == EINTR)
                continue;
            m_next = 0;
            m_used = n > 0 ? size_t(n) : 0;
            if (n <= 0) {
                m_atEnd = true;
                return nullptr;
            }
        }
        const auto* record = reinterpret_cast<const dirent64*>(m_listing.data() + m_next);
        m_next += record->d_reclen;
        if (!isDotOrDotDot(record->d_name))
            return record->d_name;
    }
    return nullptr;
}

bool FolderWalk::entryStatus(const char* name, EntryStatus* status) const
{
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    return statusAt(m_fd, name, m_mountId, status);
}

bool FolderWalk::status(const FolderWalk* parent, const QByteArray& name, EntryStatus* status)
{
    if (parent)
        return parent->entryStatus(name.constData(), status);
    return statusAt(AT_FDCWD, name.constData(), 0, status);
}
