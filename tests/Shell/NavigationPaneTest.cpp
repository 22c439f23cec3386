/*
 * Drives the left navigation pane over ten fake pages and checks its layout, its answer to clicks
 * and the look of its cells. A click asks the registered pages in turn whether they can be left,
 * and only if none is busy do the selected cell and the shown page change together. Selecting by
 * id moves the selection alone. The pages are registered in the shared ViewMan, which ShellTest
 * empties before and after each test, and they write each question they get into one list, so
 * tests can check who was asked and in what order.
 */
#include "LeftView/LeftCellItem.h"
#include "LeftView/LeftCellView.h"
#include "LeftView/LeftCellViewCtr.h"
#include "LeftView/LeftView.h"
#include "LeftView/LeftViewCtl.h"
#include "Platform/SystemVersion.h"
#include "Public/Colors.h"
#include "Public/LocalizedString.h"
#include "Public/TemplateImage.h"
#include "Shell/ShellFixture.h"

#include <QLabel>

namespace {

// The pane over ten fake pages, page 0 shown.
class NavigationPaneTest : public ShellTest
{
protected:
    // The base constructor has already emptied the registry, so the ids run from 0 to 9 without
    // leftovers. Pages are registered and page 0 is shown before the pane's view is first
    // requested.
    NavigationPaneTest()
    {
        for (int id = 0; id < 10; ++id) {
            pages.append(std::make_shared<FakePage>(id, &asked, &window));
            ViewMan::returnViewMan()->addView(pages.last());
        }
        ViewMan::returnViewMan()->showView(0);
        pane.view();
    }

    ~NavigationPaneTest() override { SystemVersion::setOverride(std::nullopt); }

    // Relies on a cell's position being equal to its id, which the layout test checks.
    LeftCellItem& cell(int id) { return *pane.cellObjs().at(size_t(id)); }

    void click(int id) { clickWidget(cell(id).cellCtl->view()); }

    // Returns every selected cell instead of the first, so that a comparison with a one-element
    // list also catches two selected cells or none.
    QList<int> selectedCells()
    {
        QList<int> selected;
        for (const auto& item : pane.cellObjs()) {
            if (item->cellSelected)
                selected.append(item->cellId);
        }
        return selected;
    }

    // window and asked come before pages because each page keeps pointers to them; members are
    // destroyed in reverse order. The page views belong to window, not to the pages.
    QWidget window;
    QList<int> asked;
    QList<std::shared_ptr<FakePage>> pages;
    LeftViewCtl pane;
};

// Every opaque pixel of the image has this colour.
bool isDrawnIn(const QPixmap& pixmap, const QColor& color)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    bool any = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Partly transparent pixels, such as smoothed edges, are skipped because their colour
            // can be off by rounding.
            if (pixel.alpha() < 255)
                continue;
            any = true;
            if (pixel.rgb() != color.rgb())
                return false;
        }
    }
    // An image without a single opaque pixel answers false, so an empty icon cannot pass as
    // correctly tinted.
    return any;
}

} // namespace

TEST_F(NavigationPaneTest, TenCellsInThreeGroupsEachGroupStartingBelowItsHeader)
{
    struct Expected {
        const char* name;
        const char* icon;
    };
    const Expected expected[] = {
        {"垃圾清理", "ic_junk"},       {"进程管理", "ic_app"},          {"软件卸载", "ic_uninstall"},
        {"浏览器清理", "ic_browser"},  {"重复文件清理", "ic_duplicates"}, {"大文件清理", "ic_large_file"},
        {"文件擦除", "ic_shredder"},   {"启动项", "ic_login"},          {"磁盘管理", "ic_disk"},
        {"快捷操作", "ic_switch"},
    };
    // Stops the test here if the count differs, because the tables below are indexed by cell id.
    ASSERT_EQ(pane.cellObjs().size(), 10u);

    const QRect headers[] = {pane.cleanupView()->geometry(), pane.viewTools()->geometry(),
                             pane.privacyView()->geometry()};
    const int groupOf[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2};
    int expectedTop = 0;
    for (int id = 0; id < 10; ++id) {
        SCOPED_TRACE(id);
        LeftCellItem& item = cell(id);
        EXPECT_EQ(item.cellId, id);
        EXPECT_EQ(item.cellName, QString::fromUtf8(expected[id].name));
        EXPECT_EQ(item.cellIcon, QString::fromLatin1(expected[id].icon));
        EXPECT_EQ(item.cellCtl->nameLabel()->text(), QString::fromUtf8(expected[id].name));
        EXPECT_EQ(item.cellSelected, id == 0);

        // A group's first cell starts 5 below its header's bottom edge; the next cell of the
        // group 2 below the cell before; all are 36 high and inset 10 from the first header.
        const bool firstOfGroup = id == 0 || groupOf[id] != groupOf[id - 1];
        const QRect header = headers[groupOf[id]];
        // Within a group the tops are 38 apart: if the first cell starts at y, the next ones start
        // at y + 38 and y + 76. A new group starts again from its own header, not from the cell
        // before.
        expectedTop = firstOfGroup ? header.y() + header.height() + 5 : expectedTop + 36 + 2;
        const QRect frame = item.cellCtl->view()->geometry();
        EXPECT_EQ(frame, QRect(headers[0].x() + 10, expectedTop, headers[0].width() - 20, 36));
        EXPECT_EQ(item.cellCtl->view()->parentWidget(), pane.view());
    }
    // The groups do not overlap.
    EXPECT_LT(cell(3).cellCtl->view()->geometry().bottom(), headers[1].y());
    // QRect::bottom() is y + height - 1, the last row inside the cell, so a header may touch the
    // cell above it but not cover it.
    EXPECT_LT(cell(6).cellCtl->view()->geometry().bottom(), headers[2].y());
}

