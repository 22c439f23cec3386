#include "Platform/FileOperations.h"

#include <QByteArrayList>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

bool ItemStatus::isSymbolicLink() const { return S_ISLNK(mode); }
bool ItemStatus::isDirectory() const { return S_ISDIR(mode); }

namespace {

std::atomic<FileOperations*> installedOperations{nullptr};

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// Opens the folder holding the entry at path without following any symbolic link on the way, and
// gives the entry's own name. Answers -1 with errno set.
int openParentNoFollow(const QString& path, QByteArray* name)
{
    const QByteArray bytes = encoded(path);
    QByteArrayList parts = bytes.split('/');
    parts.removeAll(QByteArray());
    if (parts.isEmpty()) {
        errno = EBUSY; // "/" itself, or nothing at all
        return -1;
    }
    for (const QByteArray& part : parts) {
        if (part == "." || part == "..") {
            errno = EINVAL; // not a physical path
            return -1;
        }
    }
    *name = parts.takeLast();
    // One call where the kernel has it: the folder is opened refusing a link anywhere on the way.
    const QByteArray folder = (bytes.startsWith('/') ? QByteArray("/") : QByteArray()) + parts.join('/');
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long opened = ::syscall(SYS_openat2, AT_FDCWD, folder.isEmpty() ? "." : folder.constData(), &how, sizeof how);
    if (opened >= 0)
        return int(opened);
    if (errno == ELOOP) {
        errno = ENOTDIR; // as the step-by-step walk reports a link where a folder should be
        return -1;
    }
    if (errno != ENOSYS && errno != EPERM)
        return -1;
    // No openat2 (an older kernel, or a filter that refuses it): one component at a time.
    int fd = ::open(bytes.startsWith('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QByteArray& part : parts) {
        if (fd < 0)
            return -1;
        const int next = ::openat(fd, part.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int saved = errno;
        ::close(fd);
        errno = saved;
        fd = next;
    }
    return fd;
}

// Opens a folder entry for reading its entries, checking that it is still the entry fstatat saw.
int openDirectoryEntry(int parentFd, const char* name, const struct stat& seen)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat now {};
    if (::fstat(fd, &now) != 0 || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino) {
        ::close(fd);
        errno = EAGAIN; // swapped between the look and the open
        return -1;
    }
    return fd;
}

// One folder being emptied: its open stream, its name in the folder above, and its path for errors.
struct Frame {
    DIR* dir = nullptr;
    QByteArray name;
    QByteArray path;
};

class Removal
{
public:
    Removal(dev_t device, const QString& topPath) : m_device(device), m_topPath(encoded(topPath)) {}

    int firstErrno = 0;
    QByteArray failedPath;

    void removeEntry(int parentFd, const QByteArray& name)
    {
        struct stat st {};
        if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return fail(m_topPath);
        removeEntry(parentFd, name, st);
    }

    // The same for an entry whose lstat the caller has just taken.
    void removeEntry(int parentFd, const QByteArray& name, const struct stat& st)
    {
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(parentFd, name.constData(), 0) != 0)
                fail(m_topPath);
            return;
        }
        if (st.st_dev != m_device)
            return fail(m_topPath, EXDEV);
        const int fd = openDirectoryEntry(parentFd, name.constData(), st);
        if (fd < 0)
            return fail(m_topPath);
        std::vector<Frame> stack;
        push(stack, fd, name, m_topPath);
        while (!stack.empty()) {
            Frame& top = stack.back();
            errno = 0;
            dirent* entry = ::readdir(top.dir);
            if (entry) {
                const QByteArray child(entry->d_name);
                if (child == "." || child == "..")
                    continue;
                visitChild(stack, child);
                continue;
            }
            if (errno != 0)
                fail(top.path);
            Frame done = std::move(stack.back());
            stack.pop_back();
            ::closedir(done.dir);
            const int above = stack.empty() ? parentFd : ::dirfd(stack.back().dir);
            if (::unlinkat(above, done.name.constData(), AT_REMOVEDIR) != 0)
                fail(done.path);
        }
    }

private:
    void push(std::vector<Frame>& stack, int fd, const QByteArray& name, const QByteArray& path)
    {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            const int saved = errno;
            ::close(fd);
            return fail(path, saved);
        }
        stack.push_back(Frame{dir, name, path});
    }

    void visitChild(std::vector<Frame>& stack, const QByteArray& child)
    {
        const int folderFd = ::dirfd(stack.back().dir);
        const QByteArray childPath = stack.back().path + '/' + child;
        struct stat st {};
        if (::fstatat(folderFd, child.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return fail(childPath);
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(folderFd, child.constData(), 0) != 0)
                fail(childPath);
            return;
        }
        if (st.st_dev != m_device)
            return fail(childPath, EXDEV); // a mount point: what is mounted there is not ours to empty
        const int fd = openDirectoryEntry(folderFd, child.constData(), st);
        if (fd < 0)
            return fail(childPath);
        push(stack, fd, child, childPath);
    }

    void fail(const QByteArray& path, int errnum = errno)
    {
        if (firstErrno == 0) {
            firstErrno = errnum;
            failedPath = path;
        }
    }

    dev_t m_device;
    QByteArray m_topPath;
};

} // namespace

