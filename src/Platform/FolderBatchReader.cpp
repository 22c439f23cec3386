#include "Platform/FolderBatchReader.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

std::atomic<FolderBatchReader*> g_shared{nullptr};

constexpr size_t kBufferSize = 32 * 1024;

struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

bool describe(int folder, const char* name, int flags, FolderBatchEntry* entry)
{
    struct statx sx {};
    if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
                STATX_TYPE | STATX_SIZE | STATX_INO | STATX_MNT_ID, &sx) != 0)
        return false;
    entry->isDirectory = S_ISDIR(sx.stx_mode);
    entry->logicalSize = entry->isDirectory ? 0 : sx.stx_size;
    // The system's device number, as every other identity of the program holds it.
    entry->identity.device = quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    entry->identity.inode = sx.stx_ino;
    entry->identity.mountId = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
    entry->identity.type = sx.stx_mode & S_IFMT;
    return true;
}

class LinuxIterator : public FolderBatchReader::Iterator
{
public:
    explicit LinuxIterator(int fd) : m_fd(fd) { describe(fd, "", AT_EMPTY_PATH, &m_self); }
    // A folder whose identity its parent's listing just gave: one status call fewer per folder.
    LinuxIterator(int fd, const ItemIdentity& identity) : m_fd(fd) { m_self.identity = identity; }
    ~LinuxIterator() override { ::close(m_fd); }

    int fd() const { return m_fd; }
    const ItemIdentity& identity() const override { return m_self.identity; }

    int readBatch(int max, std::vector<FolderBatchEntry>& entries) override
    {
        int added = 0;
        while (added < max) {
            if (m_offset >= m_filled) {
                if (m_ended)
                    return FolderBatchReader::NoMoreItems;
                if (!m_buffer)
                    m_buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
                const long got = ::syscall(SYS_getdents64, m_fd, m_buffer.get(), kBufferSize);
                if (got < 0)
                    return -errno;
                m_filled = size_t(got);
                m_offset = 0;
                if (got == 0) {
                    m_ended = true;
                    return FolderBatchReader::NoMoreItems;
                }
            }
            const auto* dirent = reinterpret_cast<const LinuxDirent64*>(m_buffer.get() + m_offset);
            m_offset += dirent->d_reclen;
            const char* name = dirent->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            FolderBatchEntry entry;
            entry.name = QByteArray(name, qsizetype(std::strlen(name)));
            // An entry that went away between the listing and its status is passed over.
            if (!describe(m_fd, name, 0, &entry))
                continue;
            entries.push_back(std::move(entry));
            ++added;
        }
        return 0;
    }

private:
    int m_fd;
    FolderBatchEntry m_self;
    std::unique_ptr<char[]> m_buffer;
    size_t m_filled = 0;
    size_t m_offset = 0;
    bool m_ended = false;
};

std::unique_ptr<FolderBatchReader::Iterator> openAt(int folder, const char* path, int* status,
                                                    const ItemIdentity* known = nullptr)
{
    const int fd = ::openat(folder, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (status) {
            // A link where a folder is asked for is no folder: it is never followed.
            *status = (error == ENOTDIR || error == ELOOP) ? FolderBatchReader::NotAFolder : -error;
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

FolderBatchReader& FolderBatchReader::shared()
{
    static LinuxFolderBatchReader linux;
    FolderBatchReader* installed = g_shared.load();
    return installed ? *installed : linux;
}

void FolderBatchReader::setShared(FolderBatchReader* reader) { g_shared.store(reader); }

std::unique_ptr<FolderBatchReader::Iterator> LinuxFolderBatchReader::openFolder(const QByteArray& path, int* status)
{
    return openAt(AT_FDCWD, path.constData(), status);
}

std::unique_ptr<FolderBatchReader::Iterator> LinuxFolderBatchReader::openChild(Iterator& parent,
                                                                               const FolderBatchEntry& entry,
                                                                               const QByteArray& pathForFallback,
                                                                               int* status)
{
    auto* linuxParent = dynamic_cast<LinuxIterator*>(&parent);
    if (!linuxParent)
        return openFolder(pathForFallback, status);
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
    FolderBatchEntry described;
    if (!describe(AT_FDCWD, path.constData(), 0, &described))
        return false;
    const qsizetype slash = path.lastIndexOf('/');
    described.name = slash >= 0 ? path.mid(slash + 1) : path;
    if (entry)
        *entry = std::move(described);
    return true;
}

QByteArray LinuxFolderBatchReader::resolvedPath(const QByteArray& path)
{
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray answer(resolved);
    ::free(resolved);
    return answer;
}
