// The process manager's engine against applications the test starts itself: listed as they run,
// dropped when they end, new ones found however the count moves, and a force quit that reaches the
// process each row was made for and nothing else.
#include "RightView/QuitApps/Tool/TaskLister.h"
#include "RightView/QuitApps/Tool/TaskRows.h"

#include "Platform/ProcessTable.h"
#include "Platform/WindowOwners.h"
#include "support/ApplicationChildren.h"
#include "support/FakeProcessTable.h"
#include "support/SystemBackends.h"

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <set>

namespace {

// Sends a signal only to the test's own children, pretends to for the ids it is told to (the
// process goes on running, as one that takes its time to end), refuses every other (EPERM), and
// records every id it was asked for.
struct RecordingSignals {
    std::set<qint64> ownChildren;
    std::set<qint64> pretendSent;
    std::vector<std::pair<qint64, int>> sent;

    TaskLister::Services services(ProcessTable* table)
    {
        TaskLister::Services services;
        services.processes = table;
        services.ownPid = QCoreApplication::applicationPid();
        services.sendSignal = [this](const ProcessHandle& process, int signal) {
            sent.emplace_back(process.pid(), signal);
            if (pretendSent.contains(process.pid()))
                return 0;
            int error = EPERM;
            if (ownChildren.contains(process.pid()))
                process.sendSignal(signal, &error);
            return error;
        };
        return services;
    }
};

// The rows' ids that belong to the test's children, in row order.
std::vector<qint64> childRows(const TaskRows& rows, const std::set<qint64>& children)
{
    std::vector<qint64> pids;
    for (const TaskManagerInfo& row : rows.rows())
        if (children.contains(row.pID))
            pids.push_back(row.pID);
    return pids;
}

class TaskListTest : public ::testing::Test
{
protected:
    QProcess* launch(const QString& name, int seconds = 60)
    {
        QProcess* child = children.launch(name, seconds);
        if (child)
            recorder.ownChildren.insert(child->processId());
        return child;
    }

    ApplicationChildren children;
    RecordingSignals recorder;
};

} // namespace

// Through the program's own process table: what runs is listed ticked, what ended by itself goes,
// and an application launched while another quit (the count unchanged) comes in.
TEST_F(TaskListTest, ListingFollowsTheProcessesNotTheirCount)
{
    TaskLister lister(recorder.services(&systemProcesses()));
    TaskRows rows;
    QProcess* brief = launch("Brief", 1);
    QProcess* lumen = launch("Lumen");
    ASSERT_TRUE(brief && lumen);

    rows.apply(lister.listApplications());
    EXPECT_EQ(childRows(rows, recorder.ownChildren), (std::vector<qint64>{brief->processId(), lumen->processId()}));
    for (const TaskManagerInfo& row : rows.rows())
        if (row.pID == lumen->processId()) {
            EXPECT_EQ(row.name, "Lumen");
            EXPECT_TRUE(row.bIsSelected);
            EXPECT_GT(row.memSize, 0.0f);
        }

    ASSERT_TRUE(brief->waitForFinished(5000));
    QProcess* coda = launch("Coda");
    ASSERT_TRUE(coda);
    rows.apply(lister.listApplications());
    EXPECT_EQ(childRows(rows, recorder.ownChildren), (std::vector<qint64>{lumen->processId(), coda->processId()}));
    EXPECT_TRUE(recorder.sent.empty());
}

