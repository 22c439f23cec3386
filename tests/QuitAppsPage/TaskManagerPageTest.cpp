// The process manager page over applications the test starts itself: its rows and texts, the
// check boxes and the header box, the force quit through "加速", the refresh button, and the
// 3-second listing that brings launched applications in and drops ended ones.
#include "RightView/QuitApps/TaskManagerViewController.h"

#include "Platform/ProcessTable.h"
#include "Program/ProgramServices.h"
#include "Public/PzFeatureTracker.h"
#include "RightView/QuitApps/Tool/TaskTexts.h"
#include "support/ApplicationChildren.h"
#include "support/FakeAlertPresenter.h"
#include "support/FakeProcessTable.h"
#include "support/FakeSmartPlatform.h"
#include "support/FakeSystemLoad.h"
#include "support/SystemBackends.h"
#include "support/TestPlatform.h"
#include "support/TestTracker.h"
#include "support/UiEvents.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <set>

namespace {

using Column = TaskManagerTableModel::Column;

// Declared after the fakes a page's work uses, so that work still running when the page went ends
// before they do.
struct FinishBackgroundWork {
    ~FinishBackgroundWork() { QThreadPool::globalInstance()->waitForDone(); }
};

class TaskManagerPageTest : public ::testing::Test
{
protected:
    // The count of the usage event name, as the page's counters hold it.
    int eventCount(const char* name)
    {
        const QJsonObject counts = QJsonDocument::fromJson(usage.tracker.compactTrackerJsonString().toUtf8()).object();
        return counts.value(QLatin1String(name)).toInt();
    }

    QProcess* launch(const QString& name, int seconds = 60)
    {
        QProcess* child = children.launch(name, seconds);
        if (child)
            ownChildren.insert(child->processId());
        return child;
    }

    // The page over a process table; signals reach only the test's own children, are pretended
    // for the ids in pretendSent (the process goes on running) and refused for every other, and
    // every one asked for is recorded.
    std::unique_ptr<TaskManagerViewController> makePage(ProcessTable* processes)
    {
        TaskManagerViewController::Services services;
        services.lister.processes = processes;
        services.lister.ownPid = QCoreApplication::applicationPid();
        services.lister.sendSignal = [this](const ProcessHandle& process, int signal) {
            sent.emplace_back(process.pid(), signal);
            if (pretendSent.contains(process.pid()))
                return 0;
            int error = EPERM;
            if (ownChildren.contains(process.pid()))
                process.sendSignal(signal, &error);
            return error;
        };
        services.usage = &usage.tracker;
        services.alerts = &alerts;
        services.cpuLoad = [] { return std::optional<double>(0.6); };
        services.memoryUse = [] { return std::optional<double>(0.5); };
        auto page = std::make_unique<TaskManagerViewController>(std::move(services));
        page->getView();
        return page;
    }

    QString cell(TaskManagerViewController& page, int row, int column, int role = Qt::DisplayRole)
    {
        TaskManagerTableModel* model = page.tableModel();
        return model->data(model->index(row, column), role).toString();
    }

    bool hasRowOf(const TaskManagerViewController& page, qint64 pid)
    {
        for (const TaskManagerInfo& row : page.rows().rows())
            if (row.pID == pid)
                return true;
        return false;
    }

    ApplicationChildren children;
    std::set<qint64> ownChildren;
    std::set<qint64> pretendSent;
    std::vector<std::pair<qint64, int>> sent;
    FakeAlertPresenter alerts;
    TestTracker usage;
};

} // namespace

