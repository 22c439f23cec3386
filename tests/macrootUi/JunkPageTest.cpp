// The junk cleaner page on a Mac-shaped disk, as the user "demo" would use it: scan, look at the
// six categories, change the selection in a category's detail, clean, and read the result. The
// disk is tests/macroot/root.txt.

#include "Program/ProgramServices.h"
#include "RightView/CleanJunker/CleanJunkerViewController.h"

#include "LeftView/ViewMan.h"
#include "Public/CommUti.h"
#include "RightView/CleanJunker/CleanJunkerListView.h"
#include "support/MacRootDisk.h"
#include "support/QtPrinters.h"
#include "support/UiEvents.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

const QString home = QStringLiteral("/Users/demo");

QString withHome(const QString& path) { return path.startsWith(QLatin1Char('~')) ? home + path.mid(1) : path; }

// The bytes of what is at each path, as lstat tells them: a file or link its own size, a folder
// everything below it (links not followed, folders themselves nothing).
qint64 bytesOnDisk(const QStringList& paths)
{
    qint64 total = 0;
    for (const QString& given : paths) {
        const QString path = withHome(given);
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
            ADD_FAILURE() << "missing: " << path.toStdString();
            continue;
        }
        if (!S_ISDIR(status.st_mode)) {
            total += status.st_size;
            continue;
        }
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            if (::lstat(QFile::encodeName(entry).constData(), &status) == 0 && !S_ISDIR(status.st_mode))
                total += status.st_size;
        }
    }
    return total;
}

QString sizeText(const QStringList& paths) { return CommUti::convertVolSpace(quint64(bytesOnDisk(paths))); }

// Every file, folder and link under the folders the junk lives in.
QSet<QString> diskEntries()
{
    return ::diskEntries({"/Users/demo", "/Library", "/private/var/log", "/Volumes/Backup", "/Applications"});
}

QStringList sortedWithHome(QStringList paths)
{
    for (QString& path : paths)
        path = withHome(path);
    paths.sort();
    return paths;
}

const KwTreeNode* childTitled(const KwTreeNode* node, const QString& title)
{
    for (const auto& child : node->detailChildren()) {
        if (child->title() == title)
            return child.get();
    }
    return nullptr;
}

// The junk of root.txt, category by category.
const QStringList systemJunk = {"/Library/Logs/DiagnosticReports/Quillpad_2024-05-02-101512.crash",
                                "/Library/Logs/adobegc.log",
                                "~/Library/Logs/DiagnosticReports/Lumen_2024-04-28-093020.crash",
                                "/private/var/log/asl/2024.05.02.U501.asl"};
// Application junk of installed applications and of a system service; the leftovers of removed
// applications are measured by what they occupy and come on top.
const QStringList installedApplicationJunk = {
    "~/Library/Caches/com.lumenworks.notes/Cache.db",
    "~/Library/Containers/com.orbitsoft.player/Data/Library/Caches/Artwork.db",
    "~/Library/Containers/com.orbitsoft.player/Data/Library/Logs/player.log",
    "~/Library/Containers/5D3A1C2E-0F4B-4E6A-9B7C-2A1D3E4F5A6B/Data/Library/Caches/tiles.db",
    "~/Library/Caches/io.quillpad.mac/Cache.db",
    "~/Library/Logs/Quillpad/quillpad.log",
    "~/Library/Caches/com.apple.helpd/index.db"};
const QStringList mailJunk = {"~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads"};
const QStringList trashJunk = {"~/.Trash", "/Volumes/Backup/.Trashes/501"};
const QStringList developerJunk = {
    "~/Library/Developer/Xcode/DerivedData/Quillpad-bfqlhq/info.plist",
    "~/Library/Developer/Xcode/DerivedData/Quillpad-bfqlhq/Build/Intermediates.noindex/AppDelegate.o",
    "~/Library/Developer/CoreSimulator/Devices/0A1B2C3D/data/system.log",
    "~/.gradle/caches/modules-2/sync-core-1.8.jar"};
const QStringList chatJunk = {
    "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Caches/Cache.db",
    "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Logs/wechat.log",
    "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Application Support/com.tencent.xinWeChat/2.0b4.0.9/5f2e/"
    "MessageTemp/chat1/Image/photo.jpg",
    "~/Library/Containers/com.tinyspeck.slackmacgap/Data/Library/Caches/Cache.db"};

} // namespace

