// The duplicate page end to end on a fixture folder: search, result, choice and deletion.
#include "Program/ProgramServices.h"
#include "Door/GetAuthorization.h"
#include "Public/TemplateImage.h"
#include "RightView/Duplicate/DuplicatePathCell.h"
#include "RightView/Duplicate/DuplicateViewController.h"
#include "Public/MarkSureDeleteWC.h"
#include "support/FakeAlertPresenter.h"
#include "support/FakeScanFileSystem.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"
#include "support/UiEvents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <unistd.h>

namespace {

// A file system whose folder listings wait while the gate is closed, so a search can be held
// running.
class GatedFileSystem : public FakeScanFileSystem
{
public:
    // Holds the calling worker until open() is called, then lists as the base class does. A call
    // that arrives after the gate was opened passes straight through, because the wait tests
    // m_open before it sleeps.
    bool listFolder(const QByteArray& path, std::vector<ScanEntry>& entries, int* errorCode) override
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        --m_waiting;
        // The lock covers only the gate's own state; it is let go before the listing so that other
        // threads can use the gate meanwhile.
        lock.unlock();
        return FakeScanFileSystem::listFolder(path, entries, errorCode);
    }
    // Opens the gate for good: nothing sets m_open back to false, so later searches on this tree
    // are not held. All waiters are woken, since more than one listing may be held.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Lets the main thread find out that a worker has really arrived in listFolder, rather than
    // guess it from elapsed time.
    bool someoneWaits()
    {
        std::lock_guard lock(m_mutex);
        return m_waiting > 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_waiting = 0;
};

// Gives each test its own home folder, program services and recorded answers. The hooks made by
// services() capture this fixture and read its members when they are called, so a test may set
// chosenFolder or confirmDeletion after taking the services, but a page must not outlive the
// fixture.
class DuplicatePageTest : public ::testing::Test
{
protected:
    // Builds services that search and delete real files in the fixture home, with the folder
    // chooser and the confirmation window replaced by scripted answers. The delays are zero and
    // the polling short, so that waiting tests end soon.
    SameFileDeleteViewController::Services services()
    {
        SameFileDeleteViewController::Services s;
        s.homeFolder = home.path();
        s.alerts = &alerts;
        // The hook makes a new front end on every call, so one search shares none with the search
        // before it.
        s.makeFrontEnd = [this] { return std::make_shared<DuplicateFilesOpt>(duplicateFind::Services::from(program.services())); };
        s.deletionServices = [this] {
            DuplicateDeletion::Services d;
            d.fileSystem = &systemScanFiles();
            d.remove = [this](const ListedItem& item, Error*) {
                // The path is noted before the unlink, so removed lists attempts, failed ones
                // included. A file that the deletion refuses beforehand never gets here and is
                // missing from the list.
                removed << item.displayPath();
                return ::unlink(item.path.constData()) == 0 ? RemovalOutcome::Removed : RemovalOutcome::Failed;
            };
            return d;
        };
        s.chooseFolder = [this](QWidget*, const QString&) { return chosenFolder; };
        s.confirmDelete = [this](QWidget*, MarkSureDeleteWCDelegate* delegate) {
            // Counted before the answer is looked at, so a cancelled confirmation counts too. A
            // confirmed one calls the delegate at once, within removeBtnClicked, with no window
            // shown.
            ++confirmations;
            if (confirmDeletion)
                delegate->deleteFileButtonAction();
        };
        s.usage = program.services().usage;
        s.notifications = program.services().notifications;
        s.pollMs = 10;
        s.detailDelayMs = 0;
        s.stopDelayMs = 0;
        s.removeDelayMs = 0;
        return s;
    }

    // Starts a search of folder as a drop would and waits for the result view.
    void searchAndWait(DuplicateViewController& page, const QString& folder)
    {
        // The ASSERT below returns from this helper only, so a test goes on after a timeout with
        // the failure recorded.
        page.sameFileDeleteVC()->viewDragAction(folder);
        ASSERT_TRUE(spinUntil([&] { return page.shownView() == page.sameFileDeleteVC()->detailView(); }));
    }