TEST_F(TaskManagerPageTest, ShowsTheApplicationsAndForceQuitsTheTickedOnes)
{
    QProcess* lumen = launch("Lumen");
    QProcess* coda = launch("Coda");
    ASSERT_TRUE(lumen && coda);
    FakeProcessTable table({children.entryOf(lumen, "Lumen.app", 1536ull * 1024 * 1024),
                            children.entryOf(coda, "Coda", quint64(1023.6 * 1024 * 1024))});
    FinishBackgroundWork finish;
    auto page = makePage(&table);
    ASSERT_TRUE(spinUntil([&] { return page->listingsApplied() > 0; }));

    ASSERT_EQ(page->tableModel()->rowCount(), 2);
    EXPECT_EQ(cell(*page, 0, Column::NameColumn), "Lumen");
    EXPECT_EQ(cell(*page, 0, Column::SizeColumn), "1.5 GB");
    EXPECT_EQ(cell(*page, 1, Column::NameColumn), "Coda");
    EXPECT_EQ(cell(*page, 1, Column::SizeColumn), "1024 MB");
    EXPECT_EQ(cell(*page, 0, Column::CheckBoxColumn, CheckedTableModel::ImageNameRole), "checkbox-checked");
    EXPECT_EQ(page->tableModel()->headerData(Column::SizeColumn, Qt::Horizontal, CheckedTableModel::ColumnIdentifierRole).toString(), "Size");
    EXPECT_EQ(page->selectAllButton()->imageName(), "checkbox-checked");
    EXPECT_EQ(page->closeBut()->textField()->text(), "加速");
    EXPECT_TRUE(page->closeBut()->isUsable());
    EXPECT_EQ(page->cpuLabel()->text(), "60.0%");
    EXPECT_EQ(page->cpuLabel()->palette().color(QPalette::WindowText), QColor(208, 2, 27));
    EXPECT_EQ(page->memoryLabel()->text(), "50.0%");
    EXPECT_EQ(page->memoryLabel()->palette().color(QPalette::WindowText), QColor(78, 187, 71));
    EXPECT_EQ(page->temperatureLabel()->text(), "--") << "nothing read yet";

    page->changeCloseButtonState(1); // Coda stays
    EXPECT_EQ(cell(*page, 1, Column::CheckBoxColumn, CheckedTableModel::ImageNameRole), "checkbox-unsel");
    EXPECT_EQ(page->selectAllButton()->imageName(), "checkbox-halfchecked");

    const int quits = eventCount("process_manager_close");
    const qint64 lumenPid = lumen->processId();
    click(page->closeBut());

    EXPECT_EQ(sent, (std::vector<std::pair<qint64, int>>{{lumenPid, SIGKILL}}));
    EXPECT_TRUE(lumen->waitForFinished(5000));
    EXPECT_EQ(coda->state(), QProcess::Running);
    EXPECT_EQ(eventCount("process_manager_close"), quits + 1);
    ASSERT_EQ(page->tableModel()->rowCount(), 1);
    EXPECT_EQ(cell(*page, 0, Column::NameColumn), "Coda");
    EXPECT_EQ(page->selectAllButton()->imageName(), "checkbox-unsel");
    EXPECT_FALSE(page->closeBut()->isUsable());
    EXPECT_TRUE(alerts.requests().isEmpty());

    // The table still names the killed process for a while: it does not come back.
    const int applied = page->listingsApplied();
    ASSERT_TRUE(spinUntil([&] { return page->listingsApplied() > applied; }));
    EXPECT_EQ(page->tableModel()->rowCount(), 1);

    // The header box ticks all; the refresh lists every application anew, ticked.
    page->setAllSelectOrNoSelect();
    EXPECT_EQ(page->selectAllButton()->imageName(), "checkbox-checked");
    page->setAllSelectOrNoSelect();
    EXPECT_EQ(page->selectAllButton()->imageName(), "checkbox-unsel");
    EXPECT_FALSE(page->closeBut()->isUsable());
    click(page->refButton());
    ASSERT_TRUE(spinUntil([&] { return page->rows().count() == 1 && page->rows().rows()[0].bIsSelected; }));
    EXPECT_EQ(page->selectAllButton()->imageName(), "checkbox-checked");
}

// Through the program's own process table: an application that quit by itself goes, and one
// launched while the page is open comes in within a listing period, also when both happen between
// two listings (the number of applications is then the same).
TEST_F(TaskManagerPageTest, LaunchedApplicationsComeInAndEndedOnesGo)
{
    QProcess* brief = launch("Brief", 2);
    ASSERT_TRUE(brief);
    const qint64 briefPid = brief->processId();
    auto page = makePage(&systemProcesses());
    ASSERT_TRUE(spinUntil([&] { return page->listingsApplied() > 0; }));
    EXPECT_TRUE(hasRowOf(*page, briefPid));
    const int listed = page->listingsApplied();

    ASSERT_TRUE(spinUntil([&] { return brief->state() == QProcess::NotRunning; }, 5000));
    QProcess* nova = launch("Nova");
    ASSERT_TRUE(nova);
    const qint64 novaPid = nova->processId();
    EXPECT_EQ(page->listingsApplied(), listed) << "no listing between the quit and the launch";
    QElapsedTimer sinceLaunch;
    sinceLaunch.start();
    ASSERT_TRUE(spinUntil([&] { return hasRowOf(*page, novaPid); }, 6000));
    EXPECT_LE(sinceLaunch.elapsed(), 4000); // a listing every 3 s, and the time one takes
    EXPECT_FALSE(hasRowOf(*page, briefPid));
    for (const TaskManagerInfo& row : page->rows().rows())
        if (row.pID == novaPid) {
            EXPECT_EQ(row.name, "Nova");
            EXPECT_TRUE(row.bIsSelected);
        }
    EXPECT_TRUE(sent.empty());
}

