/*
 * Builds a folder tree shaped like a Mac's system disk from a parsed description, with numeric
 * owners and modes set on what it makes. The build runs in a fixed order: the root folder is
 * prepared and opened, the standard folders and users' homes are laid down, then the description's
 * items are made one by one. Folder and file creation goes through openFolder, which walks down
 * from the shared root descriptor m_rootFd, so prepareRoot has to succeed before anything else can
 * be made. Failures travel up as false or -1 with the reason in the error string, and the first
 * one ends the build.
 */
#include "MacRootBuilder.h"

#include "Platform/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <plist/plist.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Closes the descriptor it holds.
class FileDescriptor
{
public:
    // A negative value means that nothing is held, so the failed result of an open call can be
    // stored directly and tested with get().
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is forbidden because two holders of one number would close it twice, and the second
    // close could hit a descriptor opened in between.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Hands the descriptor to the caller, who must close it from then on; the destructor then
    // finds -1 and does nothing.
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The default argument is evaluated at each call, so the call must come straight after the failing
// system call, before anything else can change errno.
QString systemError(const QString& path, int errnum = errno)
{
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errnum)));
}

QByteArray encoded(const QString& name) { return QFile::encodeName(name); }

// Returns only when all bytes are written or a real error occurs. On false, errno still holds the
// reason from write, and callers turn it into their message.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // A single write may take fewer bytes than asked, so the pointer and the remaining size
        // move on by what was really written.
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            // A signal arrived before any byte was written; the same range is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
    }
    return true;
}

// The system folders every root has, with a Mac's owners and modes.
struct SystemFolder {
    const char* path;
    // Octal permission bits. A leading 1 is the sticky bit: in a 01777 folder everyone may add
    // entries, but an ordinary user cannot remove those of others.
    mode_t mode;
    gid_t group;
};

// A parent with its own entry must stand before its children. Were /Applications/Utilities first,
// openFolder would make /Applications on the way with 0755, and the later entry would not change
// it. Parents without an entry, such as /private and /System/Library, are made that way on purpose
// of the walk, with 0755 and the group of the first child that needs them.
const SystemFolder systemFolders[] = {
    {"/Applications", 0775, MacRootBuilder::adminGroup},
    {"/Applications/Utilities", 0755, MacRootBuilder::adminGroup},
    {"/Library", 0755, MacRootBuilder::wheelGroup},
    {"/Library/Application Support", 0755, MacRootBuilder::adminGroup},
    {"/Library/Caches", 01775, MacRootBuilder::adminGroup},
    {"/Library/LaunchAgents", 0755, MacRootBuilder::wheelGroup},
    {"/Library/LaunchDaemons", 0755, MacRootBuilder::wheelGroup},
    {"/Library/Logs", 0775, MacRootBuilder::adminGroup},
    {"/Library/Preferences", 0755, MacRootBuilder::wheelGroup},
    {"/Library/PrivilegedHelperTools", 01755, MacRootBuilder::wheelGroup},
    {"/System/Library/CoreServices", 0755, MacRootBuilder::wheelGroup},
    {"/Users", 0755, MacRootBuilder::adminGroup},
    {"/Users/Shared", 01777, MacRootBuilder::wheelGroup},
    {"/Volumes", 0755, MacRootBuilder::wheelGroup},
    {"/private/tmp", 01777, MacRootBuilder::wheelGroup},
    {"/private/var/db", 0755, MacRootBuilder::wheelGroup},
    {"/private/var/folders", 0755, MacRootBuilder::wheelGroup},
    {"/private/var/log", 0755, MacRootBuilder::wheelGroup},
    {"/private/var/tmp", 01777, MacRootBuilder::wheelGroup},
};

// The folders of a new user's home, relative to it.
struct HomeFolder {
    const char* path;
    mode_t mode;
};

// Order matters here too: Library comes before its subfolders so that it is created with 0700 and
// not with the 0755 used for folders made on the way.
const HomeFolder homeFolders[] = {
    {"Desktop", 0700},
    {"Documents", 0700},
    {"Downloads", 0700},
    {"Movies", 0700},
    {"Music", 0700},
    {"Pictures", 0700},
    {"Public", 0755},
    {".Trash", 0700},
    {"Library", 0700},
    {"Library/Application Support", 0755},
    {"Library/Caches", 0755},
    {"Library/Containers", 0755},
    {"Library/Group Containers", 0755},
    {"Library/Keychains", 0700},
    {"Library/LaunchAgents", 0755},
    {"Library/Logs", 0755},
    {"Library/Preferences", 0755},
    {"Library/Preferences/ByHost", 0755},
    {"Library/Saved Application State", 0755},
    {"Library/WebKit", 0755},
};