    // Members are built in this order and destroyed in reverse, so the home folder exists before
    // the program services are made and outlives them.
    TempHome home;
    ProgramServices program;
    InstalledAlertPresenter alerts; // the test's FakeAlertPresenter answers
    QString chosenFolder;
    bool confirmDeletion = true;
    int confirmations = 0;
    QStringList removed;
};

// Finds the first group with this name, or answers nullptr. The pointer is borrowed from the
// result's tree, so it must not be used once that tree is replaced. The cast relies on the groups
// being SimpleTreeNode objects.
SimpleTreeNode* groupNamed(const DuplicateResult& result, const QString& name)
{
    for (const TreeNodePtr& group : result.allTreeNode()->children())
        if (SimpleTreeNode::dataOf(group.get()).name == name)
            return static_cast<SimpleTreeNode*>(group.get());
    return nullptr;
}

} // namespace

TEST_F(DuplicatePageTest, FindsGroupsAndShowsThemByCategory)
{
    home.writeFile("Documents/report.pdf", QByteArray(5000, 'r'));
    home.writeFile("Downloads/report.pdf", QByteArray(5000, 'r'));
    home.writeFile("Desktop/photo.jpg", QByteArray(3000, 'p'));
    home.writeFile("Documents/photo copy.jpg", QByteArray(3000, 'p'));
    // Same size as the two photos but other bytes, so it must not join their group. The photo
    // copies have different names, which shows that the content decides.
    home.writeFile("Documents/other.jpg", QByteArray(3000, 'q'));
    home.writeFile(".hidden/report.pdf", QByteArray(5000, 'r'));
    DuplicateViewController page(services());
    page.getView();
    EXPECT_TRUE(page.isCanClick());
    EXPECT_EQ(page.getViewID(), 4);
    EXPECT_EQ(page.shownView(), page.sameFileDeleteVC()->fristView());

    chosenFolder = home.path();
    page.sameFileDeleteVC()->clickScanBtn();
    EXPECT_EQ(page.shownView(), page.sameFileDeleteVC()->progressageView());
    ASSERT_TRUE(spinUntil([&] { return page.shownView() == page.sameFileDeleteVC()->detailView(); }));
    SameFileDeleteViewController* screen = page.sameFileDeleteVC();
    const QString folder = QFileInfo(home.path()).fileName();
    // The summary counts copies, not groups: two reports and two photos make 4 files in 2 groups.
    EXPECT_EQ(screen->summaryText(), QString("“%1”中有4个文件, 在全部中选择了0个文件.").arg(folder));
    EXPECT_EQ(screen->result().allTreeNode()->numberOfChildren(), 2); // the hidden copy stays out
    EXPECT_EQ(screen->model()->rowCount(), 2);
    EXPECT_TRUE(screen->duplicateScaned());

    screen->segmentSelect(5); // Pictures
    EXPECT_EQ(screen->summaryText(), "“Pictures”中有2个文件, 在全部中选择了0个文件.");
    // The size covers both copies: 2 x 3000 = 6000 bytes, and 6000 / 1024 gives 5.86. For the
    // reports below, 10000 / 1024 gives 9.77.
    EXPECT_EQ(screen->allViewArr().at(5)->sizeText(), "5.86 KB");
    EXPECT_EQ(screen->allViewArr().at(1)->sizeText(), "9.77 KB");
    EXPECT_EQ(screen->allViewArr().at(2)->sizeText(), "0.0KB");
}