// The page the program makes, over the process table installed when its services were built.
TEST_F(TaskManagerPageTest, ThePageOfTheProgramsServicesListsItsProcessTable)
{
    QProcess* lumen = launch("Lumen");
    ASSERT_TRUE(lumen);
    FakeProcessTable table({children.entryOf(lumen, "Lumen")});
    ProgramServices program(platformWith({.processes = &table, .alerts = &alerts}));
    FinishBackgroundWork finish;
    TaskManagerViewController page(program.services());
    page.getView();
    ASSERT_TRUE(spinUntil([&] { return page.listingsApplied() > 0; }));
    ASSERT_EQ(page.tableModel()->rowCount(), 1);
    EXPECT_EQ(cell(page, 0, Column::NameColumn), "Lumen");
    EXPECT_EQ(page.getViewID(), 1);
    EXPECT_TRUE(page.isCanClick());

    // The program's signal goes through the process pinned when the row was listed.
    click(page.closeBut());
    EXPECT_TRUE(lumen->waitForFinished(5000));
    EXPECT_EQ(lumen->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(page.tableModel()->rowCount(), 0);
}

namespace {

QByteArray eightBytes(quint64 value) { return QByteArray(reinterpret_cast<const char*>(&value), 8); }

} // namespace

// The page the program makes shows the load of the program's samplers: the memory in use from the
// first listing, the CPU load from the second (a load is the time between two samples).
TEST_F(TaskManagerPageTest, ThePageOfTheProgramsServicesShowsTheSamplersFigures)
{
    FakeSystemLoad load;
    load.setProcessorCount(2);
    load.setProcessorTicks("cpu  0 0 0 0\ncpu0 0 0 0 0 0 0 0 0\ncpu1 0 0 0 0 0 0 0 0\n");
    load.setSystemValue("hw.pagesize", eightBytes(4096));
    load.setSystemValue("hw.memsize", eightBytes(8ull << 30));
    load.setMemoryFigures("MemTotal: 8388608 kB\nMemFree: 1048576 kB\nActive: 3145728 kB\nInactive: 2097152 kB\n"
                          "Unevictable: 0 kB\n");
    FakeProcessTable table;
    ProgramServices program(platformWith({.processes = &table, .systemLoad = &load, .alerts = &alerts}));
    FinishBackgroundWork finish;
    TaskManagerViewController page(program.services());
    page.getView();
    ASSERT_TRUE(spinUntil([&] { return page.listingsApplied() > 0; }));
    EXPECT_EQ(page.memoryLabel()->text(), "62.5%");

    // Both processors busy 3 ticks of 4 (user 2 + system 1) since the first sample.
    load.setProcessorTicks("cpu  4 0 2 2\ncpu0 2 0 1 1 0 0 0 0\ncpu1 2 0 1 1 0 0 0 0\n");
    ASSERT_TRUE(spinUntil([&] { return page.cpuLabel()->text() == "75.0%"; }, 8000));
    EXPECT_EQ(page.cpuLabel()->palette().color(QPalette::WindowText), QColor(208, 2, 27));

    // A third processor comes online (the system still said two when the page was made): one
    // sample primes, the next is the mean of three, the new one busy and the others idle.
    load.setProcessorTicksInTurn({"cpu  4 0 2 2\ncpu0 2 0 1 1 0 0 0 0\ncpu1 2 0 1 1 0 0 0 0\ncpu2 0 0 0 0 0 0 0 0\n",
                                  "cpu  8 0 2 10\ncpu0 2 0 1 5 0 0 0 0\ncpu1 2 0 1 5 0 0 0 0\ncpu2 4 0 0 0 0 0 0 0\n"});
    ASSERT_TRUE(spinUntil([&] { return page.cpuLabel()->text() == "33.3%"; }, 12000));
    EXPECT_EQ(page.cpuLabel()->palette().color(QPalette::WindowText), QColor(78, 187, 71));
}

// A click on a row's box turns over that row, whichever row is selected.
TEST_F(TaskManagerPageTest, ARowsBoxTurnsOverTheClickedRow)
{
    QProcess* lumen = launch("Lumen");
    QProcess* coda = launch("Coda");
    ASSERT_TRUE(lumen && coda);
    FakeProcessTable table({children.entryOf(lumen, "Lumen"), children.entryOf(coda, "Coda")});
    FinishBackgroundWork finish;
    auto page = makePage(&table);
    page->getView()->resize(800, 640);
    page->getView()->show();
    ASSERT_TRUE(spinUntil([&] { return page->rows().count() == 2; }));
    BgTableView* view = page->listTableView();
    view->selectRow(0);
    CheckButtonCell::changeVlaue();
    const int rowTop = view->rowViewportPosition(1);
    click(view->viewport(), QPoint(30, rowTop + 25));
    EXPECT_TRUE(page->rows().rows()[0].bIsSelected);
    EXPECT_FALSE(page->rows().rows()[1].bIsSelected);
    EXPECT_EQ(page->selectAllButton()->imageName(), "checkbox-halfchecked");
    click(page->selectAllButton());
    EXPECT_TRUE(page->rows().rows()[1].bIsSelected);
    EXPECT_EQ(page->selectAllButton()->imageName(), "checkbox-checked");
}

// A force quit that is refused leaves the row where it was, ticked, and an alert says which and
// why; the rows of the processes it reached go.
TEST_F(TaskManagerPageTest, ARefusedForceQuitKeepsTheRowAndSaysWhy)
{
    QProcess* lumen = launch("Lumen");
    QProcess* coda = launch("Coda");
    ASSERT_TRUE(lumen && coda);
    ownChildren.erase(coda->processId()); // refused
    FakeProcessTable table({children.entryOf(lumen, "Lumen"), children.entryOf(coda, "Coda.app")});
    FinishBackgroundWork finish;
    auto page = makePage(&table);
    ASSERT_TRUE(spinUntil([&] { return page->rows().count() == 2; }));

    click(page->closeBut());

    EXPECT_TRUE(lumen->waitForFinished(5000));
    EXPECT_EQ(coda->state(), QProcess::Running);
    ASSERT_EQ(page->tableModel()->rowCount(), 1);
    EXPECT_EQ(cell(*page, 0, Column::NameColumn), "Coda");
    EXPECT_EQ(cell(*page, 0, Column::CheckBoxColumn, CheckedTableModel::ImageNameRole), "checkbox-checked");
    EXPECT_EQ(page->selectAllButton()->imageName(), "checkbox-checked");
    EXPECT_TRUE(page->closeBut()->isUsable());
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_EQ(alerts.requests()[0].messageText, "以下应用未能强制退出：");
    EXPECT_EQ(alerts.requests()[0].informativeText, "Coda：没有权限");
    EXPECT_EQ(alerts.requests()[0].buttons, QStringList{"好的"});

    // Still listed, the row stays one.
    const int applied = page->listingsApplied();
    ASSERT_TRUE(spinUntil([&] { return page->listingsApplied() > applied; }));
    EXPECT_EQ(page->tableModel()->rowCount(), 1);
}

// An application force-quit that goes on running (it takes its time to end) stays off the list
// while the page lists every 3 s; the refresh button lists every running application anew.
TEST_F(TaskManagerPageTest, TheRefreshListsAQuitApplicationThatStillRunsAgain)
{
    QProcess* lumen = launch("Lumen");
    ASSERT_TRUE(lumen);
    pretendSent.insert(lumen->processId());
    FakeProcessTable table({children.entryOf(lumen, "Lumen")});
    FinishBackgroundWork finish;
    auto page = makePage(&table);
    ASSERT_TRUE(spinUntil([&] { return page->rows().count() == 1; }));

    click(page->closeBut());
    EXPECT_EQ(page->tableModel()->rowCount(), 0);
    const int applied = page->listingsApplied();
    ASSERT_TRUE(spinUntil([&] { return page->listingsApplied() > applied; }));
    EXPECT_EQ(page->tableModel()->rowCount(), 0);

    click(page->refButton());
    ASSERT_TRUE(spinUntil([&] { return page->tableModel()->rowCount() == 1; }));
    EXPECT_EQ(cell(*page, 0, Column::NameColumn), "Lumen");
    EXPECT_TRUE(alerts.requests().isEmpty());
}

// The start disk's temperature as the program's page reads it: none from a machine without a
// sensor ("--", not "0°"), and one below zero as it is.
TEST_F(TaskManagerPageTest, TheDiskTemperatureOfTheProgramsServices)
{
    const struct {
        const char* what;
        bool sensor;
        uint8_t raw;
        const char* shown;
    } cases[] = {{"no sensor", false, 0, "--"}, {"below zero", true, 0xFB, "-5°"}, {"warm", true, 41, "41°"}};
    for (const auto& c : cases) {
        FakeSmartPlatform smart;
        auto disk = std::make_shared<FakeSmartInterface>();
        disk->data[2] = 194;
        disk->data[2 + 5] = c.raw;
        smart.bsdNames = {{"disk0", "disk0"}};
        if (c.sensor) {
            smart.capable = {"disk0"};
            smart.interfaces = {{"disk0", disk}};
        }
        ProgramServices program(platformWith({.smart = &smart, .alerts = &alerts}));
        const auto services = TaskManagerViewController::Services::from(program.services());
        ASSERT_TRUE(services.diskTemperature);
        EXPECT_EQ(TaskTexts::temperatureText(services.diskTemperature()), QString::fromUtf8(c.shown)) << c.what;
        EXPECT_EQ(TaskTexts::temperatureText(services.diskTemperature()), QString::fromUtf8(c.shown)) << c.what << ", read again";
    }
}
