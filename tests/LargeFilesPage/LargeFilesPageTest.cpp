// The large-file page end to end on a fixture folder: scan, refresh, pause, stop, check boxes and
// deletion through the confirmation and the progress window.
#include "LargeFiles/FakeFolderBatchReader.h"
#include "Platform/PlatformFolders.h"
#include "Door/GetAuthorization.h"
#include "Public/UninstallIcon.h"
#include "RightView/Duplicate/DuplicateOutlineModel.h"
#include "RightView/Duplicate/Tool/SimpleNodeData.h"
#include "RightView/LagFiles/LagFileViewController.h"
#include "RightView/LagFiles/Tool/Progress.h"
#include "support/DeleterHarness.h"
#include "support/FakeAlertPresenter.h"
#include "support/QtPrinters.h"
#include "support/RecordingWorkspace.h"
#include "support/SystemBackends.h"
#include "support/UiEvents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Each test writes its files into the harness's temporary home, installs a fake alert presenter if
// it expects alerts, and then builds the page from services(). Scanning there reads the real disk
// through systemFolderReader(), unless a test swaps in a fake reader. The folder chooser, the
// confirmation and the progress window are replaced by lambdas that work on the fixture's members.
class LargeFilesPageTest : public ::testing::Test
{
protected:
    LargeFilesPageTest()
    {
        // This is a static setting that outlives the fixture object, so the destructor sets it
        // again for whatever runs next in the same process.
        PlatformFolders::setResourcesDirectory(QStringLiteral(POMVEX_SOURCE_DIR "/src/Resources"));
        deleter = harness.makeDeleter();
    }
    ~LargeFilesPageTest() override { PlatformFolders::setResourcesDirectory(QString()); }

    // Call this after the test has made its FakeAlertPresenter, because the installed one is
    // looked up here and not when an alert is shown. The lambdas capture the fixture, so the page
    // must not outlive it; a page local to the test body meets that.
    ListFileViewController::Services services()
    {
        ListFileViewController::Services s;
        // Only a raw pointer to the deleter is handed over; the fixture keeps ownership.
        s.controller = Controller::Services::throughDoor(deleter.get());
        // This has to follow the line above, which assigns the whole controller struct and would
        // overwrite the scan part. The temporary home is passed as the home whose system folders
        // are protected, which is how its Library comes to have no check box.
        s.controller.scan = EumeRoot::Services{&systemFolderReader(), 0, sourceSystemFolder(harness.home.path())};
        // The fake the test made before it made the page, if any.
        s.alerts = FakeAlertPresenter::installed();
        s.startFolder = harness.home.path();
        // The member is read at the moment of the call, so a test can change chosenFolder between
        // two presses of the select button.
        s.chooseFolder = [this](QWidget*, const QString&) { return chosenFolder; };
        // Answers at once, inside the call, as if the user had pressed the delete button, and
        // counts how often the question was put.
        s.confirmDelete = [this](QWidget*, MarkSureDeleteWCDelegate* delegate) {
            ++confirmations;
            delegate->deleteFileButtonAction();
        };
        s.showProgress = [this](ProgressWindowController* window) { windows << window; };
        s.tickMs = 20;
        s.removeDelayMs = 0;
        return s;
    }

    // Chooses folder and waits for the scan's end on the page.
    void scanAndWait(LagFileViewController& page, const QString& folder)
    {
        // Must be set before the button action, which gets its folder from the chooseFolder
        // lambda.
        chosenFolder = folder;
        page.listFileVC()->selectFileButtonAction();
        // An ASSERT returns from this helper only. After a failure here the calling test still
        // runs on.
        ASSERT_EQ(page.shownView(), page.listFileVC()->listView());
        // isScan() is also false while a scan is paused, so this wait means "finished" only for a
        // scan that nobody pauses.
        ASSERT_TRUE(spinUntil([&] { return !page.listFileVC()->isScan(); }));
    }