TEST_F(DuplicatePageTest, TheLastCopyNeedsConfirmationAndDeletionKeepsAChangedFile)
{
    const QString a = home.writeFile("a/notes.txt", "same words");
    const QString b = home.writeFile("b/notes.txt", "same words");
    const QString c = home.writeFile("c/notes.txt", "same words");
    const QString x = home.writeFile("a/x.bin", "xx");
    const QString y = home.writeFile("b/x.bin", "xx");
    DuplicateViewController page(services());
    page.getView();
    searchAndWait(page, home.path());
    SameFileDeleteViewController* screen = page.sameFileDeleteVC();
    DuplicateResult& result = screen->result();
    SimpleTreeNode* notes = groupNamed(result, "notes.txt");
    SimpleTreeNode* pair = groupNamed(result, "x.bin");
    ASSERT_TRUE(notes && pair);

    // Checking both copies of x.bin asks first; "取消" leaves the second unchecked.
    FakeAlertPresenter alerts({1, 0});
    // Clicks the check box of a node by way of its model index, as the view would report it. The
    // presenter above holds two answers for the questions these clicks raise: 1 for the first and
    // 0 for the second.
    auto clickRow = [&](const TreeNode* node) {
        screen->clickButtonAction(nullptr, screen->model()->indexOf(node, 0));
    };
    // The first copy is checked without a question, since another one remains. The second would
    // leave none, so it asks; answer 1 keeps the count at 1/2, and the next click on it gets
    // answer 0 and reaches 2/2.
    clickRow(pair->childAtIndex(0).get());
    clickRow(pair->childAtIndex(1).get());
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_EQ(alerts.requests().at(0).messageText, "您确定要删除所有重复文件吗？");
    EXPECT_EQ(pair->data().showSelectNumStr, "1/2");
    clickRow(pair->childAtIndex(1).get());
    EXPECT_EQ(pair->data().showSelectNumStr, "2/2");
    clickRow(notes); // a group click checks all but the last
    EXPECT_EQ(notes->data().showSelectNumStr, "2/3");
    EXPECT_TRUE(screen->removeButton()->isEnabled());
    // Two copies of x.bin and two of the three notes are checked, which makes 4.
    EXPECT_TRUE(screen->summaryText().endsWith("在全部中选择了4个文件."));

    // One of the notes changes after the scan.
    const QString changed = SimpleTreeNode::dataOf(notes->childAtIndex(0).get()).name;
    {
        // The block closes the file, so the new bytes are on the disk before the deletion starts.
        // The new text is 11 bytes long instead of 10, so size and content both differ from what
        // was scanned.
        QFile file(changed);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SAME WORDS!");
    }
    // Has to be in place before the button is clicked, because the closing alert appears while the
    // event loop spins below.
    FakeAlertPresenter endAlert({0});
    screen->removeBtnClicked();
    EXPECT_EQ(confirmations, 1);
    // Waits for both the end of the deletion and its alert, since the checks below read the disk
    // as well as the alert's text.
    ASSERT_TRUE(spinUntil([&] { return !screen->isDeleting() && !endAlert.requests().isEmpty(); }));

    // The changed note and the last x.bin stay; one note and one x.bin went.
    EXPECT_TRUE(exists(changed));
    EXPECT_EQ(removed.size(), 2);
    int left = 0;
    for (const QString& path : {a, b, c})
        left += exists(path) ? 1 : 0;
    // Two of the three notes remain: the changed one, which was checked but refused, and the one
    // the group click left unchecked.
    EXPECT_EQ(left, 2);
    // Both copies were checked and confirmed, and still one is kept. Which one is left open, so
    // the two answers are added up.
    EXPECT_EQ(exists(x) + exists(y), 1);
    EXPECT_EQ(endAlert.requests().at(0).messageText, "某些需要管理员权限的文件无法删除！");
    EXPECT_EQ(screen->lastDeletionReport().size(), 2);
    EXPECT_TRUE(screen->result().allSelectNumArr().empty()); // the shown tree's checks are cleared
}

