/*
 * Checks the lists behind the uninstall window without any window: the records found per tab, the
 * rows shown and the records chosen. Rows come from the found records of the current tab through a
 * search, a sort or a tab switch, while the choice is kept apart from them and can hold records
 * that are not shown. Titles, label, header image and button state are then worked out from the
 * sizes of these lists. The end of an uninstall changes all three, asking a function passed in by
 * the test whether a path still exists.
 */
#include "RightView/Uninstall/Tool/UninstallLists.h"

#include "support/QtPrinters.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// The path is made from the name, so a test can mark a record as gone through its path, and
// different names never share one.
YbAppItemPtr record(const char* name, const char* size = "0KB")
{
    auto item = std::make_shared<YbAppItem>();
    item->name = QString::fromUtf8(name);
    item->path = QStringLiteral("/Applications/") + item->name + QStringLiteral(".app");
    item->setSize(QString::fromUtf8(size));
    return item;
}

QStringList names(const YbAppItemList& list)
{
    QStringList result;
    for (const YbAppItemPtr& item : list)
        result.append(item->name);
    return result;
}

// An applications tab with the given records, found in this order.
UninstallLists listsWith(const YbAppItemList& records)
{
    // Adding the records one at a time fills both the found list and the rows shown.
    UninstallLists lists;
    for (const YbAppItemPtr& item : records)
        lists.appendApplication(item);
    return lists;
}

} // namespace

// The direction belongs to the whole table, not to a column: after one click on Size, the first
// click on the name already sorts upwards.
TEST(UninstallListsTest, OneFlagSortsBothColumnsDescendingFirstAndTurnsOnEveryClick)
{
    struct Case {
        QStringList clicks;
        QStringList order;
        bool nextAscending;
    };
    // Sizes sort by value, and the text of a size still being worked out counts as 0, like "0KB".
    // Gamma and delta therefore tie and keep their order in both directions, so an upward sort is
    // not just the downward one reversed. Names compare by character code, with capitals before
    // small letters: Alpha, Gamma, beta, delta. An unknown column such as "version" neither moves
    // a row nor turns the flag.
    const Case cases[] = {
        {{"Size"}, {"beta", "Alpha", "Gamma", "delta"}, true},
        {{"Size", "appname"}, {"Alpha", "Gamma", "beta", "delta"}, false},
        {{"appname"}, {"delta", "beta", "Gamma", "Alpha"}, true},
        {{"appname", "appname"}, {"Alpha", "Gamma", "beta", "delta"}, false},
        {{"Size", "Size"}, {"Gamma", "delta", "Alpha", "beta"}, false},
        {{"version"}, {"Gamma", "Alpha", "beta", "delta"}, false},
    };
    for (const Case& c : cases) {
        UninstallLists lists = listsWith({record("Gamma", "计算中…"), record("Alpha", "1.00 KB"),
                                          record("beta", "2.00 MB"), record("delta", "0KB")});
        for (const QString& column : c.clicks)
            lists.sortByColumn(column);
        EXPECT_EQ(names(lists.showListArr()), c.order) << qPrintable(c.clicks.join(","));
        EXPECT_EQ(lists.isSort(), c.nextAscending) << qPrintable(c.clicks.join(","));
        EXPECT_EQ(names(lists.foundList(UninstallLists::ApplicationsTab)),
                  (QStringList{"Gamma", "Alpha", "beta", "delta"})); // the found order stays
    }
    // A decomposed accent sorts as the composed letter does (after every unaccented capital).
    UninstallLists accents = listsWith({record("E\u0301cole"), record("Fig")});
    accents.sortByColumn("appname");
    // The first click sorts downwards, so a second one is needed for the upward order checked
    // here.
    accents.sortByColumn("appname");
    EXPECT_EQ(names(accents.showListArr()), (QStringList{"Fig", QString::fromUtf8("E\u0301cole")}));
}