TEST_F(NavigationPaneTest, ClickIsRefusedWhileAnyPageIsBusyAndAsksPagesOnlyUpToTheBusyOne)
{
    struct Case {
        int busyPage; // -1: none
        int clicked;
        bool allowed;
        QList<int> asked;
    };
    const QList<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The pages are asked in id order up to the first busy one. With page 9 busy all ten are asked
    // and the click is still refused, so a full list alone does not mean it was allowed.
    const Case cases[] = {
        {-1, 3, true, all},
        {-1, 0, true, all}, // the selected cell again: the same steps, the same page
        {0, 0, false, {0}}, // a busy junk clean keeps the user on page 0, whatever is clicked
        {0, 5, false, {0}},
        // Page 7 refreshes its list when asked; behind a busy page 6 it is not asked at all.
        {6, 7, false, {0, 1, 2, 3, 4, 5, 6}},
        {8, 2, false, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {9, 1, false, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("busy %1, click %2").arg(c.busyPage).arg(c.clicked).toStdString());
        // Each row starts from cell and page 4, set separately because selecting does not switch
        // the page. No row clicks 4, so a refused click shows as both staying there.
        pane.setSelectCellWithID(4);
        ViewMan::returnViewMan()->showView(4);
        // Sets the flag on every page, which also clears the busy page of the row before; -1
        // matches no id.
        for (const auto& page : pages)
            page->busy = page->getViewID() == c.busyPage;
        // Emptied after the setup, so that only questions caused by the click are compared.
        asked.clear();

        click(c.clicked);

        EXPECT_EQ(asked, c.asked);
        const int expectedPage = c.allowed ? c.clicked : 4;
        EXPECT_EQ(selectedCells(), QList<int>{expectedPage});
        EXPECT_EQ(shownPageIds(), QList<int>{expectedPage});
    }
}

TEST_F(NavigationPaneTest, SelectingByIdLeavesTheVisiblePageAlone)
{
    pane.setSelectCellWithID(1);
    EXPECT_EQ(selectedCells(), QList<int>{1});
    EXPECT_EQ(shownPageIds(), QList<int>{0});
}

TEST_F(NavigationPaneTest, CellLooksFollowSelectionAndTheSystemsWayOfDrawingIcons)
{
    struct Case {
        SystemVersionTriple version;
        bool tinted; // template icons tinted in code; otherwise "<icon>_click" when selected
    };
    // The first two rows sit on either side of the change at 10.14. The third has minor version 1,
    // so comparing minor numbers alone would wrongly leave it untinted.
    const Case cases[] = {{{10, 13, 6}, false}, {{10, 14, 0}, true}, {{12, 1, 0}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.minor);
        SystemVersion::setOverride(c.version);
        // Has to follow the override, as the looks are worked out on selection. Cell 0 is already
        // selected from the second row on, so selecting it again must still restyle the cells.
        pane.setSelectCellWithID(0);

        LeftCellViewCtr& selected = *cell(0).cellCtl;
        LeftCellViewCtr& plain = *cell(1).cellCtl;
        EXPECT_EQ(selected.view()->backgroundColor(), getColor(74, 72, 245, 0.94));
        EXPECT_EQ(plain.view()->backgroundColor().alpha(), 0);
        EXPECT_EQ(selected.nameLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_EQ(plain.nameLabel()->palette().color(QPalette::WindowText), getColor(39, 41, 56, 0.88));
        EXPECT_EQ(selected.nameLabel()->font().weight(), selected.selectFont().weight());
        EXPECT_EQ(plain.nameLabel()->font().weight(), plain.normalFont().weight());
        EXPECT_EQ(selected.nameLabel()->font().pixelSize(), 16);
        EXPECT_TRUE(selected.selectBgImageView()->isHidden());

        const QPixmap selectedIcon = selected.iconImageView()->pixmap();
        const QPixmap plainIcon = plain.iconImageView()->pixmap();
        if (c.tinted) {
            EXPECT_TRUE(isDrawnIn(selectedIcon, Qt::white));
            EXPECT_TRUE(isDrawnIn(plainIcon, getColor(25, 91, 224, 1)));
        } else {
            // The pixmaps are compared as images because QPixmap has no comparison by content.
            EXPECT_EQ(selectedIcon.toImage(), imageNamed(QStringLiteral("ic_junk_click")).toImage());
            EXPECT_EQ(plainIcon.toImage(), imageNamed(QStringLiteral("ic_app")).toImage());
        }
    }
}

TEST(NavigationHelpers, LocalizedStringIsEmptyForANullOrUnknownKey)
{
    EXPECT_EQ(getLocalizedString(QString()), QString(""));
    // Qt treats a null and an empty string as equal, so the line above cannot tell them apart;
    // this one requires a string that is empty but not null.
    EXPECT_FALSE(getLocalizedString(QString()).isNull());
    EXPECT_EQ(getLocalizedString(QStringLiteral("NoSuchKeyInTheTable")), QString(""));
}
