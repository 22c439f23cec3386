/*
 * Checks the tree node that the junk categories are built from: who owns whom, which texts are
 * stored or read from elsewhere, and how paths are put together. Parents own their children
 * through unique pointers, while children point back with plain ones, so adding, removing and
 * releasing must keep both sides in step. Entries made by a folder walk hold just a name and read
 * their path through their parent, which makes leaving that parent the delicate moment. Names that
 * are not valid UTF-8 must keep their raw bytes throughout.
 */
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include <gtest/gtest.h>
#include <thread>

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
    // Qt treats a null and an empty QString as equal, so this accepts either.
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
    // The returned plain pointer stays usable because the node itself does not move when the list
    // of owners grows; the parent still owns it.
    KwTreeNode* first = category.appendChild(named("first"));
    KwTreeNode* grandChild = first->appendChild(named("grand child"));

    KwTreeNode::NodeList replacement;
    replacement.push_back(named("a"));
    replacement.push_back(named("b"));
    KwTreeNode other;
    // The list arrives with nodes that have no parent yet, so taking it over has to link each one.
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

    // Ownership passes to the caller; dropping the result would destroy the node and leave middle
    // dangling.
    std::unique_ptr<KwTreeNode> taken = folder.removeChild(middle);
    ASSERT_EQ(taken.get(), middle);
    EXPECT_EQ(taken->parentNode(), nullptr);
    ASSERT_EQ(folder.detailChildren().size(), 2u);
    EXPECT_EQ(folder.detailChildren()[0]->title(), QString("a"));
    EXPECT_EQ(folder.detailChildren()[1]->title(), QString("c"));

    KwTreeNode stranger;
    // A node that is not a child gives null and leaves the list alone. Since stranger lives on the
    // stack, handing it out as owned would end in a wrong delete.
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
    // Climbs from the last file to its folder and on to the category, so the back pointers are
    // known to be in place before the release.
    EXPECT_EQ(category->detailChildren().back()->detailChildren().back()->parentNode()->parentNode(), category.get());
    // Releases 1 + 100 + 10000 nodes through the one owner.
    category.reset();
}

