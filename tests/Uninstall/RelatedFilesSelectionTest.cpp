/*
 * Checks which related files are marked for deletion and how the progress of a deletion is
 * counted, using records made in memory. A selection takes one group of records per application
 * and starts with everything checked; toggles change the checked list, and the checkbox images,
 * the button state and the deletion list follow from it. The progress counter is separate: start()
 * sets the number of steps, each report() returns a percentage, and the byte total, failure count
 * and end message can be read at any point between.
 */
#include "RightView/Uninstall/Tool/RelatedFilesSelection.h"
#include "RightView/Uninstall/Tool/UninstallDeleteProgress.h"

#include <gtest/gtest.h>

namespace {

// The size is given as display text, and the group sums below are worked out from that text. Each
// call makes a new record, so two items with equal paths are still different pointers.
YbAppItemPtr item(const char* path, const char* size = "1.00 KB")
{
    auto record = std::make_shared<YbAppItem>();
    record->path = QString::fromUtf8(path);
    record->name = record->path.section('/', -1);
    record->setSize(QString::fromUtf8(size));
    return record;
}

QStringList paths(const YbAppItemList& list)
{
    QStringList result;
    for (const YbAppItemPtr& record : list)
        result.append(record->path);
    return result;
}

} // namespace

// The second group is empty on purpose: it must neither disturb the first one nor show as checked.
TEST(RelatedFilesSelectionTest, AGroupShowsHowManyOfItsItemsAreChecked)
{
    const YbAppItemList group = {item("/Applications/A.app"), item("/u/Library/Caches/a"), item("/u/Library/Logs/a.log")};
    struct Case {
        int checked;
        const char* image;
    };
    const Case cases[] = {{0, "checkbox-unsel"}, {1, "checkbox-halfchecked"}, {2, "checkbox-halfchecked"},
                          {3, "checkbox-checked"}};
    for (const Case& c : cases) {
        RelatedFilesSelection selection({group, {}});
        EXPECT_EQ(selection.selectDeletePath(), group); // everything checked at first
        // Unchecks from index c.checked upwards, so the first c.checked items stay checked. With
        // 1, items 1 and 2 are cleared and item 0 remains, which is why item 0 is checked whenever
        // the count is above zero.
        for (int i = c.checked; i < 3; ++i)
            selection.toggleItem(group.at(i));
        EXPECT_EQ(selection.groupCheckImage(group), c.image) << c.checked;
        EXPECT_EQ(selection.itemCheckImage(group.at(0)), c.checked > 0 ? "checkbox-checked" : "checkbox-unsel");
        EXPECT_EQ(selection.uninstallEnabled(), c.checked > 0);
        // None of no items is checked, and none is unchecked either; the empty group has to come
        // out as unchecked.
        EXPECT_EQ(selection.groupCheckImage({}), "checkbox-unsel");
    }
}

// The checked list starts in group order: A, T, a, B. Unchecking A and a leaves T, B, and checking
// the group again appends the two it lacks, giving T, B, A, a.
TEST(RelatedFilesSelectionTest, CheckingKeepsTheOrderItemsWereCheckedIn)
{
    const YbAppItemList first = {item("/Applications/A.app"), item("/Applications/A.app/Contents/MacOS/T.app"),
                                 item("/u/Library/Caches/a")};
    const YbAppItemList second = {item("/Applications/B.app")};
    RelatedFilesSelection selection({first, second});

    selection.toggleItem(first.at(0));
    selection.toggleItem(first.at(2));
    EXPECT_EQ(selection.groupCheckImage(first), "checkbox-halfchecked");
    selection.toggleGroup(first); // half-checked: the rest is checked after what was checked
    EXPECT_EQ(paths(selection.selectDeletePath()),
              (QStringList{"/Applications/A.app/Contents/MacOS/T.app", "/Applications/B.app", "/Applications/A.app",
                           "/u/Library/Caches/a"}));
    selection.toggleGroup(first); // all checked: all unchecked
    selection.toggleGroup(second);
    EXPECT_TRUE(selection.selectDeletePath().isEmpty());
    EXPECT_FALSE(selection.uninstallEnabled());
    // A group the selection was not built with must not bring its records into the deletion.
    selection.toggleGroup({item("/elsewhere")}); // not one of the groups
    EXPECT_TRUE(selection.selectDeletePath().isEmpty());
}

