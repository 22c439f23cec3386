#pragma once

#include <QList>
#include <QString>

// One application running for the current user.
struct RunningApplication {
    QString bundleIdentifier; // "" when the bundle declares none
    QString bundlePath;       // the application bundle's folder
    bool operator==(const RunningApplication&) const = default;
};

// The applications running for the current user, as the workspace lists them. The Linux backend
// looks at the programs of the user's processes (/proc/<pid>/exe) and keeps those that run from
// inside an application bundle ("<name>.app/Contents/MacOS/"); tests install a canned list.
class RunningApplications
{
public:
    virtual ~RunningApplications() = default;

    // Each bundle once, in the order its first process was met.
    virtual QList<RunningApplication> runningApplications() = 0;

    static RunningApplications& shared();
    static void setShared(RunningApplications* applications); // nullptr restores the Linux backend

    // The application bundle a program file belongs to: the path up to and including the innermost
    // "<name>.app" that is followed by "/Contents/MacOS/"; "" when there is none.
    static QString enclosingApplicationBundle(const QString& executablePath);
};
