// The startup-items page over a fixture home: the list after the first scan, the check boxes and
// the header box, a row's own remove button, the "移除" button, adding login items through the
// panel, and the refreshes.
#include "RightView/StarupItems/StartupItemsViewController.h"

#include "Program/ProgramServices.h"
#include "Public/PzFeatureTracker.h"
#include "Public/StartItemImageAndTextCell.h"
#include "StartupItems/StartupItemsFixture.h"
#include "support/FakeAlertPresenter.h"
#include "support/QtPrinters.h"
#include "support/TestPlatform.h"
#include "support/TestTracker.h"
#include "support/UiEvents.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QTemporaryDir>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using Column = StartupItemsTableModel::Column;

// Holds the refresh worker until opened.
struct Latch {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    void wait()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return open; });
    }
    void set(bool value)
    {
        {
            std::lock_guard lock(mutex);
            open = value;
        }
        changed.notify_all();
    }
};

class StartupItemsPageTest : public ::testing::Test
{
protected:
    // The count of the usage event name, as the page's counters hold it.
    int eventCount(const char* name)
    {
        const QJsonObject counts = QJsonDocument::fromJson(usage.tracker.compactTrackerJsonString().toUtf8()).object();
        return counts.value(QLatin1String(name)).toInt();
    }

    StartupItemsPageTest()
    {
        local.setAutoRemove(true);
        lumen = f.writeApp("Applications/Lumen.app");
        notes = f.home.writeFile("Documents/notes.txt", "notes");
        agent = f.writePlist("Library/LaunchAgents/io.sync.agent.plist", {{"Program", "/usr/bin/true"}});
        daemon = writeLocal("LaunchDaemons/com.vendor.backupd.plist");
        helper = writeLocal("PrivilegedHelperTools/com.vendor.installer");
        f.loginItems.addPath(lumen);
        f.loginItems.addPath(notes);
        f.loginItems.beforeSnapshot = [this] { latch.wait(); };
    }

    ~StartupItemsPageTest() override
    {
        latch.set(true);
        page.reset();
    }

    // A file of the local domain, which lies outside the home folder, where the rules keep it.
    QString writeLocal(const QString& relative)
    {
        const QString path = local.path() + "/Library/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }

    StartupItemsViewController::Services services()
    {
        StartupItemsViewController::Services s;
        s.sources = f.services();
        s.sources.folders.localLibrary = local.path() + "/Library";
        s.removal = f.removal(nullptr);
        s.usage = &usage.tracker;
        s.openPanel = [this](QWidget*, LoginItemOpenPanel::Done done) {
            ++panels;
            done(panelAnswer);
        };
        return s;
    }

    // Builds the page, shows it and waits for the first scan's list.
    void openPage()
    {
        page = std::make_unique<StartupItemsViewController>(services());
        page->getView()->show();
        ASSERT_TRUE(spinUntil([this] { return rows().size() == 5 && !page->isScan(); }));
    }

    // name | kind | path, of each row.
    QStringList rows() const
    {
        QStringList lines;
        const StartupItemsTableModel* model = page->tableModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            lines.append(model->index(row, Column::NameColumn).data(StartItemImageAndTextCell::PrimaryTextRole).toString()
                         + " | " + model->index(row, Column::KindColumn).data().toString() + " | "
                         + model->index(row, Column::NameColumn).data(StartItemImageAndTextCell::SecondaryTextRole).toString());
        }
        return lines;
    }

