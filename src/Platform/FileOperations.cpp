#include "Platform/FileOperations.h"

#include "Platform/FileTree.h"
#include "Platform/FolderListing.h"
#include "Platform/ListedItem.h"
#include "Platform/OpenFolder.h"
#include "Platform/PhysicalPath.h"

#include <QByteArrayList>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

bool ItemStatus::isSymbolicLink() const { return S_ISLNK(mode); }
bool ItemStatus::isDirectory() const { return S_ISDIR(mode); }
ItemIdentity ItemStatus::identity() const { return ItemIdentity{device, inode, mountId, mode_t(mode & S_IFMT)}; }

namespace {

constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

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
    int release()
    {
        const int f = fd;
        fd = -1;
        return f;
    }
};

QString text(const QByteArray& path) { return QFile::decodeName(path); }

QByteArray entryPath(const OpenFolder& folder, const QByteArray& name)
{
    return (folder.path() == "/" ? QByteArray() : folder.path()) + '/' + name;
}

// Opens the folder at a standard form one component at a time, never following a link, and tells
// why it could not: ELOOP for a link where a folder should be, ENOTDIR for anything else that is no
// folder, ENOENT for nothing there.
int openStepByStep(const QByteArray& standard)
{
    Fd fd(::open("/", FolderFlags));
    for (const QByteArray& part : standard.split('/')) {
        if (part.isEmpty() || fd.fd < 0)
            continue;
        const int next = ::openat(fd.fd, part.constData(), FolderFlags | O_NOFOLLOW);
        if (next < 0) {
            const int openErrno = errno;
            struct stat st {};
            if (::fstatat(fd.fd, part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                errno = S_ISLNK(st.st_mode) ? ELOOP : S_ISDIR(st.st_mode) ? openErrno : ENOTDIR;
            else
                errno = errno == ENOENT ? ENOENT : openErrno;
            return -1;
        }
        ::close(fd.fd);
        fd.fd = next;
    }
    return fd.release();
}

// The entry's flags, read and changed through a descriptor of its own (only files and folders:
// no device or pipe is opened just to look at its flags).
int openForFlags(const OpenFolder& folder, const QByteArray& name, const ItemStatus& seen)
{
    if (!S_ISREG(seen.mode) && !S_ISDIR(seen.mode))
        return -1;
    Fd fd(::openat(folder.descriptor(), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    ItemStatus now;
    if (fd.fd < 0 || !FileTree::status(fd.fd, QByteArray(), &now) || now.device != seen.device || now.inode != seen.inode)
        return -1;
    return fd.release();
}

} // namespace

bool FileOperations::isNoSuchItem(const Error& error)
{
    return error.domain() == Error::PosixDomain && (error.code() == ENOENT || error.code() == ENOTDIR);
}

bool FileOperations::isChangedItem(const Error& error) { return error.is(Error::PosixDomain, ESTALE); }

const QString FileOperations::protectedFolderKey = QStringLiteral("ProtectedFolder");

bool FileOperations::isProtectedFolder(const Error& error)
{
    return error.is(Error::PosixDomain, EBUSY) && error.userInfo().value(protectedFolderKey).toBool();
}

Error FileOperations::protectedFolderError(const QString& path)
{
    Error error = Error::posix(EBUSY, path);
    error.userInfo().insert(protectedFolderKey, true);
    return error;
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

// ---- By path ---------------------------------------------------------------------------------------

bool FileOperations::openParent(const QByteArray& path, OpenFolder* folder, QByteArray* name, Error* error)
{
    const QByteArray standard = PhysicalPath::standardForm(path);
    if (standard.isEmpty() || standard == "/") {
        setError(error, Error::posix(standard.isEmpty() ? ENOENT : EBUSY, text(path)));
        return false;
    }
    *name = PhysicalPath::nameOf(standard);
    return openFolder(PhysicalPath::folderOf(standard), folder, error);
}

bool FileOperations::openParent(const QString& path, OpenFolder* folder, QByteArray* name, Error* error)
{
    return openParent(QFile::encodeName(path), folder, name, error);
}

bool FileOperations::listItem(const QByteArray& path, ListedItem* item, Error* error)
{
    OpenFolder folder;
    QByteArray name;
    ItemStatus status;
    if (!openParent(path, &folder, &name, error) || !entryStatus(folder, name, &status, error))
        return false;
    *item = ListedItem(path, status.identity());
    return true;
}

bool FileOperations::isDeletableFile(const QString& path)
{
    OpenFolder folder;
    QByteArray name;
    return openParent(path, &folder, &name, nullptr) && isDeletableEntry(folder, name);
}

bool FileOperations::removeItem(const QString& path, Error* error)
{
    OpenFolder folder;
    QByteArray name;
    Error failure;
    if (!openParent(path, &folder, &name, &failure)) {
        setError(error, changeError(int(failure.code()), path));
        return false;
    }
    return removeEntry(folder, name, ItemIdentity(), ProtectedFolders(), error);
}

bool FileOperations::removeEmptyFolder(const QString& path, Error* error)
{
    OpenFolder folder;
    QByteArray name;
    Error failure;
    if (!openParent(path, &folder, &name, &failure)) {
        setError(error, changeError(int(failure.code()), path));
        return false;
    }
    return removeEmptyEntry(folder, name, ItemIdentity(), error);
}

void FileOperations::removeEntries(const OpenFolder& folder, const std::vector<EntryToRemove>& entries,
                                   const ProtectedFolders& protectedFolders, const EntryRemoved& report)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        const EntryToRemove& entry = entries[i];
        Error error;
        const bool removed = entry.onlyIfEmpty ? removeEmptyEntry(folder, entry.name, entry.expected, &error)
                                               : removeEntry(folder, entry.name, entry.expected, protectedFolders, &error);
        report(i, removed, error);
    }
}

bool FileOperations::widenOwnerPermissions(const QString& path, SavedAttributes* saved)
{
    OpenFolder folder;
    QByteArray name;
    return openParent(path, &folder, &name, nullptr) && widenEntryPermissions(folder, name, saved);
}

bool FileOperations::clearLockFlags(const QString& path, SavedAttributes* saved)
{
    OpenFolder folder;
    QByteArray name;
    return openParent(path, &folder, &name, nullptr) && clearEntryLockFlags(folder, name, saved);
}

void FileOperations::restoreAttributes(const QString& path, const SavedAttributes& saved)
{
    OpenFolder folder;
    QByteArray name;
    if (openParent(path, &folder, &name, nullptr))
        restoreEntryAttributes(folder, name, saved);
}

// ---- Linux ------------------------------------------------------------------------------------------

bool LinuxFileOperations::itemStatus(const QString& path, ItemStatus* status, Error* error)
{
    ItemStatus read;
    if (!FileTree::status(AT_FDCWD, QFile::encodeName(path), &read)) {
        setError(error, Error::posix(errno, path));
        return false;
    }
    if (status)
        *status = read;
    return true;
}

bool LinuxFileOperations::openFolder(const QByteArray& path, OpenFolder* folder, Error* error)
{
    const QByteArray standard = PhysicalPath::standardForm(path);
    if (standard.isEmpty()) {
        setError(error, Error::posix(ENOENT, text(path)));
        return false;
    }
    // One call where the kernel has it: the folder is opened refusing a link anywhere on the way.
    open_how how{};
    how.flags = FolderFlags;
    how.resolve = RESOLVE_NO_SYMLINKS;
    int fd = int(::syscall(SYS_openat2, AT_FDCWD, standard.constData(), &how, sizeof how));
    if (fd < 0)
        fd = openStepByStep(standard); // also tells what stood in the way
    ItemStatus status;
    if (fd < 0 || !FileTree::status(fd, QByteArray(), &status)) {
        const int failed = errno;
        if (fd >= 0)
            ::close(fd);
        setError(error, Error::posix(failed, text(standard)));
        return false;
    }
    folder->adopt(fd, standard, status.identity());
    return true;
}

bool LinuxFileOperations::entryStatus(const OpenFolder& folder, const QByteArray& name, ItemStatus* status,
                                      Error* error)
{
    ItemStatus read;
    if (name.isEmpty() || !FileTree::status(folder.descriptor(), name, &read)) {
        setError(error, Error::posix(name.isEmpty() ? ENOENT : errno, text(entryPath(folder, name))));
        return false;
    }
    if (status)
        *status = read;
    return true;
}

bool LinuxFileOperations::isDeletableEntry(const OpenFolder& folder, const QByteArray& name)
{
    ItemStatus item;
    ItemStatus parent;
    if (!FileTree::status(folder.descriptor(), name, &item) || !FileTree::status(folder.descriptor(), QByteArray(), &parent))
        return false;
    if (::faccessat(folder.descriptor(), "", W_OK | X_OK, AT_EACCESS | AT_EMPTY_PATH) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A kernel that cannot test a descriptor's own rights: the folder's path instead.
        if (::faccessat(AT_FDCWD, folder.path().constData(), W_OK | X_OK, AT_EACCESS) != 0)
            return false;
    }
    const uid_t me = ::geteuid();
    return !(parent.mode & S_ISVTX) || me == 0 || me == item.owner || me == parent.owner;
}

bool LinuxFileOperations::removeEntry(const OpenFolder& folder, const QByteArray& name, const ItemIdentity& expected,
                                      const ProtectedFolders& protectedFolders, Error* error)
{
    FileTree::Failure failure;
    if (name.isEmpty() || name == "." || name == "..") {
        setError(error, Error::posix(EINVAL, text(entryPath(folder, name))));
        return false;
    }
    if (FileTree::removeEntry(folder.descriptor(), folder.path(), name, expected, protectedFolders, &failure))
        return true;
    setError(error, failure.protectedFolder ? protectedFolderError(text(failure.path))
                                            : changeError(failure.errnum, text(failure.path)));
    return false;
}

bool LinuxFileOperations::removeEmptyEntry(const OpenFolder& folder, const QByteArray& name,
                                           const ItemIdentity& expected, Error* error)
{
    const QString path = text(entryPath(folder, name));
    ItemStatus now;
    if (name.isEmpty() || !FileTree::status(folder.descriptor(), name, &now)) {
        setError(error, Error::posix(name.isEmpty() ? EINVAL : errno, path));
        return false;
    }
    int failed = 0;
    if (expected.isKnown() && !expected.isSameEntry(now.identity()))
        failed = ESTALE;
    else if (!S_ISDIR(now.mode))
        failed = ENOTDIR;
    else if (::unlinkat(folder.descriptor(), name.constData(), AT_REMOVEDIR) != 0)
        failed = errno;
    if (failed == 0)
        return true;
    setError(error, changeError(failed, path));
    return false;
}

void LinuxFileOperations::removeEntries(const OpenFolder& folder, const std::vector<EntryToRemove>& entries,
                                        const ProtectedFolders& protectedFolders, const EntryRemoved& report)
{
    // Below this many entries one look at each costs no more than reading the listing.
    constexpr size_t FewEntries = 4;
    const auto oneAtATime = [&](size_t i) {
        const EntryToRemove& entry = entries[i];
        Error error;
        const bool removed = entry.onlyIfEmpty ? removeEmptyEntry(folder, entry.name, entry.expected, &error)
                                               : removeEntry(folder, entry.name, entry.expected, protectedFolders, &error);
        report(i, removed, error);
    };
    FolderListing listing;
    if (entries.size() < FewEntries || !listing.open(folder.descriptor(), ".")) {
        for (size_t i = 0; i < entries.size(); ++i)
            oneAtATime(i);
        return;
    }
    // The listing gives each name's file number and kind, and an entry lies on its folder's device
    // and mount unless it is a mount point itself, which neither unlink nor rmdir removes: a name
    // listed as the entry expected is that entry, and goes at once. Whatever the listing does not
    // confirm (a folder to empty first, a kind it does not tell, another entry, a removal that
    // fails, a name it does not show) goes one at a time, which looks at the entry itself and
    // answers as it always does.
    std::vector<size_t> byName; // the entries in the order of their names, made when first needed
    std::vector<char> done(entries.size(), false);
    size_t left = entries.size();
    // A folder far larger than the entries asked for is not read to its end for them.
    size_t readLeft = 64 + 16 * entries.size();
    const ItemIdentity& holder = folder.identity();
    // The entry listed as name, still to be removed, or entries.size(). The listing mostly hands the
    // names out in the order they were listed in before: the entry after the last one found is
    // tried first.
    size_t hint = 0;
    const auto sameName = [](const QByteArray& expected, QByteArrayView name) {
        return expected.size() == name.size() && std::memcmp(expected.constData(), name.data(), size_t(name.size())) == 0;
    };
    const auto entryNamed = [&](QByteArrayView name) {
        if (hint < entries.size() && !done[hint] && sameName(entries[hint].name, name))
            return hint;
        if (byName.empty()) {
            byName.resize(entries.size());
            for (size_t i = 0; i < byName.size(); ++i)
                byName[i] = i;
            std::sort(byName.begin(), byName.end(), [&](size_t a, size_t b) {
                return QByteArrayView(entries[a].name) < QByteArrayView(entries[b].name);
            });
        }
        auto at = std::lower_bound(byName.begin(), byName.end(), name, [&](size_t i, QByteArrayView value) {
            return QByteArrayView(entries[i].name) < value;
        });
        for (; at != byName.end() && QByteArrayView(entries[*at].name) == name; ++at) {
            if (!done[*at])
                return *at;
        }
        return entries.size();
    };
    while (left > 0 && readLeft > 0) {
        unsigned char type = DT_UNKNOWN;
        quint64 inode = 0;
        const char* name = listing.nextEntry(&type, &inode);
        if (!name)
            break;
        --readLeft;
        const size_t i = entryNamed(QByteArrayView(name));
        if (i == entries.size())
            continue;
        hint = i + 1;
        done[i] = true;
        --left;
        const EntryToRemove& entry = entries[i];
        const ItemIdentity now{holder.device, inode, holder.mountId, mode_t(DTTOIF(type))};
        const bool confirmed = type != DT_UNKNOWN && (type == DT_DIR) == entry.onlyIfEmpty && entry.expected.isKnown()
                               && entry.expected.isSameEntry(now);
        if (confirmed && ::unlinkat(folder.descriptor(), name, entry.onlyIfEmpty ? AT_REMOVEDIR : 0) == 0)
            report(i, true, Error());
        else
            oneAtATime(i);
    }
    listing.closeDescriptor();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!done[i])
            oneAtATime(i);
    }
}