TEST(UninstallListsTest, SearchAndTabSwitchShowTheirTitlesAndTheRowsOfTheTab)
{
    UninstallLists lists = listsWith({record("Lumen Notes"), record("Quillpad"), record("lumen helper")});
    // Filling a tab's found list does not change the rows; they follow at the tab switch.
    lists.foundList(UninstallLists::WidgetsTab) = {record("Clock"), record("Notes Widget")};

    EXPECT_EQ(lists.search("LUMEN"), "   应用程序（总数：2 项）");
    EXPECT_EQ(names(lists.showListArr()), (QStringList{"Lumen Notes", "lumen helper"}));
    // Two names contain a blank and "Quillpad" does not, so the count is 2. A trimmed query would
    // be empty and give 3.
    EXPECT_EQ(lists.search(" "), "   应用程序（总数：2 项）"); // a blank is part of the query
    EXPECT_EQ(lists.search(""), "   应用程序（总数：3 项）");

    // A tab switch and a search word the title differently for this tab, "项目" against "项" after
    // the number, and the start-up title has no space before its unit.
    EXPECT_EQ(lists.switchTab(UninstallLists::WidgetsTab), "   项目（总计：2 项目）");
    EXPECT_EQ(names(lists.showListArr()), (QStringList{"Clock", "Notes Widget"}));
    EXPECT_EQ(lists.search("o"), "   项目（总计：2 项）");
    EXPECT_EQ(lists.search("notes"), "   项目（总计：1 项）");
    EXPECT_EQ(lists.switchTab(UninstallLists::PluginsTab), "   项目（总计：0 项目）");
    EXPECT_EQ(lists.switchTab(UninstallLists::ApplicationsTab), "   应用程序（总数：3 项）");
    EXPECT_EQ(UninstallLists::startupScanTitle(12), "   应用程序（总数：12项）");

    // A found application joins the rows whatever the search shows.
    lists.search("quill");
    // The returned number is the row in the list shown, 1 here, and not the record's place in the
    // found list, which would be 3.
    EXPECT_EQ(lists.appendApplication(record("Orbit")), 1);
    EXPECT_EQ(names(lists.showListArr()), (QStringList{"Quillpad", "Orbit"}));
}

// The state depends only on how many records are chosen and shown, not on whether they are the
// same ones.
TEST(UninstallListsTest, TheChoiceSetsTheHeaderImageTheLabelAndTheButton)
{
    struct Case {
        int chosen;
        int shown;
        bool enabled;
        const char* image;
        const char* label;
        const char* bold;
    };
    // The box is full as soon as at least as many are chosen as shown, so 3 chosen with 1 row
    // shown gives a full box and the label 3/1. With nothing chosen it stays empty, even when no
    // rows are shown and the two counts are equal.
    const Case cases[] = {
        {0, 3, false, "checkbox-unsel", "总共: 3项", ""},
        {0, 0, false, "checkbox-unsel", "总共: 0项", ""},
        {1, 3, true, "checkbox-halfchecked", "已选择：1/3项", "1"},
        {3, 3, true, "checkbox-checked", "已选择：3/3项", "3"},
        {3, 1, true, "checkbox-checked", "已选择：3/1项", "3"},
    };
    for (const Case& c : cases) {
        UninstallLists lists;
        YbAppItemList all;
        for (int i = 0; i < 3; ++i)
            all.append(record(QByteArray::number(i).constData()));
        lists.foundList(UninstallLists::ApplicationsTab) = all;
        lists.setShowListArr(all.mid(0, c.shown));
        lists.chosenList() = all.mid(0, c.chosen);
        const UninstallLists::SelectionState state = lists.selectionState();
        EXPECT_EQ(state.uninstallEnabled, c.enabled) << c.label;
        EXPECT_EQ(state.headerImage, c.image);
        EXPECT_EQ(state.label, QString::fromUtf8(c.label));
        EXPECT_EQ(state.boldPart, QString::fromUtf8(c.bold));
    }
}