TEST_F(DuplicatePageTest, ABundleCopyChosenStaysAndItsLineSaysTheUninstallerRemovesIt)
{
    // Two copies of the user's own application: the deleter's rules protect a bundle, and the
    // page says so rather than blaming administrator rights.
    home.writeFile("Apps/Viewer.app/Contents/MacOS/Viewer", QByteArray(6000, 'v'));
    home.writeFile("Backup/Viewer.app/Contents/MacOS/Viewer", QByteArray(6000, 'v'));
    // A second pair in the same run shows that refusing the bundle does not keep an ordinary file
    // from being deleted.
    home.writeFile("Apps/notes.txt", "same words");
    const QString noteCopy = home.writeFile("Backup/notes.txt", "same words");
    SameFileDeleteViewController::Services s = services();
    // Replaces the fixture's unlinking hook with the program's own deletion services, whose rules
    // this test is about. Nothing is noted in removed here, so the outcome is read from the disk.
    s.deletionServices = [this] { return DuplicateDeletion::Services::from(program.services()); };
    DuplicateViewController page(s);
    page.getView();
    searchAndWait(page, home.path());
    SameFileDeleteViewController* screen = page.sameFileDeleteVC();
    SimpleTreeNode* viewer = groupNamed(screen->result(), "Viewer.app");
    SimpleTreeNode* notes = groupNamed(screen->result(), "notes.txt");
    ASSERT_TRUE(viewer && notes);
    // The group of bundles shows the generic application icon, never the program's own.
    const QImage groupIcon =
        screen->model()->data(screen->model()->indexOf(viewer, DuplicateOutlineModel::NameColumn), Qt::DecorationRole)
            .value<QPixmap>()
            .toImage();
    // Renders at 30 x 30 so that the images can be compared pixel by pixel with the model's
    // decoration.
    const auto imageOf = [](const char* name) { return QIcon(imageNamed(name)).pixmap(QSize(30, 30)).toImage(); };
    // Two null images would compare equal, so an icon that failed to load has to be ruled out
    // first.
    EXPECT_FALSE(groupIcon.isNull());
    EXPECT_EQ(groupIcon, imageOf("icon_app@2x"));
    EXPECT_NE(groupIcon, imageOf("AppIcon"));
    // Read from the tree because either copy of the bundle may be the first child.
    const QString bundleCopy = SimpleTreeNode::dataOf(viewer->childAtIndex(0).get()).name;
    screen->clickButtonAction(nullptr, screen->model()->indexOf(viewer->childAtIndex(0).get(), 0));
    // Searches for the Backup copy by path, as the order of the children is not fixed here. With
    // only one of the two notes checked, no question about the last copy comes up.
    for (int i = 0; i < notes->numberOfChildren(); ++i) {
        if (SimpleTreeNode::dataOf(notes->childAtIndex(i).get()).name == noteCopy)
            screen->clickButtonAction(nullptr, screen->model()->indexOf(notes->childAtIndex(i).get(), 0));
    }
    FakeAlertPresenter endAlert({0});
    screen->removeBtnClicked();
    ASSERT_TRUE(spinUntil([&] { return !screen->isDeleting() && !endAlert.requests().isEmpty(); }));

    EXPECT_FALSE(exists(noteCopy));
    EXPECT_TRUE(exists(bundleCopy + "/Contents/MacOS/Viewer"));
    EXPECT_EQ(endAlert.requests().at(0).messageText, "某些文件无法删除！");
    // The line names the bundle by its full path and then gives the reason it was kept.
    EXPECT_EQ(endAlert.requests().at(0).informativeText,
              bundleCopy + "：应用程序包及其内容受保护，请用“软件卸载”删除应用程序");
}