    // Searches depth first, testing a row before the rows under it, and returns its column 0
    // index, or an invalid index when the path is not in the model. Use siblingAtColumn() for
    // other columns. Look the row up again after a reload or a deletion, since a plain QModelIndex
    // does not follow rows that move.
    QModelIndex rowOf(ListFileViewController* screen, const QString& path)
    {
        LagFileOutlineModel* model = screen->model();
        // A std::function rather than auto, because the lambda calls itself through the captured
        // name.
        std::function<QModelIndex(const QModelIndex&)> search = [&](const QModelIndex& parent) -> QModelIndex {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (LagFileOutlineModel::nodeOf(index)->path() == path)
                    return index;
                const QModelIndex below = search(index);
                if (below.isValid())
                    return below;
            }
            return QModelIndex();
        };
        // An invalid index stands for the invisible root, so the search begins with the top-level
        // rows.
        return search(QModelIndex());
    }

    // Gives one "name size" string for each top-level row in the order the model shows them, so
    // one comparison checks names, rounded sizes and sorting together. Rows inside folders are
    // left out.
    QStringList topRows(ListFileViewController* screen)
    {
        QStringList rows;
        LagFileOutlineModel* model = screen->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, LagFileOutlineModel::Name).data().toString() + " "
                    + model->index(row, LagFileOutlineModel::Size).data().toString();
        return rows;
    }

    // Declared before the deleter that is made from it, so it is destroyed after the deleter.
    DeleterHarness harness;
    std::unique_ptr<GetAuthorization> deleter;
    QString chosenFolder;
    int confirmations = 0;
    // QPointer turns null when its window is deleted, so a test can still ask about a window that
    // the page has already disposed of.
    QList<QPointer<ProgressWindowController>> windows;
};

// Sets a file's length without writing its content, which lets a test have files of several
// gigabytes cheaply. Missing parent folders are created first.
void sparse(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

} // namespace

TEST_F(LargeFilesPageTest, ScansTheChosenFolderAndShowsItLargestFirst)
{
    const QString root = harness.home.makeDir("Movies");
    // The LL suffix matters: 3 << 30 does not fit in a 32-bit int.
    sparse(root + "/film.mkv", 3LL << 30);
    sparse(root + "/Series/one.mkv", 700LL << 20);
    sparse(root + "/Series/two.mkv", 900LL << 20);
    harness.home.writeFile("Movies/Viewer.app/Contents/binary", QByteArray(5000, 'b'));
    harness.home.writeFile("Movies/notes.txt", "hello");
    LagFileViewController page(services());
    page.getView();
    EXPECT_EQ(page.getViewID(), 5);
    EXPECT_TRUE(page.isCanClick());
    EXPECT_EQ(page.shownView(), page.listFileVC()->aLoadView());

    // An empty folder is not scanned.
    chosenFolder = harness.home.makeDir("Empty");
    page.listFileVC()->selectFileButtonAction();
    EXPECT_EQ(page.shownView(), page.listFileVC()->aLoadView());

    scanAndWait(page, root);
    ListFileViewController* screen = page.listFileVC();
    EXPECT_EQ(screen->progressLabel()->text(), "100.0%");
    EXPECT_EQ(screen->selectCountLabel()->text(), "已选择:0项");
    // isVisibleTo() asks about the state relative to the page's view, so the answer does not
    // depend on the page itself being on screen.
    EXPECT_FALSE(screen->progressBgView()->isVisibleTo(page.getView()));
    EXPECT_TRUE(screen->selectLabelView()->isVisibleTo(page.getView()));
    EXPECT_FALSE(screen->timerActive());
    // Units step by 1024. Series is the sum of its files, 700 + 900 = 1600 MB, and 1600 / 1024 =
    // 1.56 GB. Viewer.app is 5000 / 1024 = 4.88 KB, and the 5 bytes of notes.txt round down to
    // 0.00 KB but still get a row.
    EXPECT_EQ(topRows(screen), QStringList({"film.mkv 3.00 GB", "Series 1.56 GB", "Viewer.app 4.88 KB", "notes.txt 0.00 KB"}));
    LagFileOutlineModel* model = screen->model();
    EXPECT_EQ(model->rowCount(rowOf(screen, root + "/Series")), 2);
    EXPECT_EQ(model->rowCount(rowOf(screen, root + "/Viewer.app")), 0); // a bundle is one row
    EXPECT_EQ(LagFileOutlineModel::getFileColor(3ULL << 30), QColor(255, 165, 0));
    EXPECT_EQ(model->index(0, LagFileOutlineModel::CheckBox).data(Qt::DecorationRole).isNull(), false);
    EXPECT_FALSE(screen->deleteButton()->isEnabled());
}

