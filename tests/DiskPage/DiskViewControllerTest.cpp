#include "DiskPage/DiskRowButton.h"
#include "RightView/DiskManger/DCustomTableView.h"
#include "RightView/DiskManger/DTextImageButton.h"
#include "RightView/DiskManger/DiskViewController.h"
#include "RightView/DiskManger/RepairDiskTableCellView.h"
#include "support/DiskUtilStandIn.h"
#include "support/FakeVolumeEventSource.h"
#include "support/QtPrinters.h"
#include "support/RecordingWorkspace.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QThreadPool>
#include <atomic>
#include <thread>

namespace {

const QStringList kList{"list", "-plist"};

bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QStringList info(const char* identifier) { return {"info", "-plist", QStringLiteral("/dev/") + QLatin1String(identifier)}; }

// The page over the stand-in disk utility answering as the Mac of the tests: Macintosh HD (APFS,
// "/") and an internal ExFAT "Untitled"; the STICK (FAT32, no partition UUID), the Backup disk
// (HFS+) and a FAT32 "Untitled" mounted at "/Volumes/Untitled 1" outside. Its timers are the test's
// to run.
class DiskPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DiskViewController::Services services;
        services.engine.diskUtility = DiskUtilStandIn::program();
        services.engine.queryTimeoutMs = queryTimeoutMs;
        services.volumeEvents = &events;
        services.workspace = &workspace;
        services.scheduleAfter = [this](int delayMs, std::function<void()> block) {
            delays.append(delayMs);
            scheduled.append(std::move(block));
        };
        if (withReentryFlag) {
            // The engine's one-second flag, cleared when the test runs the timers.
            services.engine.reentryFlag = &reentry;
            services.engine.scheduleAfter = [this](int, std::function<void()> block) {
                QMetaObject::invokeMethod(qApp, [this, block] { scheduled.append(block); });
            };
        }
        page = std::make_unique<DiskViewController>(services);
        page->getView()->resize(760, 560);
        ASSERT_TRUE(waitForScan());
    }
    void TearDown() override
    {
        page.reset();
        QThreadPool::globalInstance()->waitForDone(10000);
    }

    bool waitForScan()
    {
        return spinUntil([this] { return !page->scanState().isScanning() && page->rows().rowCount() > 0; });
    }
    // Time passes: every timer the page set runs.
    void runTimers()
    {
        const auto blocks = std::exchange(scheduled, {});
        for (const auto& block : blocks)
            block();
    }
    int listRuns() const { return int(standIn.calls().count(kList)); }

    QString text(int row, const char* id) const
    {
        RepairDiskTableCellView* cell = page->cellAt(row);
        QLabel* label = cell ? cell->findChild<QLabel*>(QLatin1String(id)) : nullptr;
        if (!label)
            return {};
        return QLatin1String(id) == QLatin1String("size") ? label->accessibleName() : label->text();
    }
    DTextImageButton* button(const char* id) const { return rowButton(*page, id); }
    void click(const char* id) { ASSERT_TRUE(clickRowButton(*page, id)) << id; }
    // The format dialog opens once the disk utility said which formats it can make.
    MakeSureFormatViewController* openFormatDialog()
    {
        click("format");
        spinUntil([this] { return page->makeSureFormatVC() != nullptr; });
        return page->makeSureFormatVC();
    }

    int queryTimeoutMs = -1;
    bool withReentryFlag = false;
    std::atomic<bool> reentry{false};
    DiskUtilStandIn standIn{DiskUtilStandIn::macFixture()};
    FakeVolumeEventSource events;
    RecordingWorkspace workspace;
    QList<int> delays;
    QList<std::function<void()>> scheduled;
    std::unique_ptr<DiskViewController> page;
};

// The page with the program's one-second flag of the volume list.
class DiskPageWithReentryFlagTest : public DiskPageTest
{
protected:
    DiskPageWithReentryFlagTest() { withReentryFlag = true; }
};

