// The user's application processes as /proc shows them: programs running from a bundle, processes
// started from a desktop entry (but not their children) or owning a window, and nothing else; each
// pinned before it is read, and read once while it runs the same program.
#include "Platform/ProcessTable.h"

#include "Platform/LinuxProcessTable.h"
#include "Platform/ProcessStat.h"
#include "support/ApplicationChildren.h"
#include "support/SystemBackends.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <ctime>
#include <functional>
#include <unistd.h>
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

    QList<ApplicationProcess> listed = systemProcesses().applicationProcesses({});
    EXPECT_FALSE(findPid(listed, plain.processId())) << "a process of no application";

    // A process that owns a window is an application too, named by its program.
    listed = systemProcesses().applicationProcesses({plain.processId(), notes->processId()});
    const ApplicationProcess* windowed = findPid(listed, plain.processId());
    ASSERT_TRUE(windowed);
    EXPECT_EQ(windowed->name, "sleep");
    EXPECT_EQ(windowed->path, "/usr/bin/sleep");
    EXPECT_EQ(windowed->startTime, ProcessHandle::startTimeOf(plain.processId()));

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

namespace {

// A folder laid out like /proc: a folder per process with its status line, its program's link and
// its environment, owned by the user who runs the test.
struct ProcFolder {
    QTemporaryDir dir;

    // The process under its entry: a process met before when the entry is there already (it runs
    // another program, its memory changed, it ended).
    void process(qint64 pid, quint64 start, const QByteArray& command, const QString& program, quint64 residentPages = 10,
                 char state = 'S')
    {
        write(dir.filePath(QString::number(pid)), pid, start, command, program, residentPages, state);
    }

    // Another process under the id: the folder is made anew, as the system makes a new entry for it.
    void replaced(qint64 pid, quint64 start, const QByteArray& command, const QString& program, quint64 residentPages = 10)
    {
        const QString folder = dir.filePath(QString::number(pid));
        write(folder + ".new", pid, start, command, program, residentPages, 'S');
        QDir(folder).removeRecursively();
        QDir().rename(folder + ".new", folder);
    }

private:
    static void write(const QString& folder, qint64 pid, quint64 start, const QByteArray& command, const QString& program,
                      quint64 residentPages, char state)
    {
        QDir().mkpath(folder);
        writeText(folder + "/stat", QStringLiteral("%1 (%2) %3 1 %1 %1 0 -1 4194560 100 0 0 0 0 0 0 0 20 0 1 0 %4 1000000 %5 "
                                                   "18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 0 0 0 0 0 0\n")
                                        .arg(pid)
                                        .arg(QString::fromUtf8(command))
                                        .arg(QLatin1Char(state))
                                        .arg(start)
                                        .arg(residentPages)
                                        .toUtf8());
        QFile::remove(folder + "/exe");
        QFile::link(program, folder + "/exe");
        writeText(folder + "/environ", QByteArray("HOME=/Users/demo\0", 17));
    }
};

QString bundleProgram(const char* name) { return QStringLiteral("/Applications/%1.app/Contents/MacOS/%1").arg(name); }

const quint64 kPage = quint64(::sysconf(_SC_PAGESIZE));

} // namespace

// What a process is is read once, while it runs the same program: a later listing takes its
// memory anew, and reads it again only when its start time (another process) or its command name
// (another program) changed.
TEST(LinuxProcessTable, WhatAProcessIsIsReadOnceWhileItRunsTheSameProgram)
{
    ProcFolder proc;
    LinuxProcessTable table(proc.dir.path());
    proc.process(500, 1000, "Lumen", bundleProgram("Lumen"), 256);
    const struct {
        const char* what;
        std::function<void()> change;
        std::optional<ApplicationProcess> listed;
    } steps[] = {
        {"first met", [] {}, ApplicationProcess{500, 1000, "Lumen", "/Applications/Lumen.app", "", 256 * kPage}},
        {"its link and memory changed, nothing else: only the memory is read anew",
         [&] { proc.process(500, 1000, "Lumen", bundleProgram("Coda"), 512); },
         ApplicationProcess{500, 1000, "Lumen", "/Applications/Lumen.app", "", 512 * kPage}},
        {"another program's name: read anew", [&] { proc.process(500, 1000, "Coda", bundleProgram("Coda"), 512); },
         ApplicationProcess{500, 1000, "Coda", "/Applications/Coda.app", "", 512 * kPage}},
        {"another process under the id: read anew", [&] { proc.replaced(500, 2000, "Coda", "/usr/bin/plain", 512); },
         std::nullopt},
        {"another again, an application", [&] { proc.replaced(500, 3000, "Coda", bundleProgram("Coda"), 64); },
         ApplicationProcess{500, 3000, "Coda", "/Applications/Coda.app", "", 64 * kPage}},
        {"ended, not yet reaped", [&] { proc.process(500, 3000, "Coda", bundleProgram("Coda"), 0, 'Z'); }, std::nullopt},
    };
    for (const auto& step : steps) {
        step.change();
        const QList<ApplicationProcess> listed = table.applicationProcesses({});
        EXPECT_EQ(listed, step.listed ? QList<ApplicationProcess>{*step.listed} : QList<ApplicationProcess>{}) << step.what;
    }
}