TEST_F(DuplicatePageTest, CopiesWhosePathsDifferPastTheColumnShowWhereTheyDiffer)
{
    // The copies differ in one folder, with long shared parts before and after it.
    const QString before = "Documents/Quarterly reports of the northern region";
    const QString after = "Archive of the older versions/report.pdf";
    const QString draft = home.writeFile(before + "/draft/" + after, QByteArray(5000, 'r'));
    const QString finalCopy = home.writeFile(before + "/final/" + after, QByteArray(5000, 'r'));
    DuplicateViewController page(services());
    // A fixed window size keeps the name column narrower than the paths; the loop below checks
    // that this holds.
    page.getView()->resize(1000, 640);
    searchAndWait(page, home.path());
    SameFileDeleteViewController* screen = page.sameFileDeleteVC();
    SimpleTreeNode* group = groupNamed(screen->result(), "report.pdf");
    ASSERT_TRUE(group);
    // Rows of a closed group have no rectangle on screen, so the group is opened and the pending
    // events are handled before any cell is measured.
    screen->outline()->expand(screen->model()->indexOf(group, 0));
    QCoreApplication::processEvents();

    QList<QImage> shown;
    for (int i = 0; i < group->numberOfChildren(); ++i) {
        const QModelIndex copy = screen->model()->indexOf(group->childAtIndex(i).get(), DuplicateOutlineModel::NameColumn);
        // The whole path stays in the tool tip.
        EXPECT_TRUE(copy.data(Qt::ToolTipRole).toString() == draft || copy.data(Qt::ToolTipRole).toString() == finalCopy);
        const QRect cell = screen->outline()->visualRect(copy);
        ASSERT_FALSE(cell.isEmpty());
        // Guards the premise of the test: if the whole path fitted, the two rows would differ
        // without any shortening.
        EXPECT_GT(screen->outline()->fontMetrics().horizontalAdvance(copy.data().toString()), cell.width());
        // The model still hands out the whole path and the shortening happens while painting, so
        // only the painted pixels can show what the user sees.
        shown.append(screen->outline()->viewport()->grab(cell).toImage());
    }
    ASSERT_EQ(shown.size(), 2);
    // Cut at the end or in the middle, both rows would read the same.
    EXPECT_NE(shown[0], shown[1]);
}

TEST(DuplicatePathCell, APathTooLongForItsCellKeepsWhereItDiffersFromTheOtherCopies)
{
    // Cell widths are measured with the same metrics that shownPath gets, so the cases do not
    // depend on the font of the machine.
    const QFontMetrics metrics{QFont()};
    const QString installers = "/Users/demo/Documents/Installers/Lumen Clock.app";
    const QString backup = "/Users/demo/Documents/Backup/Lumen Clock.app";
    const QString renamed = "/Users/demo/Downloads/Budget (1).xlsx";
    const QString original = "/Users/demo/Documents/Budget.xlsx";
    const QString deep = "/Users/demo/Archive/2023/quarterly/northern region/final/report.pdf";
    const QString deepOther = "/Users/demo/Music/2023/quarterly/northern region/final/report.pdf";
    const auto width = [&](const QString& text) { return metrics.horizontalAdvance(text); };
    // Each case gives a path, the group's copies it is compared with, and a cell width. The first
    // expects an exact text; the others fix only the start and end that must survive, as the cut
    // between them may vary with the font.
    const struct {
        const char* what;
        QString path;
        QStringList copies;
        int width;
        QString shown; // "" when only its end and start are checked below
        QString begins, ends;
    } cases[] = {
        {"it fits", backup, {installers, backup}, width(backup), backup, {}, {}},
        {"copies in other folders", installers, {installers, backup}, width("/…/Installers/Lumen Clock.app") + 2, {},
         "/", "/Installers/Lumen Clock.app"},
        {"a copy of another name", renamed, {original, renamed}, width("/Us…/Downloads/Budget (1).xlsx") + 2, {}, "/",
         "/Downloads/Budget (1).xlsx"},
        {"even what differs is too long", deep, {deep, deepOther}, width("…Archive/2…final/report.pdf"), {}, "…Archive/",
         "report.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = DuplicatePathCell::shownPath(c.path, c.copies, metrics, c.width);
        // Holds for all cases: whatever is kept, the text must not be wider than its cell.
        EXPECT_LE(width(shown), c.width) << qPrintable(shown);
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(shown, c.shown);
        }
        // A case with no begins or ends passes these two checks, since every string starts and
        // ends with the empty one.
        EXPECT_TRUE(shown.startsWith(c.begins)) << qPrintable(shown);
        EXPECT_TRUE(shown.endsWith(c.ends)) << qPrintable(shown);
    }
}

