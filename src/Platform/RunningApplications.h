#pragma once

#include <QList>
#include <QString>
#include <utility>
#include <memory>

// One application running for the current user.
struct RunningApplication {
    RunningApplication() = default;
    RunningApplication(QString identifier, QString path, QString shownName = QString(), qint64 pid = 0,
                       quint64 started = 0)
        : bundleIdentifier(std::move(identifier)), bundlePath(std::move(path)), name(std::move(shownName)),
          processIdentifier(pid), startTime(started)
    {
    }

    QString bundleIdentifier; // "" when the bundle declares none
    QString bundlePath;       // the application bundle's folder
    QString name;             // the name the workspace shows (BundleInfoReader::displayName)
    qint64 processIdentifier = 0; // its process (the first one met); 0 when not known
    quint64 startTime = 0;    // when that process started (ProcessHandle::startTimeOf); 0 when not known
    bool operator==(const RunningApplication&) const = default;
};

// The applications running for the current user, as the workspace lists them. The Linux backend
// looks at the programs of the user's processes (/proc/<pid>/exe) and keeps those that run from
// inside an application bundle ("<name>.app/Contents/MacOS/"), each bundle with the first of its
// processes met (the lowest id); tests hand in a canned list.
class RunningApplications
{
public:
    virtual ~RunningApplications() = default;

    // Each bundle once, in the order its first process was met.
    virtual QList<RunningApplication> runningApplications() = 0;

    // The application bundle a program file belongs to: the path up to and including the innermost
    // "<name>.app" that is followed by "/Contents/MacOS/"; "" when there is none.
    static QString enclosingApplicationBundle(const QString& executablePath);

    // The program file the process of a /proc folder runs, as the kernel names it (without the
    // mark of a file replaced while it runs); "" when it cannot be read (another user's process, a
    // kernel thread, a process that just ended).
    static QString executableOfProcess(const QString& processFolder);
};

// The Linux backend (the user's processes in /proc). PlatformServices::system() makes the
// program's one.
std::unique_ptr<RunningApplications> makeLinuxRunningApplications();