// For "/a/b.txt" this gives "b.txt" and parentPath gives "/a". A path directly under the root,
// such as "/var", has the empty parent, which openFolder takes as the root itself.
QString lastComponent(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }
QString parentPath(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/'))); }

// Converts by parsing the XML into a libplist tree and writing that out again. An empty result is
// the failure signal, which buildItem checks for.
QByteArray toBinaryPlist(const QByteArray& xml)
{
    plist_t node = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
    if (!node)
        return {};
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    plist_free(node);
    // The bytes are copied because the buffer belongs to libplist and is released on the next
    // line.
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return result;
}

// Runs the SQL script on a new in-memory database and answers the database file's bytes.
std::optional<QByteArray> sqliteDatabase(const QByteArray& script, QString* error)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        *error = QStringLiteral("SQLite cannot open a database");
        // SQLite can hand back a handle even when opening fails, so it is closed on this path as
        // well; closing a null handle does nothing.
        sqlite3_close(db);
        return std::nullopt;
    }
    char* message = nullptr;
    if (sqlite3_exec(db, script.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        // The text was copied into the error string above, so SQLite's own buffer can go. Freeing
        // null is allowed, for the case where only sqlite3_errmsg had a text.
        sqlite3_free(message);
        sqlite3_close(db);
        return std::nullopt;
    }
    sqlite3_int64 size = 0;
    // With flags 0 SQLite returns a newly allocated copy of the database image, the same bytes a
    // file on disk would have. It must be given back with sqlite3_free.
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
    std::optional<QByteArray> result;
    if (bytes)
        result = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
    else
        *error = QStringLiteral("SQLite cannot write the database");
    sqlite3_free(bytes);
    sqlite3_close(db);
    return result;
}

// Reads from the machine running the build, not from inside the root. An empty file gives an empty
// array in a filled optional, so callers test the optional and not the array.
std::optional<QByteArray> readSource(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

MacRootBuilder::MacRootBuilder(const MacRootDescription& description)
    : m_description(description)
{
}

// Derives the owner from where the path lies: in a user's home, in that user's numbered folder in
// a volume's .Trashes, or in the user's per-user folder. With uid 501,
// "/Volumes/Disk/.Trashes/501/a.txt" splits into five parts, of which the third and fourth match.
// Other paths get the default Owner, the same value that "root" gives in itemOwner.
MacRootBuilder::Owner MacRootBuilder::defaultOwner(const QString& path) const
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const MacRootUser& user : m_description.users()) {
        const Owner owner{user.uid, user.gid};
        if (parts.size() >= 2 && parts.at(0) == QLatin1String("Users") && parts.at(1) == user.name)
            return owner;
        if (parts.size() >= 4 && parts.at(0) == QLatin1String("Volumes") && parts.at(2) == QLatin1String(".Trashes")
            && parts.at(3) == QString::number(user.uid))
            return owner;
        const QString userFolder = MacRootDescription::userFolder(user.name);
        // The slash is added before the prefix test so that a sibling whose name merely begins
        // with the same characters does not match.
        if (path == userFolder || path.startsWith(userFolder + QLatin1Char('/')))
            return owner;
    }
    return Owner{};
}

// Resolves the owner option in order: absent, "root", the name of a described user, then numbers.
// "501:20" gives uid 501 and gid 20. "501" alone takes the group of the described user with that
// uid, or wheelGroup if there is none.
MacRootBuilder::Owner MacRootBuilder::itemOwner(const MacRootItem& item) const
{
    const QString owner = item.options.value(QStringLiteral("owner"));
    if (owner.isEmpty())
        return defaultOwner(item.subject);
    if (owner == QLatin1String("root"))
        return Owner{};
    if (const MacRootUser* user = m_description.user(owner))
        return Owner{user->uid, user->gid};
    const QStringList ids = owner.split(QLatin1Char(':'));
    Owner result{ids.at(0).toUInt(), wheelGroup};
    if (ids.size() > 1)
        result.gid = ids.at(1).toUInt();
    else
        for (const MacRootUser& user : m_description.users())
            if (user.uid == result.uid)
                result.gid = user.gid;
    return result;
}

