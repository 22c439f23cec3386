// The uninstaller page and its related-files window over a fixture home: the start-up scan with
// sizes, search, tabs, sort and choice, and the uninstall flow up to a stand-in deletion.
#include "RightView/Uninstall/UninstallViewController.h"

#include "Platform/Dispatch.h"
#include "Platform/EntryRemoval.h"
#include "Platform/FileOperations.h"
#include "Platform/PropertyList.h"
#include "Program/ProgramServices.h"
#include "Public/CommUti.h"
#include "Public/CustomHeaderCell.h"
#include "Door/GetAuthorization.h"
#include "support/DeleterHarness.h"
#include "Public/ImageTextCell.h"
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"
#include "support/QtPrinters.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"
#include "support/UiEvents.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Stands in for the delete executor and its progress window: removes each item through the file
// operations on a worker (or fails the ones it is told to), hands each report to the main thread,
// and runs "modally" until the last report has been shown, then closes as the user's OK would.
class FakeDeletion : public RelatedFilesDeletion
{
public:
    void executeDelete(const YbAppItemList& items, Report report) override
    {
        // Kept so that a test can see which items were passed on, or that none were.
        handed = items;
        // The closure copies the list and the paths to fail and does not hold this object, so the
        // worker shares no state with the test. Changes to failPaths after this point have no
        // effect on the run.
        dispatchAsyncGlobal([items, report, fail = failPaths] {
            for (const YbAppItemPtr& item : items) {
                ItemStatus status;
                // Asked before the removal, because afterwards a file that was removed and one
                // that was never there look the same.
                const bool existed = systemFiles().itemStatus(item->path, &status, nullptr);
                // For a path that is meant to fail, the removal is not even tried, so the file
                // really stays on the disk.
                const bool removed = !fail.contains(item->path) && EntryRemoval::removeItem(systemFiles(), item->path, nullptr);
                // Queued one by one from a single worker, so the reports come in list order. The
                // last argument is true only for an item that was there and is now gone.
                dispatchAsyncMain([report, item, removed, existed] { report(item, removed, removed && existed); });
            }
        });
    }
    void showProgress(UninstallProgressDelegate* end) override
    {
        ++shows;
        // Handles events while it waits, which is what lets the queued reports reach the page and
        // come back as percentages. The count above goes up first, but the test runs on this same
        // thread and cannot look at it until this call returns; by then the run has ended.
        spinUntil([this] { return !percents.isEmpty() && percents.last() >= 100; });
        end->uninstallEnd();
    }
    // Percentages and paths grow together, so the same index in both lists belongs to one report.
    void changeProgressValue(int percent, const QString& path) override
    {
        percents.append(percent);
        paths.append(path);
    }
    void changeLabel(const QString& message) override { label = message; }

    // Has to be filled before the uninstall starts, since executeDelete takes a copy.
    QSet<QString> failPaths;
    YbAppItemList handed;
    QList<int> percents;
    QStringList paths;
    QString label;
    int shows = 0;
};

// Holds the related-files search until opened.
struct Latch {
    std::mutex mutex;
    std::condition_variable changed;
    // Open from the start, so a search passes straight through unless the test closes the latch
    // before it builds the page.
    bool open = true;
    int waiting = 0; // searches held now
    // Waits until opened, but never more than a few seconds: a search held on the main thread
    // would otherwise never let the test open it.
    void wait()
    {
        std::unique_lock lock(mutex);
        ++waiting;
        // Lets go of the mutex while it sleeps, so held() and set() can get in. The condition is
        // checked before the first sleep and after each wake-up, so an open latch does not hold
        // anyone and a stray wake-up does not release anyone.
        changed.wait_for(lock, std::chrono::seconds(3), [this] { return open; });
        --waiting;
    }
    int held()
    {
        std::lock_guard lock(mutex);
        return waiting;
    }
    void set(bool value)
    {
        {
            // Changed under the mutex: otherwise a search could read the old value, miss the
            // notification and sleep until its time limit.
            std::lock_guard lock(mutex);
            open = value;
        }
        // Wakes all of them, as more than one search can be held at a time.
        changed.notify_all();
    }
};

void writeApp(const TempHome& home, const QString& relative, const QString& name, const QString& identifier,
              int executableBytes)
{
    // Info.plist adds bytes of its own to the bundle, so the tests measure the bundle and do not
    // count on executableBytes alone.
    home.writeFile(relative + "/Contents/MacOS/" + name, QByteArray(executableBytes, 'x'));
    PropertyList::writeFile(home.file(relative + "/Contents/Info.plist"),
                            QVariantMap{{"CFBundleName", name}, {"CFBundleIdentifier", identifier},
                                        {"CFBundleShortVersionString", "1.0"}});
}