// The page whose list and info runs have a second to answer.
class DiskPageTimeLimitTest : public DiskPageTest
{
protected:
    DiskPageTimeLimitTest() { queryTimeoutMs = 1000; }
};

QByteArray fixture(const char* name)
{
    QFile file(DiskUtilStandIn::macFixture() + "/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(DiskPageTest, TheVolumesShowUnderTheirHeadersWithTheFirstSelected)
{
    const struct {
        const char* header;
        const char* name;
        const char* type;
        const char* size;
    } rows[] = {
        {"内部磁盘", "", "", ""},
        {"", "Macintosh HD", "APFS", "290.89 GB / 465.72 GB"},
        {"", "Untitled", "ExFAT", "1023 byte / 59.63 GB"},
        {"外部磁盘", "", "", ""},
        {"", "STICK", "MS-DOS FAT32", "12.00 GB / 14.65 GB"},
        {"", "Backup", "Journaled HFS+", "372.53 GB / 931.32 GB"},
        {"", "Untitled", "MS-DOS FAT32", "1024.00 KB / 7.45 GB"},
    };
    ASSERT_EQ(page->tableView()->count(), 7);
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(text(row, "Type"), QString::fromUtf8(rows[row].header)) << row;
        EXPECT_EQ(text(row, "name"), QString::fromUtf8(rows[row].name)) << row;
        EXPECT_EQ(text(row, "type"), QString::fromUtf8(rows[row].type)) << row;
        EXPECT_EQ(text(row, "size"), QString::fromUtf8(rows[row].size)) << row;
        EXPECT_EQ(page->tableView()->item(row)->sizeHint().height(), row == 1 ? 88 : 44) << row;
    }
    EXPECT_EQ(page->selectIndex(), 1);
    EXPECT_EQ(page->tableView()->rowNum(), 1);
    EXPECT_EQ(page->cellAt(1)->findChild<QLabel*>("icon")->property("imageName"), "ic_disk_os");
    EXPECT_EQ(page->cellAt(2)->findChild<QLabel*>("icon")->property("imageName"), "ic_disk_in");
    EXPECT_EQ(page->cellAt(4)->findChild<QLabel*>("icon")->property("imageName"), "ic_disk_out");
    EXPECT_TRUE(page->isCanClick());

    // Headers are not selectable; only the selected row shows buttons.
    EXPECT_FALSE(page->shouldSelectRow(3));
    EXPECT_EQ(page->selectIndex(), 1);
    EXPECT_EQ(page->cellAt(2)->findChild<DTextImageButton*>(), nullptr);
}

TEST_F(DiskPageTest, TheSelectedRowsButtonsFollowItsVolume)
{
    const struct {
        int row;
        bool rename, format, eject, open, mount, firstAid;
        const char* mountTitle;
    } cases[] = {
        {1, true, false, false, true, false, true, "卸载"}, // the start volume: no format, no eject
        {2, true, true, false, true, false, true, "卸载"},  // internal: no mount, no eject
        {4, true, true, true, true, true, true, "卸载"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(page->shouldSelectRow(c.row));
        const std::pair<const char*, bool> expected[] = {{"rename", c.rename}, {"format", c.format},
                                                         {"eject", c.eject},   {"open", c.open},
                                                         {"mount", c.mount},   {"firstaid", c.firstAid}};
        for (const auto& [id, usable] : expected) {
            ASSERT_NE(button(id), nullptr) << id;
            EXPECT_EQ(button(id)->isUsable(), usable) << c.row << " " << id;
        }
        EXPECT_EQ(button("rename")->title(), "重命名");
        EXPECT_EQ(button("format")->title(), "格式化");
        EXPECT_EQ(button("eject")->title(), "安全弹出");
        EXPECT_EQ(button("open")->title(), "打开");
        EXPECT_EQ(button("mount")->title(), QString::fromUtf8(c.mountTitle));
        EXPECT_EQ(button("firstaid")->title(), "急救");
        EXPECT_EQ(page->tableView()->item(c.row)->sizeHint().height(), 88);
    }
}

TEST_F(DiskPageTest, OpenMountAndEjectActOnTheSelectedVolumeAndRescan)
{
    ASSERT_TRUE(page->shouldSelectRow(4)); // STICK
    click("open");
    EXPECT_EQ(workspace.openedFiles(), QStringList({"/Volumes/STICK"}));

    // Unmounting ends the 2 s wait: the rescan follows at once.
    standIn.answer({"unmount", "disk2s1"}, "Volume STICK on disk2s1 unmounted\n");
    click("mount");
    ASSERT_TRUE(spinUntil([&] { return listRuns() == 2 && !page->scanState().isScanning(); }));

    // The stick has no partition UUID: it is ejected by its identifier.
    ASSERT_TRUE(page->shouldSelectRow(4));
    standIn.answer({"eject", "disk2s1"}, "Disk disk2s1 ejected\n");
    click("eject");
    ASSERT_TRUE(spinUntil([&] { return listRuns() == 3 && !page->scanState().isScanning(); }));
    ASSERT_TRUE(page->shouldSelectRow(5)); // Backup, whose partition has a UUID: ejected by its identifier too
    standIn.answer({"eject", "disk3s2"}, "Disk ejected\n");
    click("eject");
    ASSERT_TRUE(spinUntil([&] { return listRuns() == 4 && !page->scanState().isScanning(); }));

    QList<QStringList> actions;
    for (const QStringList& call : standIn.calls())
        if (call.first() != "list" && call.first() != "info")
            actions.append(call);
    EXPECT_EQ(actions, QList<QStringList>({{"unmount", "disk2s1"}, {"eject", "disk2s1"}, {"eject", "disk3s2"}}));
}

TEST_F(DiskPageTest, AMountDuringTheFormatDialogDoesNotMoveTheEraseToAnotherRow)
{
    ASSERT_TRUE(page->shouldSelectRow(6)); // the FAT32 "Untitled" at "/Volumes/Untitled 1"
    MakeSureFormatViewController* dialog = openFormatDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->question(), "格式化'Untitled'?");
    EXPECT_EQ(dialog->warning(), "格式化后，“Untitled”上的所有数据都将删除，您想格式化吗？");
    EXPECT_EQ(dialog->typeText(), "MS-DOS FAT32");
    EXPECT_TRUE(dialog->typeChangeable());

    // A stick is plugged in and the 2 s have passed: the list is not scanned while the dialog is open.
    runTimers();
    events.mount({{"NSDevicePath", "/Volumes/NEW"}});
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(listRuns(), 1);
    EXPECT_EQ(page->selectIndex(), 6);

    const QStringList erase{"eraseVolume", "MS-DOS FAT32", "PHOTOS FROM", "disk5s1"};
    standIn.answer(erase, "Finished erase on disk5s1\n");
    dialog->nameField()->setText("photos from the trip");
    dialog->okButtonAction();
    EXPECT_TRUE(dialog->isWorking());
    ASSERT_TRUE(spinUntil([&] { return page->makeSureFormatVC() == nullptr; }));

    // The volume is asked about again right before the erase, then erased by its identifier.
    const QList<QStringList> calls = standIn.calls();
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls.mid(calls.indexOf(erase) - 1, 2), QList<QStringList>({info("disk5s1"), erase}));
    for (const QStringList& call : standIn.calls())
        EXPECT_FALSE(call.first() == "eraseVolume" && call.last() != "disk5s1") << call.join(' ').toStdString();

    // The mount asked for meanwhile is scanned now; a second later the finished dialog shows, and
    // closing it rescans.
    ASSERT_TRUE(spinUntil([&] { return listRuns() == 2 && !page->scanState().isScanning(); }));
    runTimers();
    ASSERT_NE(page->formatEndVC(), nullptr);
    EXPECT_EQ(page->formatEndVC()->message(), "格式化“Untitled”已完成。");
    page->formatEndVC()->closeWindow();
    ASSERT_TRUE(spinUntil([&] { return listRuns() == 3 && !page->scanState().isScanning(); }));
}

