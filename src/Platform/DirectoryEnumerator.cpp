#include "Platform/DirectoryEnumerator.h"

#include "Platform/PathFileSystem.h"
#include "Platform/PathNames.h"

#include <QFile>
#include <QSet>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Lists the folder open at fd (which the listing takes over and closes).
QList<DirectoryEnumerator::Entry> listOpenFolder(int fd, const QString& path)
{
    QList<DirectoryEnumerator::Entry> entries;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return entries;
    }
    while (const dirent* item = readdir(dir)) {
        const char* raw = item->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0')))
            continue;
        DirectoryEnumerator::Entry entry;
        entry.name = QFile::decodeName(raw);
        entry.path = PathNames::join(path, entry.name);
        struct stat info;
        if (fstatat(dirfd(dir), raw, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.mode = info.st_mode;
            entry.device = quint64(info.st_dev);
            entry.inode = quint64(info.st_ino);
        }
        entries.append(entry);
    }
    closedir(dir);
    return entries;
}

void walk(const QString& folder, bool skipHidden, const std::function<bool(const DirectoryEnumerator::Entry&)>& visit)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    for (const DirectoryEnumerator::Entry& entry : listOpenFolder(fd, folder)) {
        if (skipHidden && entry.name.startsWith(QLatin1Char('.')))
            continue;
        if (visit(entry) && entry.isDirectory())
            walk(entry.path, skipHidden, visit);
    }
}

} // namespace

bool DirectoryEnumerator::Entry::isDirectory() const { return S_ISDIR(mode); }
bool DirectoryEnumerator::Entry::isRegularFile() const { return S_ISREG(mode); }
bool DirectoryEnumerator::Entry::isSymbolicLink() const { return S_ISLNK(mode); }

QList<DirectoryEnumerator::Entry> DirectoryEnumerator::contentsOfDirectory(const QString& path)
{
    if (path.isEmpty())
        return {};
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    return listOpenFolder(fd, path);
}

DirectoryEnumerator::Entry DirectoryEnumerator::describeFollowingLinks(const QString& path)
{
    Entry entry;
    struct statx info {};
    if (!path.isEmpty()
        && ::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_NO_AUTOMOUNT,
                   STATX_TYPE | STATX_MODE | STATX_INO | STATX_MNT_ID, &info)
               == 0) {
        entry.mode = info.stx_mode;
        entry.device = quint64(makedev(info.stx_dev_major, info.stx_dev_minor));
        entry.inode = quint64(info.stx_ino);
        entry.mountId = (info.stx_mask & STATX_MNT_ID) ? quint64(info.stx_mnt_id) : 0;
    }
    return entry;
}

bool DirectoryEnumerator::isOnPseudoFileSystem(const QString& path)
{
    static const QSet<QString> pseudoTypes = {
        QStringLiteral("proc"),       QStringLiteral("sysfs"),       QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),     QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),
        QStringLiteral("debugfs"),    QStringLiteral("tracefs"),     QStringLiteral("securityfs"),
        QStringLiteral("pstore"),     QStringLiteral("bpf"),         QStringLiteral("configfs"),
        QStringLiteral("efivarfs"),   QStringLiteral("mqueue"),      QStringLiteral("hugetlbfs"),
        QStringLiteral("fusectl"),    QStringLiteral("binfmt_misc"), QStringLiteral("autofs"),
        QStringLiteral("nsfs"),       QStringLiteral("rpc_pipefs"),  QStringLiteral("selinuxfs"),
    };
    const FileSystemFacts facts = PathFileSystem::shared().fileSystemOfPath(path);
    return facts.found && pseudoTypes.contains(facts.type);
}

void DirectoryEnumerator::enumerateDeeply(const QString& root, bool skipHidden,
                                          const std::function<bool(const Entry&)>& visit)
{
    if (!root.isEmpty())
        walk(root, skipHidden, visit);
}

bool DirectoryEnumerator::isPackage(const Entry& entry)
{
    static const QSet<QString> extensions = {
        QStringLiteral("app"),         QStringLiteral("appex"),      QStringLiteral("xpc"),
        QStringLiteral("bundle"),      QStringLiteral("framework"),  QStringLiteral("plugin"),
        QStringLiteral("kext"),        QStringLiteral("prefpane"),   QStringLiteral("saver"),
        QStringLiteral("qlgenerator"), QStringLiteral("mdimporter"), QStringLiteral("component"),
        QStringLiteral("rtfd"),        QStringLiteral("pkg"),        QStringLiteral("mpkg"),
        QStringLiteral("photoslibrary"),
    };
    return entry.isDirectory() && extensions.contains(PathNames::extension(entry.name).toLower());
}

bool DirectoryEnumerator::isEmptyDirectory(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool empty = true;
    while (const dirent* item = ::readdir(dir)) {
        const char* name = item->d_name;
        if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}
