// The shredder page over a fixture home, with the real engine: adding by panel and drop with the
// refusals, the list and its check boxes, the erase order handed to the engine, and the end of a
// run (success, failure, stop).
#include "RightView/FileErase/FileShareController.h"

#include "Platform/EraseCalls.h"
#include "Platform/FileOperations.h"
#include "Platform/UserDefaults.h"
#include "Program/ProgramServices.h"
#include "Public/CProgressView.h"
#include "Public/CustomTableView.h"
#include "Public/PzFeatureTracker.h"
#include "Door/RemovalDoor.h"
#include "Public/TextImageButton.h"
#include "RightView/FileErase/DragView.h"
#include "RightView/FileErase/FileShareTableModel.h"
#include "RightView/FileErase/ShredProgressWindowController.h"
#include "RightView/FileErase/Tool/ShredList.h"
#include "support/FakePathFileSystem.h"
#include "support/QtPrinters.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"
#include "support/TestPlatform.h"
#include "support/UiEvents.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QThread>
#include <QUrl>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <unistd.h>

namespace {

// Holds the engine's worker inside an item until opened.
struct Latch {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    int entered = 0;
    // The count goes up before the wait, so a test can see that the worker is inside an item while
    // the latch is shut. With the latch open the wait returns at once and pass() merely counts.
    void pass()
    {
        std::unique_lock lock(mutex);
        ++entered;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    // The lock is released before the notice, so a woken worker can take the mutex straight away.
    void set(bool value)
    {
        {
            std::lock_guard lock(mutex);
            open = value;
        }
        changed.notify_all();
    }
    // The worker raises the count on its own thread, so reading it needs the lock too.
    int enteredCount()
    {
        std::lock_guard lock(mutex);
        return entered;
    }
};

// The Linux erase calls, answering the file system's type and a file's inode flags as the test
// says (set before a run starts).
class FileSystemAnswers : public LinuxEraseCalls
{
public:
    // The worker reads type and flags without a lock, which is why they may change between runs
    // but not during one.
    quint64 type = 0xEF53; // ext4
    int flags = 0;
    // The descriptor is ignored: every item of a run appears to lie on the same kind of file
    // system.
    quint64 fileSystemType(int) override { return type; }
    bool inodeFlags(int, int* answer) override
    {
        *answer = flags;
        return true;
    }
};

// Each test drives a real page over real files in a temporary home. The page's callbacks are
// replaced: the panel answers from panelAnswer, the shred window is played by shredWindowScript,
// and the erase list is kept for checking. The engine is real as well, except that each erase of a
// file first passes the latch and can be answered falsely through lyingEraser.
class FileSharePageTest : public ::testing::Test
{
protected:
    // The count of the usage event name, as the page's counters hold it.
    int eventCount(const char* name)
    {
        // A name not counted yet, or text that does not parse, gives 0, so tests can compare the
        // counts before and after a run.
        const QJsonObject counts =
            QJsonDocument::fromJson(program->services().usage->compactTrackerJsonString().toUtf8()).object();
        return counts.value(QLatin1String(name)).toInt();
    }

