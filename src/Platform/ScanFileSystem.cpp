#include "Platform/ScanFileSystem.h"

#include "Platform/FolderListing.h"
#include "Platform/PathFileSystem.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

// Uncached buffered reads (Linux 6.14): the pages a read brings in are dropped once it is done,
// pages that were cached before stay. Older kernels and file systems without it refuse the flag.
#ifndef RWF_DONTCACHE
#define RWF_DONTCACHE 0x00000080
#endif

namespace {

// How many of a file's pages are in the page cache, in one call and without mapping it (Linux 6.5).
#ifndef __NR_cachestat
#define __NR_cachestat 451
#endif
struct CacheStatRange {
    quint64 offset;
    quint64 length; // 0: to the end of the file
};
struct CacheStat {
    quint64 cached;
    quint64 dirty;
    quint64 writeback;
    quint64 evicted;
    quint64 recentlyEvicted;
};
std::atomic<bool> g_noCacheStat{false};

// The number of the file's cached pages, or -1 when the kernel cannot tell this way.
qint64 cachedPageCount(int fd)
{
    if (g_noCacheStat.load(std::memory_order_relaxed))
        return -1;
    CacheStatRange range{0, 0};
    CacheStat stat{};
    if (::syscall(__NR_cachestat, fd, &range, &stat, 0) == 0)
        return qint64(stat.cached);
    if (errno == ENOSYS)
        g_noCacheStat.store(true, std::memory_order_relaxed);
    return -1;
}

ScanStatus statxAt(int folder, const char* name, int flags)
{
    FolderEntryStatus seen;
    if (!FolderListing::statusAt(folder, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_MNT_ID, &seen))
        return {};
    ScanStatus status;
    status.type = seen.type();
    status.size = seen.size;
    status.mtimeNs = seen.mtimeNs;
    status.device = seen.device;
    status.inode = seen.inode;
    status.mountId = seen.mountId;
    return status;
}

class LinuxScanReader : public ScanReader
{
public:
    using CacheBypass = LinuxScanFileSystem::CacheBypass;

    // refusedDevice: the device (plus one) on which uncached reads were last refused, shared by
    // the readers of one file system object, so the refusal is met once and not for every file.
    LinuxScanReader(int fd, const ScanStatus& status, CacheBypass bypass, std::atomic<quint64>* refusedDevice)
        : m_fd(fd), m_status(status), m_bypass(bypass), m_refusedDevice(refusedDevice)
    {
    }
    ~LinuxScanReader() override
    {
        if (m_bypass == CacheBypass::DropAfterReading && m_noted)
            dropPagesBroughtIn();
        ::close(m_fd);
    }

    qint64 read(char* buffer, qint64 length) override
    {
        prepare();
        // Read-ahead only for bulk reads: what a small read would pull in beyond itself is never
        // read, so it would stay in the cache.
        if (!m_bulk && length >= bulkRead) {
            m_bulk = true;
            ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        }
        return readFrom(buffer, length, -1);
    }
    qint64 readAt(char* buffer, qint64 length, quint64 offset) override
    {
        prepare();
        return readFrom(buffer, length, off_t(offset));
    }
    int error() const override { return m_error; }
    const ScanStatus& status() const override { return m_status; }

private:
    // One read at offset, or at the read position when offset is -1: uncached where the device
    // allows it, else noting the cached pages first so the read can be dropped after.
    qint64 readFrom(char* buffer, qint64 length, off_t offset)
    {
        if (m_bypass == CacheBypass::Best) {
            struct iovec chunk {buffer, size_t(length)};
            const ssize_t got = ::preadv2(m_fd, &chunk, 1, offset, RWF_DONTCACHE);
            if (got >= 0)
                return got;
            if (errno != EOPNOTSUPP && errno != EINVAL) {
                m_error = errno;
                return -1;
            }
            refused();
        }
        if (m_bypass == CacheBypass::DropAfterReading && !m_noted)
            noteCachedPages();
        const ssize_t got = offset < 0 ? ::read(m_fd, buffer, size_t(length))
                                       : ::pread(m_fd, buffer, size_t(length), offset);
        if (got < 0)
            m_error = errno;
        return got;
    }