    // The check boxes as shown: "x" checked, "-" unchecked, "#" disabled.
    QString marks() const
    {
        QString text;
        const StartupItemsTableModel* model = page->tableModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString image = model->index(row, Column::HideColumn).data(StartupItemsTableModel::ImageNameRole).toString();
            text += image == "checkbox-checked" ? 'x' : image == "checkbox-unsel" ? '-' : '#';
        }
        return text;
    }

    int rowOf(const QString& path) const
    {
        for (int row = 0; row < page->tableModel()->rowCount(); ++row) {
            if (page->lists().recordAt(row)->path == path)
                return row;
        }
        return -1;
    }

    void clickCell(int row, int column)
    {
        BgTableView* table = page->listTableView();
        const QRect rect = table->visualRect(page->tableModel()->index(row, column));
        const QPoint point = column == Column::HideColumn ? QPoint(30, rect.top() + 25) : rect.center();
        CheckButtonCell::changeVlaue(); // a new click, not the second half of the last one
        click(table->viewport(), point);
    }

    // Asks for a refresh as a navigation click does and waits for it.
    void navigate()
    {
        const int before = f.loginItems.snapshots();
        EXPECT_TRUE(page->isCanClick());
        ASSERT_TRUE(spinUntil([&] { return f.loginItems.snapshots() > before && !page->isScan(); }));
    }

    StartupItemsFixture f;
    TestTracker usage; // in the fixture's home
    QTemporaryDir local{QDir::currentPath() + QStringLiteral("/local-XXXXXX")};
    FakeAlertPresenter alerts; // answers nothing: what the rules would ask about is refused
    Latch latch;
    QString lumen, notes, agent, daemon, helper;
    std::optional<QList<QUrl>> panelAnswer;
    int panels = 0;
    std::unique_ptr<StartupItemsViewController> page;
};

} // namespace

TEST_F(StartupItemsPageTest, ListsLoginItemsFirstThenAgentsDaemonsAndHelperTools)
{
    openPage();
    EXPECT_EQ(rows(), QStringList({"Lumen | app | " + lumen, "notes.txt | txt | " + notes, "Sync | 启动代理 | " + agent,
                                   "Backupd | 系统服务 | " + daemon, "com.vendor.installer | 特权帮助工具 | " + helper}));
    EXPECT_EQ(marks(), QStringLiteral("-----"));
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-unsel"));
    EXPECT_FALSE(page->removeBut()->isDisabled());
    EXPECT_EQ(page->removeBut()->textField()->text(), QStringLiteral("移除"));
    EXPECT_EQ(page->getViewID(), 7);
}

TEST_F(StartupItemsPageTest, CheckBoxesAndTheHeaderBoxFollowTheChoice)
{
    openPage();
    clickCell(1, Column::HideColumn);
    clickCell(3, Column::HideColumn);
    EXPECT_EQ(marks(), QStringLiteral("-x-x-"));
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-halfchecked"));
    EXPECT_TRUE(page->removeBut()->isDisabled()); // usable
    click(page->selectAllButton());
    EXPECT_EQ(marks(), QStringLiteral("xxxxx"));
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-checked"));
    clickCell(3, Column::HideColumn);
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-halfchecked"));
    clickCell(3, Column::HideColumn);
    click(page->selectAllButton());
    EXPECT_EQ(marks(), QStringLiteral("-----"));
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-unsel"));
    EXPECT_FALSE(page->removeBut()->isDisabled());
}

TEST_F(StartupItemsPageTest, ARowsRemoveButtonRemovesTheItemShownInThatRow)
{
    openPage();
    // The list changes elsewhere: the refresh moves every row up by one.
    f.loginItems.removeItem(f.loginItems.snapshot()->first(), {});
    f.loginItems.notifyChanged();
    ASSERT_TRUE(spinUntil([this] { return rows().size() == 4 && !page->isScan(); }));
    // Another row is the selected one; the click is on row 0's button.
    clickCell(2, Column::KindColumn);
    const int before = eventCount("startup_items_remove");
    clickCell(0, Column::RemoveColumn);
    EXPECT_EQ(f.loginItems.paths(), QStringList());
    EXPECT_TRUE(exists(notes));
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(rowOf(agent), 0);
    EXPECT_EQ(eventCount("startup_items_remove"), before + 1);

    // The agent's row: its property list goes, and a refresh does not bring it back.
    clickCell(rowOf(agent), Column::RemoveColumn);
    EXPECT_FALSE(exists(agent));
    navigate();
    EXPECT_EQ(rows(), QStringList({"Backupd | 系统服务 | " + daemon, "com.vendor.installer | 特权帮助工具 | " + helper}));
}