TEST_F(DiskPageTest, AnEraseIsRefusedWhenTheVolumeChangedSinceTheDialogOpened)
{
    ASSERT_TRUE(page->shouldSelectRow(4)); // STICK
    MakeSureFormatViewController* dialog = openFormatDialog();
    ASSERT_NE(dialog, nullptr);
    // Meanwhile the stick was pulled and another one took its identifier.
    QFile original(QDir(standIn.answers()).filePath("info -plist %dev%disk2s1.out"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    standIn.answer(info("disk2s1"), QString::fromUtf8(original.readAll()).replace("STICK", "CAMERA").toUtf8());
    dialog->okButtonAction();
    ASSERT_TRUE(spinUntil([&] { return page->makeSureFormatVC() == nullptr; }));
    runTimers();
    ASSERT_NE(page->formatEndVC(), nullptr);
    EXPECT_EQ(page->formatEndVC()->message(), "“STICK”已改变或已移除，操作未执行。");
    for (const QStringList& call : standIn.calls())
        EXPECT_NE(call.first(), "eraseVolume");
}

TEST_F(DiskPageTest, CancellingTheFormatDialogErasesNothingAndDoesNotRescan)
{
    ASSERT_TRUE(page->shouldSelectRow(5));
    ASSERT_NE(openFormatDialog(), nullptr);
    EXPECT_EQ(page->makeSureFormatVC()->typeText(), "Mac OS扩展");
    page->makeSureFormatVC()->noButtonAction();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(standIn.calls(), QList<QStringList>({kList, info("disk1"), info("disk1s2"), info("disk1s3"), info("disk1s4"),
                                                    info("disk1s5"), info("disk1s6"), info("disk2s1"), info("disk3s2"),
                                                    info("disk4s1"), info("disk5s1"), {"listFilesystems", "-plist"}}));
}

TEST_F(DiskPageTest, AFormatDialogOffersNothingWhenTheDiskUtilityDoesNotTellWhatItCanMake)
{
    // The disk utility fails the question, then answers it with no output at all, then with
    // something that is not a property list: nothing is known to be makeable, and the dialog says why.
    const QStringList formats{"listFilesystems", "-plist"};
    const std::function<void()> answers[] = {
        [&] { standIn.forget(formats); },
        [&] { standIn.answer(formats, "", "diskutil: unknown verb\n", 1); },
        [&] { standIn.answer(formats, "not a property list\n"); },
    };
    ASSERT_TRUE(page->shouldSelectRow(5)); // Backup, HFS+
    for (const auto& answer : answers) {
        standIn.forget(formats);
        answer();
        MakeSureFormatViewController* dialog = openFormatDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->warning(), "磁盘工具没有回答它能格式化成哪些格式，因此无法格式化“Backup”。");
        EXPECT_EQ(dialog->typeText(), "");
        EXPECT_FALSE(dialog->typeChangeable());
        EXPECT_FALSE(dialog->canConfirm());
        dialog->okButtonAction();
        EXPECT_FALSE(dialog->isWorking());
        dialog->noButtonAction();
        ASSERT_TRUE(spinUntil([&] { return page->makeSureFormatVC() == nullptr; }));
    }
    for (const QStringList& call : standIn.calls())
        EXPECT_NE(call.first(), "eraseVolume");
}

TEST_F(DiskPageTest, ARenameIsReadBackFromTheDiskUtilityNotWrittenIntoTheRow)
{
    ASSERT_TRUE(page->shouldSelectRow(5)); // Backup
    click("rename");
    RenameViewController* dialog = page->renameVC();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->inputName()->text(), "Backup");
    // The disk utility refuses the name: the row must not claim it.
    const QStringList rename{"rename", "disk3s2", "Old Disk"};
    standIn.answer(rename, "", "Could not rename\n", 1);
    dialog->inputName()->setText("Old Disk");
    dialog->okButtonAction();
    ASSERT_TRUE(spinUntil([&] { return listRuns() == 2 && !page->scanState().isScanning(); }));
    EXPECT_TRUE(standIn.calls().contains(rename));
    EXPECT_EQ(text(5, "name"), "Backup");
    EXPECT_EQ(page->rows().volumeAt(5)->volumeMountPoint(), "/Volumes/Backup");

    // The start volume keeps "/" and is never renamed.
    ASSERT_TRUE(page->shouldSelectRow(1));
    click("rename");
    ASSERT_NE(page->renameVC(), nullptr);
    page->renameVC()->inputName()->setText("Renamed HD");
    page->renameVC()->okButtonAction();
    ASSERT_TRUE(spinUntil([&] { return listRuns() == 3 && !page->scanState().isScanning(); }));
    for (const QStringList& call : standIn.calls())
        EXPECT_FALSE(call.first() == "rename" && call.last() == "Renamed HD");
    EXPECT_EQ(page->rows().volumeAt(1)->volumeMountPoint(), "/");
}