// Compares icons by cacheKey(), which copies of one QIcon share. Two icons loaded separately from
// the same picture would have different keys, so equal keys show that both lists took the icon
// from the same place.
TEST_F(LargeFilesPageTest, ItsIconsAreTheOnesTheDuplicateListShowsFromOneCache)
{
    const QString root = harness.home.makeDir("Icons");
    harness.home.writeFile("Icons/notes.txt", "hello");
    harness.home.writeFile("Icons/Drafts/old.txt", "old");
    LagFileViewController page(services());
    page.getView();
    scanAndWait(page, root);
    ListFileViewController* screen = page.listFileVC();
    const auto iconOf = [&](const QString& path) {
        return rowOf(screen, path).siblingAtColumn(LagFileOutlineModel::Name).data(Qt::DecorationRole).value<QIcon>();
    };
    const QIcon text = iconOf(root + "/notes.txt");
    const QIcon folder = iconOf(root + "/Drafts");
    ASSERT_FALSE(text.isNull());
    ASSERT_FALSE(folder.isNull());

    // One cache: the same kind of item shows the very same icon in each list.
    EXPECT_EQ(DuplicateOutlineModel::iconFor(NodeIcon{root + "/notes.txt", QString()}).cacheKey(), text.cacheKey());
    // Here the icon is asked for by extension alone, without a path, and must still be the one
    // found for the real file.
    EXPECT_EQ(DuplicateOutlineModel::iconFor(NodeIcon{QString(), QStringLiteral("txt")}).cacheKey(), text.cacheKey());
    EXPECT_EQ(DuplicateOutlineModel::iconFor(NodeIcon{root + "/Drafts", QString()}).cacheKey(), folder.cacheKey());
    EXPECT_EQ(UninstallIcon::folderIcon().cacheKey(), folder.cacheKey());
}

TEST_F(LargeFilesPageTest, APauseBeforeTheScanHoldsItStopShowsItsOwnCountAndBackEndsAPausedScan)
{
    const QString root = harness.home.makeDir("Big");
    for (int i = 0; i < 3; ++i)
        harness.home.writeFile(QStringLiteral("Big/f%1.bin").arg(i), QByteArray(100 * (i + 1), 'x'));
    LagFileViewController page(services());
    page.getView();
    ListFileViewController* screen = page.listFileVC();
    // The pause is set before the scan: it waits at its first entry.
    screen->pauseButtonAction();
    chosenFolder = root;
    // The first press paused nothing that ran; a scan started now waits on the switch.
    EXPECT_EQ(screen->pauseImage(), "play_normal");
    screen->selectFileButtonAction();
    // Ample time for three tiny files to be listed if the pause did not hold the scan, which gives
    // the two checks below their meaning.
    spinFor(100);
    EXPECT_TRUE(screen->isScan());
    EXPECT_EQ(screen->model()->rowCount(), 0);

    screen->pauseButtonAction(); // continue
    EXPECT_EQ(screen->pauseImage(), "pause_normal");
    // Lets the first scan finish before going back, so the second scan starts from a clean end.
    ASSERT_TRUE(spinUntil([&] { return !screen->isScan(); }));

    // Back and a new scan, paused while it runs, then stopped: the stop text, the nodes stay.
    screen->backButtonAction();
    EXPECT_EQ(page.shownView(), screen->aLoadView());
    EXPECT_EQ(screen->model()->rowCount(), 0);
    // chosenFolder is unchanged, so the same folder is scanned a second time.
    screen->selectFileButtonAction();
    screen->pauseButtonAction();
    // A pause makes isScan() false although the walk has not ended. The walk's own state is
    // eumeRoot()->isRunning(), checked at the end of this test.
    EXPECT_FALSE(screen->isScan());
    EXPECT_EQ(screen->pauseImage(), "play_normal");
    screen->stopScanButtonAction();
    EXPECT_EQ(screen->pauseImage(), "pause_normal");
    // Stopping also lets go of the pause switch. A walk still waiting on it could not otherwise
    // get on to its end.
    EXPECT_FALSE(screen->pauseSwitch()->getProgress());
    // The label is compared character by character: the stop text has an ASCII colon and a space,
    // the text at the end of an unticked scan has the colon without a space, and the text after a
    // tick has a full-width colon.
    EXPECT_EQ(screen->selectCountLabel()->text(), "已选择: 0项");
    EXPECT_FALSE(screen->isScan());
    // The stop shows on the page at once, while the walk ends on its own a little later, hence the
    // wait.
    ASSERT_TRUE(spinUntil([&] { return !screen->controller().eumeRoot()->isRunning(); }));
}

// At first b (20 bytes) stands above a (10 bytes). Adding 100 bytes makes a 110 bytes, or 0.11 KB,
// and moves it from row 1 to row 0. The expansion must move with the folder: if it were kept by
// row number, b would be open afterwards.
TEST_F(LargeFilesPageTest, ExpandedRowsStayExpandedWhileTheTreeIsPublished)
{
    const QString root = harness.home.makeDir("Keep");
    harness.home.writeFile("Keep/a/one.bin", QByteArray(10, 'x'));
    harness.home.writeFile("Keep/b/two.bin", QByteArray(20, 'x'));
    LagFileViewController page(services());
    page.getView();
    scanAndWait(page, root);
    ListFileViewController* screen = page.listFileVC();
    const QModelIndex a = rowOf(screen, root + "/a");
    screen->outline()->expand(a);
    // The file grows and a new scan of the same tree is not needed: a publish reorders the rows.
    FileNodePtr node = screen->model()->sharedNodeOf(a);
    screen->controller().tree()->addToSize(*node, 100);
    screen->reloadTreeList();
    EXPECT_EQ(topRows(screen).first(), QStringLiteral("a 0.11 KB"));
    // The row is looked up anew because the index taken before the reload may no longer point at
    // it.
    EXPECT_TRUE(screen->outline()->isExpanded(rowOf(screen, root + "/a")));
    EXPECT_FALSE(screen->outline()->isExpanded(rowOf(screen, root + "/b")));
}