TEST(JunkPage, ScanChooseCleanAndReadTheResult)
{
    ProgramServices program;
    auto page = std::make_shared<CleanJunkerViewController>(program.services());
    ViewMan::returnViewMan()->viewInit();
    ViewMan::returnViewMan()->addView(page);
    page->getView()->show();

    // Scan: the user may go to another page meanwhile.
    click(page->scanBut());
    ASSERT_TRUE(page->isScanning());
    EXPECT_TRUE(ViewMan::returnViewMan()->checkCanClick(3));
    ASSERT_TRUE(spinUntil([&] { return !page->isScanning(); }, 60000));
    ASSERT_EQ(page->allListViewArr().size(), 6);
    EXPECT_TRUE(page->detailView()->isVisible());

    QStringList titles;
    QStringList sizes;
    for (CleanJunkerListView* row : page->allListViewArr()) {
        titles.append(row->titleLabel()->text());
        sizes.append(row->sizeLabel()->text());
    }
    EXPECT_EQ(titles, QStringList({"系统垃圾", "应用程序垃圾", "电子邮件附件", "废纸篓", "Xcode垃圾文件", "社交工具垃圾"}));
    const KwTreeNode* leftovers =
        childTitled(page->allTypeArr()[1].get(), QStringLiteral("已卸载应用残留文件（疑似）"));
    ASSERT_TRUE(leftovers);
    EXPECT_EQ(sizes, QStringList({sizeText(systemJunk),
                                  CommUti::convertVolSpace(
                                      quint64(bytesOnDisk(installedApplicationJunk) + leftovers->nodeSize())),
                                  sizeText(mailJunk), sizeText(trashJunk), sizeText(developerJunk),
                                  sizeText(chatJunk)}));
    // Selected at first: system junk, installed applications' junk (not the system service's, not
    // the leftovers), mail attachments and the chat applications' caches but Slack's.
    const qint64 firstSelection = bytesOnDisk(systemJunk) + bytesOnDisk(installedApplicationJunk)
                                  - bytesOnDisk({"~/Library/Caches/com.apple.helpd/index.db"}) + bytesOnDisk(mailJunk)
                                  + bytesOnDisk(chatJunk.mid(0, 3));
    EXPECT_EQ(shownText(page->totalSizeLabel()), CommUti::convertVolSpace(quint64(firstSelection)) + "垃圾将被清理");

    // In the system junk's detail the system's log folder is taken out of the selection.
    click(page->allListViewArr()[0]->detailButton());
    ASSERT_TRUE(page->subDetailView()->isVisible());
    JunkOutlineModel* model = page->outlineModel();
    QModelIndex asl;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->nodeForIndex(model->index(row, 0))->title() == "asl")
            asl = model->index(row, 0);
    }
    ASSERT_TRUE(asl.isValid());
    page->outlineCheckboxClicked(asl);
    EXPECT_EQ(page->selectFileLabel()->text(),
              "已选择3项，大小：" + CommUti::longlongConvertVolSpace(bytesOnDisk(systemJunk.mid(0, 3))));
    click(page->backToDetailButton());
    EXPECT_EQ(page->allListViewArr()[0]->checkBoxImage(), "checkbox-halfchecked");

    // One crash report cannot go: its folder is read-only.
    const QString reports = home + "/Library/Logs/DiagnosticReports";
    ASSERT_EQ(::chmod(QFile::encodeName(reports).constData(), 0555), 0);

    const QSet<QString> before = diskEntries();
    click(page->cleanBut());
    EXPECT_FALSE(page->isCanClick());
    EXPECT_FALSE(ViewMan::returnViewMan()->checkCanClick(3));
    ASSERT_TRUE(spinUntil([&] { return page->isCanClick(); }, 60000));
    ::chmod(QFile::encodeName(reports).constData(), 0755);

    const qint64 cleaned = firstSelection - bytesOnDisk({systemJunk[2], systemJunk[3]});
    EXPECT_EQ(shownText(page->totalSizeLabel()),
              "已清理" + CommUti::convertVolSpace(quint64(cleaned)) + "，另有1项未能删除，请重新扫描后重试。");
    EXPECT_TRUE(page->completedLabel()->isVisible());
    EXPECT_TRUE(page->backHomeButton()->isEnabled());

    QSet<QString> appeared = diskEntries();
    EXPECT_TRUE(appeared.subtract(before).isEmpty());
    // The chosen files go, with the folders the clean left empty below the folders the scan
    // started from; those themselves stay.
    QSet<QString> gone = before;
    gone.subtract(diskEntries());
    EXPECT_EQ(sorted(gone), sortedWithHome({
        "/Library/Logs/adobegc.log",
        "/Library/Logs/DiagnosticReports/Quillpad_2024-05-02-101512.crash",
        "~/Library/Caches/com.lumenworks.notes",
        "~/Library/Caches/com.lumenworks.notes/Cache.db",
        "~/Library/Caches/io.quillpad.mac",
        "~/Library/Caches/io.quillpad.mac/Cache.db",
        "~/Library/Logs/Quillpad",
        "~/Library/Logs/Quillpad/quillpad.log",
        "~/Library/Containers/com.orbitsoft.player/Data/Library/Caches",
        "~/Library/Containers/com.orbitsoft.player/Data/Library/Caches/Artwork.db",
        "~/Library/Containers/com.orbitsoft.player/Data/Library/Logs",
        "~/Library/Containers/com.orbitsoft.player/Data/Library/Logs/player.log",
        "~/Library/Containers/5D3A1C2E-0F4B-4E6A-9B7C-2A1D3E4F5A6B/Data/Library/Caches",
        "~/Library/Containers/5D3A1C2E-0F4B-4E6A-9B7C-2A1D3E4F5A6B/Data/Library/Caches/tiles.db",
        "~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/8D2C4F61",
        "~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/8D2C4F61/Invoice.pdf",
        "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Caches",
        "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Caches/Cache.db",
        "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Logs",
        "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Logs/wechat.log",
        "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Application Support/com.tencent.xinWeChat/2.0b4.0.9/"
        "5f2e/MessageTemp/chat1/Image",
        "~/Library/Containers/com.tencent.xinWeChat/Data/Library/Application Support/com.tencent.xinWeChat/2.0b4.0.9/"
        "5f2e/MessageTemp/chat1/Image/photo.jpg",
    }));

    // After the clean each row shows what is left of its category: the system junk keeps the
    // refused crash report and the log the user kept.
    EXPECT_EQ(page->allListViewArr()[0]->sizeLabel()->text(), sizeText({systemJunk[2], systemJunk[3]}));
    for (CleanJunkerListView* row : page->allListViewArr())
        EXPECT_EQ(row->checkBoxImage(), "checkbox-unsel-disable");

    click(page->backHomeButton());
    EXPECT_TRUE(page->mainView()->isVisible());
    ViewMan::returnViewMan()->viewInit();
}