TEST_F(DiskPageTest, FirstAidRunsOnTheVolumesIdentifierAndCompletesItsOwnWindow)
{
    ASSERT_TRUE(page->shouldSelectRow(6)); // "Untitled" at "/Volumes/Untitled 1", beside an internal "Untitled"
    click("firstaid");
    ASSERT_NE(page->fristAidVC(), nullptr);
    EXPECT_EQ(page->fristAidVC()->question(), "在“Untitled”上运行急救？");
    standIn.answer({"verifyvolume", "disk5s1"}, "Verifying file system\nThe volume Untitled appears to be OK\n");
    page->fristAidVC()->checkButAction();
    ShowAidViewControllrt* window = page->showAidVC();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isComplete());
    EXPECT_EQ(window->progress(), 1.0f);
    EXPECT_TRUE(delays.contains(1000));
    runTimers(); // a second after the window opened
    ASSERT_TRUE(spinUntil([&] { return window->isComplete(); }));
    EXPECT_EQ(window->rows(), QStringList({"Verifying file system\nThe volume Untitled appears to be OK"}));
    EXPECT_EQ(window->progress(), 100.0f);
    EXPECT_TRUE(standIn.calls().contains(QStringList({"verifyvolume", "disk5s1"})));
    for (const QStringList& call : standIn.calls())
        EXPECT_FALSE(call.last().startsWith("/Volumes/")) << call.join(' ').toStdString();

    window->completeButAction(); // "完成" rescans
    ASSERT_TRUE(spinUntil([&] { return listRuns() == 2; }));
}