TEST_F(StartupItemsPageTest, ARefreshListsTheAgentsAndDaemonsOnTheDiskNow)
{
    openPage();
    clickCell(rowOf(daemon), Column::HideColumn);
    // Since the list was shown: the uninstaller took the agent, and an application put another.
    ASSERT_TRUE(deleterInside(f.deleter).deleteItemAtPath(agent));
    const QString added = f.writePlist("Library/LaunchAgents/net.tide.helper.plist", {{"Program", "/usr/bin/true"}});
    navigate();
    EXPECT_EQ(rows(), QStringList({"Lumen | app | " + lumen, "notes.txt | txt | " + notes,
                                   "Helper | 启动代理 | " + added, "Backupd | 系统服务 | " + daemon,
                                   "com.vendor.installer | 特权帮助工具 | " + helper}));
    // What is still there is the same row, and stays chosen.
    EXPECT_EQ(marks(), QStringLiteral("---x-"));
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-halfchecked"));

    // A file replaced by another of the same name is listed as the new one: its removal takes it.
    // (made beside it first, so it is surely another file)
    const QString replacement = f.writePlist("Library/LaunchAgents/replacement.tmp", {{"Program", "/usr/bin/false"}});
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(added).constData()), 0);
    navigate();
    clickCell(rowOf(added), Column::RemoveColumn);
    EXPECT_FALSE(exists(added));
    EXPECT_EQ(rowOf(added), -1);
}

TEST_F(StartupItemsPageTest, TheRemoveButtonRemovesTheChosenAndDisablesWhatFailed)
{
    openPage();
    f.loginItems.setRemovalFails(true);
    click(page->selectAllButton());
    const int before = eventCount("startup_items_remove");
    click(page->removeBut());
    EXPECT_EQ(eventCount("startup_items_remove"), before + 1);
    // The agent is gone; the login items could not leave the list, and the rules keep the daemon
    // and the helper tool: they stay, unchosen and no longer removable.
    EXPECT_FALSE(exists(agent));
    EXPECT_EQ(rows(), QStringList({"Lumen | app | " + lumen, "notes.txt | txt | " + notes,
                                   "Backupd | 系统服务 | " + daemon, "com.vendor.installer | 特权帮助工具 | " + helper}));
    EXPECT_EQ(marks(), QStringLiteral("####"));
    EXPECT_TRUE(exists(daemon));
    EXPECT_TRUE(exists(helper));
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-unsel"));
    EXPECT_FALSE(page->removeBut()->isDisabled());
    // A disabled row's button and check box do nothing.
    clickCell(3, Column::RemoveColumn);
    clickCell(3, Column::HideColumn);
    EXPECT_EQ(marks(), QStringLiteral("####"));
    EXPECT_EQ(eventCount("startup_items_remove"), before + 1);

    // The next refresh gives the login items fresh, removable records; the rest stay disabled.
    f.loginItems.setRemovalFails(false);
    navigate();
    EXPECT_EQ(marks(), QStringLiteral("--##"));
    click(page->selectAllButton());
    click(page->removeBut());
    EXPECT_EQ(f.loginItems.paths(), QStringList());
    EXPECT_EQ(marks(), QStringLiteral("##"));
}

TEST_F(StartupItemsPageTest, AChosenLoginItemStaysChosenAcrossARefreshWhileItIsListed)
{
    openPage();
    clickCell(0, Column::HideColumn);
    clickCell(2, Column::HideColumn);
    navigate();
    EXPECT_EQ(marks(), QStringLiteral("x-x--"));
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-halfchecked"));

    // Gone from the list: nothing of it is chosen any more.
    f.loginItems.removeItem(f.loginItems.snapshot()->first(), {});
    navigate();
    EXPECT_EQ(marks(), QStringLiteral("-x--"));
    clickCell(1, Column::HideColumn);
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-unsel"));
    EXPECT_FALSE(page->removeBut()->isDisabled());
}