TEST_F(LargeFilesPageTest, DeletesTheCheckedItemsAndKeepsWhatCouldNotGoMarked)
{
    const QString root = harness.home.makeDir("Downloads");
    harness.home.writeFile("Downloads/old.iso", QByteArray(9000, 'a'));
    harness.home.writeFile("Downloads/keepers/photo.jpg", QByteArray(4000, 'b'));
    harness.home.writeFile("Downloads/keepers/raw.dng", QByteArray(3000, 'c'));
    const QString changed = harness.home.writeFile("Downloads/changing.bin", QByteArray(8000, 'd'));
    // Has to exist before services() runs on the next line, which picks up the installed
    // presenter.
    FakeAlertPresenter alerts({0});
    LagFileViewController page(services());
    page.getView();
    scanAndWait(page, root);
    ListFileViewController* screen = page.listFileVC();
    // Nothing checked: the delete button stays off.
    EXPECT_FALSE(screen->deleteButton()->isEnabled());

    auto check = [&](const QString& path) { screen->clickButtonAction(nullptr, rowOf(screen, path)); };
    check(root + "/old.iso");
    EXPECT_EQ(screen->selectCountLabel()->text(), "已选择：1项");
    // The header's state is 0 for nothing ticked, 2 for some and 1 for every top-level entry that
    // has a box.
    EXPECT_EQ(screen->selectAllButSt(), 2);
    EXPECT_TRUE(screen->deleteButton()->isEnabled());
    check(root + "/changing.bin");
    screen->outline()->expand(rowOf(screen, root + "/keepers"));
    check(root + "/keepers/raw.dng");
    // Three items are ticked: the file inside the partly checked folder counts too.
    EXPECT_EQ(screen->selectCountLabel()->text(), "已选择：3项");
    EXPECT_EQ(screen->selectAllImage(), "checkbox-halfchecked");

    // One checked file is replaced after the scan: the deleter keeps it.
    const QString replacement = harness.home.writeFile("replacement.tmp", QByteArray(8000, 'e'));
    // rename() puts another file at the same path with the same length of 8000 bytes. Path and
    // size therefore cannot reveal the change; the file's identity can. Both paths lie in the
    // temporary home, as rename() works only within one file system.
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(changed).constData()), 0);
    screen->deleteFiles();
    EXPECT_EQ(confirmations, 1);
    // Waits for both conditions, because the checks below need the finished deletion as well as
    // the alert that reports its failures.
    ASSERT_TRUE(spinUntil([&] { return !screen->isDeleting() && !alerts.requests().isEmpty(); }));
    ASSERT_EQ(windows.size(), 1);
    // The progress window may be deleted already or merely hidden; either counts as closed.
    EXPECT_TRUE(windows.first().isNull() || !windows.first()->isVisible());

    EXPECT_FALSE(exists(root + "/old.iso"));
    EXPECT_FALSE(exists(root + "/keepers/raw.dng"));
    EXPECT_TRUE(exists(root + "/keepers/photo.jpg"));
    EXPECT_EQ(alerts.requests().at(0).messageText, "1 个项目无法删除。");
    // The kept file carries its reason after its name, with 8000 / 1024 = 7.81 KB. The folder has
    // lost the 3000 bytes of raw.dng, which leaves 4000 / 1024 = 3.91 KB.
    EXPECT_EQ(topRows(screen), QStringList({"changing.bin（扫描后已更改） 7.81 KB", "keepers 3.91 KB"}));
    // An item that could not be removed loses its tick, so a second press of delete does not take
    // it again unasked.
    EXPECT_EQ(LagFileOutlineModel::nodeOf(rowOf(screen, root + "/changing.bin"))->state(), 0);
    EXPECT_EQ(screen->selectAllButSt(), 0);
    EXPECT_EQ(page.shownView(), screen->listView());

}

