// The browser page as the user drives it: the scan and its lists, the check boxes, the close
// dialog, and a clean that waits for a browser.

#include "RightView/Brower/InternetViewController.h"
#include "RightView/Brower/BrowerImageAndTextCell.h"
#include "support/BrowserHarness.h"
#include "support/BundleFixture.h"
#include "support/UiEvents.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QProcess>
#include <QTimer>
#include <csignal>

using namespace BrowserFixtures;

namespace {

// The members below are destroyed in reverse order, so the page goes first, while the lists and
// the browser fixture its callbacks write to still exist. Those callbacks capture this, so a
// harness has to stay where it was constructed.
struct PageHarness {
    BrowserHarness browsers;
    // Counts every run of the dialog, also one that ends in a cancel.
    int dialogRuns = 0;
    // What the close dialog's user does: true chooses "关闭", false "取消".
    bool chooseClose = true;
    // The note text of each dialog run, read before a button is chosen, so a cancelled run leaves
    // its text here too.
    QStringList notes;
    QStringList events;
    std::unique_ptr<InternetViewController> page;

    // systemsApplications: the page sees the applications this user really runs.
    explicit PageHarness(bool systemsApplications = false)
    {
        // This comes before browsers.services() is called below, so the page is built on the list
        // of applications chosen here.
        if (systemsApplications)
            browsers.listTheSystemsApplications();
        const TempHome& home = browsers.home();
        writeBundle(home.file("Applications/Google Chrome.app"), "com.google.Chrome");
        const QString profile = home.file("Library/Application Support/Google/Chrome/Default");
        makeDatabase(profile + "/History", chromeHistory);
        makeDatabase(profile + "/Cookies", chromeCookies);
        makeDatabase(profile + "/Login Data", chromeLogins);
        // The session file has a fixed size, unlike the databases: 2048 bytes are 2 × 1024, which
        // the first test expects to read back as "2.00 KB".
        home.writeFile("Library/Application Support/Google/Chrome/Default/Sessions/Session_1", QByteArray(2048, 's'));
        writeBundle(home.file("Applications/Firefox.app"), "org.mozilla.firefox");
        makeDatabase(home.file("Library/Application Support/Firefox/Profiles/ab.default-release/places.sqlite"),
                     firefoxPlaces);

        InternetViewController::Services services;
        services.engine = browsers.services();
        // The engine waits in a real event loop, so timers and process notifications are still
        // delivered during a wait. A test can therefore act in the middle of a call that has not
        // returned yet, as the waiting clean below does at 300 ms.
        services.engine.runMainLoop = [](int ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
        // The dialog is never shown: its note is read and the chosen button's action is called
        // directly, so no modal loop blocks the test.
        services.runCloseDialog = [this](CloseBrowerWindowController& dialog) {
            ++dialogRuns;
            notes.append(dialog.noteLabel()->text());
            // The choice is read at each run, so a test may change it between two clicks on the
            // same page.
            if (chooseClose)
                dialog.closeButtonAction();
            else
                dialog.cancelButtonAction();
        };
        services.logFeatureUse = [this](const QString& event) { events.append(event); };
        // Kept short so that tests finish quickly. The wait of 200 ms that proves no scan began is
        // four times this delay.
        services.scanDelayMs = 50;
        page = std::make_unique<InternetViewController>(services);
        // A fixed size is set before any test takes click positions from the row rectangles of the
        // tables.
        page->getView()->resize(800, 640);
    }

    // Clicks the button and handles events until the scan has ended and its lists are showing. A
    // page that never began is not scanning either, so the visible list is what proves a result. A
    // failed assertion here leaves only this helper, and the calling test continues.
    void scan()
    {
        click(page->scanButton());
        ASSERT_TRUE(spinUntil([&] { return !page->isScanning() && page->subBroScrollView()->isVisibleTo(page->getView()); }));
    }

    // Finds an entry by its full name, so tests need not rely on the order of the scan's results.
    // The result is -1 if there is no such entry; check it before using it as an index where the
    // entry may be missing.
    int rowOf(const QString& name) const
    {
        for (int row = 0; row < page->browserArr().size(); ++row) {
            if (page->browserArr().at(row)->name == name)
                return row;
        }
        return -1;
    }

    // What the right list shows: label → size text.
    QMap<QString, QString> shownCategories() const
    {
        // The map is sorted by label, so a comparison ignores the order of the rows. Two rows with
        // the same label would leave one entry, that of the later row.
        QMap<QString, QString> shown;
        BroTableModel* model = page->rightModel();
        for (int row = 0; row < model->rowCount(); ++row)
            shown.insert(model->index(row, 1).data(BrowerImageAndTextCell::TitleRole).toString(),
                         model->index(row, 2).data(BrowerImageAndTextCell::TitleRole).toString());
        return shown;
    }

    // A press on the check box of a row, where the user clicks it.
    static void clickCheckBox(BroTableView* table, int row)
    {
        CheckButtonCell::changeVlaue();
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        // visualRect gives viewport coordinates, which is why the events go to the viewport and
        // not to the table. For a row 48 pixels high, 24 below its top is the middle.
        const QPoint at(30, cell.top() + 24);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), table->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers the event before it returns, so the caller can check the new state at
        // once.
        QApplication::sendEvent(table->viewport(), &press);
        // The button that changed is still the left one, but none is held any more, so the set of
        // held buttons is empty here and not in the press.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), table->viewport()->mapToGlobal(QPointF(at)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &release);
    }
};

// A copy of sleep started from inside the bundle, as an application runs from its bundle.
std::unique_ptr<QProcess> startFromBundle(const QString& bundle)
{
    // completeBaseName drops only the last suffix: "Google Chrome.app" gives the program
    // "Contents/MacOS/Google Chrome".
    const QString program = bundle + "/Contents/MacOS/" + QFileInfo(bundle).completeBaseName();
    QDir().mkpath(QFileInfo(program).absolutePath());
    // A link would not do, because the process would then run from the path of /bin/sleep itself.
    // QFile::copy does not overwrite, so a bundle can be started this way only once.
    EXPECT_TRUE(QFile::copy("/bin/sleep", program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto process = std::make_unique<QProcess>();
    process->start(program, {"30"});
    EXPECT_TRUE(process->waitForStarted());
    // The caller owns the process. Destroying a QProcess kills a program that is still running, so
    // a test that stops early leaves none behind.
    return process;
}

} // namespace

TEST(InternetViewControllerTest, AScanListsTheProfilesWithTheirCounts)
{
    PageHarness harness;
    InternetViewController& page = *harness.page;
    EXPECT_TRUE(page.scanNodeView()->isVisibleTo(page.getView()));
    EXPECT_EQ(page.scanButton()->textField()->text(), "扫描");
    harness.scan();
    EXPECT_EQ(harness.dialogRuns, 0); // nothing was running
    ASSERT_EQ(page.browserArr().size(), 2);

    // An entry's name joins browser and profile with " - ", while the left list shows the two
    // parts as title and subtitle.
    const int chrome = harness.rowOf("Google Chrome - Default");
    ASSERT_GE(chrome, 0);
    page.selectEntryRow(chrome);
    EXPECT_EQ(page.nameLabel()->text(), "Google Chrome - Default");
    EXPECT_EQ(page.leftModel()->index(chrome, 1).data(BrowerImageAndTextCell::TitleRole), "Google Chrome");
    EXPECT_EQ(page.leftModel()->index(chrome, 1).data(BrowerImageAndTextCell::SubtitleRole), "Default");
    // The whole map is compared, so a missing or additional category fails as well as a wrong
    // value. Categories read from databases show a number of items, the others a size.
    EXPECT_EQ(harness.shownCategories(), (QMap<QString, QString>{{"浏览历史", "4项"},
                                                                 {"下载历史", "2项"},
                                                                 {"Cookies", "3项"},
                                                                 {"已储存的密码", "2项"},
                                                                 {"自动填写值", "2.00 KB"},
                                                                 {"缓存", "0 byte"},
                                                                 {"会话存储", "0 byte"},
                                                                 {"本地存储", "0 byte"}}));
    EXPECT_EQ(page.leftTableView()->rowNum(), chrome);
    EXPECT_EQ(page.cleanButton()->textField()->text(), "清理");
}

// isSelect is 0 when nothing of an entry is checked, 1 when all of it is and 2 when only a part
// is.
TEST(InternetViewControllerTest, CheckBoxesFollowTheRuleAndDriveTheCleanButton)
{
    PageHarness harness;
    InternetViewController& page = *harness.page;
    harness.scan();
    const int chrome = harness.rowOf("Google Chrome - Default");
    const int firefox = harness.rowOf("Firefox - alice/ab.default-release");
    page.selectEntryRow(chrome);

    PageHarness::clickCheckBox(page.rightTableView(), 0); // one category of the selected entry
    EXPECT_EQ(page.browserArr().at(chrome)->isSelect, 2);
    EXPECT_EQ(BroTableModel::checkImageName(BroTableModel::Entries, page.browserArr().at(chrome)->isSelect),
              "checkbox-halfchecked");

    PageHarness::clickCheckBox(page.leftTableView(), chrome); // partly checked → all checked
    EXPECT_EQ(page.browserArr().at(chrome)->isSelect, 1);
    PageHarness::clickCheckBox(page.leftTableView(), chrome);
    // One click takes Firefox to 0, so the scan had left it checked. Chrome needed two, the first
    // of which only completed its partial check.
    PageHarness::clickCheckBox(page.leftTableView(), firefox);
    EXPECT_EQ(page.browserArr().at(chrome)->isSelect, 0);
    EXPECT_EQ(page.browserArr().at(firefox)->isSelect, 0);
    EXPECT_FALSE(page.cleanButton()->isUsable());
    // One checked entry is enough to make the clean button usable again.
    PageHarness::clickCheckBox(page.leftTableView(), firefox);
    EXPECT_TRUE(page.cleanButton()->isUsable());
}

TEST(InternetViewControllerTest, RunningBrowsersAreAskedToCloseBeforeAScan)
{
    PageHarness harness;
    InternetViewController& page = *harness.page;
    QProcess chrome;
    chrome.start("sleep", {"30"});
    ASSERT_TRUE(chrome.waitForStarted());
    // Kept now because processId() returns 0 once the process has ended, and the signal is checked
    // after that.
    const qint64 chromePid = chrome.processId();
    harness.browsers.running.setApplications(
        {RunningApplication("com.google.Chrome", "/Applications/Google Chrome.app", "Google Chrome", chrome.processId(),
                            ProcessHandle::startTimeOf(chrome.processId())),
         RunningApplication("com.google.Chrome.canary", "/Applications/Google Chrome Canary.app", "Google Chrome Canary")});

    harness.chooseClose = false;
    click(page.scanButton());
    // The Canary entry is in the running list too, but the note names only Chrome.
    EXPECT_EQ(harness.notes, QStringList{"请关闭Google Chrome浏览器，重新开始！"});
    spinFor(200);
    EXPECT_TRUE(page.scanNodeView()->isVisibleTo(page.getView())); // no scan
    EXPECT_EQ(chrome.state(), QProcess::Running);

    harness.chooseClose = true;
    click(page.scanButton());
    EXPECT_TRUE(chrome.waitForFinished(3000));
    // The complete list is compared: one polite request to Chrome's process, no second signal and
    // none to another process.
    EXPECT_EQ(harness.browsers.signalsSent, (QList<QPair<qint64, int>>{{chromePid, SIGTERM}}));
    EXPECT_TRUE(spinUntil([&] { return page.subBroScrollView()->isVisibleTo(page.getView()); }));
    // One run was cancelled and one was confirmed.
    EXPECT_EQ(harness.dialogRuns, 2);
}

TEST(InternetViewControllerTest, ACleanWaitingForABrowserCannotBeStartedTwiceNorLeft)
{
    PageHarness harness;
    InternetViewController& page = *harness.page;
    harness.scan();
    // Chrome runs and lets the first request pass.
    QProcess chrome;
    // The shell ignores SIGTERM, so the request to close does not end it and the clean has to
    // wait. It prints "ready" only after the trap is set.
    chrome.start("/bin/sh", {"-c", "trap '' TERM; echo ready; while :; do sleep 0.05; done"});
    ASSERT_TRUE(chrome.waitForStarted());
    // Without this wait the signal could arrive before the trap is in place and end the shell at
    // once.
    chrome.waitForReadyRead();
    harness.browsers.running.setApplications({RunningApplication(
        "com.google.Chrome", harness.browsers.file("Applications/Google Chrome.app"), "Google Chrome", chrome.processId(),
        ProcessHandle::startTimeOf(chrome.processId()))});

    // Both flags start with the value that fails the test, so it passes only if the timer really
    // ran during the wait.
    bool canLeaveDuringWait = true;
    bool controlsUsableDuringWait = true;
    // Has to be set up before the clean is started, because cleanButtonAction returns only when
    // the wait is over. The timer fires inside that call, through the event loop of runMainLoop.
    QTimer::singleShot(300, [&] {
        canLeaveDuringWait = page.isCanClick();
        controlsUsableDuringWait = page.cleanButton()->isEnabled() || page.backHomeButton()->isEnabled();
        page.cleanButtonAction(); // a second click while the first waits
        page.backHomeButtonAction();
        // SIGKILL cannot be ignored, so this ends the browser and lets the first clean continue.
        chrome.kill();
    });
    page.cleanButtonAction();

    // The second click has neither opened another dialog nor logged another event.
    EXPECT_EQ(harness.dialogRuns, 1);
    EXPECT_EQ(harness.events, QStringList{"browser_clean"});
    EXPECT_FALSE(canLeaveDuringWait);
    EXPECT_FALSE(controlsUsableDuringWait);
    EXPECT_TRUE(page.isCanClick());
    EXPECT_FALSE(page.isCleaning());
    EXPECT_TRUE(page.subBroScrollView()->isVisibleTo(page.getView()));
    EXPECT_FALSE(page.cleanButton()->isUsable());
    EXPECT_EQ(rows(harness.browsers.file("Library/Application Support/Google/Chrome/Default/History"), "urls"), 0);
    page.selectEntryRow(harness.rowOf("Google Chrome - Default"));
    // After a clean the count is written with a space before the unit, unlike the "4项" of a scan.
    EXPECT_EQ(harness.shownCategories().value("浏览历史"), "0 项");
}

TEST(InternetViewControllerTest, TheCellsPlaceTheirTextByTheIconsOwnWidth)
{
    const QRectF frame(100, 200, 300, 48);
    // Text begins 48 from the frame's left edge for an icon 32 wide, 30 for one of 16 and 10 for
    // -1. Titles lie 13 below the top, subtitles 32.
    EXPECT_EQ(BrowerImageAndTextCell::titleRect(frame, 32, 160), QRectF(148, 213, 160, 18));
    EXPECT_EQ(BrowerImageAndTextCell::titleRect(frame, 16, 240), QRectF(130, 213, 240, 18));
    EXPECT_EQ(BrowerImageAndTextCell::titleRect(frame, -1, 100), QRectF(110, 213, 100, 18));
    EXPECT_EQ(BrowerImageAndTextCell::subtitleRect(frame, 24, 240), QRectF(130, 232, 240, 14));
    // Both icon rectangles are centred vertically: (48 - 32) / 2 = 8 gives 208 here, and (48 - 16)
    // / 2 = 16 gives 216 below. Their left insets differ, 9 here and 3 there.
    EXPECT_EQ(BrowerImageAndTextCell::iconRect(frame, QSizeF(32, 32)), QRectF(109, 208, 32, 32));
    EXPECT_EQ(BrowerImageAndTextCell::imageFrameForCellFrame(frame, QSizeF(16, 16)), QRectF(103, 216, 16, 16));
    EXPECT_EQ(BrowerImageAndTextCell::cellHeight(true, 17), 48);
    EXPECT_EQ(BrowerImageAndTextCell::cellHeight(false, 17), 17);
}

TEST(InternetViewControllerTest, OnlyTheCloseButtonOfTheDialogTellsThePage)
{
    struct Recorder : CloseBrowerWindowControllerDelegate {
        int told = 0;
        void closeBrowerButtonAction() override { ++told; }
    } recorder;
    CloseBrowerWindowController dialog;
    dialog.setDelegate(&recorder);
    EXPECT_EQ(dialog.cancelButton()->textField()->text(), "取消");
    EXPECT_EQ(dialog.closeButton()->textField()->text(), "关闭");
    for (const auto& [button, told] : {std::pair{dialog.cancelButton(), 0}, std::pair{dialog.closeButton(), 1}}) {
        recorder.told = 0;
        int toldWhenTheRunEnded = -1;
        // exec() blocks, so the click is queued first and runs once the dialog's own event loop
        // has started.
        QTimer::singleShot(0, button, [button] { click(button); });
        dialog.exec();
        toldWhenTheRunEnded = recorder.told;
        EXPECT_EQ(toldWhenTheRunEnded, told);
    }
    recorder.told = 0;
    // Closing the window without either button must count as no answer, so the delegate is not
    // told.
    QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
    dialog.exec();
    EXPECT_EQ(recorder.told, 0);
}

TEST(InternetViewControllerTest, ACleanClosesTheBrowserAndNoProgramThatOnlySharesItsName)
{
    PageHarness harness(true);
    InternetViewController& page = *harness.page;
    const TempHome& home = harness.browsers.home();
    // The scan comes before any program is started, so it opens no dialog and the single note
    // below belongs to the clean.
    harness.scan();
    const std::unique_ptr<QProcess> chrome = startFromBundle(home.file("Applications/Google Chrome.app"));
    // Programs elsewhere whose bundles show the browser's name: one declares no identifier, one
    // another identifier.
    const std::unique_ptr<QProcess> unnamed = startFromBundle(writeBundle(home.file("Downloads/Google Chrome.app"), ""));
    const std::unique_ptr<QProcess> other =
        startFromBundle(writeBundle(home.file("Desktop/Google Chrome.app"), "com.example.tool"));

    page.cleanButtonAction();
    EXPECT_EQ(harness.notes, QStringList{"请关闭Google Chrome浏览器，重新开始！"});
    // The page's waits may have seen it end already.
    EXPECT_TRUE(chrome->state() == QProcess::NotRunning || chrome->waitForFinished(3000));
    // On Unix, QProcess reports an end by a signal as CrashExit, which tells a closed browser from
    // a sleep that simply ran out.
    EXPECT_EQ(chrome->exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(unnamed->state(), QProcess::Running);
    EXPECT_EQ(other->state(), QProcess::Running);
    EXPECT_EQ(rows(harness.browsers.file("Library/Application Support/Google/Chrome/Default/History"), "urls"), 0);
    for (QProcess* process : {unnamed.get(), other.get()}) {
        process->kill();
        process->waitForFinished();
    }
}
