// The user's application processes as /proc shows them: programs running from a bundle, processes
// started from a desktop entry (but not their children), and nothing else.
#include "Platform/ProcessTable.h"

#include "support/ApplicationChildren.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const ApplicationProcess* findPid(const QList<ApplicationProcess>& processes, qint64 pid)
{
    for (const ApplicationProcess& process : processes)
        if (process.pid == pid)
            return &process;
    return nullptr;
}

// A shell that runs `sleep 60` in its own process, started from the desktop entry at entryPath;
// launchedPid is what the launcher said the started process is ("$$": this very one).
std::unique_ptr<QProcess> startFromDesktopEntry(const QString& entryPath, const QString& launchedPid)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("GIO_LAUNCHED_DESKTOP_FILE", entryPath);
    process->setProcessEnvironment(environment);
    process->start("/bin/sh", {"-c", "export GIO_LAUNCHED_DESKTOP_FILE_PID=" + launchedPid + "; exec /bin/sleep 60"});
    process->waitForStarted();
    return process;
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(ProcessTableTest, ListsTheUsersApplicationsAndNothingElse)
{
    ApplicationChildren children;
    QProcess* lumen = children.launch("Lumen");
    ASSERT_TRUE(lumen);
    QProcess plain;
    plain.start("/bin/sleep", {"60"});
    ASSERT_TRUE(plain.waitForStarted());
    writeText(children.home.file("notes.desktop"), "[Desktop Entry]\nName[de]=Notizen\nName=Notes\nIcon=accessories-notes\n");
    writeText(children.home.file("other.desktop"), "[Desktop Entry]\nName=Other\n");
    auto notes = startFromDesktopEntry(children.home.file("notes.desktop"), "$$");
    auto inherited = startFromDesktopEntry(children.home.file("other.desktop"), "1");
    // The shells have made themselves `sleep`, with the launcher's id in their environment, once
    // /proc shows them running it (before, their environment is the one they were started with).
    for (const QProcess* shell : {notes.get(), inherited.get()})
        for (int i = 0; i < 1000 && QFile::symLinkTarget(QString("/proc/%1/exe").arg(shell->processId())) != "/usr/bin/sleep"; ++i)
            QThread::msleep(10);

    const QList<ApplicationProcess> listed = ProcessTable::shared().applicationProcesses();

    const ApplicationProcess* bundle = findPid(listed, lumen->processId());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->name, "Lumen");
    EXPECT_EQ(bundle->path, children.bundleOf("Lumen"));
    EXPECT_EQ(bundle->iconName, "");
    EXPECT_EQ(bundle->startTime, ProcessHandle::startTimeOf(lumen->processId()));
    EXPECT_GT(bundle->residentBytes, 0u);

    const ApplicationProcess* launched = findPid(listed, notes->processId());
    ASSERT_TRUE(launched);
    EXPECT_EQ(launched->name, "Notes");
    EXPECT_EQ(launched->iconName, "accessories-notes");
    EXPECT_EQ(launched->path, "/usr/bin/sleep");

    EXPECT_FALSE(findPid(listed, inherited->processId())) << "a child of a launched process";
    EXPECT_FALSE(findPid(listed, plain.processId())) << "a process of no application";
    EXPECT_FALSE(findPid(listed, QCoreApplication::applicationPid()));
    for (const ApplicationProcess& process : listed)
        EXPECT_GT(process.pid, 1);

    for (QProcess* process : {notes.get(), inherited.get(), &plain}) {
        process->kill();
        process->waitForFinished();
    }
}

TEST(ProcessTableTest, ReadsTheNameAndIconOfTheMainGroup)
{
    const struct {
        const char* entry;
        const char* name;
        const char* icon;
    } cases[] = {
        {"[Desktop Entry]\nName=Notes\nIcon=notes\n", "Notes", "notes"},
        {"[Desktop Entry]\nName[fr]=Notes FR\nName = Notes \nIcon=notes\n", "Notes", "notes"},
        {"[Desktop Action new]\nName=New Window\n[Desktop Entry]\nNameless=x\n", "", ""},
        {"[Desktop Entry]\nGenericName=Editor\n", "", ""},
        {"Name=Outside\n", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessTable::desktopEntryName(c.entry), c.name) << c.entry;
        EXPECT_EQ(ProcessTable::desktopEntryIcon(c.entry), c.icon) << c.entry;
    }
}