void type(QWidget* field, const QString& text)
{
    // One event for each character, as from a keyboard, so the page sees the text grow letter by
    // letter. The key code is 0; the field has to go by the event's text.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(field, &press);
    }
}

QStringList sorted(QStringList list)
{
    // Plain string order puts capitals before small letters, so "beta" comes after "Quillpad" in
    // the expected lists.
    list.sort();
    return list;
}

QStringList names(const YbAppItemList& list)
{
    QStringList result;
    for (const YbAppItemPtr& item : list)
        result.append(item->name);
    return result;
}

class UninstallPageTest : public ::testing::Test
{
protected:
    UninstallPageTest()
    {
        // Lumen Notes has files in three more places, of 3000, 100 and 2000 bytes. The tests add
        // these 5100 bytes to the measured bundle.
        writeApp(home, "Applications/Lumen Notes.app", "Lumen Notes", "com.lumenworks.notes", 10000);
        home.writeFile("Library/Caches/com.lumenworks.notes/Cache.db", QByteArray(3000, 'c'));
        home.writeFile("Library/Preferences/com.lumenworks.notes.plist", QByteArray(100, 'p'));
        home.writeFile("Library/Application Support/Lumen Notes/data", QByteArray(2000, 'd'));
        writeApp(home, "Applications/Quillpad.app", "Quillpad", "io.quillpad.mac", 4000);
        // This cache is a single file and not a folder, so both shapes of related item occur in
        // the fixture.
        home.writeFile("Library/Caches/io.quillpad.mac", QByteArray(500, 'q'));
        // One folder deeper than the others, so it is found only if the scan goes down into
        // subfolders.
        writeApp(home, "Applications/Utilities/Orbit Player.app", "Orbit Player", "com.orbitsoft.player", 8000);
        // There to be left out: the scan is expected to list four applications, and this is not
        // one of them.
        writeApp(home, "Applications/Safari.app", "Safari", "com.apple.Safari", 100);
        // Lies in the second search path, and nothing else in the fixture belongs to it.
        writeApp(home, "Desktop/beta.app", "beta", "x.beta", 1000);
        // Shown as 0.68 KB, which is 700 / 1024.
        home.writeFile("Library/Widgets/Clock.wdgt/Info.plist", QByteArray(700, 'w'));
        home.writeFile("Library/Internet Plug-Ins/Flash.plugin/Contents/MacOS/Flash", QByteArray(900, 'f'));
    }

    ~UninstallPageTest() override
    {
        // Comes first so that searches still held can go on; waiting for the pool with the latch
        // closed would last until their time limit.
        latch.set(true);
        page.reset();
        // The searches the page started still run on the global queue, over this fixture.
        QThreadPool::globalInstance()->waitForDone();
    }

    UninstallPageServices services()
    {
        // Starts from the program's own services and replaces just the parts that would search
        // outside the fixture, delete through the real executor or block in a window.
        UninstallPageServices s = UninstallPageServices::from(program.services());
        s.searchPaths = {{home.file("Applications"), home.file("Desktop")},
                         {home.file("Library/Widgets")},
                         {home.file("Library/Internet Plug-Ins")}};
        // Runs on worker threads and uses the latch, the program and the home through this
        // fixture, which is why the destructor waits for the pool.
        s.relatedFiles = [this](const QString& path) {
            latch.wait();
            return RelatedAppFilesScanner::relatedFilesToApplicationAtPath(*program.services().files, path,
                                                                           {home.path(), home.file("Users/Shared")});
        };
        // Hands out the same object on each call, so the test can read afterwards what the page
        // did with it.
        s.makeDeletion = [this] { return deletion; };
        // Shows the window and returns at once, so the test can go on to click in it. The pointer
        // is a QPointer and turns null when the window is destroyed.
        s.runWindow = [this](YbRelatedFilesWindowController& w) {
            window = &w;
            w.show();
        };
        return s;
    }

    bool allSized() const
    {
        // Goes through the applications found and not the rows shown, so it works with another tab
        // in front. An empty list counts as sized, so it means something only after the scan has
        // ended.
        for (const YbAppItemPtr& record : page->lists().foundList(UninstallLists::ApplicationsTab))
            if (record->size() == "计算中…")
                return false;
        return true;
    }

