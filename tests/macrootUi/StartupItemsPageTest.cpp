// The startup-items page on a Mac-shaped disk, as the user "demo" would use it: the list of the
// disk's items, the counts behind the header box and the remove button, a refresh after a click in
// the navigation pane, and the "移除" button. The disk is tests/macroot/root.txt.

#include "Program/ProgramServices.h"
#include "RightView/StarupItems/StartupItemsViewController.h"

#include "LeftView/LeftCellItem.h"
#include "LeftView/LeftCellView.h"
#include "LeftView/LeftCellViewCtr.h"
#include "LeftView/LeftView.h"
#include "LeftView/LeftViewCtl.h"
#include "LeftView/ViewMan.h"
#include "Public/StartItemImageAndTextCell.h"
#include "support/QtPrinters.h"
#include "support/UiEvents.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Column = StartupItemsTableModel::Column;

bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

class StartupItemsPageOnDisk : public ::testing::Test
{
protected:
    StartupItemsPageOnDisk()
    {
        ViewMan::returnViewMan()->viewInit();
        ViewMan::returnViewMan()->addView(page);
        pane.view()->show();
        page->getView()->show();
    }
    ~StartupItemsPageOnDisk() override { ViewMan::returnViewMan()->viewInit(); }

    // The path of each row.
    QStringList paths() const
    {
        QStringList result;
        for (int row = 0; row < page->tableModel()->rowCount(); ++row)
            result.append(page->lists().recordAt(row)->path);
        return result;
    }

    QString rowText(int row) const
    {
        const QModelIndex name = page->tableModel()->index(row, Column::NameColumn);
        return name.data(StartItemImageAndTextCell::PrimaryTextRole).toString() + " | "
            + page->tableModel()->index(row, Column::KindColumn).data().toString() + " | "
            + name.data(StartItemImageAndTextCell::SecondaryTextRole).toString();
    }

    void clickCheckBox(const QString& path)
    {
        const int row = int(paths().indexOf(path));
        ASSERT_GE(row, 0) << path.toStdString();
        BgTableView* table = page->listTableView();
        const QRect rect = table->visualRect(page->tableModel()->index(row, Column::HideColumn));
        CheckButtonCell::changeVlaue();
        click(table->viewport(), QPoint(30, rect.top() + 25));
    }

    ProgramServices program;
    std::shared_ptr<StartupItemsViewController> page = std::make_shared<StartupItemsViewController>(program.services());
    LeftViewCtl pane;
};

} // namespace

TEST_F(StartupItemsPageOnDisk, ListsTheDisksItemsRefreshesOnANavigationClickAndRemovesTheChosen)
{
    ASSERT_TRUE(spinUntil([this] { return paths().size() == 10 && !page->isScan(); }));
    EXPECT_EQ(rowText(0), QStringLiteral("Lumen Notes | app | /Applications/Lumen Notes.app"));
    EXPECT_EQ(rowText(1), QStringLiteral("settings.plist | plist | /Users/demo/Documents/settings.plist"));
    EXPECT_EQ(rowText(9), QStringLiteral("com.vendor.backupd | 特权帮助工具 | /Library/PrivilegedHelperTools/com.vendor.backupd"));

    // The file of the first autostart entry appears: the list shows it after a navigation click.
    QFile later(QStringLiteral("/Users/demo/Documents/later.txt"));
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.close();
    spinFor(200);
    EXPECT_EQ(paths().size(), 10);
    click(pane.cellObjs().at(7)->cellCtl->view());
    ASSERT_TRUE(spinUntil([this] { return paths().size() == 11 && !page->isScan(); }));
    EXPECT_EQ(rowText(0), QStringLiteral("later.txt | txt | /Users/demo/Documents/later.txt"));

    // Three chosen of eleven: the header shows part chosen and "移除" can be used.
    const QString settings = QStringLiteral("/Users/demo/Documents/settings.plist");
    const QString sync = QStringLiteral("/Users/demo/Library/LaunchAgents/io.quillpad.sync.agent.plist");
    const QString helper = QStringLiteral("/Library/PrivilegedHelperTools/com.vendor.backupd");
    for (const QString& path : {settings, sync, helper})
        clickCheckBox(path);
    EXPECT_EQ(page->lists().deleteItems().size(), 3);
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-halfchecked"));
    ASSERT_TRUE(page->removeBut()->isUsable());

    click(page->removeBut());
    // The login item's autostart entry went, its file stayed; the agent went; the rules keep the
    // helper tool, whose row stays, unchosen and no longer removable.
    EXPECT_TRUE(entryExists(settings));
    EXPECT_FALSE(entryExists(QStringLiteral("/Users/demo/.config/autostart/settings.desktop")));
    EXPECT_FALSE(entryExists(sync));
    EXPECT_TRUE(entryExists(helper));
    EXPECT_FALSE(paths().contains(settings));
    EXPECT_FALSE(paths().contains(sync));
    ASSERT_TRUE(paths().contains(helper));
    EXPECT_FALSE(page->lists().recordAt(paths().indexOf(helper))->canDelete);
    EXPECT_EQ(page->selectAllImageName(), QStringLiteral("checkbox-unsel"));
    EXPECT_FALSE(page->removeBut()->isUsable());

    // Another navigation click: what went does not come back.
    click(pane.cellObjs().at(0)->cellCtl->view());
    spinFor(200);
    ASSERT_TRUE(spinUntil([this] { return !page->isScan(); }));
    EXPECT_EQ(paths().size(), 9);
    EXPECT_FALSE(paths().contains(sync));
}