TEST_F(DiskPageTest, AFailedFirstAidShowsTheReasonTheDiskUtilityGaveOnItsErrorStream)
{
    ASSERT_TRUE(page->shouldSelectRow(6)); // "Untitled" at "/Volumes/Untitled 1"
    // Its steps on standard output as they come, then its reason on standard error, status 1.
    standIn.answer({"repairvolume", "disk5s1"}, "Started file system repair on disk5s1 Untitled\nChecking file system\n",
                   "Error: -69842: Couldn't open device\n", 1);
    click("firstaid");
    ASSERT_NE(page->fristAidVC(), nullptr);
    page->fristAidVC()->repaireButAction();
    ShowAidViewControllrt* window = page->showAidVC();
    ASSERT_NE(window, nullptr);
    runTimers();
    ASSERT_TRUE(spinUntil([&] { return window->isComplete(); }));
    EXPECT_EQ(window->rows(), QStringList({"Started file system repair on disk5s1 Untitled\nChecking file system",
                                           "Error: -69842: Couldn't open device", "“Untitled”的急救没有成功。"}));
    EXPECT_TRUE(window->hasFailed());
    EXPECT_LT(window->progress(), 100.0f);
}

TEST_F(DiskPageTest, AScanAskedForFromAnotherThreadHandsTheWholeListOverOnTheMainThread)
{
    runTimers(); // the 2 s have passed
    // The list comes slowly: while it is read the page shows no volume, never part of the list.
    standIn.forget(kList);
    QFile whole(DiskUtilStandIn::macFixture() + "/list -plist.out");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    for (int i = 0; i < 2; ++i) {
        QFile chunk(QDir(standIn.answers()).filePath(QStringLiteral("list -plist.%1").arg(i + 1)));
        ASSERT_TRUE(chunk.open(QIODevice::WriteOnly));
        chunk.write(i == 0 ? bytes.left(bytes.size() / 2) : bytes.mid(bytes.size() / 2));
    }
    const DiskViewController::VolumeList before = page->allVolumeArr();
    std::thread([this] { page->getallVolumes(); }).join();
    ASSERT_TRUE(spinUntil([&] { return page->scanState().isScanning(); }));
    // Meanwhile the rows shown stay those of the last scan, never part of the new list.
    EXPECT_EQ(page->allVolumeArr(), before);
    EXPECT_EQ(page->rows().rowCount(), 7);
    ASSERT_TRUE(spinUntil([&] { return !page->scanState().isScanning(); }));
    EXPECT_EQ(page->allVolumeArr().size(), 5);
    EXPECT_NE(page->allVolumeArr(), before);
    EXPECT_EQ(page->selectIndex(), 1);
}

