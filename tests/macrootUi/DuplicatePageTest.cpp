// The duplicate finder's page on a Mac-shaped disk, as the user "demo" would use it: choose a
// folder, select all, delete, and find one copy left. The disk is tests/macroot/root.txt.

#include "Program/ProgramServices.h"
#include "RightView/Duplicate/DuplicateViewController.h"

#include "support/FakeAlertPresenter.h"
#include "support/UiEvents.h"
#include "support/TestPlatform.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Drives the duplicate finder from choosing a folder to the deletion, with the two dialogs
// replaced by callbacks that answer at once. The screen works asynchronously, so the test spins
// the event loop after the scan and after the removal before it reads the summary text, the result
// tree and the disk.
bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

TEST(DuplicatePage, FindsAndDeletesTheCopiesOfAFolder)
{
    FakeAlertPresenter alerts;
    ProgramServices program(platformWith({.alerts = &alerts}));
    SameFileDeleteViewController::Services services = SameFileDeleteViewController::Services::from(program.services());
    services.chooseFolder = [](QWidget*, const QString&) { return QStringLiteral("/Users/demo/Dup"); };
    // Calls the delegate's delete action directly, as if the user had confirmed.
    services.confirmDelete = [](QWidget*, MarkSureDeleteWCDelegate* delegate) { delegate->deleteFileButtonAction(); };
    services.detailDelayMs = 0;
    services.removeDelayMs = 0;
    DuplicateViewController page(services);
    page.getView();
    SameFileDeleteViewController* screen = page.sameFileDeleteVC();

    screen->clickScanBtn();
    ASSERT_TRUE(spinUntil([&] { return page.shownView() == screen->detailView(); }));
    EXPECT_EQ(screen->summaryText(), "“Dup”中有3个文件, 在全部中选择了0个文件.");

    screen->setAllSelectOrNoSelect(true);
    // Selecting all takes two of the three copies, so that one is always left over.
    EXPECT_EQ(screen->summaryText(), "“Dup”中有3个文件, 在全部中选择了2个文件.");
    screen->removeBtnClicked();
    // Waits for both the end of the deletion and an empty result tree.
    ASSERT_TRUE(spinUntil([&] { return !screen->isDeleting() && screen->result().allTreeNode()->numberOfChildren() == 0; }));

    // Which copy survives is left open; only the number of survivors is checked.
    int left = 0;
    for (const char* path : {"/Users/demo/Dup/Photos/beach.jpg", "/Users/demo/Dup/Downloads/beach.jpg",
                             "/Users/demo/Dup/Downloads/beach (1).jpg"})
        left += entryExists(QString::fromUtf8(path)) ? 1 : 0;
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(entryExists("/Users/demo/Dup/Documents/other.jpg"));
    EXPECT_TRUE(alerts.requests().isEmpty());
    QFile counters("/Users/demo/Library/Application Support/com.velmora.tracker/stats.json");
    ASSERT_TRUE(counters.open(QIODevice::ReadOnly));
    // Two files were deleted but the counter reads 1, so it doesn't count single files.
    EXPECT_TRUE(counters.readAll().contains("\"duplicate_file_delete\": 1"));
}