TEST_F(TaskListTest, ForceQuitSignalsTheTickedRowsProcessesOnly)
{
    QProcess* lumen = launch("Lumen");
    QProcess* coda = launch("Coda");
    ASSERT_TRUE(lumen && coda);
    FakeProcessTable table({children.entryOf(lumen, "Lumen"), children.entryOf(coda, "Coda")});
    TaskLister lister(recorder.services(&table));
    TaskRows rows;
    rows.apply(lister.listApplications());
    ASSERT_EQ(rows.count(), 2);
    ASSERT_TRUE(rows.toggle(1)); // Coda stays

    const qint64 lumenPid = lumen->processId();
    const TaskLister::QuitResult result = lister.forceQuit(rows.chosen());
    rows.removeQuit(result.quit);

    EXPECT_EQ(result.quit, (std::vector<TaskManagerInfo::Key>{{lumenPid, ProcessHandle::startTimeOf(lumenPid)}}));
    EXPECT_TRUE(result.failed.empty());
    EXPECT_EQ(recorder.sent, (std::vector<std::pair<qint64, int>>{{lumenPid, SIGKILL}}));
    EXPECT_TRUE(lumen->waitForFinished(5000));
    EXPECT_EQ(lumen->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(coda->state(), QProcess::Running);
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.rows()[0].name, "Coda");
    EXPECT_EQ(rows.selectionState(), CheckBoxImage::State::None);
    EXPECT_FALSE(rows.canForceQuit());

    // The killed process, still found while it ends, does not come back as a new row.
    rows.apply(lister.listApplications());
    EXPECT_EQ(rows.count(), 1);
}

// A force-quit process that takes its time to end is not listed anew meanwhile; once the listing
// no longer finds it, the same application started again comes in as usual, and the refresh button
// (the rows cleared) lists it at once.
TEST_F(TaskListTest, AQuitProcessStillEndingComesBackOnlyWhenListedAnew)
{
    QProcess* lumen = launch("Lumen");
    ASSERT_TRUE(lumen);
    recorder.pretendSent.insert(lumen->processId()); // the process goes on running
    FakeProcessTable table({children.entryOf(lumen, "Lumen")});
    TaskLister lister(recorder.services(&table));
    TaskRows rows;
    rows.apply(lister.listApplications());
    const TaskLister::QuitResult result = lister.forceQuit(rows.chosen());
    rows.removeQuit(result.quit);
    ASSERT_EQ(recorder.sent.size(), 1u);
    EXPECT_EQ(result.quit.size(), 1u);

    rows.apply(lister.listApplications());
    EXPECT_EQ(rows.count(), 0);
    rows.clear();
    rows.apply(lister.listApplications());
    EXPECT_EQ(rows.count(), 1) << "the refresh lists every running application anew";

    rows.removeQuit(lister.forceQuit(rows.chosen()).quit);
    rows.apply(lister.listApplications());
    EXPECT_EQ(rows.count(), 0);
    table.setProcesses({});
    rows.apply(lister.listApplications());
    table.setProcesses({children.entryOf(lumen, "Lumen")});
    rows.apply(lister.listApplications());
    EXPECT_EQ(rows.count(), 1);
}

// A signal that is refused leaves the row where it was, ticked, and says why; a row whose process
// ended by itself meanwhile goes without a signal.
TEST_F(TaskListTest, ARefusedForceQuitKeepsTheRow)
{
    QProcess* lumen = launch("Lumen");
    QProcess* coda = launch("Coda");
    QProcess* brief = launch("Brief");
    ASSERT_TRUE(lumen && coda && brief);
    recorder.ownChildren.erase(coda->processId()); // refused: EPERM
    FakeProcessTable table({children.entryOf(lumen, "Lumen"), children.entryOf(coda, "Coda"), children.entryOf(brief, "Brief")});
    TaskLister lister(recorder.services(&table));
    TaskRows rows;
    rows.apply(lister.listApplications());
    ASSERT_EQ(rows.count(), 3);
    brief->kill();
    ASSERT_TRUE(brief->waitForFinished(5000));

    const TaskLister::QuitResult result = lister.forceQuit(rows.chosen());
    rows.removeQuit(result.quit);

    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0].name, "Coda");
    EXPECT_EQ(result.failed[0].error, EPERM);
    EXPECT_EQ(std::set(recorder.sent.begin(), recorder.sent.end()),
              (std::set<std::pair<qint64, int>>{{lumen->processId(), SIGKILL}, {coda->processId(), SIGKILL}}));
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.rows()[0].name, "Coda");
    EXPECT_TRUE(rows.rows()[0].bIsSelected);
    EXPECT_EQ(coda->state(), QProcess::Running);
}

