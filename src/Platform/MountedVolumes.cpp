#include "Platform/MountedVolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// One line of the mount table that names a user-visible volume.
struct VisibleMount {
    MountInfoEntry entry;
    bool automounted = false;
};

bool hasOption(const QString& options, QLatin1String option)
{
    for (QStringView part : QStringView(options).split(QLatin1Char(',')))
        if (part == option)
            return true;
    return false;
}

QList<VisibleMount> visibleMounts(const QList<MountInfoEntry>& entries)
{
    QList<VisibleMount> mounts;
    QHash<QString, qsizetype> indexOfPath;
    for (const MountInfoEntry& entry : entries) {
        if (entry.mountPoint != QLatin1String("/") && !isUserVisibleFileSystem(entry.fsType, entry.source))
            continue;
        const bool automounted = entry.fsType == QLatin1String("autofs")
            || hasOption(entry.options, QLatin1String("x-systemd.automount"));
        const auto found = indexOfPath.constFind(entry.mountPoint);
        if (found == indexOfPath.cend()) {
            indexOfPath.insert(entry.mountPoint, mounts.size());
            mounts.append({entry, automounted});
            continue;
        }
        // A later mount on the same path hides the earlier one: only the top one is a volume a user
        // sees. When the one below was an autofs trigger, the top one was mounted on demand.
        VisibleMount& earlier = mounts[*found];
        const bool overTrigger = earlier.entry.fsType == QLatin1String("autofs") || earlier.automounted;
        earlier = {entry, automounted || overTrigger};
    }
    return mounts;
}

MountedVolume volumeFromMount(const VisibleMount& mount)
{
    MountedVolume volume;
    volume.path = mount.entry.mountPoint;
    volume.device = mount.entry.source;
    volume.deviceNumber = mount.entry.deviceNumber;
    volume.fsType = mount.entry.fsType;
    volume.options = mount.entry.options;
    volume.automounted = mount.automounted;
    volume.network = isNetworkFileSystem(mount.entry.fsType);
    return volume;
}

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096).trimmed();
}

// The sysfs folder of the whole disk that holds the device folder (a partition's parent).
QString wholeDiskFolder(const QString& deviceFolder)
{
    if (QFileInfo::exists(deviceFolder + QStringLiteral("/partition")))
        return QFileInfo(deviceFolder).absolutePath();
    return deviceFolder;
}

bool runsThroughExternalBus(const QString& deviceFolder)
{
    // USB devices sit below a root hub named "usbN"; FireWire units below "fwN".
    for (QStringView part : QStringView(deviceFolder).split(QLatin1Char('/'))) {
        if (part.startsWith(QLatin1String("usb")))
            return true;
        if (part.size() > 2 && part.startsWith(QLatin1String("fw")) && part.at(2).isDigit())
            return true;
    }
    return false;
}

QString deviceNumberText(dev_t device)
{
    return QString::number(major(device)) + QLatin1Char(':') + QString::number(minor(device));
}

// The block device a volume lives on, as "major:minor" (empty when it has none). The source's own
// device node is preferred: file systems such as btrfs report an anonymous device number in the
// mount table.
QString blockDeviceNumber(const MountInfoEntry& entry)
{
    if (entry.source.startsWith(QLatin1String("/dev/"))) {
        struct stat st {};
        if (::stat(QFile::encodeName(entry.source).constData(), &st) == 0 && S_ISBLK(st.st_mode))
            return deviceNumberText(st.st_rdev);
    }
    if (!entry.deviceNumber.isEmpty() && !entry.deviceNumber.startsWith(QLatin1String("0:")))
        return entry.deviceNumber;
    return QString();
}

// File-system labels by block device, from the links of /dev/disk/by-label.
QHash<QString, QString> labelsByDevice()
{
    QHash<QString, QString> labels;
    const QString folder = QStringLiteral("/dev/disk/by-label");
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        struct stat st {};
        const QByteArray link = QFile::encodeName(folder + QLatin1Char('/') + name);
        if (::stat(link.constData(), &st) == 0 && S_ISBLK(st.st_mode))
            labels.insert(deviceNumberText(st.st_rdev), decodeUdevLabel(name));
    }
    return labels;
}

