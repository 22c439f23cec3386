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
#include <ctime>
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

struct ProcessEntry {
    qint64 pid = 0;
    quint64 entry = 0; // the file number the listing gives for its folder
    bool operator<(const ProcessEntry& other) const { return pid < other.pid; }
};

// The processes of the process folder, lowest id first.
std::vector<ProcessEntry> processEntries(FolderListing& listing)
{
    std::vector<ProcessEntry> processes;
    unsigned char type = 0;
    quint64 entry = 0;
    while (const char* name = listing.nextEntry(&type, &entry)) {
        qint64 pid = 0;
        const char* c = name;
        for (; *c >= '0' && *c <= '9' && pid < (qint64(1) << 40); ++c)
            pid = pid * 10 + (*c - '0');
        if (*c == '\0' && pid > 0)
            processes.push_back({pid, entry});
    }
    std::sort(processes.begin(), processes.end());
    return processes;
}

// The time since boot in the kernel's clock ticks, as a process's start time is told.
quint64 ticksSinceBoot()
{
    static const quint64 ticksPerSecond = quint64(::sysconf(_SC_CLK_TCK));
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return quint64(now.tv_sec) * ticksPerSecond + quint64(now.tv_nsec) * ticksPerSecond / 1000000000u;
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
    static const quint64 youngTicks = quint64(::sysconf(_SC_CLK_TCK)) * kYoungSeconds;
    const quint64 now = ticksSinceBoot();
    const qint64 ownPid = qint64(::getpid());
    const quint64 listingNumber = ++m_listings;
    QSet<QString> seen; // the bundles and desktop entries listed
    for (const ProcessEntry& entry : processEntries(listing)) {
        const qint64 pid = entry.pid;
        if (pid <= 1 || pid == ownPid)
            continue;
        auto known = m_known.find(pid);
        const auto isApplication = [&](const Known& process) {
            return process.ours && (!process.bundle.isEmpty() || !process.desktopFile.isEmpty() || windowOwners.contains(pid));
        };
        const bool metBefore = known != m_known.end() && known->second.entry == entry.entry;
        const bool readNow = !metBefore || isApplication(known->second) || now - known->second.startTime < youngTicks ||
            quint64(pid) % kReadAgainEvery == listingNumber % kReadAgainEvery;
        std::optional<ProcessStat> stat;
        if (readNow) {
            // The process is pinned by its start time before anything else is read of it.
            stat = ProcessStat::read(procFolder, pid);
            if (!stat || stat->hasEnded()) {
                if (known != m_known.end())
                    m_known.erase(known);
                continue;
            }
            if (known == m_known.end() || known->second.startTime != stat->startTime || known->second.command != stat->name) {
                Known process = readProcess(procFolder, pid, stat->name);
                process.startTime = stat->startTime;
                process.command = stat->name;
                if (m_whileReading)
                    m_whileReading(pid);
                // What was read belongs to the process pinned only while it is still the one running.
                const std::optional<ProcessStat> after = ProcessStat::read(procFolder, pid);
                if (!after || after->startTime != stat->startTime) {
                    if (known != m_known.end())
                        m_known.erase(known);
                    continue;
                }
                known = m_known.insert_or_assign(pid, std::move(process)).first;
            }
            known->second.entry = entry.entry;
        }
        Known& process = known->second;
        process.listing = listingNumber;
        if (!isApplication(process))
            continue;
        const QString& group = process.bundle.isEmpty() ? process.desktopFile : process.bundle;
        if (!group.isEmpty()) {
            if (seen.contains(group))
                continue;
            seen.insert(group);
        }
        ApplicationProcess application;
        application.pid = pid;
        application.startTime = process.startTime;
        application.name = process.name;
        application.path = process.bundle.isEmpty() ? process.executable : process.bundle;
        application.iconName = process.iconName;
        application.residentBytes = stat ? stat->residentPages * pageSize : 0;
        processes.append(application);
    }
    // Processes that ended are forgotten.
    std::erase_if(m_known, [listingNumber](const auto& item) { return item.second.listing != listingNumber; });
    return processes;
}