// Nodes share memory blocks of some twenty thousand nodes each, made and let go on any thread: a node
// let go frees its place for another, and no two living nodes share one.
TEST(KwTreeNodeTest, NodesMadeAndLetGoOnTwoThreadsKeepTheirOwnValues)
{
    // Size and state both follow from the running number, so a node whose memory was shared with
    // another shows up as a wrong value.
    const auto make = [](int first, int count) {
        KwTreeNode::NodeList nodes;
        for (int i = first; i < first + count; ++i) {
            auto node = std::make_unique<KwTreeNode>();
            node->setNodeSize(i);
            node->setSelectState(i % 3);
            nodes.push_back(std::move(node));
        }
        return nodes;
    };
    // Enough nodes to fill more than one memory block.
    KwTreeNode::NodeList kept = make(0, 50000);
    KwTreeNode::NodeList letGo;
    // Moves out every second node, which leaves null pointers at the even places of kept.
    for (size_t i = 0; i < kept.size(); i += 2)
        letGo.push_back(std::move(kept[i]));
    // Closes the gaps, so kept[i] is now the node numbered 2i + 1; kept[3], for example, carries
    // 7.
    std::erase(kept, nullptr);
    // Let go on another thread while this one makes more.
    std::thread other([&letGo] { letGo.clear(); });
    KwTreeNode::NodeList more = make(50000, 30000);
    // The last batch has to start after the other thread is done, so that all 25000 freed places
    // are available to it. The join also keeps letGo from being used by two threads at its
    // destruction.
    other.join();
    KwTreeNode::NodeList again = make(80000, 30000);

    for (size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(kept[i]->nodeSize(), qint64(2 * i + 1));
    for (const KwTreeNode::NodeList* list : {&more, &again}) {
        // The batches start at 50000 and 80000, so the expected values count up from the first
        // node of each.
        const qint64 first = list->front()->nodeSize();
        for (size_t i = 0; i < list->size(); ++i) {
            ASSERT_EQ((*list)[i]->nodeSize(), first + qint64(i));
            ASSERT_EQ((*list)[i]->selectState(), (first + qint64(i)) % 3);
        }
    }
}

// Title, icon and size text may be read from the path and nodeSize instead of being stored; each
// must still keep the value it was given when the path or the size changes afterwards.
TEST(KwTreeNodeTest, TitleIconAndSizeTextKeepTheirValuesWhenPathOrSizeChangeLater)
{
    KwTreeNode node;
    // The path comes first, so that title and icon match it when they are set and may be derived
    // from it.
    node.setPath(QStringLiteral("/Users/u/Library/Caches/a.log"));
    node.setTitle(QStringLiteral("a.log"));
    node.setImage(KwTreeNode::Image::workspaceIcon(QStringLiteral("/Users/u/Library/Caches/a.log")));
    node.setNodeSize(2048);
    node.setSizeFromNodeSize(KwTreeNode::SizeStyle::Volume);
    EXPECT_EQ(node.title(), QString("a.log"));
    EXPECT_EQ(node.size(), QString("2.00 KB"));
    EXPECT_EQ(node.image(), KwTreeNode::Image::workspaceIcon(QStringLiteral("/Users/u/Library/Caches/a.log")));

    // From here the path ends in b.log and the size is 5, so a title, icon or size text still read
    // from them would change. The old values must have been saved by these two calls.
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
    // A new nodeSize does not renew the text by itself; it has to be asked for again. This style
    // counts in thousands, 1500000 giving 1.5 MB, whereas the Volume style above divides by 1024.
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
    // Near misses for a title derived from the path: a folder instead of the last name, a slash
    // included, the mere tail of a longer name, a path ending in a slash, one without any slash,
    // and an empty title. Comparing just the end of the path would confuse several of them.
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

namespace {

// A node made as the folder walk makes it: the entry name of its parent's folder.
KwTreeNode* entryOf(KwTreeNode& parent, const QByteArray& name)
{
    auto child = std::make_unique<KwTreeNode>();
    // The parent is linked before the name is given, and the node joins the child list last. The
    // caller receives a plain pointer, with the parent as owner.
    child->setParentNode(&parent);
    child->setNameInParentFolder(name.constData(), name.size());
    return parent.appendChild(std::move(child));
}

} // namespace

TEST(KwTreeNodeTest, AnEntryOfItsParentsFolderReadsPathTitleAndIconThroughItsParent)
{
    struct Case {
        QString root;
        QString expected;
    };
    // A root with or without a closing slash, and the file system root, must all be joined with
    // exactly one slash.
    for (const Case& c : {Case{"/Users/u/Library/Caches", "/Users/u/Library/Caches/com.a/data.bin"},
                          Case{"/Users/u/Library/Caches/", "/Users/u/Library/Caches/com.a/data.bin"},
                          Case{"/", "/com.a/data.bin"}}) {
        KwTreeNode root;
        root.setPath(c.root);
        KwTreeNode* folder = entryOf(root, "com.a");
        KwTreeNode* file = entryOf(*folder, "data.bin");
        EXPECT_EQ(file->path(), c.expected) << qPrintable(c.root);
        EXPECT_EQ(file->pathBytes(), c.expected.toUtf8()) << qPrintable(c.root);
        EXPECT_TRUE(file->hasPath());
        // For valid UTF-8 the bytes can be had from the text, so none need to be stored.
        EXPECT_FALSE(file->hasOwnPathBytes());
        EXPECT_EQ(file->title(), QString("data.bin"));
        EXPECT_EQ(file->image(), KwTreeNode::Image::workspaceIcon(c.expected));
        EXPECT_EQ(file->nameInParentFolder(), QByteArray("data.bin"));
        EXPECT_EQ(folder->title(), QString("com.a"));
        QString appended = QStringLiteral("> ");
        // The append forms must add behind what is already there, which the leading "> " makes
        // visible.
        file->appendPath(appended);
        EXPECT_EQ(appended, "> " + c.expected);
        QByteArray appendedBytes("> ");
        file->appendPathBytes(appendedBytes);
        EXPECT_EQ(appendedBytes, "> " + c.expected.toUtf8());
    }
    KwTreeNode root;
    root.setPath(QStringLiteral("/r"));
    EXPECT_TRUE(root.nameInParentFolder().isEmpty());
    EXPECT_FALSE(KwTreeNode().hasPath());
}

TEST(KwTreeNodeTest, ANameThatIsNotUtf8KeepsItsBytesForItselfAndEverythingBelowIt)
{
    KwTreeNode root;
    root.setPath(QStringLiteral("/r"));
    // A lone 0xE9 is not valid UTF-8 and becomes the replacement character in the text. That
    // cannot be turned back, so only the bytes still name the real file.
    KwTreeNode* odd = entryOf(root, QByteArray("caf\xe9"));
    KwTreeNode* below = entryOf(*odd, "x.log");
    // The same letter as valid UTF-8, two bytes for one character, needs no bytes of its own.
    KwTreeNode* plain = entryOf(root, QByteArray("caf\xc3\xa9"));

    EXPECT_EQ(odd->path(), QString("/r/caf") + QChar::ReplacementCharacter);
    EXPECT_EQ(odd->pathBytes(), QByteArray("/r/caf\xe9"));
    EXPECT_EQ(below->pathBytes(), QByteArray("/r/caf\xe9/x.log"));
    EXPECT_TRUE(odd->hasOwnPathBytes());
    // The name x.log is plain, but the folder above is not, so the text of the full path would not
    // lead to the file.
    EXPECT_TRUE(below->hasOwnPathBytes());
    EXPECT_EQ(plain->path(), QString("/r/caf") + QChar(0xe9));
    EXPECT_FALSE(plain->hasOwnPathBytes());
    EXPECT_EQ(odd->nameInParentFolder(), QByteArray("caf\xe9"));
}

TEST(KwTreeNodeTest, AnEntryKeepsItsPathWhenItLeavesItsParentOrGoesToAnother)
{
    KwTreeNode root;
    root.setPath(QStringLiteral("/r"));
    KwTreeNode* folder = entryOf(root, QByteArray("d\xff"));
    KwTreeNode* file = entryOf(*folder, "f");
    KwTreeNode* other = entryOf(*folder, "g");

    // Once removed, the node has no parent to read through, so its full path, bytes included, must
    // be settled during the removal. It then no longer counts as an entry, and nameInParentFolder
    // is empty.
    std::unique_ptr<KwTreeNode> taken = folder->removeChild(file);
    EXPECT_EQ(taken->path(), QString("/r/d") + QChar::ReplacementCharacter + "/f");
    EXPECT_EQ(taken->pathBytes(), QByteArray("/r/d\xff/f"));
    EXPECT_EQ(taken->title(), QString("f"));
    EXPECT_TRUE(taken->nameInParentFolder().isEmpty());

    KwTreeNode group;
    // The new parent has no path at all, yet the node must go on naming the place where it really
    // lies.
    group.appendChild(folder->removeChild(other));
    EXPECT_EQ(group.detailChildren().front()->pathBytes(), QByteArray("/r/d\xff/g"));
    EXPECT_EQ(group.detailChildren().front()->parentNode(), &group);
}

TEST(KwTreeNodeTest, TheTakenInPathsReadBackInTheirOrder)
{
    KwTreeNode category;
    TakenPaths& taken = category.takenPaths();
    // Gives a place to hang entries on without adding a path itself: "/r/" does not appear in the
    // list read back.
    const TakenPaths::Index start = taken.folder(QStringLiteral("/r/"));
    // The index returned for an entry can serve as the folder of later ones, so "d" under "/r/"
    // becomes the start of "/r/d/caf...".
    const TakenPaths::Index folder = taken.appendEntry(start, "d", 1);
    taken.append(QStringLiteral("/whole/path"));
    // The length is given in bytes, four here, with the invalid one replaced when read as text.
    // The whole path appended in between keeps its place, so the order is that of appending.
    taken.appendEntry(folder, "caf\xe9", 4);
    EXPECT_EQ(category.children(),
              QStringList({"/r/d", "/whole/path", QString("/r/d/caf") + QChar::ReplacementCharacter}));

    // Replaces all three earlier paths instead of adding to them.
    category.setChildren({"/a", "/b"});
    EXPECT_EQ(category.children(), QStringList({"/a", "/b"}));
}
