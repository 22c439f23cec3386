#include "Platform/EraseCalls.h"

#include "Platform/FileTree.h"
#include "Platform/FolderListing.h"
#include "Platform/OpenFolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/aio_abi.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A descriptor of the folder itself that can be read and synced (an open folder's own descriptor
// only names it).
int openReadable(const OpenFolder& folder)
{
    return ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    return (folder == "/" ? QByteArray() : folder) + '/' + name;
}

// The file systems that write every change to new blocks and leave the old ones as they were until
// they reuse them (the magic numbers the kernel headers lack are the file systems' own).
constexpr quint64 ZfsMagic = 0x2fc12fc1;
constexpr quint64 BcachefsMagic = 0xca451a4e;

bool writesElsewhere(quint64 type)
{
    switch (type) {
    case BTRFS_SUPER_MAGIC:
    case ZfsMagic:
    case BcachefsMagic:
    case F2FS_SUPER_MAGIC:
    case NILFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

bool EraseCalls::overwritesInPlace(int fd)
{
    if (writesElsewhere(fileSystemType(fd)))
        return false;
    int flags = 0;
    return !(inodeFlags(fd, &flags) && (flags & FS_INLINE_DATA_FL));
}

int LinuxEraseCalls::openForWriting(const OpenFolder& folder, const QByteArray& name)
{
    return ::openat(folder.descriptor(), name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int LinuxEraseCalls::openEntry(const OpenFolder& folder, const QByteArray& name)
{
    return ::openat(folder.descriptor(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

bool LinuxEraseCalls::status(int fd, ItemStatus* status) { return FileTree::status(fd, QByteArray(), status); }

bool LinuxEraseCalls::changeMode(int fd, mode_t mode)
{
    ItemStatus st;
    if (!FileTree::status(fd, QByteArray(), &st))
        return false;
    if (S_ISLNK(st.mode)) {
        errno = ELOOP; // a link's own mode means nothing, and its target is not ours to change
        return false;
    }
    if (::fchmod(fd, mode) == 0)
        return true;
    if (errno != EBADF)
        return false;
    // A handle without access (O_PATH): the kernel's own name of that very descriptor, which
    // reaches the entry opened and nothing else.
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    return ::chmod(procPath, mode) == 0;
}

qint64 LinuxEraseCalls::seek(int fd, qint64 offset, int whence) { return ::lseek(fd, off_t(offset), whence); }

qint64 LinuxEraseCalls::write(int fd, const char* data, qint64 length)
{
    for (;;) {
        const ssize_t written = ::write(fd, data, size_t(length));
        if (written >= 0 || errno != EINTR)
            return written;
    }
}

qint64 LinuxEraseCalls::directAlignment(int fd)
{
    struct statx facts {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_DIOALIGN, &facts) != 0 || !(facts.stx_mask & STATX_DIOALIGN)
        || facts.stx_dio_offset_align == 0 || facts.stx_dio_mem_align == 0)
        return 0;
    return qint64(std::max(facts.stx_dio_mem_align, facts.stx_dio_offset_align));
}

qint64 LinuxEraseCalls::writeDirect(int fd, const char* data, qint64 chunk, qint64 length)
{
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    const int flags = ::fcntl(fd, F_GETFL);
    if (start < 0 || flags < 0 || chunk <= 0)
        return -1;
    if (::fcntl(fd, F_SETFL, flags | O_DIRECT) != 0)
        return -1; // EINVAL: the file system takes no writes past the cache
    qint64 written = 0; // without a gap from start
    int failed = 0;
    aio_context_t context = 0;
    if (::syscall(SYS_io_setup, DirectWritesInFlight, &context) == 0) {
        // The writes go in a few at a time; the first that fails (or falls short) ends what is
        // counted, and nothing more is sent once one has.
        struct Slot {
            iocb block{};
            qint64 at = 0;
            qint64 length = 0;
        };
        Slot sent[DirectWritesInFlight];
        qint64 next = 0;
        qint64 gapAt = length;
        int inFlight = 0;
        const auto send = [&](Slot& slot) {
            slot.at = next;
            slot.length = std::min(chunk, length - next);
            slot.block = iocb{};
            slot.block.aio_fildes = quint32(fd);
            slot.block.aio_lio_opcode = IOCB_CMD_PWRITE;
            slot.block.aio_buf = quint64(reinterpret_cast<quintptr>(data));
            slot.block.aio_nbytes = quint64(slot.length);
            slot.block.aio_offset = start + slot.at;
            slot.block.aio_data = quint64(reinterpret_cast<quintptr>(&slot));
            iocb* blocks[] = {&slot.block};
            const long submitted = ::syscall(SYS_io_submit, context, 1, blocks);
            if (submitted != 1) {
                failed = submitted < 0 ? errno : EAGAIN;
                gapAt = std::min(gapAt, next);
                return false;
            }
            next += slot.length;
            ++inFlight;
            return true;
        };
        for (Slot& slot : sent) {
            if (next >= length || !send(slot))
                break;
        }
        while (inFlight > 0) {
            io_event done{};
            const long got = ::syscall(SYS_io_getevents, context, 1, 1, &done, nullptr);
            if (got < 0 && errno == EINTR)
                continue;
            if (got != 1) {
                // The writes in flight cannot be told apart: none of them counts (the context's
                // end waits for them, so the data is not let go while they read it).
                failed = got < 0 ? errno : EIO;
                gapAt = 0;
                break;
            }
            --inFlight;
            Slot& slot = *reinterpret_cast<Slot*>(quintptr(done.data));
            if (done.res != slot.length) {
                if (slot.at + std::max<qint64>(done.res, 0) < gapAt) {
                    gapAt = slot.at + std::max<qint64>(done.res, 0);
                    failed = done.res < 0 ? int(-done.res) : EIO;
                }
            } else if (gapAt == length && next < length) {
                send(slot);
            }
        }
        ::syscall(SYS_io_destroy, context);
        written = gapAt;
    } else {
        // No context to be had: one write at a time.
        while (written < length) {
            const ssize_t n = ::pwrite(fd, data, size_t(std::min(chunk, length - written)), start + written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failed = n < 0 ? errno : EIO;
                break;
            }
            written += n;
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    ::lseek(fd, start + written, SEEK_SET);
    if (written < length) {
        errno = failed ? failed : EIO;
        return written > 0 ? written : -1;
    }
    return written;
}

bool LinuxEraseCalls::flush(int fd) { return ::fsync(fd) == 0; }

bool LinuxEraseCalls::truncate(int fd) { return ::ftruncate(fd, 0) == 0; }

void LinuxEraseCalls::close(int fd) { ::close(fd); }

bool LinuxEraseCalls::renameNoReplace(const OpenFolder& folder, const QByteArray& name, const QByteArray& newName)
{
    const int dir = folder.descriptor();
    if (::renameat2(dir, name.constData(), dir, newName.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot rename without replacing: a second name (link refuses an existing
    // one), then the old name goes, only while both still name the same entry.
    if (::linkat(dir, name.constData(), dir, newName.constData(), 0) != 0)
        return false;
    ItemStatus before;
    ItemStatus after;
    if (!FileTree::status(dir, name, &before) || !FileTree::status(dir, newName, &after)
        || before.device != after.device || before.inode != after.inode) {
        ::unlinkat(dir, newName.constData(), 0);
        errno = ESTALE;
        return false;
    }
    return ::unlinkat(dir, name.constData(), 0) == 0;
}

bool LinuxEraseCalls::listFolder(const OpenFolder& folder, QByteArrayList* names)
{
    const int fd = openReadable(folder);
    if (fd < 0)
        return false;
    FolderListing listing;
    listing.adopt(fd);
    names->clear();
    while (const char* name = listing.nextName())
        names->append(QByteArray(name));
    errno = listing.error();
    return errno == 0;
}

bool LinuxEraseCalls::openSubfolder(const OpenFolder& folder, const QByteArray& name, OpenFolder* subfolder)
{
    const int fd = ::openat(folder.descriptor(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ItemStatus st;
    if (fd < 0) {
        const int failed = errno;
        errno = FileTree::status(folder.descriptor(), name, &st) && S_ISLNK(st.mode) ? ELOOP : failed;
        return false;
    }
    if (!FileTree::status(fd, QByteArray(), &st)) {
        const int failed = errno;
        ::close(fd);
        errno = failed;
        return false;
    }
    subfolder->adopt(fd, joined(folder.path(), name), st.identity());
    return true;
}

bool LinuxEraseCalls::syncFileSystem(const OpenFolder& folder)
{
    const int fd = openReadable(folder);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    const int failed = errno;
    ::close(fd);
    errno = failed;
    return synced;
}

quint64 LinuxEraseCalls::fileSystemType(int fd)
{
    struct statfs facts {};
    if (::fstatfs(fd, &facts) != 0)
        return 0;
    return quint64(quint32(facts.f_type));
}

bool LinuxEraseCalls::inodeFlags(int fd, int* flags)
{
    // The kernel reads and writes an int here, whatever the request's declared type says.
    int value = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &value) != 0)
        return false;
    *flags = value;
    return true;
}