bool LinuxFileOperations::widenEntryPermissions(const OpenFolder& folder, const QByteArray& name,
                                                SavedAttributes* saved)
{
    ItemStatus st;
    if (!FileTree::status(folder.descriptor(), name, &st) || S_ISLNK(st.mode))
        return false;
    const mode_t needed = S_ISDIR(st.mode) ? mode_t(S_IRWXU) : mode_t(S_IWUSR);
    if ((st.mode & needed) == needed)
        return false;
    // AT_SYMLINK_NOFOLLOW: should the entry have become a link since the look, it is refused.
    if (::fchmodat(folder.descriptor(), name.constData(), (st.mode | needed) & 07777, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    saved->device = st.device;
    saved->inode = st.inode;
    saved->modeChanged = true;
    saved->mode = st.mode & 07777;
    return true;
}

bool LinuxFileOperations::clearEntryLockFlags(const OpenFolder& folder, const QByteArray& name, SavedAttributes* saved)
{
    ItemStatus st;
    if (!FileTree::status(folder.descriptor(), name, &st))
        return false;
    Fd fd(openForFlags(folder, name, st));
    int flags = 0;
    if (fd.fd < 0 || ::ioctl(fd.fd, FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    const int locks = FS_IMMUTABLE_FL | FS_APPEND_FL;
    if (!(flags & locks))
        return false;
    int cleared = flags & ~locks;
    if (::ioctl(fd.fd, FS_IOC_SETFLAGS, &cleared) != 0)
        return false;
    saved->device = st.device;
    saved->inode = st.inode;
    saved->flagsChanged = true;
    saved->flags = flags;
    return true;
}

void LinuxFileOperations::restoreEntryAttributes(const OpenFolder& folder, const QByteArray& name,
                                                 const SavedAttributes& saved)
{
    if (!saved.modeChanged && !saved.flagsChanged)
        return;
    ItemStatus st;
    if (!FileTree::status(folder.descriptor(), name, &st))
        return;
    if (st.device != saved.device || st.inode != saved.inode || S_ISLNK(st.mode))
        return; // not the entry that was changed any more
    // The mode first: an immutable entry refuses a change of mode.
    if (saved.modeChanged)
        ::fchmodat(folder.descriptor(), name.constData(), saved.mode, AT_SYMLINK_NOFOLLOW);
    if (saved.flagsChanged) {
        Fd fd(openForFlags(folder, name, st));
        int flags = saved.flags;
        if (fd.fd >= 0)
            ::ioctl(fd.fd, FS_IOC_SETFLAGS, &flags);
    }
}
