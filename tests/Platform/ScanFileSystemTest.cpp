/*
 * Checks on real files that reading through LinuxScanFileSystem leaves the page cache as it was.
 * Each round brings the file into a known state (evicted, fully read or half read), reads it
 * through the file system under test, and compares the count of cached pages before and after. The
 * other tests cover which file system types count as pseudo ones, and reads at an offset.
 */
#include "Platform/ScanFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A whole number of pages, so the residency table has one entry for each: 1024 with pages of 4
// KiB.
constexpr qint64 fileSize = 4 * 1024 * 1024;

// How many of the file's pages are in the page cache.
size_t cachedPages(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // Mapping the file without touching its memory reads nothing in, so counting does not change
    // what is counted. The mapping outlives the closed descriptor.
    void* map = ::mmap(nullptr, size_t(fileSize), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return 0;
    std::vector<unsigned char> residency(size_t(fileSize / ::sysconf(_SC_PAGESIZE)));
    const bool told = ::mincore(map, size_t(fileSize), residency.data()) == 0;
    ::munmap(map, size_t(fileSize));
    size_t cached = 0;
    // Only the lowest bit of each entry tells whether the page is resident. If mincore failed, the
    // count stays 0.
    for (unsigned char page : residency)
        cached += told && (page & 1);
    return cached;
}

// Drops the file's pages from the cache (written back first).
void evict(const QByteArray& path)
{
    // POSIX_FADV_DONTNEED skips dirty pages, so fdatasync has to come first. A length of 0 means
    // up to the end of the file.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

qint64 readAll(ScanFileSystem& fs, const QByteArray& path)
{
    int error = 0;
    auto reader = fs.openFile(path, &error);
    if (!reader)
        return -1;
    std::vector<char> buffer(1 << 20);
    qint64 total = 0;
    // Ends at the end of the file and on an error alike; after an error the total falls short of
    // the file's size, which the callers compare.
    for (qint64 got; (got = reader->read(buffer.data(), qint64(buffer.size()))) > 0;)
        total += got;
    return total;
}

} // namespace

TEST(ScanFileSystem, ReadsLeaveTheCacheAsTheyFoundIt)
{
    // Made in the working directory because the usual temporary folder is often a tmpfs, whose
    // pages cannot be evicted.
    QTemporaryDir dir(QDir::currentPath() + "/scan-cache-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath("photo.bin"));
    QFile file(QFile::decodeName(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(fileSize, 'p'));
    file.close();

    using Bypass = LinuxScanFileSystem::CacheBypass;
    for (Bypass bypass : {Bypass::Best, Bypass::DropAfterReading}) {
        LinuxScanFileSystem fs(bypass);
        evict(path);
        if (cachedPages(path) != 0)
            GTEST_SKIP() << "this file system keeps the file cached";
        // Not cached before: not cached after, whether read whole or only its first KiB.
        EXPECT_EQ(readAll(fs, path), fileSize);
        EXPECT_EQ(cachedPages(path), 0u) << int(bypass);
        {
            // The block destroys the reader before the pages are counted. Even a read of 1 KiB can
            // bring in many more pages through read-ahead.
            int error = 0;
            auto reader = fs.openFile(path, &error);
            ASSERT_TRUE(reader);
            char head[1024];
            EXPECT_EQ(reader->read(head, sizeof head), qint64(sizeof head));
        }
        EXPECT_EQ(cachedPages(path), 0u) << int(bypass);

        // Cached by another program before: still cached after.
        QFile other(QFile::decodeName(path));
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        other.readAll();
        // Measured instead of assumed to be the whole file, since the kernel may drop pages at any
        // time.
        const size_t before = cachedPages(path);
        EXPECT_GT(before, 0u);
        EXPECT_EQ(readAll(fs, path), fileSize);
        EXPECT_EQ(cachedPages(path), before) << int(bypass);

        // Partly cached before (its first half): that half stays, the rest is dropped again.
        evict(path);
        {
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            // No read-ahead: pages of the second half still being read in would be cached later.
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
            // The first 2 MiB, which is 512 pages of 4 KiB.
            std::vector<char> half(size_t(fileSize / 2));
            EXPECT_EQ(::pread(fd, half.data(), half.size(), 0), ssize_t(half.size()));
            ::close(fd);
        }
        const size_t halfCached = cachedPages(path);
        EXPECT_GT(halfCached, 0u);
        // Were the whole file cached here, the comparison below could not show that the second
        // half is dropped again.
        EXPECT_LT(halfCached, size_t(fileSize / ::sysconf(_SC_PAGESIZE)));
        EXPECT_EQ(readAll(fs, path), fileSize);
        EXPECT_EQ(cachedPages(path), halfCached) << int(bypass);
    }
}

TEST(ScanFileSystem, PseudoFileSystemTypes)
{
    for (const char* type : {"proc", "sysfs", "devtmpfs", "devpts", "cgroup2", "debugfs", "securityfs", "bpf",
                             "mqueue", "fuse.portal"})
        EXPECT_TRUE(ScanFileSystem::isPseudoFileSystemType(QString::fromLatin1(type))) << type;
    // Similar names fall on different sides: devtmpfs is pseudo but tmpfs is not, fuse.portal is
    // but fuseblk is not. An empty type counts as ordinary.
    for (const char* type : {"ext4", "tmpfs", "btrfs", "xfs", "vfat", "ntfs3", "fuseblk", "nfs4", "overlay", ""})
        EXPECT_FALSE(ScanFileSystem::isPseudoFileSystemType(QString::fromLatin1(type))) << type;
}

TEST(ScanFileSystem, ReadAtAnOffsetLeavesTheReadPosition)
{
    QTemporaryDir dir(QDir::currentPath() + "/scan-offset-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath("numbers.bin"));
    QFile file(QFile::decodeName(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789abcdef");
    file.close();
    for (auto bypass : {LinuxScanFileSystem::CacheBypass::Best, LinuxScanFileSystem::CacheBypass::None}) {
        LinuxScanFileSystem fs(bypass);
        int error = 0;
        auto reader = fs.openFile(path, &error);
        ASSERT_TRUE(reader);
        char bytes[8] = {};
        ASSERT_EQ(reader->read(bytes, 4), 4);
        EXPECT_EQ(QByteArray(bytes, 4), "0123");
        ASSERT_EQ(reader->readAt(bytes, 8, 12), 4); // the last four: fewer than asked for at the end
        EXPECT_EQ(QByteArray(bytes, 4), "cdef");
        // The position is still 4, where the first read ended, and not 16, where readAt stopped.
        ASSERT_EQ(reader->read(bytes, 4), 4);
        EXPECT_EQ(QByteArray(bytes, 4), "4567");
    }
}
