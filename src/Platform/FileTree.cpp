#include "Platform/FileTree.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

// At most this many folders of the branch being walked stay open; those nearer the top are closed
// and reopened through ".." when the walk comes back to them.
constexpr size_t MaxOpenLevels = 64;
constexpr size_t ListingChunk = 32 * 1024;
constexpr int ListFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::atomic<bool> hookSet{false};
FileTree::MomentHook& momentHook()
{
    static FileTree::MomentHook hook;
    return hook;
}

// The path is made only when a hook is set.
template <typename PathOf>
void reachMoment(FileTree::Moment moment, const PathOf& pathOf)
{
    if (hookSet.load(std::memory_order_acquire))
        momentHook()(moment, pathOf());
}

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// One folder of the branch being walked.
struct Level {
    int fd = -1; // -1 while closed to bound the open descriptors
    ItemIdentity identity;
    QByteArray name; // its name in the folder above
    QByteArray path; // for messages
    std::vector<char> listing; // getdents64 records, reused per depth
    size_t used = 0;
    size_t next = 0;
};

// The walk below one folder the caller has opened. Removing: every entry is unlinked and every
// folder removed once emptied; sizing: the sizes of everything but folders are added up.
class Walk
{
public:
    Walk(bool removing, const std::atomic<bool>* stop) : m_removing(removing), m_stop(stop) {}

    FileTree::Failure failure;
    quint64 total = 0;

    // Walks the folder fd (adopted) whose identity is top; folderFd holds it under name. Removing,
    // the folder itself is removed from folderFd at the end.
    void run(int folderFd, const QByteArray& name, const QByteArray& path, int fd, const ItemIdentity& top)
    {
        m_mountId = top.mountId;
        m_device = top.device;
        m_levels.resize(1);
        enter(m_levels[0], fd, top, name, path);
        size_t depth = 0;
        while (true) {
            if (m_stop && m_stop->load(std::memory_order_relaxed)) {
                closeFrom(depth);
                return;
            }
            Level& level = m_levels[depth];
            if (level.next >= level.used) {
                if (depth == 0) {
                    ::close(level.fd);
                    level.fd = -1;
                    if (m_removing && ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR) != 0)
                        fail(errno, path);
                    return;
                }
                if (!climb(depth))
                    return;
                --depth;
                continue;
            }
            const auto* record = reinterpret_cast<const dirent64*>(level.listing.data() + level.next);
            level.next += record->d_reclen;
            if (isDotOrDotDot(record->d_name))
                continue;
            if (visit(level, record) && descend(depth, record->d_name))
                ++depth;
        }
    }

private:
    void enter(Level& level, int fd, const ItemIdentity& identity, const QByteArray& name, const QByteArray& path)
    {
        level.fd = fd;
        level.identity = identity;
        level.name = name;
        level.path = path;
        level.used = 0;
        level.next = 0;
        for (;;) {
            if (level.listing.size() - level.used < ListingChunk)
                level.listing.resize(std::max(level.listing.size() * 2, level.used + ListingChunk));
            const ssize_t n = ::getdents64(fd, level.listing.data() + level.used, level.listing.size() - level.used);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                fail(errno, path); // the folder is walked with what could be read
            if (n <= 0)
                return;
            level.used += size_t(n);
        }
    }

    // Handles an entry that is no folder; answers true for a folder, which is to be entered.
    bool visit(Level& level, const dirent64* record)
    {
        unsigned char type = record->d_type;
        if (type == DT_UNKNOWN || !m_removing) {
            if (type == DT_DIR)
                return true;
            ItemStatus status;
            if (!FileTree::status(level.fd, QByteArray::fromRawData(record->d_name, qsizetype(strlen(record->d_name))), &status)) {
                if (errno != ENOENT)
                    fail(errno, level.path + '/' + record->d_name);
                return false;
            }
            if (S_ISDIR(status.mode))
                return true;
            if (!m_removing) {
                total += status.size > 0 ? quint64(status.size) : 0;
                return false;
            }
        } else if (type == DT_DIR) {
            return true;
        }
        if (::unlinkat(level.fd, record->d_name, 0) == 0 || errno == ENOENT)
            return false;
        if (errno == EISDIR)
            return true; // a folder after all (put there since the listing)
        fail(errno, level.path + '/' + record->d_name);
        return false;
    }

    // Opens the folder name of the level at depth and makes it the next level down.
    bool descend(size_t depth, const char* name)
    {
        Level& level = m_levels[depth];
        const QByteArray childPath = level.path + '/' + name;
        const int fd = ::openat(level.fd, name, ListFlags);
        if (fd < 0) {
            if (errno == ENOENT)
                return false;
            if ((errno == ELOOP || errno == ENOTDIR) && m_removing) {
                // No folder any more: whatever took its place since the listing goes as an entry.
                if (::unlinkat(level.fd, name, 0) != 0 && errno != ENOENT)
                    fail(errno, childPath);
                return false;
            }
            if (m_removing)
                fail(errno, childPath);
            return false;
        }
        ItemStatus status;
        if (!FileTree::status(fd, QByteArray(), &status)) {
            fail(errno, childPath);
            ::close(fd);
            return false;
        }
        const ItemIdentity identity = status.identity();
        if (identity.device != m_device || (m_mountId && identity.mountId && identity.mountId != m_mountId)) {
            // A mount point: what is mounted here belongs to another file system, or to another
            // place of this one. It is neither entered nor counted, and it stays.
            if (m_removing)
                fail(EXDEV, childPath);
            ::close(fd);
            return false;
        }
        if (depth + 1 - m_lowestOpen >= MaxOpenLevels) {
            ::close(m_levels[m_lowestOpen].fd);
            m_levels[m_lowestOpen].fd = -1;
            ++m_lowestOpen;
        }
        if (m_levels.size() <= depth + 1)
            m_levels.emplace_back();
        enter(m_levels[depth + 1], fd, identity, QByteArray(name), childPath);
        return true;
    }

    // Leaves the finished level at depth for the one above, reopening that one when it was closed,
    // and removes the finished folder. False when the walk cannot go on.
    bool climb(size_t depth)
    {
        Level& level = m_levels[depth];
        Level& parent = m_levels[depth - 1];
        if (parent.fd < 0) {
            reachMoment(FileTree::Moment::BeforeReopenAbove, [&] { return level.path; });
            const int fd = ::openat(level.fd, "..", ListFlags);
            ItemStatus status;
            const bool same = fd >= 0 && FileTree::status(fd, QByteArray(), &status)
                              && status.device == parent.identity.device && status.inode == parent.identity.inode;
            if (!same) {
                // The tree was moved while it was walked: whatever ".." is now is not ours.
                if (fd >= 0)
                    ::close(fd);
                fail(ESTALE, parent.path);
                closeFrom(depth);
                return false;
            }
            parent.fd = fd;
            m_lowestOpen = depth - 1;
        }
        ::close(level.fd);
        level.fd = -1;
        if (m_removing && ::unlinkat(parent.fd, level.name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            fail(errno, level.path);
        return true;
    }

    void closeFrom(size_t depth)
    {
        for (size_t i = m_lowestOpen; i <= depth && i < m_levels.size(); ++i) {
            if (m_levels[i].fd >= 0)
                ::close(m_levels[i].fd);
            m_levels[i].fd = -1;
        }
    }

    void fail(int errnum, const QByteArray& path)
    {
        if (failure.errnum == 0) {
            failure.errnum = errnum;
            failure.path = path;
        }
    }

    bool m_removing;
    const std::atomic<bool>* m_stop;
    quint64 m_mountId = 0;
    quint64 m_device = 0;
    std::vector<Level> m_levels;
    size_t m_lowestOpen = 0; // the open levels are m_lowestOpen ... the current depth
};

} // namespace

