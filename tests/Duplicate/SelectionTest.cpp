/*
 * Checks how DuplicateResult sorts groups into categories and keeps the check marks, counters and
 * totals right while files are clicked, removed and sorted. The tests build a tree by hand, pass
 * it to setResult, which works on these same nodes, and then read the effects back from the nodes
 * they still hold. A leaf has selectNum 1 when checked and 0 when not; a group has 0 for none, 1
 * for all and 2 for some. The rule behind most cases is that one copy per group stays unchecked
 * unless the user confirms otherwise.
 */
#include "RightView/Duplicate/Tool/DuplicateResult.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A group named name (extension from the name, "APP" for bundles) with n files of size bytes each.
std::shared_ptr<SimpleTreeNode> group(const QString& name, int n, quint64 size = 10, bool bundle = false)
{
    auto node = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName(name));
    const qsizetype dot = name.lastIndexOf('.');
    // A dot at position 0 does not start an extension, and only the part after the last dot
    // counts, so "backup.tar.gz" gives "gz".
    node->data().extendName = bundle ? QString("APP") : (dot > 0 ? name.mid(dot + 1) : QString());
    for (int i = 0; i < n; ++i) {
        auto leaf = SimpleNodeData::leafDataWithName(QString("/f/%1/%2").arg(i).arg(name));
        leaf->fileSize = size;
        // The group carries the sum of its files, so two files of 10 bytes make a group of 20.
        node->data().fileSize += size;
        node->insertChild(std::make_shared<SimpleTreeNode>(leaf), node->numberOfChildren());
    }
    return node;
}

std::shared_ptr<SimpleTreeNode> rootOf(const std::vector<std::shared_ptr<SimpleTreeNode>>& groups)
{
    auto root = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName("Root"));
    for (const auto& g : groups)
        root->insertChild(g, root->numberOfChildren());
    return root;
}

// The pointer belongs to the group and the index is looked up anew on each call, so after a
// removal index 0 means the next file.
SimpleTreeNode* file(const std::shared_ptr<SimpleTreeNode>& g, int i) { return static_cast<SimpleTreeNode*>(g->childAtIndex(i).get()); }

} // namespace

TEST(Selection, Categories)
{
    const struct {
        // The category number and the segment that shows it are separate values: types 2 and 3 sit
        // in segments 3 and 2, while the other rows use the same number for both. Upper-case
        // extensions must be recognised too.
        QString name;
        bool bundle;
        qint32 type;
        int segment;
    } cases[] = {
        {"report.PDF", false, 1, 1}, {"backup.tar.gz", false, 4, 4}, {"notes", false, 6, 6}, {"X.app", true, 6, 6},
        {"song.acc", false, 2, 3},   {"clip.ogg", false, 3, 2},      {"pic.JPEG", false, 5, 5},
    };
    std::vector<std::shared_ptr<SimpleTreeNode>> groups;
    for (const auto& c : cases)
        groups.push_back(group(c.name, 2, 10, c.bundle));
    auto outsider = group("odd", 2);
    outsider->data().extendName.reset(); // no extension at all: in no category
    groups.push_back(outsider);
    DuplicateResult result;
    result.setResult(rootOf(groups), "/Users/demo");
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(groups[i]->data().fileType, cases[i].type) << cases[i].name.toStdString();
        result.segmentSelect(cases[i].segment);
        ASSERT_TRUE(result.treeData());
        EXPECT_GE(result.treeData()->indexOfChild(groups[i].get()), 0) << cases[i].name.toStdString();
    }
    EXPECT_EQ(outsider->data().fileType, 0);
    EXPECT_EQ(result.categorySize(6), 40u);
    // Seven groups of 20 bytes count here. The eighth, without a category, is left out of the
    // total, though its two files are among the 16 shown.
    EXPECT_EQ(result.totalSize(), 140u);
    result.segmentSelect(0);
    EXPECT_EQ(result.segmentName(0), "demo");
    EXPECT_EQ(result.shownFileCount(), 16u);
    EXPECT_EQ(result.summaryForShown(), "“demo”中有16个文件, 在全部中选择了0个文件.");
}

TEST(Selection, CheckingFilesKeepsOneCopyUnlessConfirmed)
{
    auto two = group("a.txt", 2);
    auto three = group("b.txt", 3);
    DuplicateResult result;
    result.setResult(rootOf({two, three}), "/x");

    EXPECT_EQ(result.clickFile(file(two, 0)), DuplicateResult::Click::Done);
    EXPECT_EQ(two->data().showSelectNumStr, "1/2");
    EXPECT_EQ(two->data().selectNum, 2);
    // Checking this file would leave no unchecked copy, so the click changes nothing and only
    // asks. The caller has to follow up with confirmCheckLastCopy to go through with it.
    EXPECT_EQ(result.clickFile(file(two, 1)), DuplicateResult::Click::NeedsConfirmation);
    EXPECT_EQ(file(two, 1)->data().selectNum, 0); // cancelled: left as it was
    result.confirmCheckLastCopy(file(two, 1));
    EXPECT_EQ(two->data().showSelectNumStr, "2/2");
    EXPECT_EQ(two->data().selectNum, 1);
    EXPECT_EQ(result.allSelectNumArr().size(), 2u);
    EXPECT_EQ(result.checkImage(two.get()), "checkbox-checked");

    // A group click checks all but the last, a second one clears.
    result.clickGroup(three.get());
    EXPECT_EQ(three->data().showSelectNumStr, "2/3");
    EXPECT_EQ(result.checkImage(three.get()), "checkbox-halfchecked");
    EXPECT_EQ(file(three, 2)->data().selectNum, 0);
    result.clickGroup(three.get());
    EXPECT_EQ(three->data().showSelectNumStr, "0/3");
    // The two files still selected belong to the other group, which a click on this one must not
    // touch.
    EXPECT_EQ(result.allSelectNumArr().size(), 2u);

    // Unchecking a file of a fully checked group makes it partly checked.
    result.clickFile(file(two, 0));
    EXPECT_EQ(two->data().selectNum, 2);
    EXPECT_EQ(two->data().showSelectNumStr, "1/2");
}