TEST_F(LargeFilesPageTest, ABundleChosenStaysAndItsLineSaysTheUninstallerRemovesIt)
{
    // The user's own application bundle: the deleter's rules protect it, and nothing is tried.
    const QString root = harness.home.makeDir("Downloads");
    // writeFile() returns the path of the file written, so this is the binary inside the bundle.
    // Checking that it exists later shows that the bundle's content was left alone, not just its
    // folder.
    const QString bundle = harness.home.writeFile("Downloads/Viewer.app/Contents/MacOS/Viewer", QByteArray(6000, 'v'));
    harness.home.writeFile("Downloads/old.iso", QByteArray(9000, 'a'));
    FakeAlertPresenter alerts({0});
    LagFileViewController page(services());
    page.getView();
    scanAndWait(page, root);
    ListFileViewController* screen = page.listFileVC();
    screen->clickButtonAction(nullptr, rowOf(screen, root + "/Viewer.app"));
    screen->clickButtonAction(nullptr, rowOf(screen, root + "/old.iso"));
    screen->deleteFiles();
    ASSERT_TRUE(spinUntil([&] { return !screen->isDeleting() && !alerts.requests().isEmpty(); }));

    EXPECT_FALSE(exists(root + "/old.iso"));
    EXPECT_TRUE(exists(bundle));
    EXPECT_EQ(alerts.requests().at(0).messageText, "1 个项目无法删除。");
    // The alert gives the full path and the reason, and the row shows the same reason in brackets
    // after the name. The other ticked item, old.iso, is still deleted: one refusal does not stop
    // the rest.
    EXPECT_EQ(alerts.requests().at(0).informativeText,
              root + "/Viewer.app：应用程序包及其内容受保护，请用“软件卸载”删除应用程序");
    EXPECT_EQ(topRows(screen), QStringList({"Viewer.app（应用程序包及其内容受保护，请用“软件卸载”删除应用程序） 5.86 KB"}));
}

TEST_F(LargeFilesPageTest, RemovingEveryEntryReturnsToTheStartView)
{
    const QString root = harness.home.makeDir("Old");
    harness.home.writeFile("Old/a.bin", QByteArray(100, 'a'));
    harness.home.writeFile("Old/sub/b.bin", QByteArray(50, 'b'));
    FakeAlertPresenter alerts;
    LagFileViewController page(services());
    page.getView();
    scanAndWait(page, root);
    ListFileViewController* screen = page.listFileVC();
    screen->setAllSelectOrNoSelect();
    EXPECT_EQ(screen->selectAllButSt(), 1);
    // Two, not three: a ticked folder counts as one item, and b.bin goes with it.
    EXPECT_EQ(screen->selectCountLabel()->text(), "已选择：2项");
    screen->deleteFiles();
    // The return to the start view is the last visible effect of the deletion, so it serves as the
    // end signal. No alert can be waited for here, as nothing fails.
    ASSERT_TRUE(spinUntil([&] { return page.shownView() == screen->aLoadView(); }));
    EXPECT_FALSE(exists(root + "/a.bin"));
    EXPECT_FALSE(exists(root + "/sub"));
    EXPECT_TRUE(alerts.requests().isEmpty());
    EXPECT_EQ(screen->model()->rowCount(), 0);
}

TEST_F(LargeFilesPageTest, SystemRowsShowNoBoxAndTakeNoClick)
{
    // The whole disk is never scanned by a test: a system path is given to the tree by hand.
    const QString root = harness.home.makeDir("Sys");
    harness.home.writeFile("Sys/x.bin", "x");
    LagFileViewController page(services());
    page.getView();
    scanAndWait(page, root);
    ListFileViewController* screen = page.listFileVC();
    // The tree of "/" has "/usr" at its top.
    auto systemTree = std::make_shared<FileNodeTree>("/", sourceSystemFolder(harness.home.path()));
    // Added under the root "/", the entry gets the path "/usr", which the system-folder rule given
    // to the tree recognises. Nothing on the real disk is read for it.
    systemTree->addChild(systemTree->root(), "usr", true, 0, ItemIdentity{});
    screen->model()->setTree(systemTree);
    const QModelIndex usr = screen->model()->index(0, 0);
    ASSERT_TRUE(usr.isValid());
    EXPECT_EQ(LagFileOutlineModel::nodeOf(usr)->path(), "/usr");
    EXPECT_TRUE(usr.data(Qt::DecorationRole).isNull());
    // The click must be refused by the page itself; having no box drawn would not prevent the
    // call.
    screen->clickButtonAction(nullptr, usr);
    EXPECT_EQ(LagFileOutlineModel::nodeOf(usr)->state(), 0);
}