// The kernel's mount table of this process's mount namespace, parsed once and then kept: the file
// stays open, and before each answer a poll without waiting asks the kernel whether any mount
// changed since the last look (the file then signals POLLPRI and POLLERR once). Only then is it read
// again. So each answer is as current as a fresh read, at the cost of one system call in the usual
// case, which matters to callers that ask once per deleted file.
class MountTableCache
{
public:
    MountTableCache()
    {
        // A forked child shares the open file with its parent, and a poll in either would take the
        // other's change notice: the child opens a file of its own instead.
        static std::once_flag registered;
        std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, [] { ++forkCount; }); });
    }
    ~MountTableCache()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MountTableCache(const MountTableCache&) = delete;
    MountTableCache& operator=(const MountTableCache&) = delete;

    struct Table {
        QList<VisibleMount> mounts;
        QStringList paths;
    };

    // The current user-visible mounts; empty when the table cannot be read.
    Table current()
    {
        std::lock_guard lock(m_mutex);
        if (m_fd >= 0 && m_forkCount != forkCount.load()) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd < 0) {
            m_fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
            m_forkCount = forkCount.load();
            m_valid = false;
            if (m_fd < 0)
                return {};
        }
        // The poll comes first: it takes the change notice, so a mount made while the table is read
        // below is announced again at the next look rather than lost.
        pollfd watch{m_fd, POLLPRI, 0};
        const int ready = ::poll(&watch, 1, 0);
        const bool changed = ready < 0 || (ready > 0 && (watch.revents & (POLLPRI | POLLERR | POLLNVAL)));
        if (m_valid && !changed)
            return m_table;
        QByteArray text;
        if (!readAll(&text)) {
            ::close(m_fd);
            m_fd = -1;
            m_valid = false;
            return {};
        }
        Table table;
        table.mounts = visibleMounts(parseMountInfo(text));
        for (const VisibleMount& mount : std::as_const(table.mounts))
            table.paths.append(mount.entry.mountPoint);
        m_table = std::move(table);
        m_valid = true;
        return m_table;
    }

private:
    bool readAll(QByteArray* text)
    {
        if (::lseek(m_fd, 0, SEEK_SET) != 0)
            return false;
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got == 0)
                return true;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            text->append(buffer, got);
        }
    }

    static inline std::atomic<int> forkCount{0};

    std::mutex m_mutex;
    int m_fd = -1;
    int m_forkCount = 0; // forkCount when m_fd was opened
    bool m_valid = false;
    Table m_table;
};

class LinuxMountedVolumes : public MountedVolumes
{
public:
    QStringList mountedVolumePaths() override { return m_mountTable.current().paths; }

    QList<MountedVolume> mountedVolumes() override
    {
        // The list of mounts comes from the kept table; capacities, labels and device facts change
        // without a mount and are read afresh.
        const QList<VisibleMount> mounts = m_mountTable.current().mounts;
        const QHash<QString, QString> labels = labelsByDevice();
        QList<MountedVolume> volumes;
        volumes.reserve(mounts.size());
        for (const VisibleMount& mount : mounts) {
            MountedVolume volume = volumeFromMount(mount);
            readValues(mount.entry, labels, volume);
            volumes.append(volume);
        }
        return volumes;
    }

private:
    static void readValues(const MountInfoEntry& entry, const QHash<QString, QString>& labels, MountedVolume& volume)
    {
        // Asking an autofs trigger for its capacity would mount what it stands for; it has none of
        // its own to report.
        if (entry.fsType == QLatin1String("autofs")) {
            volume.valuesRead = true;
            return;
        }
        struct statvfs fs {};
        if (::statvfs(QFile::encodeName(entry.mountPoint).constData(), &fs) != 0)
            return; // valuesRead stays false: the volume cannot be described
        volume.valuesRead = true;
        volume.totalBytes = quint64(fs.f_blocks) * quint64(fs.f_frsize);
        volume.availableBytes = quint64(fs.f_bavail) * quint64(fs.f_frsize);

        if (volume.network) {
            // A server's share can be disconnected like a removable disk; it is not in the machine.
            volume.ejectable = true;
            volume.internal = false;
            return;
        }
        const QString device = blockDeviceNumber(entry);
        if (device.isEmpty())
            return;
        volume.label = labels.value(device);
        const BlockDeviceFacts facts = blockDeviceFacts(QStringLiteral("/sys"), device);
        if (!facts.found)
            return;
        // Removable media and disks on an external bus can be ejected, and so can an attached disk
        // image; only the disks inside the machine on an internal bus count as internal.
        volume.removable = facts.removable;
        volume.externalBus = facts.externalBus;
        volume.opticalMedia = facts.opticalMedia;
        volume.ejectable = facts.removable || facts.externalBus || facts.diskImage;
        volume.internal = !facts.externalBus && !facts.diskImage;
    }

    MountTableCache m_mountTable;
};

// The text of a mount-table field with its octal escapes ("\040" for a space, "\134" for
// a backslash) decoded.
QString decodeMountField(const QByteArray& field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field.at(i + 1), b = field.at(i + 2), d = field.at(i + 3);
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && d >= '0' && d <= '7') {
                bytes.append(char(((a - '0') << 6) | ((b - '0') << 3) | (d - '0')));
                i += 3;
                continue;
            }
        }
        bytes.append(c);
    }
    return QFile::decodeName(bytes);
}

} // namespace