FileOperations& FileOperations::shared()
{
    if (FileOperations* installed = installedOperations.load())
        return *installed;
    static LinuxFileOperations operations;
    return operations;
}

void FileOperations::setShared(FileOperations* operations) { installedOperations.store(operations); }

bool FileOperations::isNoSuchItem(const Error& error)
{
    return error.domain() == Error::PosixDomain && (error.code() == ENOENT || error.code() == ENOTDIR);
}

bool FileOperations::isPermissionError(const Error& error)
{
    for (const Error* e = &error; e; e = e->underlyingError()) {
        if (e->is(Error::CocoaDomain, 513) || e->is(Error::PosixDomain, EACCES) || e->is(Error::PosixDomain, EPERM))
            return true;
    }
    return false;
}

Error FileOperations::changeError(int errnum, const QString& path)
{
    const Error posix = Error::posix(errnum, path);
    if (errnum != EACCES && errnum != EPERM)
        return posix;
    const QString name = path.section(QLatin1Char('/'), -1);
    QVariantMap info;
    info.insert(Error::LocalizedDescriptionKey,
                QStringLiteral("\u201C%1\u201D couldn\u2019t be removed because you don\u2019t have permission to access it.")
                    .arg(name));
    info.insert(Error::FilePathKey, path);
    Error error(Error::CocoaDomain, 513, info);
    error.setUnderlyingError(posix);
    return error;
}

bool LinuxFileOperations::itemStatus(const QString& path, ItemStatus* status, Error* error)
{
    struct stat st {};
    if (::lstat(encoded(path).constData(), &st) != 0) {
        setError(error, Error::posix(errno, path));
        return false;
    }
    if (status) {
        status->device = quint64(st.st_dev);
        status->inode = quint64(st.st_ino);
        status->mode = st.st_mode;
        status->owner = st.st_uid;
        status->size = qint64(st.st_size);
    }
    return true;
}

bool LinuxFileOperations::isDeletableFile(const QString& path)
{
    const QByteArray bytes = encoded(path);
    struct stat item {};
    if (::lstat(bytes.constData(), &item) != 0)
        return false;
    QByteArray folder = bytes;
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    const qsizetype slash = folder.lastIndexOf('/');
    folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : folder.left(slash);
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    struct stat parent {};
    if (::stat(folder.constData(), &parent) != 0)
        return false;
    const uid_t me = ::geteuid();
    if ((parent.st_mode & S_ISVTX) && me != 0 && me != item.st_uid && me != parent.st_uid)
        return false;
    return true;
}

bool LinuxFileOperations::removeItem(const QString& path, Error* error)
{
    QByteArray name;
    Fd parent(openParentNoFollow(path, &name));
    if (parent.fd < 0) {
        setError(error, changeError(errno, path));
        return false;
    }
    struct stat folder {};
    if (::fstat(parent.fd, &folder) != 0) {
        setError(error, changeError(errno, path));
        return false;
    }
    Removal removal(folder.st_dev, path);
    removal.removeEntry(parent.fd, name);
    if (removal.firstErrno != 0) {
        setError(error, changeError(removal.firstErrno, QFile::decodeName(removal.failedPath)));
        return false;
    }
    return true;
}

bool FileOperations::removeItemIfDeletable(const QString& path, bool* attempted, Error* error)
{
    *attempted = isDeletableFile(path);
    return *attempted && removeItem(path, error);
}