TEST_F(LargeFilesPageTest, AScanPausedWhenThePageGoesIsLetGoAndEnds)
{
    const QString root = harness.home.makeDir("Paused");
    harness.home.writeFile("Paused/a.bin", "a");
    // Both pointers are held outside the inner block, so the scan and its pause switch can still
    // be examined once the page is destroyed.
    std::shared_ptr<EumeRoot> scan;
    std::shared_ptr<Progress> pause;
    {
        LagFileViewController page(services());
        page.getView();
        pause = page.listFileVC()->pauseSwitch();
        pause->setIsScanPause(true);
        chosenFolder = root;
        page.listFileVC()->selectFileButtonAction();
        scan = page.listFileVC()->controller().eumeRoot();
        // Running once its thread has started (later on a loaded machine), and held by the pause.
        ASSERT_TRUE(spinUntil([&] { return scan->isRunning(); }, 5000));
        spinFor(50);
        // With a single small file to list, a scan still running after this time is one held by
        // the pause.
        ASSERT_TRUE(scan->isRunning());
    }
    // Destroying the page has to release the switch as well as ask for the stop; a scan left
    // waiting on the pause would keep its thread alive. isStopScan() below tells that the scan was
    // told to stop and did not simply run to its end.
    EXPECT_FALSE(pause->getProgress());
    ASSERT_TRUE(spinUntil([&] { return !scan->isRunning(); }, 5000));
    EXPECT_TRUE(scan->isStopScan());
}

TEST_F(LargeFilesPageTest, PausingMakesTheBoxesAndTheDeleteButtonUsableAndContinuingLocksThemAgain)
{
    FakeFolderBatchReader reader;
    reader.folder("/r", {{"a.bin", false, 5}, {"sub", true}});
    reader.folder("/r/sub", {{"x", false, 1}});
    // Atomic because the reader's hook and the test body use these flags from different threads.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    reader.onOpen = [&](const QByteArray& path) {
        if (path != "/r/sub")
            return;
        held = true;
        // The scan cannot get past this folder until the test sets release.
        while (!release)
            usleep(1000);
    };
    ListFileViewController::Services s = services();
    s.controller.scan.reader = &reader;
    ListFileViewController screen(s);
    QWidget parent;
    screen.loadView(&parent);
    // Starts the scan directly instead of through the chooser, since "/r" exists only in the fake
    // reader.
    screen.getRootNodeListWithPath(QStringLiteral("/r"));
    screen.showDetailPage();
    ASSERT_TRUE(spinUntil([&] { return held.load(); }));
    // The file listed before the folder is in the tree (another walker may have added it).
    ASSERT_TRUE(spinUntil([&] {
        screen.reloadTreeList();
        return screen.model()->rowCount() == 2;
    }));
    screen.pauseButtonAction();
    EXPECT_FALSE(screen.isScan());
    EXPECT_EQ(screen.pauseImage(), "play_normal");
    // The walk may now leave the hook, but the pause set just before still holds it, so the boxes
    // stay usable.
    release = true;
    screen.reloadTreeList();
    ASSERT_EQ(screen.model()->rowCount(), 2);
    // a.bin has 5 bytes and sub at most 1, so the file is in row 0 whether or not sub has been
    // read yet.
    const QModelIndex a = screen.model()->index(0, 0);
    ASSERT_EQ(LagFileOutlineModel::nodeOf(a)->name(), "a.bin");
    screen.clickButtonAction(nullptr, a);
    EXPECT_EQ(LagFileOutlineModel::nodeOf(a)->state(), 1);
    EXPECT_TRUE(screen.deleteButton()->isEnabled());

    screen.pauseButtonAction();
    EXPECT_TRUE(screen.isScan());
    EXPECT_EQ(screen.pauseImage(), "pause_normal");
    // The button goes off although a.bin is still ticked: a running scan locks it whatever is
    // selected.
    EXPECT_FALSE(screen.deleteButton()->isEnabled());
    screen.clickButtonAction(nullptr, screen.model()->index(1, 0));
    // The row's state stays 0 because clicks on boxes are ignored while the scan runs.
    EXPECT_EQ(LagFileOutlineModel::nodeOf(screen.model()->index(1, 0))->state(), 0);
    ASSERT_TRUE(spinUntil([&] { return !screen.isScan(); }));
    // The file ticked while paused is still ticked when the scan ends: the strip says so and the
    // delete button takes it.
    EXPECT_EQ(LagFileOutlineModel::nodeOf(rowOf(&screen, "/r/a.bin"))->state(), 1);
    EXPECT_EQ(screen.selectCountLabel()->text(), "已选择：1项");
    EXPECT_TRUE(screen.deleteButton()->isEnabled());
}

