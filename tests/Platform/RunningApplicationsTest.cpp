/*
 * Checks how a running program is traced back to its application bundle: first the path rule
 * alone, on a table of executables, then the system backend, with a real process started from a
 * bundle built in a temporary home.
 */
#include "Platform/RunningApplications.h"
#include "Platform/ProcessHandle.h"
#include "support/BundleFixture.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

TEST(RunningApplicationsTest, MapsAProgramToItsInnermostApplicationBundle)
{
    // An empty bundle means no application. The program must lie under Contents/MacOS, have a
    // name, and belong to a bundle with a name before ".app"; of nested bundles, the inner one
    // wins.
    const struct {
        const char* executable;
        const char* bundle;
    } cases[] = {
        {"/Applications/Mail.app/Contents/MacOS/Mail", "/Applications/Mail.app"},
        {"/Applications/A.app/Contents/Helpers/B.app/Contents/MacOS/b", "/Applications/A.app/Contents/Helpers/B.app"},
        {"/Applications/A.app/Contents/Resources/tool", ""},
        {"/Applications/A.app/Contents/MacOS/", ""},
        {"/Applications/.app/Contents/MacOS/x", ""},
        {"/usr/bin/sleep", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunningApplications::enclosingApplicationBundle(c.executable), c.bundle) << c.executable;
}

TEST(RunningApplicationsTest, LinuxBackendFindsAProgramRunningFromABundle)
{
    TempHome home;
    const QString bundle = writeBundle(home.file("Applications/Sleeper.app"), "com.example.sleeper");
    const QString program = bundle + "/Contents/MacOS/Sleeper";
    QDir().mkpath(bundle + "/Contents/MacOS");
    // A real copy, since a symbolic link would make the process show up as running the system's
    // own sleep.
    ASSERT_TRUE(QFile::copy("/bin/sleep", program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess process;
    process.start(program, {"30"});
    ASSERT_TRUE(process.waitForStarted());
    const QList<RunningApplication> running = systemRunning().runningApplications();
    const qint64 pid = process.processId();
    // Read before the kill: once the process is reaped, its start time can no longer be looked up.
    const quint64 startTime = ProcessHandle::startTimeOf(pid);
    process.kill();
    process.waitForFinished();
    EXPECT_NE(startTime, 0u);
    EXPECT_TRUE(running.contains(
        RunningApplication{"com.example.sleeper", bundle, "Sleeper", pid, startTime}));
}