TEST_F(DuplicatePageTest, AStoppedSearchNeverDeliversIntoTheNextOne)
{
    // Declared before the release guard, so the guard, destroyed earlier, opens the gate while
    // this tree still exists. A shared_ptr built with a deleter runs it even for a null pointer,
    // which is what the guard relies on.
    GatedFileSystem gated;
    gated.addFile(QFile::encodeName(home.file("old/a")), "same");
    gated.addFile(QFile::encodeName(home.file("old/b")), "same");
    // However the test ends, the held search is let go before the tree goes.
    std::shared_ptr<void> release(nullptr, [&](void*) { gated.open(); });
    home.writeFile("new/one.txt", "copy");
    home.writeFile("new/two.txt", "copy");
    SameFileDeleteViewController::Services s = services();
    // Counts the front ends made, which tells the test whether the second search has started.
    int made = 0;
    s.makeFrontEnd = [&] {
        // The first search runs on the gated tree, the second on the disk.
        return ++made == 1 ? std::make_shared<DuplicateFilesOpt>(duplicateFind::Services{&gated}) : std::make_shared<DuplicateFilesOpt>(duplicateFind::Services::from(program.services()));
    };
    DuplicateViewController page(s);
    page.getView();
    SameFileDeleteViewController* screen = page.sameFileDeleteVC();
    // The folder now exists on the disk too, while its two files exist only in the gated tree.
    QDir().mkpath(home.file("old"));
    screen->viewDragAction(home.file("old"));
    ASSERT_EQ(made, 1);
    // Without this wait the stop could come before the worker has entered the listing, and no
    // search would be held.
    ASSERT_TRUE(spinUntil([&] { return gated.someoneWaits(); }));
    screen->stopScanBtnClicked();
    // The page returns to its first view although the worker is still held, so stopping does not
    // wait for the listing to end.
    ASSERT_TRUE(spinUntil([&] { return page.shownView() == screen->fristView(); }));
    // A new search while the stopped one still holds its worker: it waits for it.
    screen->viewDragAction(home.file("new"));
    // With a poll every 10 ms this leaves time for about five polls, enough for a second search
    // that started too early to show up in made.
    spinFor(50);
    EXPECT_EQ(made, 1);
    gated.open();
    ASSERT_TRUE(spinUntil([&] { return page.shownView() == screen->detailView(); }));
    EXPECT_EQ(made, 2);
    // The old folder holds a pair of equal files as well, so results delivered late from the
    // stopped search would show here or in the name below.
    ASSERT_EQ(screen->result().allTreeNode()->numberOfChildren(), 1);
    const QString name = SimpleTreeNode::dataOf(screen->result().allTreeNode()->childAtIndex(0).get()).name;
    EXPECT_TRUE(name == "one.txt" || name == "two.txt") << name.toStdString();
}

TEST_F(DuplicatePageTest, DropsTakeFoldersOnly)
{
    const QString file = home.writeFile("f.txt", "x");
    DuplicateViewController page(services());
    page.getView();
    DragOneFileView* drop = page.sameFileDeleteVC()->dragView();
    QMimeData fileDrop;
    fileDrop.setUrls({QUrl::fromLocalFile(file)});
    // A refused drop answers false and leaves the first view in place; an accepted folder starts
    // the search at once.
    EXPECT_FALSE(drop->performDragOperation(&fileDrop));
    EXPECT_EQ(page.shownView(), page.sameFileDeleteVC()->fristView());
    QMimeData folderDrop;
    folderDrop.setUrls({QUrl::fromLocalFile(home.path())});
    EXPECT_TRUE(drop->performDragOperation(&folderDrop));
    EXPECT_EQ(page.shownView(), page.sameFileDeleteVC()->progressageView());
    // Lets the search finish before the page and the fixture are destroyed.
    ASSERT_TRUE(spinUntil([&] { return !page.sameFileDeleteVC()->isSearching(); }));
}