    // Builds the page and waits for the scan and the sizes.
    void openPage()
    {
        page = std::make_unique<UninstallViewController>(services());
        page->getView()->show();
        // The order matters: until the scan is over there may be no records, and the check for
        // sizes would pass too early.
        ASSERT_TRUE(spinUntil([this] { return !page->isScan(); }));
        ASSERT_TRUE(spinUntil([this] { return allSized(); }));
    }

    YbAppItemPtr record(const QString& name) const
    {
        // Looks through the rows shown, so an application hidden by the search text or by another
        // tab gives null.
        for (const YbAppItemPtr& item : page->lists().showListArr())
            if (item->name == name)
                return item;
        return nullptr;
    }

    // Runs an uninstall action and waits for the related-files window it opens.
    bool opens(const std::function<void()>& action)
    {
        // Cleared first, so that a window from an earlier call is not taken for the new one. The
        // wait is needed because the page searches for related files before it opens the window.
        window = nullptr;
        action();
        return spinUntil([this] { return !window.isNull(); }, 5000);
    }

    QModelIndex cell(int row, int column) const { return page->tableModel()->index(row, column); }

    void clickCell(int row, int column)
    {
        CustomTableView* table = page->listViewTabel();
        const QRect rect = table->visualRect(cell(row, column));
        // The box is hit at a fixed spot, 30 from the left and 20 below the top of the row; other
        // columns are hit in the middle.
        const QPoint point = column == UninstallTableModel::CheckBoxColumn ? QPoint(30, rect.top() + 20) : rect.center();
        CheckButtonCell::changeVlaue(); // a new click, not the second half of the last one
        click(table->viewport(), point);
    }

