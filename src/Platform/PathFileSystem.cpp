/*
 * Works out which mount an item lies on by matching the item's status against the lines of
 * /proc/self/mountinfo. linuxFileSystemOfPath drives the work: it takes the item's mount id and
 * device number, lets fileSystemInTable pick the line, and for a "fuseblk" mount goes on to the
 * udev record of the source device. The table is read again on each call and no answer is kept, so
 * a later call sees later mounts. Failures come back as empty values, not as errors.
 */
#include "Platform/PathFileSystem.h"

#include "Platform/FolderListing.h"

#include <QFile>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The files read here are a few kilobytes; a bound keeps a runaway read finite.
constexpr qsizetype kMaxFileSize = 16 * 1024 * 1024;

// A small system file read whole (bounded); "" when it cannot be read.
QByteArray readSystemFile(const char* path)
{
    QByteArray text;
    // O_NOFOLLOW concerns the last component only, so the link /proc/self on the way to mountinfo
    // is still followed.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return text;
    char buffer[16384];
    // Files in /proc report a size of 0, so the end is found by reading until nothing more comes.
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // An error after some data ends the loop as the end of the file does, and the part read so
        // far is returned.
        if (got <= 0 || text.size() > kMaxFileSize)
            break;
        text.append(buffer, got);
    }
    ::close(fd);
    return text;
}

// What udev found on the block device at source ("" when source is no block device).
QString blockDeviceType(const QString& source)
{
    struct stat st {};
    // A source need not be a path ("tmpfs", "proc"); without the prefix test such a word would be
    // looked up in the working folder. stat follows links, so a /dev/mapper name leads to its
    // device node.
    if (!source.startsWith(QLatin1String("/dev/")) || ::stat(QFile::encodeName(source).constData(), &st) != 0
        || !S_ISBLK(st.st_mode))
        return QString();
    // st_rdev is the device the node stands for, while st_dev would be the one holding /dev.
    // Device 8:17 gives "/run/udev/data/b8:17".
    const QByteArray record = "/run/udev/data/b" + QByteArray::number(major(st.st_rdev)) + ':'
                              + QByteArray::number(minor(st.st_rdev));
    return udevFileSystemType(readSystemFile(record.constData()));
}

class LinuxPathFileSystem : public PathFileSystem
{
public:
    FileSystemFacts fileSystemOfPath(const QString& path) override { return linuxFileSystemOfPath(path); }
};

// deviceType stays empty here; linuxFileSystemOfPath fills it where it is needed.
FileSystemFacts factsOf(const MountInfoEntry& entry)
{
    FileSystemFacts facts;
    facts.found = true;
    facts.type = entry.fsType;
    facts.source = entry.source;
    facts.mountPoint = entry.mountPoint;
    return facts;
}

} // namespace

std::unique_ptr<PathFileSystem> makeLinuxPathFileSystem() { return std::make_unique<LinuxPathFileSystem>(); }

FileSystemFacts linuxFileSystemOfPath(const QString& path)
{
    // The item itself, a final link followed: its device and the kernel's mount id.
    FolderEntryStatus status;
    if (!FolderListing::statusAt(AT_FDCWD, QFile::encodeName(path).constData(), AT_STATX_SYNC_AS_STAT,
                                 STATX_BASIC_STATS | STATX_MNT_ID, &status))
        return {};
    const dev_t device = dev_t(status.device);
    // Written in decimal as the mount table has it, for example "8:17", because fileSystemInTable
    // compares the two as strings.
    const QString deviceNumber = QString::number(major(device)) + QLatin1Char(':') + QString::number(minor(device));
    FileSystemFacts facts =
        fileSystemInTable(parseMountInfo(readSystemFile("/proc/self/mountinfo")), status.mountId, deviceNumber);
    if (facts.type == QLatin1String("fuseblk"))
        facts.deviceType = blockDeviceType(facts.source);
    return facts;
}

QString udevFileSystemType(const QByteArray& record)
{
    // The "=" belongs to the key, so a longer property name with the same beginning does not
    // match.
    static const QByteArray key("E:ID_FS_TYPE=");
    for (const QByteArray& line : record.split('\n'))
        if (line.startsWith(key))
            return QString::fromUtf8(line.mid(key.size())).trimmed();
    return QString();
}

FileSystemFacts fileSystemInTable(const QList<MountInfoEntry>& entries, quint64 mountId, const QString& deviceNumber)
{
    // Mounts of one device share its number, a bind mount for instance, so only the id tells them
    // apart. An id that is not in the table falls through to the device search.
    if (mountId != 0) {
        for (const MountInfoEntry& entry : entries)
            if (entry.mountId == mountId)
                return factsOf(entry);
    }
    // Searched from the end: with lines for 8:17 at /a and then at /b, the answer is /b.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        if (it->deviceNumber == deviceNumber)
            return factsOf(*it);
    return {};
}

// The whole name is compared, case included: "fuse.portal" is in the set, a plain "fuse" is not.
bool isPseudoFileSystemType(const QString& type)
{
    static const QSet<QString> pseudo = {
        QStringLiteral("proc"),        QStringLiteral("sysfs"),       QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),      QStringLiteral("cgroup"),      QStringLiteral("cgroup2"),
        QStringLiteral("debugfs"),     QStringLiteral("tracefs"),     QStringLiteral("securityfs"),
        QStringLiteral("pstore"),      QStringLiteral("bpf"),         QStringLiteral("configfs"),
        QStringLiteral("fusectl"),     QStringLiteral("hugetlbfs"),   QStringLiteral("mqueue"),
        QStringLiteral("binfmt_misc"), QStringLiteral("efivarfs"),    QStringLiteral("selinuxfs"),
        QStringLiteral("nsfs"),        QStringLiteral("rpc_pipefs"),  QStringLiteral("nfsd"),
        QStringLiteral("binder"),      QStringLiteral("fuse.portal"), QStringLiteral("fuse.lxcfs"),
    };
    return pseudo.contains(type);
}