TEST_F(LargeFilesPageTest, TheCountTellsHowManyItemsAreTicked)
{
    const QString root = harness.home.makeDir("Count");
    harness.home.writeFile("Count/a.bin", QByteArray(900, 'a'));
    harness.home.writeFile("Count/box/one.bin", QByteArray(500, 'b'));
    harness.home.writeFile("Count/box/two.bin", QByteArray(400, 'c'));
    harness.home.writeFile("Count/box/deeper/three.bin", QByteArray(300, 'd'));
    LagFileViewController page(services());
    page.getView();
    scanAndWait(page, root);
    ListFileViewController* screen = page.listFileVC();
    auto tick = [&](const QString& path) { screen->clickButtonAction(nullptr, rowOf(screen, path)); };
    screen->outline()->expand(rowOf(screen, root + "/box"));
    tick(root + "/box/one.bin");
    EXPECT_EQ(screen->selectCountLabel()->text(), "已选择：1项");
    EXPECT_TRUE(screen->deleteButton()->isEnabled());
    tick(root + "/box/two.bin");
    tick(root + "/box/deeper");
    // Every child of box is now ticked, yet the count is 3 and not 1: a folder that holds a
    // sub-folder does not become fully checked through its children, so each ticked child counts
    // by itself.
    EXPECT_EQ(screen->selectCountLabel()->text(), "已选择：3项");
    tick(root + "/a.bin");
    EXPECT_EQ(screen->selectCountLabel()->text(), "已选择：4项");
    tick(root + "/box/one.bin");
    // A click on a ticked box clears it, which takes the count from 4 back to 3.
    EXPECT_EQ(screen->selectCountLabel()->text(), "已选择：3项");
}

TEST_F(LargeFilesPageTest, AHomeScanShowsTheLibraryWithoutABoxAndDeletingTheRestLeavesItWhole)
{
    // The scan of the home: its Library has no box, select-all leaves it, and deleting what was
    // selected leaves it and everything in it.
    harness.home.writeFile("Library/Preferences/com.example.plist", QByteArray(3000, 'p'));
    harness.home.writeFile("Library/Keychains/login.keychain-db", QByteArray(5000, 'k'));
    harness.home.writeFile("Movies/film.mkv", QByteArray(8000, 'm'));
    harness.home.writeFile("notes.txt", QByteArray(100, 'n'));
    FakeAlertPresenter alerts;
    LagFileViewController page(services());
    page.getView();
    scanAndWait(page, harness.home.path());
    ListFileViewController* screen = page.listFileVC();
    const QModelIndex library = rowOf(screen, harness.home.file("Library"));
    ASSERT_TRUE(library.isValid());
    EXPECT_TRUE(screen->model()->index(library.row(), LagFileOutlineModel::CheckBox).data(Qt::DecorationRole).isNull());
    EXPECT_FALSE(screen->model()->index(rowOf(screen, harness.home.file("Movies")).row(), LagFileOutlineModel::CheckBox)
                     .data(Qt::DecorationRole)
                     .isNull());

    // Every box at the top is checked: the header box shows it, and a second press clears them.
    screen->setAllSelectOrNoSelect();
    EXPECT_EQ(screen->selectAllImage(), "checkbox-checked");
    // Movies and notes.txt. The Library has no box, so it is neither counted nor needed for the
    // header to show "all".
    EXPECT_EQ(screen->selectCountLabel()->text(), "已选择：2项");
    screen->setAllSelectOrNoSelect();
    EXPECT_EQ(screen->selectAllImage(), "checkbox-unsel");
    EXPECT_EQ(screen->selectCountLabel()->text(), "已选择：0项");
    EXPECT_FALSE(screen->deleteButton()->isEnabled());

    // Entered, the Library's content can be checked one by one.
    screen->outline()->expand(rowOf(screen, harness.home.file("Library")));
    screen->clickButtonAction(nullptr, rowOf(screen, harness.home.file("Library/Preferences")));
    EXPECT_EQ(screen->selectCountLabel()->text(), "已选择：1项");
    // The second click unticks Preferences again. Left ticked, it would be deleted along with the
    // rest and the checks on the Library's content below would fail.
    screen->clickButtonAction(nullptr, rowOf(screen, harness.home.file("Library/Preferences")));
    screen->setAllSelectOrNoSelect();
    screen->deleteFiles();
    // No alert is expected, so the end is recognised by the delete button going off once nothing
    // is ticked.
    ASSERT_TRUE(spinUntil([&] { return !screen->isDeleting() && !screen->deleteButton()->isEnabled(); }));
    EXPECT_FALSE(exists(harness.home.file("Movies")));
    EXPECT_FALSE(exists(harness.home.file("notes.txt")));
    EXPECT_EQ(TempHome::readFileAt(harness.home.file("Library/Keychains/login.keychain-db")), QByteArray(5000, 'k'));
    EXPECT_TRUE(exists(harness.home.file("Library/Preferences/com.example.plist")));
    // The Library's size is unchanged at 3000 + 5000 bytes, and 8000 / 1024 = 7.81 KB.
    EXPECT_EQ(topRows(screen), QStringList({"Library 7.81 KB"}));
}