    void clickHeader(int column)
    {
        QHeaderView* header = page->listViewTabel()->horizontalHeader();
        // Aims at the middle of the section, well away from the edges, where a press would start a
        // resize.
        click(header->viewport(), QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                         header->height() / 2));
    }

    QJsonObject usage() const
    {
        // Read from the disk at each call. Without a file the object is empty, and a counter taken
        // from it reads as 0.
        QFile file(home.file("Library/Application Support/com.velmora.tracker/stats.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    // The home comes first because the members below work on its files, and so it is also the last
    // to go.
    TempHome home;
    ProgramServices program; // over the home's usage counters
    Latch latch;
    std::shared_ptr<FakeDeletion> deletion = std::make_shared<FakeDeletion>();
    QPointer<YbRelatedFilesWindowController> window;
    std::unique_ptr<UninstallViewController> page;
};

} // namespace

TEST_F(UninstallPageTest, TheScanListsTheApplicationsWithTheirSizesAndTheCount)
{
    openPage();
    // Sorted here, since the order in which the walk finds them is not what is tested.
    EXPECT_EQ(sorted(names(page->lists().showListArr())),
              (QStringList{"Lumen Notes", "Orbit Player", "Quillpad", "beta"}));
    // The title set after a scan has no space before 项, while the one set after a search or a
    // change of tab has one. The tests hold the page to both forms.
    EXPECT_EQ(page->tableModel()->headerData(UninstallTableModel::NameColumn, Qt::Horizontal).toString(),
              "   应用程序（总数：4项）");
    EXPECT_EQ(shownText(page->selectCountLabel()), "总共: 4项");
    EXPECT_TRUE(page->typeSegment()->isEnabled());
    EXPECT_TRUE(page->refButton()->isEnabled());
    EXPECT_FALSE(page->uninstallButton()->isUsable());

    // Lumen Notes: its bundle, its cache, its preferences and its Application Support folder.
    const quint64 bundle = CommUti::sizeOfFileRef(home.file("Applications/Lumen Notes.app"));
    const YbAppItemPtr lumen = record("Lumen Notes");
    ASSERT_TRUE(lumen);
    // The size shown is for the application with all its files, here the bundle plus 5100 bytes.
    EXPECT_EQ(lumen->size(), CommUti::convertVolSpace(bundle + 3000 + 100 + 2000));
    ASSERT_TRUE(lumen->relatedFiles);
    // The bundle is itself one of the related files, beside the cache, the preferences and the
    // support folder.
    EXPECT_EQ(lumen->relatedFiles->size(), 4);
    EXPECT_EQ(cell(int(page->lists().rowOf(lumen)), UninstallTableModel::NameColumn).data(ImageTextCell::SecondaryTextRole),
              "com.lumenworks.notes");
}

TEST_F(UninstallPageTest, SearchTabsAndSortShowTheirRowsAndTitles)
{
    openPage();
    // Capitals on purpose: the search has to find "Lumen Notes" whatever the case.
    type(page->searchBar(), "LU");
    EXPECT_EQ(names(page->lists().showListArr()), QStringList{"Lumen Notes"});
    EXPECT_EQ(page->tableModel()->nameColumnTitle(), "   应用程序（总数：1 项）");

    click(page->segmentButton(UninstallLists::WidgetsTab));
    // Changing the tab ends the search but leaves one space in the field, and that space must not
    // filter the rows.
    EXPECT_EQ(page->searchBar()->text(), " ");
    EXPECT_EQ(names(page->lists().showListArr()), QStringList{"Clock.wdgt"});
    EXPECT_EQ(page->tableModel()->nameColumnTitle(), "   项目（总计：1 项目）");
    // The widget is sized once its size is shown.
    ASSERT_TRUE(spinUntil([&] { return cell(0, UninstallTableModel::SizeColumn).data().toString() == "0.68 KB"; }));

    click(page->segmentButton(UninstallLists::ApplicationsTab));
    EXPECT_EQ(page->lists().showListArr().size(), 4);
    EXPECT_EQ(page->tableModel()->nameColumnTitle(), "   应用程序（总数：4 项）");

    // The first click on the size column puts the largest first: about 15100, 8000, 4500 and 1000
    // bytes, plus each Info.plist.
    clickHeader(UninstallTableModel::SizeColumn);
    EXPECT_EQ(names(page->lists().showListArr()), (QStringList{"Lumen Notes", "Orbit Player", "Quillpad", "beta"}));
    auto* header = qobject_cast<CustomHeaderCell*>(page->listViewTabel()->horizontalHeader());
    ASSERT_TRUE(header);
    // Priority 0 is the column that sorts first.
    EXPECT_EQ(header->sortPriority(UninstallTableModel::SizeColumn), 0);
    EXPECT_FALSE(header->isSortAscending(UninstallTableModel::SizeColumn));
    clickHeader(UninstallTableModel::NameColumn);
    // By name the order happens to be the same as by size, so the list alone does not show that
    // the click worked. The header checks below do: size has moved back to priority 1 and name is
    // ascending.
    EXPECT_EQ(names(page->lists().showListArr()), (QStringList{"Lumen Notes", "Orbit Player", "Quillpad", "beta"}));
    EXPECT_EQ(header->sortPriority(UninstallTableModel::SizeColumn), 1);
    EXPECT_TRUE(header->isSortAscending(UninstallTableModel::NameColumn));
    // A second click on the same column turns its direction round.
    clickHeader(UninstallTableModel::NameColumn);
    EXPECT_EQ(names(page->lists().showListArr()), (QStringList{"beta", "Quillpad", "Orbit Player", "Lumen Notes"}));
}

TEST_F(UninstallPageTest, ACheckBoxClickChoosesOneRowOnceAndTheHeaderBoxChoosesAll)
{
    openPage();
    clickCell(1, UninstallTableModel::CheckBoxColumn);
    EXPECT_EQ(page->lists().chosenList().size(), 1);
    EXPECT_EQ(shownText(page->selectCountLabel()), "已选择：1/4项");
    // Some rows chosen but not all gives the half-checked picture.
    EXPECT_EQ(page->selectAllImageName(), "checkbox-halfchecked");
    EXPECT_TRUE(page->uninstallButton()->isUsable());
    EXPECT_EQ(cell(1, UninstallTableModel::CheckBoxColumn).data(UninstallTableModel::ImageNameRole), "checkbox-checked");

    // From the half-checked state a click chooses everything; only a click on the full box clears
    // the choice.
    click(page->selectAllBut());
    EXPECT_EQ(shownText(page->selectCountLabel()), "已选择：4/4项");
    EXPECT_EQ(page->selectAllImageName(), "checkbox-checked");
    click(page->selectAllBut());
    EXPECT_EQ(shownText(page->selectCountLabel()), "总共: 4项");
    EXPECT_EQ(page->selectAllImageName(), "checkbox-unsel");
    EXPECT_FALSE(page->uninstallButton()->isUsable());
}

TEST_F(UninstallPageTest, ARowsUninstallRemovesThatApplicationWhereverTheSelectionIs)
{
    openPage();
    const YbAppItemPtr lumen = record("Lumen Notes");
    const int lumenRow = int(page->lists().rowOf(lumen));
    // Two rows on, wrapped round, is a different row whichever one Lumen has: 3 gives (3 + 2) % 4
    // = 1.
    const int otherRow = (lumenRow + 2) % 4;
    const QString other = page->lists().showListArr().at(otherRow)->name;
    clickCell(otherRow, UninstallTableModel::VersionColumn); // selects another row
    EXPECT_EQ(page->selectRow(), otherRow);

    // The uninstall button of Lumen's row, while another row is selected.
    ASSERT_TRUE(opens([&] { page->oneAppRemove(lumenRow); }));
    const RelatedFilesOutlineModel* outline = window->outlineModel();
    ASSERT_EQ(outline->rowCount(), 1);
    EXPECT_EQ(outline->index(0, RelatedFilesOutlineModel::NameColumn).data().toString(), "Lumen Notes");
    EXPECT_EQ(outline->rowCount(outline->index(0, 0)), 4);
    // Read now, because the closing message has to name this same size and the window is gone by
    // then.
    const QString groupSize = outline->index(0, RelatedFilesOutlineModel::SizeColumn).data().toString();
    EXPECT_TRUE(window->outlineView()->isExpanded(outline->index(0, 0)));

    click(window->uninstallButton());
    // The window hides at the click, while the deletion starts later, hence the wait on the next
    // line.
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(spinUntil([&] { return deletion->shows == 1; }, 5000));
    // Four items, so each report adds 100 / 4.
    EXPECT_EQ(deletion->percents, (QList<int>{25, 50, 75, 100}));
    EXPECT_EQ(deletion->label, "Velmora已成功删除所选应用程序和所有相关文件。释放" + groupSize + "磁盘空间。");
    // One uninstall adds one to the counter, however many files went with it.
    EXPECT_EQ(usage().value("app_uninstall").toInt(), 1);

    // A record that is no longer shown has row -1.
    EXPECT_EQ(page->lists().rowOf(lumen), -1);
    EXPECT_TRUE(page->lists().rowOf(record(other)) >= 0);
    EXPECT_EQ(page->lists().showListArr().size(), 3);
    // The title and the label under the list count what is left.
    EXPECT_EQ(page->tableModel()->nameColumnTitle(), "   应用程序（总数：3项）");
    EXPECT_EQ(shownText(page->selectCountLabel()), "总共: 3项");
    EXPECT_FALSE(exists(home.file("Applications/Lumen Notes.app")));
    EXPECT_FALSE(exists(home.file("Library/Caches/com.lumenworks.notes")));
    EXPECT_FALSE(exists(home.file("Library/Application Support/Lumen Notes")));
    EXPECT_TRUE(exists(home.file("Library/Caches/io.quillpad.mac")));
    EXPECT_TRUE(exists(home.file("Applications/Quillpad.app")));
}

TEST_F(UninstallPageTest, AnApplicationThatCouldNotBeRemovedStaysListedAndTheMessageSaysSo)
{
    openPage();
    const YbAppItemPtr lumen = record("Lumen Notes");
    // Only the bundle is kept back; its three other items are really removed.
    deletion->failPaths = {lumen->path};
    clickCell(int(page->lists().rowOf(lumen)), UninstallTableModel::CheckBoxColumn);
    ASSERT_TRUE(opens([&] { click(page->uninstallButton()); }));
    click(window->uninstallButton());
    ASSERT_TRUE(spinUntil([&] { return deletion->shows == 1; }, 5000));
    // Only what went is counted as freed: 3000 + 100 + 2000 = 5100 bytes, and 5100 / 1024 is 4.98
    // KB. The message also names the one item left over.
    EXPECT_EQ(deletion->label, "Velmora已删除所选应用程序的部分文件，另有1项未能删除。释放4.98 KB磁盘空间。");
    EXPECT_EQ(page->lists().rowOf(lumen) >= 0, true);
    // The application stays in the list, but its tick is taken away.
    EXPECT_TRUE(page->lists().chosenList().isEmpty());
    EXPECT_TRUE(exists(lumen->path));
    EXPECT_FALSE(exists(home.file("Library/Caches/com.lumenworks.notes")));
}

TEST_F(UninstallPageTest, RefreshingTheWidgetsLeavesTheApplicationsToBeSized)
{
    // Closed before the page exists, so that no search can slip through before the refresh.
    latch.set(false); // every related-files search waits: two run, two wait in the queue
    page = std::make_unique<UninstallViewController>(services());
    page->getView()->show();
    ASSERT_TRUE(spinUntil([this] { return !page->isScan(); }));
    click(page->segmentButton(UninstallLists::WidgetsTab));
    // This refresh concerns the widgets and must not drop the searches still waiting for the
    // applications.
    click(page->refButton());
    EXPECT_EQ(names(page->lists().showListArr()), QStringList{"Clock.wdgt"});
    latch.set(true);
    // allSized looks at the applications although the widgets are shown, so it notices a size that
    // never arrives.
    EXPECT_TRUE(spinUntil([this] { return allSized(); }, 5000));
}

TEST_F(UninstallPageTest, ThePageGoesAtOnceWhileTheSearchesItStartedStillRun)
{
    latch.set(false); // every related-files search waits
    page = std::make_unique<UninstallViewController>(services());
    page->getView()->show();
    // Waits until two searches are really inside the latch; before that the page would have
    // nothing under way to leave behind.
    ASSERT_TRUE(spinUntil([this] { return !page->isScan() && latch.held() == 2; }));
    page.reset();
    // The two searches under way were left to end on their own: the page did not wait for them.
    EXPECT_EQ(latch.held(), 2);
}

TEST_F(UninstallPageTest, TheWindowChecksGroupsAndItemsAndCancelLeavesThePageAlone)
{
    openPage();
    click(page->selectAllBut());
    ASSERT_TRUE(opens([&] { click(page->uninstallButton()); }));
    RelatedFilesOutlineModel* outline = window->outlineModel();
    ASSERT_EQ(outline->rowCount(), 4);
    // Lumen Notes' group, open, with its four items.
    int lumen = 0;
    // Looks the group up by name, so the test does not depend on the order of the groups.
    while (lumen < 4 && outline->index(lumen, 0).data().toString() != "Lumen Notes")
        ++lumen;
    ASSERT_LT(lumen, 4);
    // A row in a closed group has no rectangle on the screen, and clickBox needs one to aim at.
    window->outlineView()->expand(outline->index(lumen, 0));
    const QModelIndex firstItem = outline->index(0, RelatedFilesOutlineModel::CheckBoxColumn, outline->index(lumen, 0));

    auto clickBox = [&](const QModelIndex& index) {
        const QRect rect = window->outlineView()->visualRect(index);
        CheckButtonCell::changeVlaue();
        click(window->outlineView()->viewport(), QPoint(30, rect.top() + 20));
    };
    auto groupImage = [&] {
        return outline->index(lumen, RelatedFilesOutlineModel::CheckBoxColumn)
            .data(RelatedFilesOutlineModel::ImageNameRole)
            .toString();
    };
    EXPECT_EQ(groupImage(), "checkbox-checked");
    // One item of four is off, so the group is neither checked nor clear.
    clickBox(firstItem);
    EXPECT_EQ(groupImage(), "checkbox-halfchecked");
    // A click on a half-checked group checks all of it; the next click, on the full box, clears
    // it.
    clickBox(outline->index(lumen, RelatedFilesOutlineModel::CheckBoxColumn));
    EXPECT_EQ(groupImage(), "checkbox-checked");
    clickBox(outline->index(lumen, RelatedFilesOutlineModel::CheckBoxColumn));
    EXPECT_EQ(groupImage(), "checkbox-unsel");

    click(window->cancelButton());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(usage().value("app_cancel_uninstall").toInt(), 1);
    EXPECT_EQ(page->lists().showListArr().size(), 4);
    // The boxes cleared in the window were the window's own: the page still has all four
    // applications chosen.
    EXPECT_EQ(page->lists().chosenList().size(), 4);

    // The close box counts nothing.
    ASSERT_TRUE(opens([&] { click(page->uninstallButton()); }));
    window->close();
    EXPECT_EQ(usage().value("app_cancel_uninstall").toInt(), 1);

    // Nothing checked at the delayed start: no deletion, the page unchanged.
    ASSERT_TRUE(opens([&] { click(page->uninstallButton()); }));
    // The window is a new one with its own model, so the earlier pointer must not be used any
    // more.
    outline = window->outlineModel();
    // The groups start checked, so choosing each one once clears it.
    for (int row = 0; row < outline->rowCount(); ++row)
        window->selectRemoveLanguage(outline->index(row, 0));
    // Not usable is a state of its own here: the button is not disabled in Qt's sense, yet a click
    // on it does nothing.
    EXPECT_FALSE(window->uninstallButton()->isDisabled());
    click(window->uninstallButton()); // not usable: nothing happens
    // Calls the handler past the button's own check, to reach the delayed start with nothing
    // checked.
    window->clickedDeleteBtn();
    // Long enough for the delayed start to have come and gone, so that the zero below means
    // something.
    spinFor(700);
    EXPECT_EQ(deletion->shows, 0);
    EXPECT_TRUE(deletion->handed.isEmpty());
    // The use is counted when the handler is called, so it reads 1 even though nothing was
    // deleted.
    EXPECT_EQ(usage().value("app_uninstall").toInt(), 1);
    EXPECT_EQ(page->lists().showListArr().size(), 4);
}

TEST_F(UninstallPageTest, TheWindowListsWhatIsOnTheDiskWhenItOpens)
{
    openPage();
    const YbAppItemPtr lumen = record("Lumen Notes");
    ASSERT_TRUE(lumen && lumen->relatedFiles);
    ASSERT_EQ(lumen->relatedFiles->size(), 4);
    // Since the scan: a clean took the cache, and the application's data grew.
    ASSERT_TRUE(QDir(home.file("Library/Caches/com.lumenworks.notes")).removeRecursively());
    // The support folder now holds 2000 + 5000 = 7000 bytes, shown as 6.84 KB.
    home.writeFile("Library/Application Support/Lumen Notes/more", QByteArray(5000, 'm'));

    ASSERT_TRUE(opens([&] { page->oneAppRemove(int(page->lists().rowOf(lumen))); }));
    const RelatedFilesOutlineModel* outline = window->outlineModel();
    const QModelIndex group = outline->index(0, 0);
    QStringList items;
    for (int row = 0; row < outline->rowCount(group); ++row)
        items.append(outline->index(row, RelatedFilesOutlineModel::NameColumn, group).data().toString() + " "
                     + outline->index(row, RelatedFilesOutlineModel::SizeColumn, group).data().toString());
    const quint64 bundle = CommUti::sizeOfFileRef(home.file("Applications/Lumen Notes.app"));
    // The cache has no row any more. The bundle and the support folder both read "Lumen Notes", as
    // the bundle is shown without its ending, so the sizes tell them apart. The plist's 100 bytes
    // round to 0.10 KB.
    EXPECT_EQ(items, (QStringList{"Lumen Notes " + CommUti::convertVolSpace(bundle), "Lumen Notes 6.84 KB",
                                  "com.lumenworks.notes.plist 0.10 KB"}));
    // Opening the window also brings the page's own record up to date: no cache, and the larger
    // folder.
    EXPECT_EQ(lumen->size(), CommUti::convertVolSpace(bundle + 100 + 7000));

    click(window->uninstallButton());
    ASSERT_TRUE(spinUntil([&] { return deletion->shows == 1; }, 5000));
    EXPECT_EQ(deletion->handed.size(), 3);
    // Whole percentages, rounded down: 100 / 3 gives 33, 200 / 3 gives 66, and the last report
    // reaches 100.
    EXPECT_EQ(deletion->percents, (QList<int>{33, 66, 100}));
    EXPECT_TRUE(deletion->label.startsWith("Velmora已成功删除所选应用程序和所有相关文件。")) << qPrintable(deletion->label);
}

TEST_F(UninstallPageTest, AnUninstallSearchesAndMeasuresOffTheMainThread)
{
    latch.set(false); // no application has its related files yet, and every search waits
    page = std::make_unique<UninstallViewController>(services());
    page->getView()->show();
    ASSERT_TRUE(spinUntil([this] { return !page->isScan(); }));

    window = nullptr;
    // Has to return while the latch is closed. A search on this thread would sit in the latch for
    // up to three seconds.
    page->oneAppRemove(0);
    // The page goes on while the search waits: the window opens once it is done.
    EXPECT_TRUE(window.isNull());
    // Lets events through for a while, so a window that was merely queued for opening would show
    // itself.
    spinFor(100);
    EXPECT_TRUE(window.isNull());
    latch.set(true);
    ASSERT_TRUE(spinUntil([this] { return !window.isNull(); }, 5000));
    // The bundle at least must be there, which shows that the window waited for the search's
    // result.
    EXPECT_GE(window->outlineModel()->rowCount(window->outlineModel()->index(0, 0)), 1);
}

TEST_F(UninstallPageTest, AfterARefreshTheTitleAndTheLabelCountTheRowsFound)
{
    openPage();
    // Added in the second search path, and only after the first scan, so nothing but a new walk
    // can find it.
    writeApp(home, "Desktop/gamma.app", "gamma", "x.gamma", 100);
    click(page->refButton());
    // The rows arrive after the walk; the label follows them.
    EXPECT_TRUE(spinUntil([this] { return shownText(page->selectCountLabel()) == "总共: 5项"; }, 5000));
    EXPECT_EQ(page->lists().showListArr().size(), 5);
    EXPECT_EQ(page->tableModel()->nameColumnTitle(), "   应用程序（总数：5项）");

    click(page->segmentButton(UninstallLists::WidgetsTab));
    home.writeFile("Library/Widgets/Notes.wdgt/Info.plist", QByteArray(10, 'w'));
    click(page->refButton());
    // Checked straight after the click: the widgets are listed within the refresh, while the
    // applications above needed a wait.
    EXPECT_EQ(page->tableModel()->nameColumnTitle(), "   项目（总计：2 项目）");
    EXPECT_EQ(shownText(page->selectCountLabel()), "总共: 2项");
}

TEST_F(UninstallPageTest, SizesAreMeasuredAgainWhenThePageIsShownAfterAnotherPageRemovedFiles)
{
    openPage();
    const YbAppItemPtr lumen = record("Lumen Notes");
    const quint64 bundle = CommUti::sizeOfFileRef(home.file("Applications/Lumen Notes.app"));
    ASSERT_EQ(lumen->size(), CommUti::convertVolSpace(bundle + 3000 + 100 + 2000));
    // One row number serves the whole test, since removing a cache file does not move the rows.
    const int row = int(page->lists().rowOf(lumen));
    const auto shownSize = [&] { return cell(row, UninstallTableModel::SizeColumn).data().toString(); };

    // Another page (the junk cleaner, say) removes the application's cache through the program's
    // deleter while this page is hidden.
    page->getView()->hide();
    // Goes through the program's deleter, which the page's services are built beside, and not
    // through a plain file call. Only Cache.db goes; its folder stays and now adds nothing to the
    // size.
    ASSERT_TRUE(deleterInside(program.deleter()).deleteItemAtPath(home.file("Library/Caches/com.lumenworks.notes/Cache.db")));
    // Showing the page again is what sets off the new measurement; there is no click on refresh.
    page->getView()->show();
    ASSERT_TRUE(spinUntil([&] { return shownSize() == CommUti::convertVolSpace(bundle + 100 + 2000); }, 5000))
        << qPrintable(shownSize());
    EXPECT_EQ(lumen->size(), CommUti::convertVolSpace(bundle + 100 + 2000));
    // An application whose files were not touched keeps its size, with its 500 byte cache.
    EXPECT_EQ(record("Quillpad")->size(), CommUti::convertVolSpace(CommUti::sizeOfFileRef(home.file("Applications/Quillpad.app")) + 500));
}

TEST_F(UninstallPageTest, AfterAnUninstallFromASearchTheListStaysFilteredByTheSearchText)
{
    openPage();
    // The letter occurs in "Notes" and, as a capital, in "Orbit", but in neither "Quillpad" nor
    // "beta".
    type(page->searchBar(), "o");
    EXPECT_EQ(sorted(names(page->lists().showListArr())), (QStringList{"Lumen Notes", "Orbit Player"}));
    const YbAppItemPtr lumen = record("Lumen Notes");
    // Row numbers are those of the filtered list, so the row is asked for while the search is
    // active.
    ASSERT_TRUE(opens([&] { page->oneAppRemove(int(page->lists().rowOf(lumen))); }));
    click(window->uninstallButton());
    ASSERT_TRUE(spinUntil([&] { return deletion->shows == 1; }, 5000));

    EXPECT_EQ(page->searchBar()->text(), "o");
    EXPECT_EQ(names(page->lists().showListArr()), QStringList{"Orbit Player"});
    // The form with the space: the list was filtered again by the search text after the removal.
    EXPECT_EQ(page->tableModel()->nameColumnTitle(), "   应用程序（总数：1 项）");
    EXPECT_EQ(shownText(page->selectCountLabel()), "总共: 1项");
    // Clearing the search shows the rest of the applications again.
    page->searchBar()->clear();
    // clear() is not a keystroke, so the test tells the page of the change itself.
    page->controlTextDidChange(QString());
    EXPECT_EQ(sorted(names(page->lists().showListArr())), (QStringList{"Orbit Player", "Quillpad", "beta"}));
}
