#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<KwTreeNode> named(const QString& title)
{
    auto node = std::make_unique<KwTreeNode>();
    node->setTitle(title);
    return node;
}

TEST(KwTreeNodeTest, ANewNodeIsSelectedEmptyAndUnlinked)
{
    const KwTreeNode node;
    EXPECT_EQ(node.selectState(), 1);
    EXPECT_EQ(node.nodeSize(), 0);
    EXPECT_EQ(node.size(), QString(""));
    EXPECT_EQ(node.path(), QString(""));
    EXPECT_TRUE(node.title().isEmpty());
    EXPECT_TRUE(node.subTitle().isEmpty());
    EXPECT_EQ(node.image().kind, KwTreeNode::Image::Kind::None);
    EXPECT_TRUE(node.children().isEmpty());
    EXPECT_TRUE(node.detailChildren().empty());
    EXPECT_EQ(node.residualRole(), KwTreeNode::ResidualRole::None);
    EXPECT_FALSE(node.running());
    EXPECT_EQ(node.parentNode(), nullptr);
}

TEST(KwTreeNodeTest, ChildrenKnowTheirParentWhicheverWayTheyAreAdded)
{
    KwTreeNode category;
    KwTreeNode* first = category.appendChild(named("first"));
    KwTreeNode* grandChild = first->appendChild(named("grand child"));

    KwTreeNode::NodeList replacement;
    replacement.push_back(named("a"));
    replacement.push_back(named("b"));
    KwTreeNode other;
    other.setDetailChildren(std::move(replacement));

    EXPECT_EQ(first->parentNode(), &category);
    EXPECT_EQ(grandChild->parentNode(), first);
    ASSERT_EQ(other.detailChildren().size(), 2u);
    for (const auto& child : other.detailChildren())
        EXPECT_EQ(child->parentNode(), &other);
}

TEST(KwTreeNodeTest, RemovingAChildHandsItOverWithoutAParentAndKeepsTheOrderOfTheRest)
{
    KwTreeNode folder;
    folder.appendChild(named("a"));
    KwTreeNode* middle = folder.appendChild(named("b"));
    folder.appendChild(named("c"));

    std::unique_ptr<KwTreeNode> taken = folder.removeChild(middle);
    ASSERT_EQ(taken.get(), middle);
    EXPECT_EQ(taken->parentNode(), nullptr);
    ASSERT_EQ(folder.detailChildren().size(), 2u);
    EXPECT_EQ(folder.detailChildren()[0]->title(), QString("a"));
    EXPECT_EQ(folder.detailChildren()[1]->title(), QString("c"));

    KwTreeNode stranger;
    EXPECT_EQ(folder.removeChild(&stranger), nullptr);
    EXPECT_EQ(folder.detailChildren().size(), 2u);
}

// Run under the address sanitizer, this shows that a released category takes its whole tree with it
// although every child points back at its parent.
TEST(KwTreeNodeTest, ALargeTreeIsReleasedWithItsCategoryNode)
{
    auto category = std::make_unique<KwTreeNode>();
    for (int folder = 0; folder < 100; ++folder) {
        KwTreeNode* folderNode = category->appendChild(named(QString::number(folder)));
        for (int file = 0; file < 100; ++file) {
            auto leaf = named(QString::number(file));
            leaf->setPath(QStringLiteral("/x/%1/%2").arg(folder).arg(file));
            leaf->setNodeSize(1);
            folderNode->appendChild(std::move(leaf));
        }
    }
    EXPECT_EQ(category->detailChildren().back()->detailChildren().back()->parentNode()->parentNode(), category.get());
    category.reset();
}

// Title, icon and size text may be read from the path and nodeSize instead of being stored; each
// must still keep the value it was given when the path or the size changes afterwards.
TEST(KwTreeNodeTest, TitleIconAndSizeTextKeepTheirValuesWhenPathOrSizeChangeLater)
{
    KwTreeNode node;
    node.setPath(QStringLiteral("/Users/u/Library/Caches/a.log"));
    node.setTitle(QStringLiteral("a.log"));
    node.setImage(KwTreeNode::Image::workspaceIcon(QStringLiteral("/Users/u/Library/Caches/a.log")));
    node.setNodeSize(2048);
    node.setSizeFromNodeSize(KwTreeNode::SizeStyle::Volume);
    EXPECT_EQ(node.title(), QString("a.log"));
    EXPECT_EQ(node.size(), QString("2.00 KB"));
    EXPECT_EQ(node.image(), KwTreeNode::Image::workspaceIcon(QStringLiteral("/Users/u/Library/Caches/a.log")));

    node.setPath(QStringLiteral("/elsewhere/b.log"));
    node.setNodeSize(5);
    EXPECT_EQ(node.path(), QString("/elsewhere/b.log"));
    EXPECT_EQ(node.title(), QString("a.log"));
    EXPECT_EQ(node.image(), KwTreeNode::Image::workspaceIcon(QStringLiteral("/Users/u/Library/Caches/a.log")));
    EXPECT_EQ(node.nodeSize(), 5);
    EXPECT_EQ(node.size(), QString("2.00 KB"));
}

TEST(KwTreeNodeTest, SizeTextOfNodeSizeIsWrittenInTheGivenStyleAndAGivenTextReplacesIt)
{
    KwTreeNode node;
    node.setNodeSize(999);
    node.setSizeFromNodeSize(KwTreeNode::SizeStyle::Leftover);
    EXPECT_EQ(node.size(), QString("999 Byte"));
    node.setNodeSize(1500000);
    node.setSizeFromNodeSize(KwTreeNode::SizeStyle::Leftover);
    EXPECT_EQ(node.size(), QString("1.5 MB"));
    node.setSize(QStringLiteral("12 KB"));
    EXPECT_EQ(node.size(), QString("12 KB"));
    EXPECT_EQ(node.nodeSize(), 1500000);
}

TEST(KwTreeNodeTest, TitlesThatAreNotTheNameOfThePathAreKeptAsGiven)
{
    struct Case {
        const char* path;
        const char* title;
    };
    const Case cases[] = {
        {"", "系统垃圾"}, {"/a/b", "a"}, {"/a/b", "/b"}, {"/a/bc", "c"}, {"/a/b/", "b"}, {"b", "b"}, {"/a/b", ""},
    };
    for (const Case& c : cases) {
        KwTreeNode node;
        node.setPath(QString::fromUtf8(c.path));
        node.setTitle(QString::fromUtf8(c.title));
        EXPECT_EQ(node.title(), QString::fromUtf8(c.title)) << c.path << " " << c.title;
    }
}

} // namespace