    FileSharePageTest() : defaults(home.file(QStringLiteral("Library/Preferences/com.velmora.Pomvex.plist")))
    {
        doc = home.writeFile(QStringLiteral("Documents/doc.txt"), "secret");
        folderA = home.makeDir(QStringLiteral("Documents/A"));
        home.writeFile(QStringLiteral("Documents/A/a.txt"), "aaaa");
        home.writeFile(QStringLiteral("Documents/A/B/b.txt"), "bbbb");
        other = home.writeFile(QStringLiteral("Documents/other.txt"), "keep me");

        program = std::make_unique<ProgramServices>(platformWith({.pathFileSystem = &fileSystems, .defaults = &defaults}));
        FileShareController::Services services = FileShareController::Services::from(program->services());
        // The page refuses to add the home folder, so it must be told that the fixture is the
        // home.
        services.homeFolder = home.path();
        // engineServices() runs whenever the page asks for an engine, so eraseCalls and
        // lyingEraser count even when a test sets them after this constructor.
        services.makeEngine = [this] { return std::make_shared<RemoveFileAndFolder>(engineServices()); };
        // The copy shares its records with the list given to the engine. The protected folders are
        // asked for again at each call, so what the door has learned by then is included.
        services.eraseListFor = [this](const std::vector<FileObjPtr>& rows) {
            lastEraseList = ShredList::eraseListFor(rows, systemFiles(), systemEraseCalls(),
                                                    program->services().door->protectedFolders());
            return lastEraseList;
        };
        // The answer is given before the call returns, so a test can check the rows right after
        // its click.
        services.openPanel = [this](QWidget*, std::function<void(std::optional<QStringList>)> done) {
            ++panels;
            done(panelAnswer);
        };
        // The page is built further down, but this runs only once an erase is started, when it
        // exists. isCanClick() is read first, while the page is waiting on the window, and
        // returning from here is what ends the window's turn.
        services.runShredWindow = [this](ShredProgressWindowController* window) {
            canClickDuringWindow = page->isCanClick();
            window->show();
            spinFor(10);
            if (shredWindowScript)
                shredWindowScript(window);
            window->hide();
        };
        services.runNTFSWindow = [this](QWidget*) { ++ntfsNotices; };
        page = std::make_unique<FileShareController>(services);
        page->getView()->resize(800, 640);
    }
    ~FileSharePageTest() override
    {
        // A worker still held in pass() could not finish with the latch shut. It is opened first,
        // then the page goes while everything its callbacks use still exists.
        latch.set(true);
        page.reset();
    }

    RemoveFileAndFolder::Services engineServices()
    {
        AppServices app = program->services();
        // The calls are swapped before the engine's services are made from app, so that whatever
        // from() builds uses the replacement.
        if (eraseCalls)
            app.eraseCalls = eraseCalls;
        RemoveFileAndFolder::Services services = RemoveFileAndFolder::Services::from(app);
        services.defaults = &defaults;
        // The real function is copied out before the member is overwritten; the wrapper needs it
        // to pass the item on.
        const auto real = services.securelyEraseFile;
        services.securelyEraseFile = [this, real](const ListedItem& item, int passes) {
            latch.pass();
            if (lyingEraser) {
                // The claim is a complete erase while the file stays untouched, so what the page
                // says afterwards shows whether it looked at the disk.
                SecureEraser::Result claimed;
                claimed.found = claimed.complete = claimed.removed = true;
                return claimed;
            }
            return real(item, passes);
        };
        return services;
    }

    // Confirms in the shred window and waits for its end view; answers the view shown.
    static QWidget* confirmAndWait(ShredProgressWindowController* window)
    {
        click(window->yesButton());
        // The result of the wait is not checked here: if neither end view comes, the view returned
        // is a different one and the caller's comparison fails.
        spinUntil([window] {
            return window->shownView() == window->successBlowView() || window->shownView() == window->failBlowView();
        });
        return window->shownView();
    }

    QStringList rowUrls() const
    {
        QStringList urls;
        for (const FileObjPtr& row : page->valueArr())
            urls << row->url;
        return urls;
    }

    QString cellText(int row, int column) const
    {
        return page->tableModel()->index(row, column).data().toString();
    }