TEST(UninstallListsTest, SelectAllChoosesTheRowsShownUnlessAsManyAreChosenAlready)
{
    const YbAppItemList all = {record("a"), record("b"), record("c"), record("x"), record("y"), record("z")};
    UninstallLists lists = listsWith(all);
    lists.search("x");
    // The index is a row of the filtered list: row 0 is "x" here, although "a" comes first among
    // the found records.
    lists.toggleChoice(0);
    EXPECT_EQ(names(lists.chosenList()), QStringList{"x"});
    lists.search("");
    // One record is chosen against six rows, so the choice becomes the rows in their own order;
    // the "x" chosen earlier does not stay in front.
    lists.selectAll();
    EXPECT_EQ(names(lists.chosenList()), names(all));
    lists.selectAll();
    EXPECT_TRUE(lists.chosenList().isEmpty());

    // Three chosen that the filter hides, three others shown: the box clears the choice.
    lists.chosenList() = all.mid(3);
    lists.setShowListArr(all.mid(0, 3));
    // Only the counts are compared. Three equals three, so the choice is cleared although none of
    // the rows shown was chosen.
    lists.selectAll();
    EXPECT_TRUE(lists.chosenList().isEmpty());

    // With three rows the valid indexes are 0 to 2. The return value tells whether the row exists,
    // not whether it is now chosen: the second toggle of row 1 returns true as well, and leaves it
    // unchosen.
    EXPECT_FALSE(lists.toggleChoice(3));
    EXPECT_FALSE(lists.toggleChoice(-1));
    EXPECT_TRUE(lists.toggleChoice(1));
    EXPECT_TRUE(lists.isChosen(all.at(1)));
    EXPECT_TRUE(lists.toggleChoice(1));
    EXPECT_FALSE(lists.isChosen(all.at(1)));
}

TEST(UninstallListsTest, TheEndOfAnUninstallDropsOnlyTheRecordsThatAreGone)
{
    const YbAppItemList all = {record("a"), record("b"), record("c"), record("d")};
    QSet<QString> gone;
    // The set is captured by reference, so paths added to it later in the test count as gone from
    // then on.
    const auto isThere = [&gone](const QString& path) { return !gone.contains(path); };

    // One row: exactly the record handed over, wherever the selection is.
    UninstallLists one = listsWith(all);
    // The record removed below, "b", is chosen but hidden by the search, and "c" is chosen and
    // stays. Only "b" may leave the choice.
    one.chosenList() = {all.at(1), all.at(2)};
    one.search("c");
    gone.insert(all.at(1)->path);
    // The rows shown are those the search still picks; the title counts them, as the label under
    // the list does.
    EXPECT_EQ(one.completeUninstall({all.at(1)}, true, isThere), "   应用程序（总数：1 项）");
    EXPECT_EQ(one.selectionState().label, "已选择：1/1项");
    EXPECT_EQ(names(one.foundList(UninstallLists::ApplicationsTab)), (QStringList{"a", "c", "d"}));
    EXPECT_EQ(names(one.chosenList()), QStringList{"c"});
    EXPECT_EQ(names(one.showListArr()), QStringList{"c"});
    // A tab switch leaves no search behind.
    one.switchTab(UninstallLists::ApplicationsTab);
    // With no records handed over, the call still builds the rows anew. They show the whole tab,
    // since the switch has dropped the search for "c".
    one.completeUninstall({}, true, isThere);
    EXPECT_EQ(names(one.showListArr()), (QStringList{"a", "c", "d"}));

    // A record whose bundle is still there (its removal failed) stays listed.
    one.completeUninstall({all.at(3)}, true, isThere);
    EXPECT_EQ(names(one.foundList(UninstallLists::ApplicationsTab)), (QStringList{"a", "c", "d"}));

    // The chosen records: the gone ones leave, the choice is emptied.
    UninstallLists many = listsWith(all);
    many.chosenList() = {all.at(0), all.at(2), all.at(3)};
    // "d" was chosen for removal but is not in the set, so it counts as still being there.
    gone = {all.at(0)->path, all.at(2)->path};
    // The sort puts the rows in downward order. After the uninstall they are b, d again, the found
    // order, so the sorting does not outlive the call.
    many.sortByColumn("appname");
    // No tab switch or search since the start-up scan: the title keeps the scan's words.
    EXPECT_EQ(many.completeUninstall(many.chosenList(), false, isThere), "   应用程序（总数：2项）");
    EXPECT_EQ(many.selectionState().label, "总共: 2项");
    EXPECT_EQ(names(many.foundList(UninstallLists::ApplicationsTab)), (QStringList{"b", "d"}));
    // With false as the second argument the whole choice goes, including "d", which stays in the
    // found list. With true, as for the single row above, the other chosen records are kept.
    EXPECT_TRUE(many.chosenList().isEmpty());
    EXPECT_EQ(names(many.showListArr()), (QStringList{"b", "d"}));
}