    // Before the first read: where uncached reads were refused on this file's device already, the
    // way after them is taken at once; and no read-ahead beyond what is asked for (a file cached
    // whole needs no such advice: nothing is read from the disk).
    void prepare()
    {
        if (m_prepared)
            return;
        m_prepared = true;
        if (m_bypass == CacheBypass::Best && m_refusedDevice && m_refusedDevice->load(std::memory_order_relaxed) == m_status.device + 1)
            m_bypass = CacheBypass::DropAfterReading;
        if (m_bypass == CacheBypass::DropAfterReading) {
            noteCachedPages();
            if (m_allCached)
                return;
        }
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_RANDOM);
    }
    void refused()
    {
        m_bypass = CacheBypass::DropAfterReading;
        if (m_refusedDevice)
            m_refusedDevice->store(m_status.device + 1, std::memory_order_relaxed);
    }

    static constexpr quint64 window = quint64(1) << 30; // mapped at most 1 GiB at a time
    static constexpr qint64 bulkRead = 128 * 1024;

    // Which of the file's pages are cached before anything is read; a file that cannot be mapped
    // to tell is read plainly. A file cached whole (or not at all) is told by one count, without
    // mapping it: nothing to drop afterwards (or everything).
    void noteCachedPages()
    {
        m_noted = true;
        m_page = quint64(::sysconf(_SC_PAGESIZE));
        const quint64 size = m_status.size;
        const quint64 pages = (size + m_page - 1) / m_page;
        const qint64 cached = cachedPageCount(m_fd);
        if (cached >= 0 && quint64(cached) >= pages) {
            m_cached.clear(); // nothing this read brings in: nothing to drop
            m_allCached = true;
            return;
        }
        if (cached == 0) {
            m_cached.assign(size_t(pages), false);
            return;
        }
        m_cached.assign(size_t((size + m_page - 1) / m_page), false);
        std::vector<unsigned char> residency;
        for (quint64 offset = 0; offset < size; offset += window) {
            const size_t length = size_t(std::min(window, size - offset));
            void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, m_fd, off_t(offset));
            if (map == MAP_FAILED) {
                m_bypass = CacheBypass::None;
                return;
            }
            residency.resize((length + m_page - 1) / m_page);
            const bool told = ::mincore(map, length, residency.data()) == 0;
            ::munmap(map, length);
            if (!told) {
                m_bypass = CacheBypass::None;
                return;
            }
            for (size_t i = 0; i < residency.size(); ++i)
                m_cached[size_t(offset / m_page) + i] = (residency[i] & 1) != 0;
        }
    }

    // Drops every run of pages that was not cached when the file was opened: what this read (and
    // the read-ahead it set off) brought in.
    void dropPagesBroughtIn()
    {
        size_t page = 0;
        while (page < m_cached.size()) {
            if (m_cached[page]) {
                ++page;
                continue;
            }
            const size_t first = page;
            while (page < m_cached.size() && !m_cached[page])
                ++page;
            ::posix_fadvise(m_fd, off_t(first * m_page), off_t((page - first) * m_page), POSIX_FADV_DONTNEED);
        }
    }

    int m_fd;
    int m_error = 0;
    ScanStatus m_status;
    CacheBypass m_bypass;
    std::atomic<quint64>* m_refusedDevice = nullptr;
    bool m_prepared = false;
    bool m_allCached = false;
    bool m_noted = false;
    bool m_bulk = false;
    quint64 m_page = 4096;
    std::vector<bool> m_cached;
};

} // namespace

qint64 ScanReader::readAt(char*, qint64, quint64) { return -1; }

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

bool LinuxScanFileSystem::listFolder(const QByteArray& path, std::vector<ScanEntry>& entries, int* errorCode)
{
    FolderListing folder;
    if (!folder.open(AT_FDCWD, path.constData(), FolderListing::FinalLink::Followed)) {
        if (errorCode)
            *errorCode = errno;
        return false;
    }
    while (const char* name = folder.nextName()) {
        ScanEntry listed;
        listed.name = QByteArray(name);
        listed.status = statxAt(folder.descriptor(), name, AT_SYMLINK_NOFOLLOW);
        entries.push_back(std::move(listed));
    }
    if (folder.error() != 0) {
        if (errorCode)
            *errorCode = folder.error();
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
    // A regular file never blocks; reads go back to blocking mode so a slow file system is waited
    // for. Of the flags it was opened with, O_NONBLOCK is the only one F_SETFL changes.
    ::fcntl(fd, F_SETFL, 0);
    return std::make_unique<LinuxScanReader>(fd, status, m_bypass, &m_refusedDevice);
}

QString LinuxScanFileSystem::fileSystemType(const QByteArray& path)
{
    return linuxFileSystemOfPath(QFile::decodeName(path)).type;
}

bool ScanFileSystem::isPseudoFileSystemType(const QString& type) { return ::isPseudoFileSystemType(type); }