    // The order of these members matters. defaults takes its path from home, so home comes first;
    // page comes last, so it would be the first destroyed.
    TempHome home;
    UserDefaults defaults;
    FakePathFileSystem fileSystems;
    std::unique_ptr<ProgramServices> program;
    QString doc, folderA, other;
    std::optional<QStringList> panelAnswer;
    int panels = 0;
    int ntfsNotices = 0;
    // It starts as true, so finding it false proves both that the window was run and that the page
    // was locked meanwhile.
    bool canClickDuringWindow = true;
    bool lyingEraser = false;
    // Not owned: it points to an object of the test that sets it, and null keeps the program's own
    // calls.
    EraseCalls* eraseCalls = nullptr; // the engine's, when set
    Latch latch;
    // Holds the list of the latest run, replaced at each one.
    std::vector<FileObjPtr> lastEraseList;
    // When empty, the window is shown and hidden with no button clicked.
    std::function<void(ShredProgressWindowController*)> shredWindowScript;
    std::unique_ptr<FileShareController> page;
};

} // namespace

TEST_F(FileSharePageTest, ThePanelAndADropFillTheListWithoutDuplicates)
{
    EXPECT_EQ(page->getViewID(), 6);
    EXPECT_TRUE(page->isCanClick());
    EXPECT_TRUE(page->dragView()->isVisibleTo(page->getView()));
    EXPECT_FALSE(page->listView()->isVisibleTo(page->getView()));
    EXPECT_EQ(page->addFileBut()->textField()->text(), QStringLiteral("添加"));

    panelAnswer = QStringList{doc, folderA};
    click(page->addFileBut());
    EXPECT_EQ(panels, 1);
    ASSERT_EQ(rowUrls(), (QStringList{doc, folderA}));
    EXPECT_TRUE(page->listView()->isVisibleTo(page->getView()));
    EXPECT_FALSE(page->dragView()->isVisibleTo(page->getView()));

    // The same file dropped again, spelled differently, gives no second row.
    QMimeData drop;
    // The doubled slash makes the text differ from the row's path, so comparing the raw strings
    // would let the duplicate in. The second file in the drop is still added.
    drop.setUrls({QUrl::fromLocalFile(home.path() + QStringLiteral("/Documents//doc.txt")), QUrl::fromLocalFile(other)});
    EXPECT_TRUE(page->listDragView()->performDragOperation(&drop));
    ASSERT_EQ(rowUrls(), (QStringList{doc, folderA, other}));

    FileShareTableModel* model = page->tableModel();
    for (int column = 0; column < FileShareTableModel::ColumnCount; ++column)
        EXPECT_EQ(model->headerData(column, Qt::Horizontal, FileShareTableModel::ColumnIdentifierRole).toString(),
                  QStringList({"CheckBox", "name", "path", "size", "type"}).at(column));
    EXPECT_EQ(cellText(0, FileShareTableModel::NameColumn), QStringLiteral("doc.txt"));
    EXPECT_EQ(cellText(0, FileShareTableModel::PathColumn), doc);
    // The six bytes of "secret" are about 0.006 KB, which two decimals round up to 0.01.
    EXPECT_EQ(cellText(0, FileShareTableModel::SizeColumn), QStringLiteral("0.01 KB"));
    EXPECT_EQ(cellText(0, FileShareTableModel::TypeColumn), QStringLiteral("txt"));
    EXPECT_EQ(cellText(1, FileShareTableModel::SizeColumn), QStringLiteral("--"));
    EXPECT_EQ(cellText(1, FileShareTableModel::TypeColumn), QStringLiteral("Folder"));
    EXPECT_EQ(model->index(1, FileShareTableModel::CheckBoxColumn).data(FileShareTableModel::ImageNameRole).toString(),
              QStringLiteral("checkbox-checked"));
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-checked"));
    // The states are 0 for no row ticked, 1 for some and 2 for all. New rows come in ticked, so a
    // filled list starts at 2.
    EXPECT_EQ(page->aSelectAllState(), 2);

    // Image data dropped adds nothing.
    QMimeData image;
    // The length is given because the data ends in a zero byte, which a plain C string would drop.
    image.setData(QStringLiteral("image/tiff"), QByteArray("II*\0", 4));
    // The drop counts as handled even though it brings no row, so true here does not mean that
    // something was added.
    EXPECT_TRUE(page->dragFileView()->performDragOperation(&image));
    EXPECT_EQ(page->valueArr().size(), 3u);
}

TEST_F(FileSharePageTest, RootsAndTheHomeFolderAreNeverAddedHoweverSpelled)
{
    // "/usr/.." comes out at the root and "Documents/.." at the home, so a path has to be resolved
    // before it is compared. Since each refusal leaves the list empty, every spelling starts from
    // the same state.
    for (const QString& path : {QStringLiteral("/"), QStringLiteral("//"), QStringLiteral("/."), QStringLiteral("/usr/.."),
                                QStringLiteral("/etc/"), home.path(), home.path() + QStringLiteral("/"),
                                home.path() + QStringLiteral("/Documents/..")}) {
        SCOPED_TRACE(path.toStdString());
        page->viewDragAction({path});
        EXPECT_TRUE(page->valueArr().empty());
        EXPECT_TRUE(page->dragView()->isVisibleTo(page->getView()));
    }
    // A root ends the adding: what came before it is taken, what follows is not.
    page->viewDragAction({doc, QStringLiteral("/"), other});
    EXPECT_EQ(rowUrls(), QStringList{doc});
}

TEST_F(FileSharePageTest, EveryDroppedPathIsCheckedForNtfs)
{
    // Only the folder A is given the NTFS type, and the dropped file that lies in it comes last.
    // Checking just the first path would therefore miss it.
    fileSystems.setType(home.file(QStringLiteral("Documents/A")), QStringLiteral("fuseblk"), QStringLiteral("ntfs"));
    page->viewDragAction({doc, other, home.file(QStringLiteral("Documents/A/a.txt"))});
    EXPECT_EQ(ntfsNotices, 1);
    // One such path refuses the whole drop, including doc and other before it, whereas a root
    // keeps the paths that came earlier. The user gets a single notice.
    EXPECT_TRUE(page->valueArr().empty());
    EXPECT_TRUE(page->dragView()->isVisibleTo(page->getView()));
}

TEST_F(FileSharePageTest, TickingAndTheHeaderBoxFollowNoneSomeAll)
{
    page->viewDragAction({doc, folderA, other});
    // selectListButton toggles: all three rows were ticked, so this unticks the middle one and
    // leaves two.
    page->selectListButton(1);
    EXPECT_EQ(page->aSelectAllState(), 1);
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-halfchecked"));
    EXPECT_TRUE(page->wipeFileButton()->isEnabled());

    // From some, the header box ticks every row.
    click(page->selectAllButton());
    EXPECT_EQ(page->aSelectAllState(), 2);
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-checked"));
    for (const FileObjPtr& row : page->valueArr())
        EXPECT_TRUE(row->isSelect);

    // From all, it unticks every row and the erase button goes off.
    click(page->selectAllButton());
    EXPECT_EQ(page->aSelectAllState(), 0);
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-unsel"));
    EXPECT_FALSE(page->wipeFileButton()->isEnabled());
    EXPECT_EQ(page->tableModel()->index(0, 0).data(FileShareTableModel::ImageNameRole).toString(),
              QStringLiteral("checkbox-unsel"));

    // Ticking again from none passes through the same states upwards: one row gives 1, and the
    // remaining two bring it to 2.
    page->selectListButton(2);
    EXPECT_EQ(page->aSelectAllState(), 1);
    page->selectListButton(0);
    page->selectListButton(1);
    EXPECT_EQ(page->aSelectAllState(), 2);

    // Emptying also resets the header state, which stood at 2; an empty list counts as none
    // ticked, not as all.
    page->emptyListButtonAction();
    EXPECT_TRUE(page->valueArr().empty());
    EXPECT_EQ(page->aSelectAllState(), 0);
    EXPECT_TRUE(page->dragView()->isVisibleTo(page->getView()));
}

TEST_F(FileSharePageTest, AnEraseExpandsTickedFoldersContentsFirstAndEndsWithTheSuccessView)
{
    const QString bundle = home.makeDir(QStringLiteral("Documents/Tool.app"));
    home.writeFile(QStringLiteral("Documents/Tool.app/Contents/Info.plist"), "<plist/>");
    const QString link = home.file(QStringLiteral("Documents/linked"));
    // The link points into A, which comes earlier in the erase order. When its turn comes the
    // target is already gone, so the engine must remove the link itself without following it.
    QFile::link(folderA + QStringLiteral("/B"), link);
    page->viewDragAction({folderA, doc, other, bundle, link});
    page->selectListButton(2); // "other" stays unticked
    // A holds a.txt and B in the order the file system lists them; each comes before what holds it.
    const bool fileListedFirst =
        QDir(folderA).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted).first()
        == QStringLiteral("a.txt");
    const int erasesBefore = eventCount("file_erase");