bool FileTree::status(int folderFd, const QByteArray& name, ItemStatus* status)
{
    struct statx sx {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name.isEmpty() ? AT_EMPTY_PATH : 0);
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_SIZE | STATX_NLINK | STATX_MNT_ID;
    if (::statx(folderFd, name.isEmpty() ? "" : name.constData(), flags, mask, &sx) != 0)
        return false;
    status->device = quint64(makedev(sx.stx_dev_major, sx.stx_dev_minor));
    status->inode = sx.stx_ino;
    status->mountId = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
    status->mode = sx.stx_mode;
    status->owner = sx.stx_uid;
    status->size = qint64(sx.stx_size);
    status->links = sx.stx_nlink;
    return true;
}

bool FileTree::removeEntry(int folderFd, const QByteArray& folderPath, const QByteArray& name,
                           const ItemIdentity& expected, Failure* failure)
{
    // The entry's path is made only for a message: most removals need none.
    const auto pathOf = [&] { return (folderPath == "/" ? QByteArray() : folderPath) + '/' + name; };
    const auto failWith = [&](int errnum) {
        failure->errnum = errnum;
        failure->path = pathOf();
        return false;
    };
    ItemStatus now;
    if (!status(folderFd, name, &now))
        return failWith(errno);
    if (expected.isKnown() && !expected.isSameEntry(now.identity()))
        return failWith(ESTALE);
    if (!S_ISDIR(now.mode))
        return ::unlinkat(folderFd, name.constData(), 0) == 0 || failWith(errno);

    ItemStatus folder;
    if (!status(folderFd, QByteArray(), &folder))
        return failWith(errno);
    if (folder.device != now.device || (folder.mountId && now.mountId && folder.mountId != now.mountId))
        return failWith(EXDEV); // the entry is itself a mount point: what is mounted there is not ours
    reachMoment(Moment::BeforeOpen, pathOf);
    const int fd = ::openat(folderFd, name.constData(), ListFlags);
    if (fd < 0)
        return failWith(errno == ELOOP || errno == ENOTDIR ? ESTALE : errno); // no folder any more
    ItemStatus opened;
    if (!status(fd, QByteArray(), &opened) || !now.identity().isSameEntry(opened.identity())) {
        ::close(fd);
        return failWith(ESTALE); // swapped between the look and the open
    }
    Walk walk(true, nullptr);
    walk.run(folderFd, name, pathOf(), fd, opened.identity());
    if (walk.failure.errnum == 0)
        return true;
    *failure = walk.failure;
    return false;
}

void FileTree::setMomentHook(MomentHook hook)
{
    hookSet.store(false, std::memory_order_release);
    momentHook() = std::move(hook);
    hookSet.store(bool(momentHook()), std::memory_order_release);
}

quint64 FileTree::logicalSize(const QByteArray& path, const std::atomic<bool>* stop)
{
    if (path.isEmpty())
        return 0;
    ItemStatus top;
    if (!status(AT_FDCWD, path, &top))
        return 0;
    if (!S_ISDIR(top.mode))
        return top.size > 0 ? quint64(top.size) : 0;
    const int fd = ::open(path.constData(), ListFlags);
    ItemStatus opened;
    if (fd < 0)
        return 0;
    if (!status(fd, QByteArray(), &opened)) {
        ::close(fd);
        return 0;
    }
    Walk walk(false, stop);
    walk.run(AT_FDCWD, path, path, fd, opened.identity());
    return walk.total;
}