// The two preference records differ by a doubled slash, so paths have to be compared in cleaned
// form to see that they are the same file.
TEST(RelatedFilesSelectionTest, TheDeletionGetsEachPathOnceAndGroupsCountNestedItemsOnce)
{
    // Two applications that share a preference file.
    const YbAppItemPtr shared1 = item("/u/Library/Preferences/group.plist", "0.10 KB");
    const YbAppItemPtr shared2 = item("/u/Library/Preferences//group.plist", "0.10 KB");
    const YbAppItemList a = {item("/Applications/A.app", "1.00 MB"),
                             item("/Applications/A.app/Contents/MacOS/T.app", "0.50 MB"), shared1};
    const YbAppItemList b = {item("/Applications/B.app", "2.00 KB"), shared2, item("/u/Library/Caches/b", "")};
    RelatedFilesSelection selection({a, b});

    // The nested T.app stays in the deletion list although its containing bundle is there too;
    // only the second record of the same path is dropped.
    EXPECT_EQ(paths(selection.deletionList()),
              (QStringList{"/Applications/A.app", "/Applications/A.app/Contents/MacOS/T.app",
                           "/u/Library/Preferences/group.plist", "/Applications/B.app", "/u/Library/Caches/b"}));
    // The record met first is the one kept, so its own path text is what the deletion gets.
    EXPECT_EQ(selection.deletionList().at(2), shared1);

    // 0.10 KB is 102.4 bytes, cut to 102. The 0.50 MB of T.app is left out because A.app already
    // contains it.
    EXPECT_EQ(RelatedFilesSelection::groupBytes(a), 1048576u + 102u); // the nested application adds nothing
    EXPECT_EQ(RelatedFilesSelection::groupSizeText(a), "1.00 MB");
    // The item with an empty size text counts as 0 bytes.
    EXPECT_EQ(RelatedFilesSelection::groupBytes(b), 2048u + 102u);
    // "/AB" starts with "/A" but does not lie inside it, so both kilobytes count.
    EXPECT_EQ(RelatedFilesSelection::groupBytes({item("/A", "1.00 KB"), item("/AB", "1.00 KB")}), 2048u);

    selection.clear();
    EXPECT_TRUE(selection.allRelaltedFiles().isEmpty());
    EXPECT_TRUE(selection.deletionList().isEmpty());
}

TEST(UninstallDeleteProgressTest, PercentsRiseWithEachReportAndTheEndMessageTellsTheFailures)
{
    // The percentage is rounded down: the first of 8 reports gives 100 / 8 = 12.5, shown as 12,
    // and the third 37.5, shown as 37. The last one reaches exactly 100.
    const std::pair<int, QList<int>> sequences[] = {
        {1, {100}},
        {4, {25, 50, 75, 100}},
        {8, {12, 25, 37, 50, 62, 75, 87, 100}},
    };
    for (const auto& [count, expected] : sequences) {
        UninstallDeleteProgress progress;
        progress.start(count);
        QList<int> percents;
        for (int i = 0; i < count; ++i)
            percents.append(progress.report(item("/x"), true, true));
        EXPECT_EQ(percents, expected);
    }

    UninstallDeleteProgress progress;
    progress.start(4);
    progress.report(item("/a", "1.00 MB"), true, true);
    progress.report(item("/b", "0.10 KB"), true, true);
    progress.report(item("/c", "5.00 MB"), true, false); // already gone when its removal started
    // Only the first two reports add bytes. The 5.00 MB of /c were not freed by this deletion, yet
    // its report still counts as a step.
    EXPECT_EQ(progress.totalSize(), 1048576u + 102u);
    EXPECT_EQ(progress.endMessage(), "Velmora已成功删除所选应用程序和所有相关文件。释放1.00 MB磁盘空间。");
    // A failed removal also moves the progress on, so the fourth of four steps gives 100 while the
    // freed size stays the same.
    EXPECT_EQ(progress.report(item("/d", "3.00 MB"), false, true), 100);
    EXPECT_EQ(progress.totalSize(), 1048576u + 102u);
    EXPECT_EQ(progress.failedCount(), 1);
    EXPECT_EQ(progress.endMessage(), "Velmora已删除所选应用程序的部分文件，另有1项未能删除。释放1.00 MB磁盘空间。");
}