    QWidget* endView = nullptr;
    shredWindowScript = [&](ShredProgressWindowController* window) { endView = confirmAndWait(window); };
    click(page->wipeFileButton());

    QStringList order;
    for (const FileObjPtr& item : lastEraseList)
        order << item->url.mid(home.path().size() + 1) + (item->isDir ? "/" : "");
    const QStringList folderOrder = fileListedFirst
                                        ? QStringList{"Documents/A/a.txt/", "Documents/A/B/b.txt/", "Documents/A/B/"}
                                        : QStringList{"Documents/A/B/b.txt/", "Documents/A/B/", "Documents/A/a.txt/"};
    // The row doc.txt has no slash while a.txt has one: a row keeps its own isDir, and a record
    // made by expanding a folder is marked as a folder. The bundle and the link follow as single
    // items.
    const QStringList rowsOrder{"Documents/A/", "Documents/doc.txt", "Documents/Tool.app/", "Documents/linked/"};
    EXPECT_EQ(order, folderOrder + rowsOrder);

    ASSERT_NE(page->shredProgessWC(), nullptr);
    EXPECT_EQ(endView, page->shredProgessWC()->successBlowView());
    // The progress relayed last names the last item, after six of the seven.
    EXPECT_EQ(page->shredProgessWC()->pathLabel()->text(), link);
    // Three items from inside A and four rows make seven. Six of seven is 0.857, and the fraction
    // is cut to whole percents, giving 0.85 where rounding would give 0.86.
    EXPECT_FLOAT_EQ(page->shredProgessWC()->progressView()->fValue(), 392 * 0.85f);
    EXPECT_FALSE(canClickDuringWindow);
    EXPECT_TRUE(page->isCanClick());
    // The event counts the run once, not each of its seven items.
    EXPECT_EQ(eventCount("file_erase"), erasesBefore + 1);
    EXPECT_EQ(rowUrls(), QStringList{other});
    for (const QString& gone : {folderA, doc, bundle, link})
        EXPECT_FALSE(exists(gone)) << gone.toStdString();
    EXPECT_TRUE(exists(other));
    EXPECT_TRUE(exists(folderA.section('/', 0, -2))); // the folder holding them stays
    EXPECT_TRUE(page->dragView()->isVisibleTo(page->getView()));
    EXPECT_FALSE(page->wipeFileButton()->isEnabled());
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox_no"));
}

