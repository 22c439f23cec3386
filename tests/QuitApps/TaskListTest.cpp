// The process manager's engine against applications the test starts itself: listed as they run,
// dropped when they end, new ones found however the count moves, and a force quit that reaches the
// process each row was made for and nothing else.
#include "RightView/QuitApps/Tool/TaskLister.h"
#include "RightView/QuitApps/Tool/TaskRows.h"

#include "Platform/ProcessTable.h"
#include "support/ApplicationChildren.h"
#include "support/FakeProcessTable.h"

#include <QCoreApplication>
#include <csignal>
#include <gtest/gtest.h>
#include <set>

namespace {

// Sends a signal only to the test's own children and records every id it was asked for.
struct RecordingSignals {
    std::set<qint64> ownChildren;
    std::vector<std::pair<qint64, int>> sent;

    TaskLister::Services services(ProcessTable* table)
    {
        TaskLister::Services services;
        services.processes = table;
        services.ownPid = QCoreApplication::applicationPid();
        services.sendSignal = [this](const ProcessHandle& process, int signal) {
            sent.emplace_back(process.pid(), signal);
            return ownChildren.contains(process.pid()) && process.sendSignal(signal);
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
    TaskLister lister(recorder.services(&ProcessTable::shared()));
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
    const std::vector<qint64> signalled = lister.forceQuit(rows.takeChosen());

    EXPECT_EQ(signalled, (std::vector<qint64>{lumenPid}));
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
// no longer finds it, the same application started again comes in as usual.
TEST_F(TaskListTest, AQuitProcessStillEndingDoesNotComeBack)
{
    QProcess* lumen = launch("Lumen");
    ASSERT_TRUE(lumen);
    recorder.ownChildren.clear(); // the signal is recorded, not sent: the process goes on running
    FakeProcessTable table({children.entryOf(lumen, "Lumen")});
    TaskLister lister(recorder.services(&table));
    TaskRows rows;
    rows.apply(lister.listApplications());
    EXPECT_EQ(lister.forceQuit(rows.takeChosen()), std::vector<qint64>{});
    ASSERT_EQ(recorder.sent.size(), 1u);

    rows.apply(lister.listApplications());
    EXPECT_EQ(rows.count(), 0);

    table.setProcesses({});
    rows.apply(lister.listApplications());
    table.setProcesses({children.entryOf(lumen, "Lumen")});
    rows.apply(lister.listApplications());
    EXPECT_EQ(rows.count(), 1);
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
    EXPECT_TRUE(lister.forceQuit(kept).empty());
    EXPECT_TRUE(recorder.sent.empty());

    rows.apply(lister.listApplications()); // the table still names the old process
    EXPECT_EQ(rows.count(), 0);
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
    EXPECT_TRUE(lister.forceQuit(forged).empty());
    EXPECT_TRUE(recorder.sent.empty());
}
