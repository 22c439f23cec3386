#include "Platform/ScanFileSystem.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

std::atomic<ScanFileSystem*> g_shared{nullptr};

ScanStatus fromStatx(const struct statx& sx)
{
    ScanStatus status;
    status.type = sx.stx_mode & S_IFMT;
    status.size = sx.stx_size;
    status.mtimeNs = qint64(sx.stx_mtime.tv_sec) * 1000000000 + sx.stx_mtime.tv_nsec;
    // The system's device number, as every other identity of the program holds it.
    status.device = quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    status.inode = sx.stx_ino;
    status.mountId = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
    return status;
}

ScanStatus statxAt(int folder, const char* name, int flags)
{
    struct statx sx {};
    if (::statx(folder, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_MNT_ID, &sx) != 0)
        return {};
    return fromStatx(sx);
}

class LinuxScanReader : public ScanReader
{
public:
    LinuxScanReader(int fd, const ScanStatus& status) : m_fd(fd), m_status(status) {}
    ~LinuxScanReader() override { ::close(m_fd); }

    qint64 read(char* buffer, qint64 length) override
    {
        const ssize_t got = ::read(m_fd, buffer, size_t(length));
        if (got < 0)
            m_error = errno;
        return got;
    }
    int error() const override { return m_error; }
    const ScanStatus& status() const override { return m_status; }

private:
    int m_fd;
    int m_error = 0;
    ScanStatus m_status;
};

} // namespace

bool ScanStatus::isDirectory() const { return type == S_IFDIR; }
bool ScanStatus::isRegularFile() const { return type == S_IFREG; }
bool ScanStatus::isSymbolicLink() const { return type == S_IFLNK; }

bool ScanStatus::isSameEntry(const ScanStatus& now) const
{
    return exists() && now.exists() && device == now.device && inode == now.inode && type == now.type;
}

bool ScanStatus::isUnchanged(const ScanStatus& now) const
{
    return isSameEntry(now) && size == now.size && mtimeNs == now.mtimeNs;
}

ScanFileSystem& ScanFileSystem::shared()
{
    static LinuxScanFileSystem linux;
    ScanFileSystem* installed = g_shared.load();
    return installed ? *installed : linux;
}

void ScanFileSystem::setShared(ScanFileSystem* fileSystem) { g_shared.store(fileSystem); }

bool LinuxScanFileSystem::listFolder(const QByteArray& path, std::vector<ScanEntry>& entries, int* errorCode)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errorCode)
            *errorCode = errno;
        return false;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        if (errorCode)
            *errorCode = errno;
        ::close(fd);
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        ScanEntry listed;
        listed.name = QByteArray(name);
        listed.status = statxAt(fd, name, AT_SYMLINK_NOFOLLOW);
        entries.push_back(std::move(listed));
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
        if (errorCode)
            *errorCode = readError;
        return false;
    }
    return true;
}

ScanStatus LinuxScanFileSystem::status(const QByteArray& path, bool followLinks)
{
    return statxAt(AT_FDCWD, path.constData(), followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
}

QByteArray LinuxScanFileSystem::resolvedPath(const QByteArray& path)
{
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray answer(resolved);
    ::free(resolved);
    return answer;
}

bool LinuxScanFileSystem::readLink(const QByteArray& path, QByteArray* target)
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(path.constData(), buffer.data(), size_t(buffer.size()));
    if (length < 0 || length >= buffer.size())
        return false;
    buffer.truncate(length);
    if (target)
        *target = buffer;
    return true;
}

std::unique_ptr<ScanReader> LinuxScanFileSystem::openFile(const QByteArray& path, int* errorCode)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errorCode)
            *errorCode = errno;
        return nullptr;
    }
    const ScanStatus status = statxAt(fd, "", AT_EMPTY_PATH);
    if (!status.isRegularFile()) {
        ::close(fd);
        if (errorCode)
            *errorCode = status.exists() ? EINVAL : EIO;
        return nullptr;
    }
    // A regular file never blocks; reads go back to blocking mode so a slow file system is waited for.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::make_unique<LinuxScanReader>(fd, status);
}