TEST_F(FileSharePageTest, ARowStillThereAfterTheRunGivesTheFailureView)
{
    lyingEraser = true; // says every file was erased, and removes nothing
    page->viewDragAction({doc, other});
    // This unticks other, leaving doc as the whole run; other then shows that unticked rows stay
    // in the list.
    page->selectListButton(1);
    QWidget* endView = nullptr;
    shredWindowScript = [&](ShredProgressWindowController* window) { endView = confirmAndWait(window); };
    click(page->wipeFileButton());
    // The engine was told that everything succeeded, so the failure view can come only from
    // finding doc still on disk after the run.
    EXPECT_EQ(endView, page->shredProgessWC()->failBlowView());
    EXPECT_EQ(page->shredProgessWC()->failedNodeLable()->text(), QStringLiteral("部分项目未能擦除。"));
    EXPECT_TRUE(exists(doc));
    // A ticked row leaves the list even though its file is still there.
    EXPECT_EQ(rowUrls(), QStringList{other});
}

TEST_F(FileSharePageTest, FilesWhoseOldBytesTheOverwriteCannotReachAreRemovedAndCountedApart)
{
    FileSystemAnswers answers;
    eraseCalls = &answers;
    // Each case sets the file system type and inode flags for one run, with the text the success
    // view must then show. The first case has a flag set and still counts as erased, so it matters
    // which flag it is, not merely that there is one.
    const struct {
        const char* what;
        quint64 type;
        int flags;
        QString successText;
    } cases[] = {
        {"ext4", 0xEF53, 0x80000, QStringLiteral("所选项目已安全擦除。")},
        {"xfs", 0x58465342, 0, QStringLiteral("所选项目已安全擦除。")},
        {"btrfs", 0x9123683E, 0, QStringLiteral("所选项目已删除，其中2项的旧内容可能仍留在所在卷上。")},
        {"ext4, the bytes inline in the inode", 0xEF53, 0x10000000,
         QStringLiteral("所选项目已删除，其中2项的旧内容可能仍留在所在卷上。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answers.type = c.type;
        answers.flags = c.flags;
        const QString file = home.writeFile(QStringLiteral("Documents/note.txt"), "secret");
        const QString folder = home.makeDir(QStringLiteral("Documents/Papers"));
        home.writeFile(QStringLiteral("Documents/Papers/scan.txt"), "scan");
        const QString empty = home.writeFile(QStringLiteral("Documents/empty.txt"));
        page->viewDragAction({file, folder, empty});
        // The rows are copied before the run because the page drops ticked rows afterwards. The
        // copies keep the records alive, so their failStr can still be read.
        const std::vector<FileObjPtr> rows = page->valueArr();
        QWidget* endView = nullptr;
        shredWindowScript = [&](ShredProgressWindowController* window) { endView = confirmAndWait(window); };
        click(page->wipeFileButton());

        // Gone as the user asked, and the success view, but not told as erased where that is not so.
        ShredProgressWindowController* window = page->shredProgessWC();
        EXPECT_EQ(endView, window->successBlowView());
        // The engine's list holds note.txt, scan.txt, Papers and empty.txt, yet the text counts
        // two. An empty file leaves no old content behind and is not among them.
        EXPECT_EQ(window->successNodeLabel()->text(), c.successText);
        for (const QString& gone : {file, folder, empty})
            EXPECT_FALSE(exists(gone)) << gone.toStdString();
        // The expected row text follows from the expected summary, so the two cannot disagree
        // within a case.
        const bool mayRemain = c.successText != QStringLiteral("所选项目已安全擦除。");
        ASSERT_EQ(rows.size(), 3u);
        // The second row is the folder Papers: it carries the same text as the plain file, so the
        // user sees the caveat on the row that was ticked and not just on a file inside it.
        for (const FileObjPtr& row : {rows[0], rows[1]})
            EXPECT_EQ(row->failStr, mayRemain ? QStringLiteral("已删除，旧内容可能仍留在此卷上") : QStringLiteral("Erased"));
        EXPECT_EQ(rows[2]->failStr, QStringLiteral("Erased")); // held no bytes
    }

    // Beside a file that could not be erased, the failure view counts them apart too.
    answers.type = 0x9123683E;
    const QString shared = home.writeFile(QStringLiteral("Documents/shared.txt"), "two names");
    // A second hard link gives the same content another name. Overwriting it would destroy what
    // other-name.txt holds too, so this file has to fail and stay.
    ASSERT_EQ(::link(QFile::encodeName(shared).constData(),
                     QFile::encodeName(home.file(QStringLiteral("Documents/other-name.txt"))).constData()),
              0);
    page->viewDragAction({shared, doc});
    QWidget* endView = nullptr;
    shredWindowScript = [&](ShredProgressWindowController* window) { endView = confirmAndWait(window); };
    click(page->wipeFileButton());
    EXPECT_EQ(endView, page->shredProgessWC()->failBlowView());
    // The run has one failure and one removal with a caveat. The sentence about the failure comes
    // first and the count of 1 stands for doc alone, which is gone.
    EXPECT_EQ(page->shredProgessWC()->failedNodeLable()->text(),
              QStringLiteral("部分项目未能擦除。另有1项已删除，旧内容可能仍留在所在卷上。"));
    EXPECT_TRUE(exists(shared));
    EXPECT_FALSE(exists(doc));
}

TEST_F(FileSharePageTest, AFolderThatIsTheHomesLibraryByWhatItIsStaysWholeAndTheFailureViewSaysWhy)
{
    page->viewDragAction({folderA, doc});
    ASSERT_EQ(rowUrls(), (QStringList{folderA, doc}));
    // Once listed, A is found to be the home's Library (it stood in for it while the door looked):
    // the door knows the folder by what it is, whatever its name is now.
    const QString library = home.makeDir(QStringLiteral("Library"));
    const QString aside = home.file(QStringLiteral("Library.aside"));
    // The real Library has to move away first, since a rename onto an existing folder fails. The
    // same holds on the way back: A gives up the name before Library returns to it.
    ASSERT_TRUE(QDir().rename(library, aside));
    ASSERT_TRUE(QDir().rename(folderA, library));
    // Called for its effect, not its result: the door looks at the folder now named Library and
    // remembers its identity, which is A's. The erase list later asks the door again and still
    // finds A among the protected folders.
    program->services().door->protectedFolders();
    ASSERT_TRUE(QDir().rename(library, folderA));
    ASSERT_TRUE(QDir().rename(aside, library));

    QWidget* endView = nullptr;
    shredWindowScript = [&](ShredProgressWindowController* window) { endView = confirmAndWait(window); };
    click(page->wipeFileButton());

    EXPECT_EQ(endView, page->shredProgessWC()->failBlowView());
    EXPECT_EQ(page->shredProgessWC()->failedNodeLable()->text(),
              QStringLiteral("部分项目未能擦除：系统文件夹不能整个删除，可删除其中的项目。"));
    // Both files survive because A was listed alone, without its contents. Had the walk expanded
    // it, they would have been erased before the folder itself was refused.
    EXPECT_EQ(TempHome::readFileAt(folderA + QStringLiteral("/a.txt")), "aaaa");
    EXPECT_EQ(TempHome::readFileAt(folderA + QStringLiteral("/B/b.txt")), "bbbb");
    // A refusal does not end the run: doc, listed after A, is still erased.
    EXPECT_FALSE(exists(doc));
}

TEST_F(FileSharePageTest, StopEndsAfterTheItemInWorkWithTheFailureViewAndItsMessage)
{
    page->viewDragAction({doc, other});
    // Shut before the run starts, so the worker is sure to be caught inside the first item.
    latch.set(false);
    QWidget* endView = nullptr;
    shredWindowScript = [&](ShredProgressWindowController* window) {
        click(window->yesButton());
        // Stop must be clicked while doc is in work, so the latch opens only after the click;
        // opened earlier, the run could end before the stop arrived. A failed assertion leaves
        // just this lambda, endView stays null and the comparison below fails too.
        ASSERT_TRUE(spinUntil([&] { return latch.enteredCount() == 1; }));
        click(window->stopButton());
        latch.set(true);
        spinUntil([window] { return window->shownView() == window->failBlowView(); });
        endView = window->shownView();
    };
    click(page->wipeFileButton());
    ShredProgressWindowController* window = page->shredProgessWC();
    EXPECT_EQ(endView, window->failBlowView());
    EXPECT_EQ(window->failedNodeLable()->text(), QStringLiteral("用户取消了操作。"));
    EXPECT_TRUE(page->isCancel());
    // Only doc reached the eraser. The stop takes effect between items: the one in work is
    // finished, and other is not begun.
    EXPECT_EQ(latch.enteredCount(), 1);
    EXPECT_FALSE(exists(doc));
    EXPECT_TRUE(exists(other));
    EXPECT_TRUE(page->valueArr().empty()); // ticked rows leave the list whatever became of them
}

TEST_F(FileSharePageTest, TheWorkerGoesThroughEveryItemWhileTheMainThreadIsBusy)
{
    const QString third = home.writeFile(QStringLiteral("Documents/third.txt"), "third");
    page->viewDragAction({doc, other, third});
    int erasedWhileBusy = 0;
    QWidget* endView = nullptr;
    shredWindowScript = [&](ShredProgressWindowController* window) {
        click(window->yesButton());
        // The main thread takes no event now: the run goes on through every item all the same.
        QElapsedTimer busy;
        busy.start();
        // The latch is open, so it merely counts. Sleeping here handles no events, and the time
        // limit ends the loop if the worker should wait for the main thread, in which case the
        // count stays below 3.
        while (latch.enteredCount() < 3 && busy.elapsed() < 5000)
            QThread::msleep(5);
        // Taken before spinUntil, which handles events again and would let a worker that depends
        // on the main thread catch up unnoticed.
        erasedWhileBusy = latch.enteredCount();
        spinUntil([window] { return window->shownView() == window->successBlowView(); });
        endView = window->shownView();
    };
    click(page->wipeFileButton());
    EXPECT_EQ(erasedWhileBusy, 3);
    EXPECT_EQ(endView, page->shredProgessWC()->successBlowView());
    // The reports came in their order: the last progress names the last item, after two of three.
    EXPECT_EQ(page->shredProgessWC()->pathLabel()->text(), third);
    // Two of three is 0.667, cut to whole percents as 0.66.
    EXPECT_FLOAT_EQ(page->shredProgessWC()->progressView()->fValue(), 392 * 0.66f);
    EXPECT_TRUE(page->valueArr().empty());
    for (const QString& gone : {doc, other, third})
        EXPECT_FALSE(exists(gone)) << gone.toStdString();
}

TEST_F(FileSharePageTest, CancellingTheConfirmationErasesNothing)
{
    page->viewDragAction({doc});
    shredWindowScript = [](ShredProgressWindowController* window) { click(window->cancelButton()); };
    click(page->wipeFileButton());
    EXPECT_TRUE(exists(doc));
    EXPECT_EQ(rowUrls(), QStringList{doc});
    // No engine is even made before the user confirms, so after a cancel there is none to stop or
    // wait for.
    EXPECT_EQ(page->removeFileAndFolder(), nullptr);
    EXPECT_TRUE(page->isCanClick());
}

TEST(FileShareTableModelToolTip, AMarkupLookingNameShowsLiterally)
{
    TempHome home;
    // The slash in the closing tag splits this into a folder and a file inside it, so the full
    // path is what contains the whole markup.
    const QString path = home.writeFile(QStringLiteral("Documents/<b>bold</b>&amp;.txt"), "x");
    const std::vector<FileObjPtr> rows{FileObj::make(path, false, systemFiles())};
    // The model is given a pointer to the rows, so they are declared first and outlive it.
    FileShareTableModel model(&rows);
    for (int column : {FileShareTableModel::NameColumn, FileShareTableModel::PathColumn})
        EXPECT_EQ(shownToolTip(model.index(0, column).data(Qt::ToolTipRole).toString()), path) << column;
    // The cell's own text stays unescaped, since the escaping belongs to the tooltip alone.
    EXPECT_EQ(model.index(0, FileShareTableModel::PathColumn).data().toString(), path);
}