std::unique_ptr<MountedVolumes> makeLinuxMountedVolumes() { return std::make_unique<LinuxMountedVolumes>(); }

QList<MountInfoEntry> parseMountInfo(const QByteArray& text)
{
    // "36 35 98:0 /root /mount/point rw,noatime master:1 - ext4 /dev/sda1 rw,errors=continue":
    // id, parent id, device, root, mount point, mount options, optional fields up to "-", then
    // type, source and super options.
    QList<MountInfoEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf(QByteArray("-"), 6);
        if (separator < 6 || separator + 3 >= fields.size())
            continue;
        MountInfoEntry entry;
        entry.mountId = fields.at(0).toULongLong();
        entry.deviceNumber = QString::fromLatin1(fields.at(2));
        entry.mountPoint = decodeMountField(fields.at(4));
        entry.fsType = decodeMountField(fields.at(separator + 1));
        entry.source = decodeMountField(fields.at(separator + 2));
        entry.options = decodeMountField(fields.at(5)) + QLatin1Char(',') + decodeMountField(fields.at(separator + 3));
        if (entry.mountPoint.isEmpty() || entry.fsType.isEmpty())
            continue;
        entries.append(entry);
    }
    return entries;
}

bool isNetworkFileSystem(const QString& fsType)
{
    static const QSet<QString> networkTypes{
        QStringLiteral("nfs"),       QStringLiteral("nfs4"),      QStringLiteral("cifs"),
        QStringLiteral("smb3"),      QStringLiteral("smbfs"),     QStringLiteral("ncpfs"),
        QStringLiteral("afs"),       QStringLiteral("ceph"),      QStringLiteral("9p"),
        QStringLiteral("glusterfs"), QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.sshfs"),
        QStringLiteral("davfs"),
    };
    return networkTypes.contains(fsType);
}

bool isUserVisibleFileSystem(const QString& fsType, const QString& source)
{
    static const QSet<QString> memoryBacked{QStringLiteral("tmpfs"), QStringLiteral("devtmpfs"),
                                            QStringLiteral("ramfs")};
    if (memoryBacked.contains(fsType))
        return false;
    return fsType == QLatin1String("autofs") || fsType == QLatin1String("zfs") || isNetworkFileSystem(fsType)
        || source.startsWith(QLatin1String("/dev/"));
}

QList<MountedVolume> userVisibleVolumes(const QList<MountInfoEntry>& entries)
{
    QList<MountedVolume> volumes;
    for (const VisibleMount& mount : visibleMounts(entries))
        volumes.append(volumeFromMount(mount));
    return volumes;
}

BlockDeviceFacts blockDeviceFacts(const QString& sysRoot, const QString& deviceNumber)
{
    BlockDeviceFacts facts;
    if (deviceNumber.isEmpty() || deviceNumber.contains(QLatin1Char('/')))
        return facts;
    QString disk = QFileInfo(sysRoot + QStringLiteral("/dev/block/") + deviceNumber).canonicalFilePath();
    if (disk.isEmpty())
        return facts;
    disk = wholeDiskFolder(disk);
    // A device-mapper disk (LVM, an encrypted volume) stands on other disks: take the first one
    // below it, as far down as it goes (a few levels at most).
    for (int level = 0; level < 8; ++level) {
        const QStringList below = QDir(disk + QStringLiteral("/slaves"))
                                      .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        if (below.isEmpty())
            break;
        const QString next = QFileInfo(disk + QStringLiteral("/slaves/") + below.first()).canonicalFilePath();
        if (next.isEmpty())
            break;
        disk = wholeDiskFolder(next);
    }
    facts.found = true;
    facts.diskName = QFileInfo(disk).fileName();
    facts.removable = readSmallFile(disk + QStringLiteral("/removable")) == "1";
    facts.externalBus = runsThroughExternalBus(disk);
    facts.diskImage = facts.diskName.startsWith(QLatin1String("loop"));
    facts.opticalMedia = facts.diskName.startsWith(QLatin1String("sr"));
    return facts;
}

QString decodeUdevLabel(const QString& linkName)
{
    const QByteArray name = QFile::encodeName(linkName);
    QByteArray bytes;
    bytes.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) == '\\' && i + 3 < name.size() && name.at(i + 1) == 'x'
            && std::isxdigit(uchar(name.at(i + 2))) && std::isxdigit(uchar(name.at(i + 3)))) {
            bytes.append(char(name.mid(i + 2, 2).toInt(nullptr, 16)));
            i += 3;
            continue;
        }
        bytes.append(name.at(i));
    }
    return QFile::decodeName(bytes);
}