TEST(Selection, HeaderSelectAllAndClear)
{
    auto two = group("a.txt", 2);
    auto three = group("b.txt", 3);
    DuplicateResult result;
    result.setResult(rootOf({two, three}), "/x");
    result.clickFile(file(two, 1)); // the user checked the last file of a group
    // Select-all does not add to the marks already there: it sets each group to all but its last
    // file. The user's mark on the last file is dropped, giving 1 and 2 files, 3 in total.
    result.setAllSelectOrNoSelect(true);
    EXPECT_EQ(file(two, 0)->data().selectNum, 1);
    EXPECT_EQ(file(two, 1)->data().selectNum, 0);
    EXPECT_EQ(result.allSelectNumArr().size(), 3u); // each file once
    // Even after select-all the box is only half checked, because the kept copies remain
    // unchecked.
    EXPECT_EQ(result.changeAllSelectCheckBoxState().image, "checkbox-halfchecked");
    EXPECT_EQ(result.selectionPart(), "在全部中选择了3个文件");
    result.setAllSelectOrNoSelect(false);
    EXPECT_EQ(three->data().showSelectNumStr, "0/3");
    EXPECT_TRUE(result.allSelectNumArr().empty());
    const DuplicateResult::HeaderState header = result.changeAllSelectCheckBoxState();
    EXPECT_FALSE(header.on);
    EXPECT_EQ(header.image, "checkbox-unsel");
}

TEST(Selection, GroupsAfterRemovals)
{
    auto two = group("two.txt", 2);
    auto three = group("three.txt", 3);
    auto five = group("five.txt", 5);
    auto both = group("both.txt", 2);
    DuplicateResult result;
    auto root = rootOf({two, three, five, both});
    result.setResult(root, "/x");

    result.clickFile(file(two, 0));
    result.refreshOutlineView(file(two, 0));
    EXPECT_EQ(root->indexOfChild(two.get()), -1); // one copy left: the group leaves the result

    result.clickFile(file(three, 0));
    // Removing the checked file lowers both numbers, from 1/3 to 0/2, and the group returns to the
    // unchecked state.
    result.refreshOutlineView(file(three, 0));
    EXPECT_EQ(three->numberOfChildren(), 2);
    EXPECT_EQ(three->data().showSelectNumStr, "0/2");
    EXPECT_EQ(three->data().selectNum, 0);

    for (int i = 0; i < 3; ++i)
        result.clickFile(file(five, i));
    result.refreshOutlineView(file(five, 0));
    EXPECT_EQ(five->data().showSelectNumStr, "2/4");
    // Each call removes whichever file is now first. The counter goes from 2/4 over 1/3 to 0/2,
    // and the group stays because two copies are left.
    result.refreshOutlineView(file(five, 0));
    result.refreshOutlineView(file(five, 0));
    EXPECT_EQ(five->numberOfChildren(), 2);
    EXPECT_EQ(five->data().showSelectNumStr, "0/2");

    result.clickFile(file(both, 0));
    result.clickFile(file(both, 1));
    result.confirmCheckLastCopy(file(both, 1));
    result.refreshOutlineView(file(both, 0));
    // One file is left here as well, but it is checked and still due for removal, so the group
    // stays until that file is gone too.
    EXPECT_EQ(both->data().showSelectNumStr, "1/1");
    result.refreshOutlineView(file(both, 0));
    EXPECT_EQ(root->indexOfChild(both.get()), -1);
    result.segmentSelect(1);
    EXPECT_EQ(result.treeData()->indexOfChild(both.get()), -1); // out of its category too
    EXPECT_TRUE(result.allSelectNumArr().empty());
}

TEST(Selection, SortingFlipsOnTheSameColumn)
{
    auto small = group("s.txt", 2, 1);
    auto big = group("b.txt", 2, 100);
    DuplicateResult result;
    auto root = rootOf({big, small});
    result.setResult(root, "/x");
    ASSERT_TRUE(result.sortByColumn("FileSize"));
    // The groups add up to 2 and 200 bytes. The first click on a column sorts upwards, in the tree
    // that was passed in.
    EXPECT_EQ(root->childAtIndex(0), small);
    EXPECT_FALSE(result.sortDescending());
    result.sortByColumn("FileSize");
    EXPECT_EQ(root->childAtIndex(0), big);
    EXPECT_TRUE(result.sortDescending());
    result.sortByColumn("NameColumn");
    // Changing to another column starts upwards again instead of carrying over the direction of
    // the last one.
    EXPECT_FALSE(result.sortDescending());
    EXPECT_EQ(root->childAtIndex(0), big); // "b.txt" before "s.txt"
    // A column that cannot be sorted by is turned down with false.
    EXPECT_FALSE(result.sortByColumn("allSelectNum"));
}
