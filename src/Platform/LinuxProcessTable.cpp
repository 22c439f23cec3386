#include "Platform/LinuxProcessTable.h"

#include "Platform/BundleInfoReader.h"
#include "Platform/FolderListing.h"
#include "Platform/PlatformFolders.h"
#include "Platform/ProcessStat.h"
#include "Platform/RunningApplications.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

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

// The ids of the process folder, lowest first.
std::vector<qint64> processIds(FolderListing& listing)
{
    std::vector<qint64> pids;
    while (const char* name = listing.nextName()) {
        qint64 pid = 0;
        const char* c = name;
        for (; *c >= '0' && *c <= '9' && pid < (qint64(1) << 40); ++c)
            pid = pid * 10 + (*c - '0');
        if (*c == '\0' && pid > 0)
            pids.push_back(pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

} // namespace

LinuxProcessTable::LinuxProcessTable(QString procRoot) : m_procRoot(std::move(procRoot)) {}

LinuxProcessTable::~LinuxProcessTable() = default;

void LinuxProcessTable::setWhileReading(std::function<void(qint64)> whileReading)
{
    std::lock_guard lock(m_mutex);
    m_whileReading = std::move(whileReading);
}

LinuxProcessTable::Known LinuxProcessTable::readProcess(int procFolder, qint64 pid, const std::string& command) const
{
    Known known;
    char name[24];
    std::snprintf(name, sizeof name, "%lld", static_cast<long long>(pid));
    FolderEntryStatus folder;
    if (!FolderListing::statusAt(procFolder, name, AT_SYMLINK_NOFOLLOW, STATX_UID, &folder) ||
        folder.owner != PlatformFolders::realUserId())
        return known;
    known.ours = true;
    const QString path = m_procRoot + QLatin1Char('/') + QLatin1String(name);
    known.executable = RunningApplications::executableOfProcess(path);
    known.bundle = RunningApplications::enclosingApplicationBundle(known.executable);
    if (!known.bundle.isEmpty()) {
        known.name = BundleInfoReader::displayName(known.bundle);
        return known;
    }
    known.desktopFile = desktopEntryOf(readBounded(path + QStringLiteral("/environ"), kEnvironmentLimit), pid);
    if (!known.desktopFile.isEmpty()) {
        // Named by the process's own environment: read only when it is a file (a pipe would stall
        // the listing).
        const QByteArray entry =
            QFileInfo(known.desktopFile).isFile() ? readBounded(known.desktopFile, kDesktopEntryLimit) : QByteArray();
        known.name = desktopEntryName(entry);
        known.iconName = desktopEntryIcon(entry);
    }
    if (known.name.isEmpty())
        known.name = known.executable.isEmpty() ? QString::fromStdString(command) : QFileInfo(known.executable).fileName();
    return known;
}

QList<ApplicationProcess> LinuxProcessTable::applicationProcesses(const QSet<qint64>& windowOwners)
{
    std::lock_guard lock(m_mutex);
    QList<ApplicationProcess> processes;
    FolderListing listing;
    if (!listing.open(AT_FDCWD, QFile::encodeName(m_procRoot).constData()))
        return processes;
    const int procFolder = listing.descriptor();
    static const quint64 pageSize = quint64(::sysconf(_SC_PAGESIZE));
    const qint64 ownPid = qint64(::getpid());
    QSet<QString> seen; // the bundles and desktop entries listed
    std::unordered_map<qint64, Known> known;
    known.reserve(m_known.size() + 64);
    for (const qint64 pid : processIds(listing)) {
        if (pid <= 1 || pid == ownPid)
            continue;
        // The process is pinned by its start time before anything else is read of it.
        const std::optional<ProcessStat> stat = ProcessStat::read(procFolder, pid);
        if (!stat || stat->hasEnded())
            continue;
        Known process;
        const auto before = m_known.find(pid);
        if (before != m_known.end() && before->second.startTime == stat->startTime && before->second.command == stat->name) {
            process = std::move(before->second);
        } else {
            process = readProcess(procFolder, pid, stat->name);
            process.startTime = stat->startTime;
            process.command = stat->name;
            if (m_whileReading)
                m_whileReading(pid);
            // What was read belongs to the process pinned only while it is still the one running.
            const std::optional<ProcessStat> after = ProcessStat::read(procFolder, pid);
            if (!after || after->startTime != stat->startTime)
                continue;
        }
        const Known& kept = known.emplace(pid, std::move(process)).first->second;
        if (!kept.ours)
            continue;
        const QString& group = kept.bundle.isEmpty() ? kept.desktopFile : kept.bundle;
        if (group.isEmpty() ? !windowOwners.contains(pid) : seen.contains(group))
            continue;
        if (!group.isEmpty())
            seen.insert(group);
        ApplicationProcess application;
        application.pid = pid;
        application.startTime = kept.startTime;
        application.name = kept.name;
        application.path = kept.bundle.isEmpty() ? kept.executable : kept.bundle;
        application.iconName = kept.iconName;
        application.residentBytes = stat->residentPages * pageSize;
        processes.append(application);
    }
    // Processes that ended are forgotten.
    m_known = std::move(known);
    return processes;
}