bool LinuxFileOperations::removeItemIfDeletable(const QString& path, bool* attempted, Error* error)
{
    // The test of isDeletableFile on the folder removeItem opens anyway, relative to it.
    *attempted = false;
    QByteArray name;
    Fd parent(openParentNoFollow(path, &name));
    struct stat folder {};
    if (parent.fd < 0 || ::fstat(parent.fd, &folder) != 0)
        return FileOperations::removeItemIfDeletable(path, attempted, error); // each on its own terms
    struct stat item {};
    if (::fstatat(parent.fd, name.constData(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (::faccessat(parent.fd, "", W_OK | X_OK, AT_EACCESS | AT_EMPTY_PATH) != 0) {
        if (errno == EINVAL || errno == ENOSYS) // a kernel that cannot test a descriptor's own rights
            return FileOperations::removeItemIfDeletable(path, attempted, error);
        return false;
    }
    if (folder.st_mode & S_ISVTX) {
        const uid_t me = ::geteuid();
        if (me != 0 && me != item.st_uid && me != folder.st_uid)
            return false;
    }
    *attempted = true;
    Removal removal(folder.st_dev, path);
    removal.removeEntry(parent.fd, name, item);
    if (removal.firstErrno != 0) {
        setError(error, changeError(removal.firstErrno, QFile::decodeName(removal.failedPath)));
        return false;
    }
    return true;
}

bool LinuxFileOperations::removeEmptyFolder(const QString& path, Error* error)
{
    QByteArray name;
    Fd parent(openParentNoFollow(path, &name));
    if (parent.fd < 0 || ::unlinkat(parent.fd, name.constData(), AT_REMOVEDIR) != 0) {
        setError(error, changeError(errno, path));
        return false;
    }
    return true;
}

bool LinuxFileOperations::widenOwnerPermissions(const QString& path, SavedAttributes* saved)
{
    QByteArray name;
    Fd parent(openParentNoFollow(path, &name));
    struct stat st {};
    if (parent.fd < 0 || ::fstatat(parent.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode))
        return false;
    const mode_t needed = S_ISDIR(st.st_mode) ? mode_t(S_IRWXU) : mode_t(S_IWUSR);
    if ((st.st_mode & needed) == needed)
        return false;
    // AT_SYMLINK_NOFOLLOW: should the entry have become a link since the look, it is refused.
    if (::fchmodat(parent.fd, name.constData(), (st.st_mode | needed) & 07777, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    saved->device = quint64(st.st_dev);
    saved->inode = quint64(st.st_ino);
    saved->modeChanged = true;
    saved->mode = st.st_mode & 07777;
    return true;
}

bool LinuxFileOperations::clearLockFlags(const QString& path, SavedAttributes* saved)
{
    QByteArray name;
    Fd parent(openParentNoFollow(path, &name));
    struct stat st {};
    if (parent.fd < 0 || ::fstatat(parent.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return false; // no device or pipe is opened just to look at its flags
    Fd fd(::openat(parent.fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat now {};
    if (fd.fd < 0 || ::fstat(fd.fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)
        return false;
    int flags = 0;
    if (::ioctl(fd.fd, FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    const int locks = FS_IMMUTABLE_FL | FS_APPEND_FL;
    if (!(flags & locks))
        return false;
    int cleared = flags & ~locks;
    if (::ioctl(fd.fd, FS_IOC_SETFLAGS, &cleared) != 0)
        return false;
    saved->device = quint64(st.st_dev);
    saved->inode = quint64(st.st_ino);
    saved->flagsChanged = true;
    saved->flags = flags;
    return true;
}

void LinuxFileOperations::restoreAttributes(const QString& path, const SavedAttributes& saved)
{
    if (!saved.modeChanged && !saved.flagsChanged)
        return;
    QByteArray name;
    Fd parent(openParentNoFollow(path, &name));
    struct stat st {};
    if (parent.fd < 0 || ::fstatat(parent.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (quint64(st.st_dev) != saved.device || quint64(st.st_ino) != saved.inode || S_ISLNK(st.st_mode))
        return; // not the entry that was changed any more
    // The mode first: an immutable entry refuses a change of mode.
    if (saved.modeChanged)
        ::fchmodat(parent.fd, name.constData(), saved.mode, AT_SYMLINK_NOFOLLOW);
    if (saved.flagsChanged) {
        Fd fd(::openat(parent.fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat now {};
        if (fd.fd >= 0 && ::fstat(fd.fd, &now) == 0 && now.st_ino == st.st_ino && now.st_dev == st.st_dev) {
            int flags = saved.flags;
            ::ioctl(fd.fd, FS_IOC_SETFLAGS, &flags);
        }
    }
}