// A row outlives its process: a listing drops it, and a force quit of a row kept from before never
// signals (the id may name another process by now).
TEST_F(TaskListTest, ARowWhoseProcessEndedIsNeverSignalled)
{
    QProcess* lumen = launch("Lumen");
    ASSERT_TRUE(lumen);
    FakeProcessTable table({children.entryOf(lumen, "Lumen")});
    TaskLister lister(recorder.services(&table));
    TaskRows rows;
    rows.apply(lister.listApplications());
    ASSERT_EQ(rows.count(), 1);
    const std::vector<TaskManagerInfo> kept = rows.rows();

    lumen->kill();
    ASSERT_TRUE(lumen->waitForFinished(5000));
    EXPECT_EQ(lister.forceQuit(kept).quit.size(), 1u) << "gone: its row goes";
    EXPECT_TRUE(recorder.sent.empty());

    rows.apply(lister.listApplications()); // the table still names the old process
    EXPECT_EQ(rows.count(), 0);
}

// A program that owns a window is an application, also one of no bundle or desktop entry (started
// from a terminal): the listing asks the window owners of its services each time.
TEST_F(TaskListTest, AProcessThatOwnsAWindowIsListed)
{
    struct Windows : WindowOwners {
        QSet<qint64> pids;
        QSet<qint64> windowOwnerPids() override { return pids; }
    } windows;
    QProcess plain;
    plain.start("/bin/sleep", {"60"});
    ASSERT_TRUE(plain.waitForStarted());
    TaskLister::Services services = recorder.services(&systemProcesses());
    services.windows = &windows;
    TaskLister lister(services);
    TaskRows rows;
    rows.apply(lister.listApplications());
    EXPECT_TRUE(childRows(rows, {plain.processId()}).empty());

    windows.pids = {plain.processId()};
    rows.apply(lister.listApplications());
    ASSERT_EQ(childRows(rows, {plain.processId()}).size(), 1u);
    for (const TaskManagerInfo& row : rows.rows())
        if (row.pID == plain.processId()) {
            EXPECT_EQ(row.name, "sleep");
            EXPECT_EQ(row.path, "/usr/bin/sleep");
            EXPECT_TRUE(row.bIsSelected);
        }

    windows.pids.clear(); // its window closed: an application no more
    rows.apply(lister.listApplications());
    EXPECT_TRUE(childRows(rows, {plain.processId()}).empty());
    plain.kill();
    plain.waitForFinished();
}

// What is never listed, and never signalled even when a row says so.
TEST_F(TaskListTest, NeverListsOrSignalsProcessOneItselfOrAnotherProcessUnderAnOldId)
{
    QProcess* lumen = launch("Lumen");
    QProcess* velmora = launch("Velmora");
    ASSERT_TRUE(lumen && velmora);
    const qint64 self = QCoreApplication::applicationPid();
    ApplicationProcess stale = children.entryOf(lumen, "Stale");
    stale.startTime += 1; // the id names another process than the one found
    ApplicationProcess zero{0, 0, "Zero", "/Applications/Zero.app", ""};
    ApplicationProcess init{1, ProcessHandle::startTimeOf(1), "Init", "/Applications/Init.app", ""};
    ApplicationProcess own{self, ProcessHandle::startTimeOf(self), "Tests", "/Applications/Tests.app", ""};
    FakeProcessTable table({zero, init, own, stale, children.entryOf(velmora, "Velmora")});
    TaskLister lister(recorder.services(&table));
    TaskRows rows;
    rows.apply(lister.listApplications());
    EXPECT_EQ(rows.count(), 0);

    std::vector<TaskManagerInfo> forged(3);
    forged[0].pID = 1;
    forged[0].handle = std::make_shared<ProcessHandle>(ProcessHandle::open(1, 0));
    forged[1].pID = self;
    forged[1].handle = std::make_shared<ProcessHandle>(ProcessHandle::open(self, 0));
    forged[2].pID = 0;
    const TaskLister::QuitResult result = lister.forceQuit(forged);
    EXPECT_TRUE(result.quit.empty());
    EXPECT_EQ(result.failed.size(), 3u);
    EXPECT_TRUE(recorder.sent.empty());
}
