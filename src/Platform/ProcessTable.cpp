#include "Platform/ProcessTable.h"

#include "Platform/BundleInfoReader.h"
#include "Platform/DirectoryEnumerator.h"
#include "Platform/PlatformFolders.h"
#include "Platform/ProcessHandle.h"
#include "Platform/RunningApplications.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// At most this much of a process's environment or of a desktop entry is read.
constexpr qint64 kEnvironmentLimit = 256 * 1024;
constexpr qint64 kDesktopEntryLimit = 64 * 1024;

QByteArray readBounded(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(limit);
}

// The value of one variable of a process's environment ("NAME=value" entries split by NULs).
QByteArray environmentValue(const QByteArray& environment, const QByteArray& name)
{
    const QByteArray prefix = name + '=';
    for (const QByteArray& entry : environment.split('\0'))
        if (entry.startsWith(prefix))
            return entry.mid(prefix.size());
    return {};
}

// The desktop entry a process was started from, when it is the process that was started (a child
// of it inherits the variables but not the id).
QString desktopEntryOf(const QByteArray& environment, qint64 pid)
{
    const QByteArray launched = environmentValue(environment, "GIO_LAUNCHED_DESKTOP_FILE");
    if (!launched.isEmpty()) {
        const QByteArray launchedPid = environmentValue(environment, "GIO_LAUNCHED_DESKTOP_FILE_PID");
        if (launchedPid.isEmpty() || launchedPid.toLongLong() == pid)
            return QFile::decodeName(launched);
        return QString();
    }
    return QFile::decodeName(environmentValue(environment, "BAMF_DESKTOP_FILE_HINT"));
}

quint64 residentBytesOf(const QString& processFolder)
{
    // "size resident shared ...", in pages.
    const QList<QByteArray> fields = readBounded(processFolder + QStringLiteral("/statm"), 256).split(' ');
    if (fields.size() < 2)
        return 0;
    bool ok = false;
    const quint64 pages = fields.at(1).toULongLong(&ok);
    static const quint64 pageSize = quint64(::sysconf(_SC_PAGESIZE));
    return ok ? pages * pageSize : 0;
}

QString commandName(const QString& processFolder)
{
    return QString::fromUtf8(readBounded(processFolder + QStringLiteral("/comm"), 64)).trimmed();
}

class LinuxProcessTable final : public ProcessTable
{
public:
    QList<ApplicationProcess> applicationProcesses() override
    {
        QList<ApplicationProcess> processes;
        QSet<QString> seen;
        const uid_t user = PlatformFolders::realUserId();
        const qint64 ownPid = qint64(::getpid());
        for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(QStringLiteral("/proc"))) {
            bool isProcess = false;
            const qint64 pid = entry.name.toLongLong(&isProcess);
            if (!isProcess || pid <= 1 || pid == ownPid)
                continue;
            struct stat info;
            if (::stat(QFile::encodeName(entry.path).constData(), &info) != 0 || info.st_uid != user)
                continue;
            ApplicationProcess process;
            process.pid = pid;
            const QString executable = RunningApplications::executableOfProcess(entry.path);
            const QString bundle = RunningApplications::enclosingApplicationBundle(executable);
            if (!bundle.isEmpty()) {
                if (seen.contains(bundle))
                    continue;
                seen.insert(bundle);
                process.path = bundle;
                process.name = BundleInfoReader::displayName(bundle);
            } else {
                const QString desktopFile =
                    desktopEntryOf(readBounded(entry.path + QStringLiteral("/environ"), kEnvironmentLimit), pid);
                if (desktopFile.isEmpty() || seen.contains(desktopFile))
                    continue;
                seen.insert(desktopFile);
                // Named by the process's own environment: read only when it is a file (a pipe
                // would stall the listing).
                const QByteArray desktopEntry =
                    QFileInfo(desktopFile).isFile() ? readBounded(desktopFile, kDesktopEntryLimit) : QByteArray();
                process.path = executable;
                process.name = desktopEntryName(desktopEntry);
                process.iconName = desktopEntryIcon(desktopEntry);
                if (process.name.isEmpty())
                    process.name = commandName(entry.path);
            }
            process.startTime = ProcessHandle::startTimeOf(pid);
            if (process.startTime == 0) // ended meanwhile
                continue;
            process.residentBytes = residentBytesOf(entry.path);
            processes.append(process);
        }
        return processes;
    }
};

QString desktopEntryValue(const QByteArray& entry, const QByteArray& key)
{
    bool inMainGroup = false;
    for (QByteArray line : entry.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || !line.startsWith(key))
            continue;
        const QByteArray rest = line.mid(key.size()).trimmed();
        if (rest.startsWith('='))
            return QString::fromUtf8(rest.mid(1).trimmed());
    }
    return QString();
}

std::atomic<ProcessTable*> installedTable{nullptr};

} // namespace

QString ProcessTable::desktopEntryName(const QByteArray& entry) { return desktopEntryValue(entry, "Name"); }

QString ProcessTable::desktopEntryIcon(const QByteArray& entry) { return desktopEntryValue(entry, "Icon"); }

ProcessTable& ProcessTable::shared()
{
    if (ProcessTable* installed = installedTable.load())
        return *installed;
    static LinuxProcessTable linuxTable;
    return linuxTable;
}

void ProcessTable::setShared(ProcessTable* table) { installedTable.store(table); }