// The process is pinned before it is read: one that ends while it is read, its id given to
// another process, is left out of that listing instead of lending the other process its name.
TEST(LinuxProcessTable, AProcessWhoseIdIsGivenToAnotherWhileItIsReadIsLeftOut)
{
    ProcFolder proc;
    LinuxProcessTable table(proc.dir.path());
    proc.process(600, 1000, "Lumen", bundleProgram("Lumen"));
    proc.process(601, 1100, "Nova", bundleProgram("Nova"));
    table.setWhileReading([&](qint64 pid) {
        if (pid == 600)
            proc.replaced(600, 4000, "plain", "/usr/bin/plain");
        if (pid == 601)
            QDir(proc.dir.filePath("601")).removeRecursively(); // ended and reaped
    });
    EXPECT_EQ(table.applicationProcesses({600, 601}), QList<ApplicationProcess>{});

    table.setWhileReading({});
    EXPECT_EQ(table.applicationProcesses({600}),
              (QList<ApplicationProcess>{{600, 4000, "plain", "/usr/bin/plain", "", 10 * kPage}}));
}

// A process met before that runs another program (its entry and start time the same) is seen as
// such: at the next listing while it is young (a launcher's child that had not run its program
// yet), and within a few listings otherwise.
TEST(LinuxProcessTable, AProcessThatRunsAnotherProgramIsReadAgain)
{
    ProcFolder proc;
    LinuxProcessTable table(proc.dir.path());
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const quint64 justStarted = quint64(now.tv_sec - 1) * quint64(sysconf(_SC_CLK_TCK));
    proc.process(700, justStarted, "launcher", "/usr/bin/launcher");
    proc.process(701, 1000, "shell", "/usr/bin/shell");
    ASSERT_EQ(table.applicationProcesses({}), QList<ApplicationProcess>{});

    proc.process(700, justStarted, "Lumen", bundleProgram("Lumen"));
    proc.process(701, 1000, "Nova", bundleProgram("Nova"));
    const QList<ApplicationProcess> next = table.applicationProcesses({});
    ASSERT_FALSE(next.isEmpty());
    EXPECT_EQ(next.first().name, "Lumen");

    bool listed = false;
    for (int listing = 1; listing < LinuxProcessTable::kReadAgainEvery && !listed; ++listing)
        listed = table.applicationProcesses({}).size() == 2;
    EXPECT_TRUE(listed) << "Nova within " << LinuxProcessTable::kReadAgainEvery << " listings";
}

TEST(ProcessStat, ReadsTheFieldsAfterTheLastParenthesis)
{
    const QByteArray line = "77 (a) b (c)) S 1 77 77 0 -1 4194560 100 0 0 0 0 0 0 0 -51 -20 1 0 123456 1000 42 18446744073709551615\n";
    const std::optional<ProcessStat> stat = ProcessStat::parse(line.constData(), size_t(line.size()));
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->name, "a) b (c)");
    EXPECT_EQ(stat->state, 'S');
    EXPECT_EQ(stat->startTime, 123456u);
    EXPECT_EQ(stat->residentPages, 42u);
    for (const char* cut : {"77 (a) S 1 77 77 0 -1 4194560 100 0 0 0 0 0 0 0 20 0 1 0 123456", "77 (a", "", "77 (a) S 1 x 77"})
        EXPECT_FALSE(ProcessStat::parse(cut, std::strlen(cut))) << cut;

    const std::optional<ProcessStat> own = ProcessStat::read(::getpid());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->state, 'R');
    EXPECT_GT(own->residentPages, 0u);
    EXPECT_EQ(own->startTime, ProcessHandle::startTimeOf(::getpid()));
    EXPECT_FALSE(ProcessStat::read(0));
}