TEST_F(StartupItemsPageTest, AddingPutsTheChosenItemsAtTheEndAndCancellingChangesNothing)
{
    openPage();
    const QString second = f.writeApp("Applications/Quill.app");
    const QString third = f.home.writeFile("Documents/todo.txt", "todo");
    const int added = eventCount("startup_items_add");

    panelAnswer = QList<QUrl>{QUrl::fromLocalFile(second), QUrl::fromLocalFile(third)};
    click(page->addBut());
    ASSERT_TRUE(spinUntil([this] { return rows().size() == 7 && !page->isScan(); }));
    EXPECT_EQ(f.loginItems.paths(), QStringList({lumen, notes, second, third}));
    EXPECT_EQ(rows().mid(2, 2), QStringList({"Quill | app | " + second, "todo.txt | txt | " + third}));

    panelAnswer.reset();
    const int snapshots = f.loginItems.snapshots();
    click(page->addBut());
    spinFor(100);
    EXPECT_EQ(f.loginItems.snapshots(), snapshots); // no refresh
    EXPECT_EQ(f.loginItems.paths().size(), 4);
    EXPECT_EQ(panels, 2);
    EXPECT_EQ(eventCount("startup_items_add"), added + 2); // counted when the panel opens
}

TEST_F(StartupItemsPageTest, ARefreshAskedForDuringOneIsDropped)
{
    openPage();
    latch.set(false);
    const int before = f.loginItems.snapshots();
    EXPECT_TRUE(page->isCanClick());
    EXPECT_TRUE(page->isScan());
    EXPECT_TRUE(page->isCanClick());
    f.loginItems.notifyChanged();
    latch.set(true);
    ASSERT_TRUE(spinUntil([this] { return !page->isScan(); }));
    spinFor(100);
    EXPECT_EQ(f.loginItems.snapshots(), before + 1);
    // When the list cannot be read, the rows stay as they were.
    f.loginItems.setSnapshotFails(true);
    navigate();
    EXPECT_EQ(rows().size(), 5);
}

TEST(LoginItemOpenPanel, AddsTheSelectedFilesAndFoldersOrNothingWhenCancelled)
{
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/panel-XXXXXX"));
    QDir(folder.path()).mkpath("Lumen.app");
    QFile(folder.path() + "/notes.txt").open(QIODevice::WriteOnly);
    QFile(folder.path() + "/other.txt").open(QIODevice::WriteOnly);

    for (const bool add : {true, false}) {
        std::optional<std::optional<QList<QUrl>>> answer;
        QWidget window;
        window.show();
        LoginItemOpenPanel* panel = LoginItemOpenPanel::beginSheet(&window, [&](std::optional<QList<QUrl>> chosen) {
            answer = chosen;
        });
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("添加"));
        panel->setDirectory(folder.path());
        auto* list = panel->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(spinUntil([&] { return list->model()->rowCount(list->rootIndex()) == 3; }));
        QItemSelection selection;
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
            if (index.data().toString() != QLatin1String("other.txt"))
                selection.select(index, index);
        }
        list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (add)
            panel->accept();
        else
            panel->reject();
        ASSERT_TRUE(answer.has_value());
        if (!add) {
            EXPECT_EQ(*answer, std::nullopt);
            continue;
        }
        ASSERT_TRUE(answer->has_value());
        QStringList paths;
        for (const QUrl& url : **answer)
            paths.append(url.toLocalFile());
        paths.sort();
        EXPECT_EQ(paths, QStringList({folder.path() + "/Lumen.app", folder.path() + "/notes.txt"}));
    }
}

TEST_F(StartupItemsPageTest, APageOverTheProgramsServicesListsTheLoginItemsOfItsOwnList)
{
    // Another list under the program's services: the page reads the one it is given.
    FakeLoginItemList installed;
    const QString other = f.home.writeFile("Documents/other.txt", "other");
    installed.addPath(other);
    ProgramServices program(platformWith({.loginItems = &installed, .alerts = &alerts}));
    AppServices app = program.services();
    app.loginItems = &f.loginItems;
    app.door = f.deleter.get();
    page = std::make_unique<StartupItemsViewController>(app);
    page->getView()->show();
    ASSERT_TRUE(spinUntil([this] { return rowOf(notes) >= 0 && !page->isScan(); }));
    EXPECT_GE(rowOf(lumen), 0);
    EXPECT_EQ(rowOf(other), -1);
    EXPECT_GE(rowOf(agent), 0); // the home's own agent, from the program's folders
    page.reset();
}
