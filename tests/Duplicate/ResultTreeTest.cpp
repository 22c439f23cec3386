/*
 * Checks the tree that DuplicateFilesOpt builds from a finished search, and the node operations
 * that this tree rests on. A search runs once per object through beginSearchAtPath, after which
 * getDuplicateFiles hands over a root whose children are groups and whose grandchildren are the
 * copies, or null when there is nothing to show. Bundle groups come before file groups. The later
 * tests build small trees by hand to check removal and sorting without a search.
 */
#include "Platform/Log.h"
#include "RightView/Duplicate/Tool/DuplicateFilesOpt.h"
#include "support/FakeScanFileSystem.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QStringList leafNames(const TreeNode* group)
{
    QStringList names;
    for (const TreeNodePtr& leaf : group->children())
        names << SimpleTreeNode::dataOf(leaf.get()).name;
    return names;
}

} // namespace

TEST(ResultTree, GroupsNamesLeavesAndSizes)
{
    FakeScanFileSystem fs;
    const QByteArray photo(3000, 'p');
    fs.addFile("/r/apps/B1.app/f", "bundle");
    fs.addFile("/r/A.jpg", photo);
    fs.addFile("/r/B.jpg", photo);
    fs.addFile("/r/C.jpg", photo);
    fs.addFile("/r/notes", "same");
    fs.addFile("/r/notes-copy", "same");
    fs.addFile("/r/apps/B2.app/f", "bundle");
    DuplicateFilesOpt front({&fs});
    front.beginSearchAtPath("/r", 0);
    EXPECT_EQ(front.getProgress(), 100u);
    const std::shared_ptr<SimpleTreeNode> root = front.getDuplicateFiles();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->data().name, "Root");
    ASSERT_EQ(root->numberOfChildren(), 3);

    const TreeNode* bundles = root->childAtIndex(0).get();
    EXPECT_EQ(SimpleTreeNode::dataOf(bundles).name, "B1.app"); // the reference, walked first, names it
    EXPECT_EQ(SimpleTreeNode::dataOf(bundles).extendName, QString("APP"));
    EXPECT_EQ(leafNames(bundles), (QStringList{"/r/apps/B2.app", "/r/apps/B1.app"}));
    // The size of a group is the sum over its copies: two bundles of 6 bytes give 12, as three
    // photos of 3000 bytes give 9000 below.
    EXPECT_EQ(SimpleTreeNode::dataOf(bundles).fileSize, 12u);

    // Found as B, C, A (A the reference): named after B, leaves C, A, B.
    const TreeNode* photos = root->childAtIndex(1).get();
    EXPECT_EQ(SimpleTreeNode::dataOf(photos).name, "B.jpg");
    EXPECT_EQ(SimpleTreeNode::dataOf(photos).extendName, QString("jpg"));
    EXPECT_EQ(leafNames(photos), (QStringList{"/r/C.jpg", "/r/A.jpg", "/r/B.jpg"}));
    EXPECT_EQ(SimpleTreeNode::dataOf(photos).fileSize, 9000u);
    EXPECT_TRUE(SimpleTreeNode::dataOf(photos->childAtIndex(0).get()).isLeaf);
    EXPECT_FALSE(SimpleTreeNode::dataOf(photos).isLeaf);

    const TreeNode* notes = root->childAtIndex(2).get();
    // The extension has to be present and empty here, not absent. The selection tests show that a
    // group with an absent one falls into no category.
    EXPECT_EQ(SimpleTreeNode::dataOf(notes).extendName, QString(""));
}

TEST(ResultTree, NothingFoundStartedTwiceAndNeverStarted)
{
    std::vector<QString> lines;
    setLogSink([&](const QString& line) { lines.push_back(line); });
    FakeScanFileSystem fs;
    fs.addFile("/r/a", "1");
    fs.addFile("/r/b", "22");
    DuplicateFilesOpt never({&fs});
    EXPECT_FALSE(never.getDuplicateFiles());
    EXPECT_EQ(never.getProgress(), 0u);
    DuplicateFilesOpt front({&fs});
    front.beginSearchAtPath("/r", 0);
    // The two files differ in size, so no group forms, and the result is null rather than a root
    // without children.
    EXPECT_FALSE(front.getDuplicateFiles());
    // Drops whatever the first search logged, so that the check below sees only the line from the
    // second start.
    lines.clear();
    front.beginSearchAtPath("/r", 0);
    setLogSink({});
    EXPECT_EQ(lines, std::vector<QString>{"error need reinit"});
}

TEST(ResultTree, AStopBeforeTheDriverExistsStillStopsIt)
{
    FakeScanFileSystem fs;
    fs.addFile("/r/a", "same");
    fs.addFile("/r/b", "same");
    DuplicateFilesOpt front({&fs});
    // The stop comes before any search has begun and must be remembered until then. Without it the
    // two equal files would form a group.
    front.stopSearch();
    front.beginSearchAtPath("/r", 0);
    EXPECT_FALSE(front.getDuplicateFiles());
}

TEST(ResultTree, RemovingANodeThatIsNoChildChangesNothing)
{
    auto root = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName("Root"));
    auto child = std::make_shared<SimpleTreeNode>(SimpleNodeData::leafDataWithName("a"));
    auto stranger = std::make_shared<SimpleTreeNode>(SimpleNodeData::leafDataWithName("b"));
    root->insertChild(child, 0);
    root->removeChild(stranger.get());
    EXPECT_EQ(root->numberOfChildren(), 1);
    EXPECT_EQ(child->nodeParent(), root.get());
    // The local shared pointer keeps the child alive after the root lets go of it, so its parent
    // can still be asked for and must now be null.
    root->removeChild(child.get());
    EXPECT_EQ(root->numberOfChildren(), 0);
    EXPECT_EQ(child->nodeParent(), nullptr);
}

TEST(ResultTree, SortsEveryLevel)
{
    // A map with "Group" and "Entries" becomes a group node, and a plain string becomes a leaf, so
    // the root holds one group and two leaves in no sorted order.
    auto tree = SimpleTreeNode::treeFromDictionary(
        {{"Group", "Root"}, {"Entries", QVariantList{QVariantMap{{"Group", "b"}, {"Entries", QVariantList{"z", "Y", "a"}}}, "B", "a"}}});
    tree->acendingSortName();
    QStringList top;
    for (const TreeNodePtr& child : tree->children())
        top << SimpleTreeNode::dataOf(child.get()).name;
    EXPECT_EQ(top, (QStringList{"B", "a", "b"})); // case-sensitive: capitals first
    EXPECT_EQ(leafNames(tree->childAtIndex(2).get()), (QStringList{"Y", "a", "z"}));
    // Turning the order round puts group "b" first, which is why it is now read at index 0 instead
    // of 2.
    tree->decendingSortName();
    EXPECT_EQ(leafNames(tree->childAtIndex(0).get()), (QStringList{"z", "a", "Y"}));
}