TEST_F(DiskPageTest, AMountAnywhereRescansOnceTheTwoSecondsArePast)
{
    events.mount({{"NSDevicePath", "/Volumes/NEW"}}); // within the 2 s: remembered
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(listRuns(), 1);
    events.unmount({{"NSDevicePath", "/Volumes/NEW"}});
    runTimers();
    ASSERT_TRUE(spinUntil([&] { return listRuns() == 2 && !page->scanState().isScanning(); }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(listRuns(), 2); // the two notices gave one scan
}

TEST_F(DiskPageWithReentryFlagTest, AfterAnUnmountTheRowsStayUntilTheNewScanAnswers)
{
    ASSERT_TRUE(page->shouldSelectRow(4)); // STICK
    standIn.answer({"unmount", "disk2s1"}, "Volume STICK on disk2s1 unmounted\n");
    delays.clear();
    click("mount");
    // The unmount ended within a second of the last scan: the volume list is not read again yet,
    // and the scan is asked for once more a second later. Meanwhile the rows are those shown.
    ASSERT_TRUE(spinUntil([&] { return delays.contains(DiskScanState::retryMs) && !page->scanState().isScanning(); }));
    EXPECT_EQ(listRuns(), 1);
    EXPECT_EQ(page->rows().rowCount(), 7);
    EXPECT_EQ(text(4, "name"), "STICK");
    EXPECT_EQ(page->selectIndex(), 4);

    runTimers();
    ASSERT_TRUE(spinUntil([&] { return listRuns() == 2 && !page->scanState().isScanning(); }));
    EXPECT_EQ(page->rows().rowCount(), 7);
}

TEST_F(DiskPageTimeLimitTest, AListThatDoesNotAnswerInTimeIsStoppedAndTheNextScanRuns)
{
    runTimers(); // the 2 s have passed
    standIn.forget(kList);
    standIn.answerInChunks(kList, {fixture("list -plist.out").left(200)}, 20);
    page->getallVolumes();
    ASSERT_TRUE(spinUntil([&] { return page->scanState().isScanning(); }));
    // Stopped after its second, long before the disk utility would have answered; the rows stay.
    ASSERT_TRUE(spinUntil([&] { return !page->scanState().isScanning(); }, 8000));
    EXPECT_EQ(page->rows().rowCount(), 7);

    standIn.forget(kList);
    standIn.answer(kList, fixture("list -plist.out"));
    runTimers(); // the scan asked for again a second later
    ASSERT_TRUE(spinUntil([&] { return listRuns() == 3 && !page->scanState().isScanning(); }));
    EXPECT_EQ(page->allVolumeArr().size(), 5);
}
