#include "Platform/RunningApplications.h"

#include "Platform/BundleInfoReader.h"
#include "Platform/DirectoryEnumerator.h"
#include "Platform/PlatformFolders.h"
#include "Platform/ProcessHandle.h"

#include <QFile>
#include <QSet>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class LinuxRunningApplications final : public RunningApplications
{
public:
    QList<RunningApplication> runningApplications() override
    {
        QList<RunningApplication> applications;
        QSet<QString> seen;
        const uid_t user = PlatformFolders::realUserId();
        for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(QStringLiteral("/proc"))) {
            bool isProcess = false;
            entry.name.toUInt(&isProcess);
            if (!isProcess)
                continue;
            // The folder of a process belongs to the user the process runs as.
            struct stat info;
            if (::stat(QFile::encodeName(entry.path).constData(), &info) != 0 || info.st_uid != user)
                continue;
            const QString bundle = enclosingApplicationBundle(executableOfProcess(entry.path));
            if (bundle.isEmpty() || seen.contains(bundle))
                continue;
            seen.insert(bundle);
            const qint64 pid = entry.name.toLongLong();
            applications.append({BundleInfoReader::bundleIdentifier(bundle), bundle, BundleInfoReader::displayName(bundle),
                                 pid, ProcessHandle::startTimeOf(pid)});
        }
        return applications;
    }
};

} // namespace

std::unique_ptr<RunningApplications> makeLinuxRunningApplications() { return std::make_unique<LinuxRunningApplications>(); }

QString RunningApplications::enclosingApplicationBundle(const QString& executablePath)
{
    static const QString marker = QStringLiteral(".app/Contents/MacOS/");
    const qsizetype at = executablePath.lastIndexOf(marker);
    // The bundle needs a name of its own before ".app", and the program a name after the marker.
    if (at <= 0 || executablePath.at(at - 1) == QLatin1Char('/') || at + marker.size() >= executablePath.size())
        return QString();
    return executablePath.left(at + 4);
}

QString RunningApplications::executableOfProcess(const QString& processFolder)
{
    const QByteArray link = QFile::encodeName(processFolder + QStringLiteral("/exe"));
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    if (length <= 0)
        return QString();
    QString path = QFile::decodeName(QByteArray(target, length));
    // A program file replaced while it runs (an update) is named with this mark; the bundle it
    // came from is still where it was.
    static const QString deletedMark = QStringLiteral(" (deleted)");
    if (path.endsWith(deletedMark))
        path.chop(deletedMark.size());
    return path;
}