TEST_F(DuplicatePageTest, LongPathsAreShortenedAndProgressNeverMovesBack)
{
    DuplicateViewController page(services());
    page.getView();
    SameFileDeleteViewController* screen = page.sameFileDeleteVC();
    // The first 25 characters are kept and three dots added, with the whole path in the tool tip.
    // A path of exactly 25 characters is shown as it is.
    screen->updatePathString("/Users/demo/Documents/abcdefgh"); // 30 characters
    EXPECT_EQ(screen->titleLabel()->text(), "/Users/demo/Documents/abc...");
    EXPECT_EQ(screen->titleLabel()->toolTip(), "/Users/demo/Documents/abcdefgh");
    screen->updatePathString("/Users/demo/Documents/abc"); // 25 characters
    EXPECT_EQ(screen->titleLabel()->text(), "/Users/demo/Documents/abc");

    // Each pair is a reported value and the mark expected after it, and the order matters. 5 does
    // not move the mark from 0 but 6 does, and 30 after 40 leaves it at 40.
    const QList<QPair<quint64, float>> steps = {{5, 0}, {6, 6}, {40, 40}, {30, 40}, {50, 50}};
    for (const auto& [value, shown] : steps) {
        screen->showPrograssValue(value);
        EXPECT_EQ(screen->progressMark(), shown) << value;
    }
    EXPECT_GT(screen->progressView()->fValue(), 0);
}

TEST_F(DuplicatePageTest, TheConfirmationWindowCountsAndTellsItsDelegate)
{
    struct Recorder : MarkSureDeleteWCDelegate {
        int confirmed = 0;
        void deleteFileButtonAction() override { ++confirmed; }
    } recorder;
    // Reads the counter file anew at each call, so it shows what has been written so far. A file
    // that cannot be opened reads as empty and so contains no counter.
    auto counters = [&] {
        QFile file(home.file("Library/Application Support/com.velmora.tracker/stats.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    {
        MarkSureDeleteWC window(*program.services().usage);
        window.setDelegate(&recorder);
        EXPECT_EQ(window.cancelButton()->textField()->text(), "取消");
        EXPECT_EQ(window.okButton()->textField()->text(), "删除");
        // Cancelling neither calls the delegate nor raises the counter; the OK button of the
        // second window does both, once.
        window.cancelButtonAction();
    }
    EXPECT_EQ(recorder.confirmed, 0);
    EXPECT_FALSE(counters().contains("big_file_delete"));
    MarkSureDeleteWC window(*program.services().usage);
    window.setDelegate(&recorder);
    window.okButtonAction();
    EXPECT_EQ(recorder.confirmed, 1);
    EXPECT_TRUE(counters().contains("\"big_file_delete\": 1"));

    // The remove button counts before the window, also when the user then cancels.
    confirmDeletion = false;
    DuplicateViewController page(services());
    page.getView();
    // No search has run and nothing is checked, yet the click is counted and the confirmation is
    // asked for.
    page.sameFileDeleteVC()->removeBtnClicked();
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(counters().contains("\"duplicate_file_delete\": 1"));
}

TEST_F(DuplicatePageTest, APageOverTheProgramsServicesSearchesThroughTheirFileSystem)
{
    // On the disk the folder is empty; the file system the page is given holds two copies in it.
    QDir().mkpath(home.file("Elsewhere"));
    // Declared before the page, which keeps using it through the pointer set in app.
    FakeScanFileSystem files;
    files.addFile(QFile::encodeName(home.file("Elsewhere/one.txt")), "the same bytes");
    files.addFile(QFile::encodeName(home.file("Elsewhere/two.txt")), "the same bytes");
    // A copy of the services, so replacing the file system leaves the fixture's program unchanged.
    // This page is built from them directly, without the hooks of services().
    AppServices app = program.services();
    app.scanFiles = &files;
    DuplicateViewController page(app);
    page.getView();
    searchAndWait(page, home.file("Elsewhere"));
    // The disk folder is empty, so a count of 2 can only come from the given file system.
    EXPECT_EQ(page.sameFileDeleteVC()->summaryText(), "“Elsewhere”中有2个文件, 在全部中选择了0个文件.");
}
