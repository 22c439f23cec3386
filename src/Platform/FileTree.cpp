#include "Platform/FileTree.h"

#include "Platform/FolderListing.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// At most this many folders of the branch being walked stay open; those nearer the top are closed
// and reopened through ".." when the walk comes back to them.
constexpr size_t MaxOpenLevels = 64;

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

// One folder of the branch being walked: its listing, read whole when the walk enters it, and its
// descriptor, closed while the walk is further down to bound the open descriptors. The listing's
// buffer is reused per depth.
struct Level {
    FolderListing listing;
    ItemIdentity identity;
    QByteArray name; // its name in the folder above
    QByteArray path; // for messages
};

// The walk below one folder the caller has opened. Removing: every entry is unlinked and every
// folder removed once emptied; sizing: the sizes of everything but folders are added up.
class Walk
{
public:
    Walk(bool removing, const std::atomic<bool>* stop, const ProtectedFolders* protectedFolders = nullptr)
        : m_removing(removing), m_stop(stop), m_protected(protectedFolders)
    {
    }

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
            unsigned char type = DT_UNKNOWN;
            const char* entry = level.listing.nextName(&type);
            if (!entry) {
                if (depth == 0) {
                    level.listing.closeDescriptor();
                    if (m_removing && ::unlinkat(folderFd, name.constData(), AT_REMOVEDIR) != 0)
                        fail(errno, path);
                    return;
                }
                if (!climb(depth))
                    return;
                --depth;
                continue;
            }
            if (visit(level, entry, type) && descend(depth, entry))
                ++depth;
        }
    }

private:
    void enter(Level& level, int fd, const ItemIdentity& identity, const QByteArray& name, const QByteArray& path)
    {
        level.listing.adopt(fd);
        level.identity = identity;
        level.name = name;
        level.path = path;
        if (!level.listing.readAll())
            fail(level.listing.error(), path); // the folder is walked with what could be read
    }

    // Handles an entry that is no folder; answers true for a folder, which is to be entered.
    bool visit(Level& level, const char* entry, unsigned char type)
    {
        const int fd = level.listing.descriptor();
        if (type == DT_UNKNOWN || !m_removing) {
            if (type == DT_DIR)
                return true;
            ItemStatus status;
            if (!FileTree::status(fd, QByteArray::fromRawData(entry, qsizetype(strlen(entry))), &status)) {
                if (errno != ENOENT)
                    fail(errno, level.path + '/' + entry);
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
        if (::unlinkat(fd, entry, 0) == 0 || errno == ENOENT)
            return false;
        if (errno == EISDIR)
            return true; // a folder after all (put there since the listing)
        fail(errno, level.path + '/' + entry);
        return false;
    }

    // Opens the folder name of the level at depth and makes it the next level down.
    bool descend(size_t depth, const char* name)
    {
        Level& level = m_levels[depth];
        const QByteArray childPath = level.path + '/' + name;
        const int fd = FolderListing::openFolder(level.listing.descriptor(), name);
        if (fd < 0) {
            if (errno == ENOENT)
                return false;
            if ((errno == ELOOP || errno == ENOTDIR) && m_removing) {
                // No folder any more: whatever took its place since the listing goes as an entry.
                if (::unlinkat(level.listing.descriptor(), name, 0) != 0 && errno != ENOENT)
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
        if (m_protected && m_protected->contains(identity)) {
            // The home or a folder of its own met under another name (a bind mount of it, say):
            // never entered, so it stays whole, and so do the folders holding it.
            failProtected(childPath);
            ::close(fd);
            return false;
        }
        if (identity.device != m_device || (m_mountId && identity.mountId && identity.mountId != m_mountId)) {
            // A mount point: what is mounted here belongs to another file system, or to another
            // place of this one. It is neither entered nor counted, and it stays.
            if (m_removing)
                fail(EXDEV, childPath);
            ::close(fd);
            return false;
        }
        if (depth + 1 - m_lowestOpen >= MaxOpenLevels) {
            m_levels[m_lowestOpen].listing.closeDescriptor();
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
        if (!parent.listing.isOpen()) {
            reachMoment(FileTree::Moment::BeforeReopenAbove, [&] { return level.path; });
            const int fd = FolderListing::openFolder(level.listing.descriptor(), "..");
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
            parent.listing.resume(fd);
            m_lowestOpen = depth - 1;
        }
        level.listing.closeDescriptor();
        if (m_removing && ::unlinkat(parent.listing.descriptor(), level.name.constData(), AT_REMOVEDIR) != 0
            && errno != ENOENT)
            fail(errno, level.path);
        return true;
    }

    void closeFrom(size_t depth)
    {
        for (size_t i = m_lowestOpen; i <= depth && i < m_levels.size(); ++i)
            m_levels[i].listing.closeDescriptor();
    }

    void fail(int errnum, const QByteArray& path)
    {
        if (failure.errnum == 0) {
            failure.errnum = errnum;
            failure.path = path;
        }
    }

    // A protected folder met is what the walk answers, whatever failed before or after it: no
    // fallback may then take the tree with other means.
    void failProtected(const QByteArray& path)
    {
        if (failure.protectedFolder)
            return;
        failure.errnum = EBUSY;
        failure.path = path;
        failure.protectedFolder = true;
    }

    bool m_removing;
    const std::atomic<bool>* m_stop;
    const ProtectedFolders* m_protected;
    quint64 m_mountId = 0;
    quint64 m_device = 0;
    std::vector<Level> m_levels;
    size_t m_lowestOpen = 0; // the open levels are m_lowestOpen ... the current depth
};

} // namespace

bool FileTree::status(int folderFd, const QByteArray& name, ItemStatus* status)
{
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name.isEmpty() ? AT_EMPTY_PATH : 0);
    const unsigned mask = STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_SIZE | STATX_NLINK | STATX_MNT_ID;
    FolderEntryStatus seen;
    if (!FolderListing::statusAt(folderFd, name.isEmpty() ? "" : name.constData(), flags, mask, &seen))
        return false;
    status->device = seen.device;
    status->inode = seen.inode;
    status->mountId = seen.mountId;
    status->mode = seen.mode;
    status->owner = seen.owner;
    status->size = qint64(seen.size);
    status->links = seen.links;
    return true;
}

bool FileTree::removeEntry(int folderFd, const QByteArray& folderPath, const QByteArray& name,
                           const ItemIdentity& expected, const ProtectedFolders& protectedFolders, Failure* failure)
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
    if (protectedFolders.contains(now.identity())) {
        failure->protectedFolder = true;
        return failWith(EBUSY);
    }

    ItemStatus folder;
    if (!status(folderFd, QByteArray(), &folder))
        return failWith(errno);
    if (folder.device != now.device || (folder.mountId && now.mountId && folder.mountId != now.mountId))
        return failWith(EXDEV); // the entry is itself a mount point: what is mounted there is not ours
    reachMoment(Moment::BeforeOpen, pathOf);
    const int fd = FolderListing::openFolder(folderFd, name.constData());
    if (fd < 0)
        return failWith(errno == ELOOP || errno == ENOTDIR ? ESTALE : errno); // no folder any more
    ItemStatus opened;
    if (!status(fd, QByteArray(), &opened) || !now.identity().isSameEntry(opened.identity())) {
        ::close(fd);
        return failWith(ESTALE); // swapped between the look and the open
    }
    Walk walk(true, nullptr, &protectedFolders);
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
    const int fd = FolderListing::openFolder(AT_FDCWD, path.constData());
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