// Opens the folder at path, making each missing level, and returns a descriptor the caller must
// close, or -1 with the error set. Owner and mode apply only to folders made here; existing ones
// stay as they are. If "/a" exists and "/a/b/c" is asked for with 0700, then b gets 0755, c gets
// 0700, both get the owner, and "/a" is untouched.
int MacRootBuilder::openFolder(const QString& path, Owner owner, mode_t mode, QString* error)
{
    // A duplicate is used because the walk closes each folder as it moves on, and m_rootFd must
    // stay open for later calls. With an empty path this duplicate is the result.
    FileDescriptor folder(::dup(m_rootFd));
    QString walked;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QByteArray name = encoded(parts.at(i));
        walked += QLatin1Char('/') + parts.at(i);
        // The folder starts as 0700 and gets its real mode below, so the process's umask has no
        // influence on the outcome. EEXIST is the normal case of a level that is already there.
        const bool made = ::mkdirat(folder.get(), name.constData(), 0700) == 0;
        if (!made && errno != EEXIST) {
            *error = systemError(walked);
            return -1;
        }
        // Each level is opened relative to the one above it and O_NOFOLLOW refuses a link, so a
        // link already in the tree cannot redirect the walk. Once /var is a link, items therefore
        // have to be given as /private/var paths.
        FileDescriptor next(::openat(folder.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // Systems differ in whether a link opened with O_DIRECTORY and O_NOFOLLOW reports ELOOP or
        // ENOTDIR, so both give the same message.
        if (next.get() < 0) {
            *error = (errno == ELOOP || errno == ENOTDIR)
                ? QStringLiteral("%1: is a link or not a folder; nothing is made through it").arg(walked)
                : systemError(walked);
            return -1;
        }
        if (made) {
            const mode_t folderMode = i + 1 == parts.size() ? mode : 0755;
            // The owner is set before the mode because changing the owner may clear set-id bits.
            // This order also holds in finishFile.
            if (::fchown(next.get(), owner.uid, owner.gid) != 0 || ::fchmod(next.get(), folderMode) != 0) {
                *error = systemError(walked);
                return -1;
            }
        }
        // Closes the parent and makes the child the starting point for the next level.
        folder.reset(next.release());
    }
    return folder.release();
}

// Creates an empty file, with missing parent folders given the same owner and 0755. The returned
// descriptor has to end in finishFile, since the file is only 0600 and still belongs to the
// building process.
int MacRootBuilder::createFile(const QString& path, Owner owner, QString* error)
{
    FileDescriptor parent(openFolder(parentPath(path), owner, 0755, error));
    if (parent.get() < 0)
        return -1;
    // O_EXCL makes an existing name an error instead of overwriting it, so two items for one path
    // stop the build.
    const int fd = ::openat(parent.get(), encoded(lastComponent(path)).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        *error = errno == EEXIST ? QStringLiteral("%1: is made twice").arg(path) : systemError(path);
    return fd;
}

// Takes over the descriptor and closes it on success and on failure alike, which is why callers
// pass release(). The close is checked too, because some file systems report a write error only
// then. It is released first so that the destructor does not close it again.
bool MacRootBuilder::finishFile(int fd, const QString& path, Owner owner, mode_t mode, QString* error)
{
    FileDescriptor file(fd);
    if (::fchown(file.get(), owner.uid, owner.gid) != 0 || ::fchmod(file.get(), mode) != 0
        || ::close(file.release()) != 0) {
        *error = systemError(path);
        return false;
    }
    return true;
}

bool MacRootBuilder::writeFile(const QString& path, const QByteArray& bytes, Owner owner, mode_t mode,
                               QString* error)
{
    FileDescriptor file(createFile(path, owner, error));
    if (file.get() < 0)
        return false;
    if (!writeAll(file.get(), bytes.constData(), size_t(bytes.size()))) {
        *error = systemError(path);
        return false;
    }
    return finishFile(file.release(), path, owner, mode, error);
}

// Fills a file with size bytes that depend only on the seed, so repeated builds give the same
// content. Two files with equal seed and size are identical, and with equal seeds the shorter is
// the beginning of the longer.
bool MacRootBuilder::writeGeneratedFile(const QString& path, qint64 size, const QByteArray& seed, bool sparse,
                                        Owner owner, mode_t mode, QString* error)
{
    FileDescriptor file(createFile(path, owner, error));
    if (file.get() < 0)
        return false;
    if (sparse) {
        // Extending an empty file leaves a hole that reads as zeros and, where the file system
        // supports it, takes up no data blocks. The seed plays no part here.
        if (::ftruncate(file.get(), off_t(size)) != 0) {
            *error = systemError(path);
            return false;
        }
        return finishFile(file.release(), path, owner, mode, error);
    }
    // xorshift64* seeded with the FNV-1a hash of the seed: cheap, and files of different seeds
    // never look alike to a duplicate finder.
    quint64 state = 14695981039346656037ull;
    for (char c : seed)
        state = (state ^ quint8(c)) * 1099511628211ull;
    // The xorshift steps would turn a zero state into zero for ever; setting the lowest bit rules
    // that out.
    state |= 1;
    // 131072 words of 8 bytes make a 1 MiB buffer. A file of 2.5 MiB is written as two full chunks
    // and one of half a MiB, and a size of zero writes nothing.
    std::vector<quint64> buffer(1 << 17);
    qint64 remaining = size;
    while (remaining > 0) {
        for (quint64& word : buffer) {
            state ^= state >> 12;
            state ^= state << 25;
            state ^= state >> 27;
            word = state * 2685821657736338717ull;
        }
        const size_t chunk = size_t(std::min<qint64>(remaining, qint64(buffer.size() * sizeof(quint64))));
        if (!writeAll(file.get(), reinterpret_cast<const char*>(buffer.data()), chunk)) {
            *error = systemError(path);
            return false;
        }
        remaining -= qint64(chunk);
    }
    return finishFile(file.release(), path, owner, mode, error);
}

// Stores the target text as given, without checking that it exists. A relative target such as
// "private/var" is resolved from the link's own folder, so it stays within the tree when the root
// is looked at from the host.
bool MacRootBuilder::makeLink(const QString& path, const QString& target, Owner owner, QString* error)
{
    FileDescriptor parent(openFolder(parentPath(path), owner, 0755, error));
    if (parent.get() < 0)
        return false;
    const QByteArray name = encoded(lastComponent(path));
    // The second call changes the owner of the link itself; without AT_SYMLINK_NOFOLLOW it would
    // go to the target.
    if (::symlinkat(encoded(target).constData(), parent.get(), name.constData()) != 0
        || ::fchownat(parent.get(), name.constData(), owner.uid, owner.gid, AT_SYMLINK_NOFOLLOW) != 0) {
        *error = errno == EEXIST ? QStringLiteral("%1: is made twice").arg(path) : systemError(path);
        return false;
    }
    return true;
}

// Leaves an empty root folder open in m_rootFd. A missing folder is made, though its parent must
// exist, an empty one is used, an earlier root is deleted with all its content, and anything else
// is refused. build closes the descriptor later.
bool MacRootBuilder::prepareRoot(const QString& rootPath, QString* error)
{
    const QByteArray root = encoded(rootPath);
    struct stat info {};
    // lstat does not follow links, so a link to a folder is refused here as not being a folder.
    if (::lstat(root.constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            *error = QStringLiteral("%1: is not a folder").arg(rootPath);
            return false;
        }
        struct stat marker {};
        // The .macroot folder, made by buildSkeleton, is what marks a tree as an earlier result.
        // It alone permits the deletion below, so the two names must stay the same.
        const bool earlierRoot =
            ::lstat(encoded(rootPath + QStringLiteral("/.macroot")).constData(), &marker) == 0 && S_ISDIR(marker.st_mode);
        std::error_code failure;
        if (earlierRoot) {
            std::filesystem::remove_all(std::filesystem::path(root.toStdString()), failure);
            if (failure) {
                *error = QStringLiteral("%1: cannot remove the earlier root: %2")
                             .arg(rootPath, QString::fromStdString(failure.message()));
                return false;
            }
        } else if (!std::filesystem::is_empty(std::filesystem::path(root.toStdString()), failure) || failure) {
            *error = QStringLiteral("%1: exists and is not a Mac-shaped root; it is left alone").arg(rootPath);
            return false;
        }
    } else if (errno != ENOENT) {
        *error = systemError(rootPath);
        return false;
    }
    // EEXIST is expected when the folder was there and empty; the open below is what confirms that
    // it is a usable folder.
    if (::mkdir(root.constData(), 0755) != 0 && errno != EEXIST) {
        *error = systemError(rootPath);
        return false;
    }
    m_rootFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_rootFd < 0 || ::fchown(m_rootFd, 0, wheelGroup) != 0 || ::fchmod(m_rootFd, 0755) != 0) {
        *error = systemError(rootPath);
        return false;
    }
    return true;
}

// Lays down what every root has before any item is built, so items find the standard folders with
// their proper owners and modes.
bool MacRootBuilder::buildSkeleton(QString* error)
{
    for (const SystemFolder& folder : systemFolders) {
        FileDescriptor fd(openFolder(QString::fromLatin1(folder.path), Owner{0, folder.group}, folder.mode, error));
        if (fd.get() < 0)
            return false;
    }
    // As on a Mac, /var and /tmp are links into /private.
    if (!makeLink(QStringLiteral("/var"), QStringLiteral("private/var"), Owner{}, error)
        || !makeLink(QStringLiteral("/tmp"), QStringLiteral("private/tmp"), Owner{}, error))
        return false;

    QByteArray passwd;
    QByteArray admins;
    for (const MacRootUser& user : m_description.users()) {
        const Owner owner{user.uid, user.gid};
        const QString home = QStringLiteral("/Users/") + user.name;
        // The home is made before its subfolders because it must be 0755 and belong to the user,
        // whatever is created in it later.
        FileDescriptor homeFd(openFolder(home, owner, 0755, error));
        if (homeFd.get() < 0)
            return false;
        for (const HomeFolder& folder : homeFolders) {
            FileDescriptor fd(openFolder(home + QLatin1Char('/') + QLatin1String(folder.path), owner, folder.mode, error));
            if (fd.get() < 0)
                return false;
        }
        // The per-user folders: T (temporary files), C (caches) and 0, each private to the user.
        const QString userFolder = MacRootDescription::userFolder(user.name);
        // The folder above the user's own is made first with the default owner. Otherwise making T
        // would create it on the way and give it to the user.
        FileDescriptor bucket(openFolder(parentPath(userFolder), Owner{}, 0755, error));
        if (bucket.get() < 0)
            return false;
        for (const char* name : {"T", "C", "0"}) {
            FileDescriptor fd(openFolder(userFolder + QLatin1Char('/') + QLatin1String(name), owner, 0700, error));
            if (fd.get() < 0)
                return false;
        }
        // A user u with uid 501 and gid 20 gives the line "u:*:501:20:u:/Users/u:/bin/sh". The
        // home is written as seen from inside the root.
        passwd += QStringLiteral("%1:*:%2:%3:%1:%4:/bin/sh\n").arg(user.name).arg(user.uid).arg(user.gid).arg(home).toUtf8();
        // Collects the member list of the admin group with commas only between names, as in "a,b";
        // without admins it stays empty.
        if (user.admin)
            admins += (admins.isEmpty() ? "" : ",") + user.name.toUtf8();
    }

    // The password-database lines of the root's users, and the directory groups they use.
    const QByteArray group = "staff:*:" + QByteArray::number(staffGroup) + ":\nadmin:*:"
        + QByteArray::number(adminGroup) + ":" + admins + "\n";
    // Writing the first file also makes /.macroot, the folder by which prepareRoot recognises the
    // tree on a later run.
    return writeFile(QStringLiteral("/.macroot/description.txt"), m_description.text(), Owner{}, 0644, error)
        && writeFile(QStringLiteral("/.macroot/passwd"), passwd, Owner{}, 0644, error)
        && writeFile(QStringLiteral("/.macroot/group"), group, Owner{}, 0644, error);
}

// Makes one item, chosen by its keyword; an unknown keyword is an error. Options that are absent
// fall back to the defaults of each branch.
bool MacRootBuilder::buildItem(const MacRootItem& item, QString* error)
{
    const Owner owner = itemOwner(item);
    const QString& path = item.subject;
    // Reads the mode option as octal text, so "644" becomes 0644, and gives the fallback when the
    // option is empty or absent.
    const auto mode = [&](mode_t fallback) {
        const QString text = item.options.value(QStringLiteral("mode"));
        return text.isEmpty() ? fallback : mode_t(text.toUInt(nullptr, 8));
    };

    if (item.keyword == QLatin1String("systemversion")) {
        // A version such as "10.15.7" gets the older product name and "11.0" the newer one. The
        // dot in the prefix keeps a number like "100" from matching.
        const bool before11 = item.subject.startsWith(QLatin1String("10."));
        QVariantMap version{
            {QStringLiteral("ProductName"), before11 ? QStringLiteral("Mac OS X") : QStringLiteral("macOS")},
            {QStringLiteral("ProductVersion"), item.subject},
            {QStringLiteral("ProductUserVisibleVersion"), item.subject},
        };
        if (item.options.contains(QStringLiteral("build")))
            version.insert(QStringLiteral("ProductBuildVersion"), item.options.value(QStringLiteral("build")));
        return writeFile(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"), PropertyList::toXml(version),
                         Owner{}, 0644, error);
    }

    if (item.keyword == QLatin1String("volume")) {
        const QString volume = QStringLiteral("/Volumes/") + item.subject;
        // Mode 01333 lets users enter and add to .Trashes but not list it. The mode is only given
        // on creation, so this must run before an item creates the folder on its way.
        FileDescriptor trashes(openFolder(volume + QStringLiteral("/.Trashes"), Owner{}, 01333, error));
        if (trashes.get() < 0)
            return false;
        for (const MacRootUser& user : m_description.users()) {
            FileDescriptor fd(openFolder(volume + QStringLiteral("/.Trashes/") + QString::number(user.uid),
                                         Owner{user.uid, user.gid}, 0700, error));
            if (fd.get() < 0)
                return false;
        }
        return true;
    }

    if (item.keyword == QLatin1String("app")) {
        const QString fileName = lastComponent(path);
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        // "Foo.app" gives the name "Foo", which is also the default executable. A dot at the very
        // start does not count as the start of an extension, so ".app" keeps its whole name.
        const QString name = item.options.value(QStringLiteral("name"), dot > 0 ? fileName.left(dot) : fileName);
        const QString executable = item.options.value(QStringLiteral("exec"), name);
        const QString version = item.options.value(QStringLiteral("version"), QStringLiteral("1.0"));
        const QString type = fileName.endsWith(QLatin1String(".app")) ? QStringLiteral("APPL") : QStringLiteral("BNDL");
        const QVariantMap info{
            {QStringLiteral("CFBundleDevelopmentRegion"), QStringLiteral("en")},
            {QStringLiteral("CFBundleExecutable"), executable},
            {QStringLiteral("CFBundleIdentifier"), item.options.value(QStringLiteral("id"))},
            {QStringLiteral("CFBundleInfoDictionaryVersion"), QStringLiteral("6.0")},
            {QStringLiteral("CFBundleName"), name},
            {QStringLiteral("CFBundlePackageType"), type},
            {QStringLiteral("CFBundleShortVersionString"), version},
            {QStringLiteral("CFBundleVersion"), version},
        };
        const qint64 size = *MacRootDescription::parseSize(item.options.value(QStringLiteral("size"), QStringLiteral("64K")));
        // The bundle folder is opened by itself so that the mode option reaches it; made on the
        // way to Resources it would get 0755. If this fails, the next line skips its own attempt
        // and the first error stands.
        FileDescriptor bundle(openFolder(path, owner, mode(0755), error));
        FileDescriptor resources(bundle.get() < 0 ? -1 : openFolder(path + QStringLiteral("/Contents/Resources"), owner, 0755, error));
        return resources.get() >= 0
            && writeFile(path + QStringLiteral("/Contents/Info.plist"), PropertyList::toXml(info), owner, 0644, error)
            && writeFile(path + QStringLiteral("/Contents/PkgInfo"), type.toLatin1() + "????", owner, 0644, error)
            && writeGeneratedFile(path + QStringLiteral("/Contents/MacOS/") + executable, size, path.toUtf8(), false,
                                  owner, 0755, error);
    }

    if (item.keyword == QLatin1String("file")) {
        if (item.options.contains(QStringLiteral("size"))) {
            const qint64 size = *MacRootDescription::parseSize(item.options.value(QStringLiteral("size")));
            // With the path as the default seed, files differ unless the description gives them
            // the same seed, which is the way to get true duplicates.
            const QString seed = item.options.value(QStringLiteral("seed"), path);
            return writeGeneratedFile(path, size, seed.toUtf8(), item.flags.contains(QStringLiteral("sparse")), owner,
                                      mode(0644), error);
        }
        // Without a size the file holds the text option, and is empty if that is absent too.
        return writeFile(path, item.options.value(QStringLiteral("text")).toUtf8(), owner, mode(0644), error);
    }

    if (item.keyword == QLatin1String("dir")) {
        FileDescriptor folder(openFolder(path, owner, mode(0755), error));
        if (folder.get() < 0)
            return false;
        // A folder that was already there (a system folder, say) takes the mode and owner given.
        if ((item.options.contains(QStringLiteral("mode")) && ::fchmod(folder.get(), mode(0755)) != 0)
            || (item.options.contains(QStringLiteral("owner")) && ::fchown(folder.get(), owner.uid, owner.gid) != 0)) {
            *error = systemError(path);
            return false;
        }
        return true;
    }

    if (item.keyword == QLatin1String("link"))
        return makeLink(path, item.linkTarget, owner, error);

    if (item.keyword == QLatin1String("plist")) {
        QByteArray bytes = PropertyList::toXml(item.values);
        if (item.options.value(QStringLiteral("format")) == QLatin1String("binary"))
            bytes = toBinaryPlist(bytes);
        // Catches a failed conversion by toBinaryPlist, so that an empty file is not written in
        // its place.
        if (bytes.isEmpty()) {
            *error = QStringLiteral("%1: the property list cannot be encoded").arg(path);
            return false;
        }
        return writeFile(path, bytes, owner, mode(0644), error);
    }

    if (item.keyword == QLatin1String("sqlite")) {
        const std::optional<QByteArray> script = readSource(item.options.value(QStringLiteral("from")), error);
        if (!script)
            return false;
        // A separate string is used because SQLite's message does not name the script; the path is
        // put in front below. readSource already includes it.
        QString problem;
        const std::optional<QByteArray> database = sqliteDatabase(*script, &problem);
        if (!database) {
            *error = QStringLiteral("%1: %2").arg(item.options.value(QStringLiteral("from")), problem);
            return false;
        }
        return writeFile(path, *database, owner, mode(0644), error);
    }

    if (item.keyword == QLatin1String("tool")) {
        const std::optional<QByteArray> program = readSource(item.options.value(QStringLiteral("from")), error);
        // Tools always get the default owner and 0755; the owner and mode options are not used for
        // them.
        return program && writeFile(path, *program, Owner{}, 0755, error);
    }

    *error = QStringLiteral("%1 cannot be built").arg(item.keyword);
    return false;
}

// The work runs in a lambda so that each early return still reaches the closing of m_rootFd below.
// A failed build leaves what it had made so far in place.
bool MacRootBuilder::build(const QString& rootPath, QString* error)
{
    const bool built = [&] {
        if (!prepareRoot(rootPath, error) || !buildSkeleton(error))
            return false;
        // Volumes and the system version first, so items may lie in a volume's trash.
        for (const char* early : {"systemversion", "volume"})
            for (const MacRootItem& item : m_description.items())
                if (item.keyword == QLatin1String(early) && !buildItem(item, error)) {
                    *error = QStringLiteral("line %1: %2").arg(item.line).arg(*error);
                    return false;
                }
        for (const MacRootItem& item : m_description.items()) {
            if (item.keyword == QLatin1String("systemversion") || item.keyword == QLatin1String("volume"))
                continue;
            if (!buildItem(item, error)) {
                *error = QStringLiteral("line %1: %2").arg(item.line).arg(*error);
                return false;
            }
        }
        return true;
    }();
    // Resets the member to -1 along with the close, so a later build on this object does not close
    // a stale number.
    if (m_rootFd >= 0)
        ::close(std::exchange(m_rootFd, -1));
    return built;
}