TEST_F(LargeFilesPageTest, AFolderRemovedInPartShowsWhatIsLeftAndSaysItWasNotRemovedEntirely)
{
    const QString root = harness.home.makeDir("Part");
    harness.home.writeFile("Part/keepers/photo.jpg", QByteArray(4000, 'b'));
    const QString stays = harness.home.writeFile("Part/keepers/raw.dng", QByteArray(3000, 'c'));
    harness.home.writeFile("Part/other.bin", QByteArray(100, 'o'));
    FakeAlertPresenter alerts({0});
    ListFileViewController::Services s = services();
    // A removal that takes the photo and then fails, as one stopped by a file it may not remove.
    s.controller.remove = [&](const ListedItem&, Error*) {
        // Changes the disk and then reports failure, so the page has to read the folder again to
        // learn what is left; the outcome alone does not say.
        QFile::remove(harness.home.file("Part/keepers/photo.jpg"));
        return RemovalOutcome::Failed;
    };
    LagFileViewController page(s);
    page.getView();
    scanAndWait(page, root);
    ListFileViewController* screen = page.listFileVC();
    EXPECT_EQ(topRows(screen), QStringList({"keepers 6.84 KB", "other.bin 0.10 KB"}));
    screen->outline()->expand(rowOf(screen, root + "/keepers"));
    screen->clickButtonAction(nullptr, rowOf(screen, root + "/keepers"));
    screen->deleteFiles();
    ASSERT_TRUE(spinUntil([&] { return !screen->isDeleting() && !alerts.requests().isEmpty(); }));
    // The folder falls from 4000 + 3000 bytes (6.84 KB) to the 3000 bytes of raw.dng, which is
    // 2.93 KB. The untouched other.bin keeps its row as it was.
    EXPECT_EQ(topRows(screen), QStringList({"keepers（未能完全删除） 2.93 KB", "other.bin 0.10 KB"}));
    const QModelIndex keepers = rowOf(screen, root + "/keepers");
    ASSERT_EQ(screen->model()->rowCount(keepers), 1);
    EXPECT_EQ(LagFileOutlineModel::nodeOf(screen->model()->index(0, 0, keepers))->path(), stays);
    EXPECT_EQ(alerts.requests().at(0).messageText, "1 个项目无法删除。");
    EXPECT_EQ(alerts.requests().at(0).informativeText, root + "/keepers：未能完全删除");
}

// Builds the page from AppServices instead of the fixture's services(), so it covers the path that
// carries the folder reader and the workspace down to the screen. The paths exist only in the fake
// reader, so any row shown proves that this reader was used.
TEST_F(LargeFilesPageTest, ThePageScansAndShowsThroughTheServicesItIsBuiltFrom)
{
    FakeFolderBatchReader reader;
    reader.folder("/r", {{"clip.mov", false, 70}, {"docs", true}});
    reader.folder("/r/docs", {{"a.txt", false, 5}});
    RecordingWorkspace workspace;
    AppServices app;
    app.folderReader = &reader;
    app.workspace = &workspace;
    LagFileViewController page(app);
    page.getView();
    ListFileViewController* screen = page.listFileVC();
    screen->getRootNodeListWithPath(QStringLiteral("/r"));
    screen->showDetailPage();
    ASSERT_TRUE(spinUntil([&] { return !screen->isScan(); }));
    EXPECT_EQ(topRows(screen), QStringList({"clip.mov 0.07 KB", "docs 0.00 KB"}));

    const QModelIndex clip = rowOf(screen, "/r/clip.mov");
    const QModelIndex docs = rowOf(screen, "/r/docs");
    // Showing an item in the file manager works for files and folders alike, so both paths are
    // expected in selectedFiles(). The preview goes to openedFiles(), which must hold the file
    // alone.
    screen->rowButtonClicked(clip.siblingAtColumn(LagFileOutlineModel::OpenFinder));
    screen->rowButtonClicked(docs.siblingAtColumn(LagFileOutlineModel::OpenFinder));
    screen->rowButtonClicked(clip.siblingAtColumn(LagFileOutlineModel::Pareview));
    screen->rowButtonClicked(docs.siblingAtColumn(LagFileOutlineModel::Pareview)); // a folder has no preview
    EXPECT_EQ(workspace.selectedFiles(), QStringList({"/r/clip.mov", "/r/docs"}));
    EXPECT_EQ(workspace.openedFiles(), QStringList({"/r/clip.mov"}));
}
