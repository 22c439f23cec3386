/*
 * Builds small folder trees in a temporary home, runs the junk walk or the trash scan over them,
 * and compares the resulting nodes, byte totals, path records and log lines with expected values.
 * The fixture keeps one walk object, one set of seen paths and one category list for a whole test,
 * and each scan is handed the same ones. A later walk in a test therefore depends on what earlier
 * walks left behind, unless the test clears it. Switches such as the residual roots,
 * allocated-size measuring or a stop also stay set on the walk object until changed.
 */
#include "RightView/CleanJunker/Tool/JunkWalk.h"

#include "Platform/Log.h"
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include "support/TempHome.h"
#include "support/TestPrivileges.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A walk that records the paths it reports, and can act on each report.
class RecordingWalk : public JunkWalk
{
public:
    // Grows over all walks of one test, in the order of the reports; nothing empties it between
    // walks.
    QStringList reported;
    // May stay unset: the override checks it before calling, because calling an empty
    // std::function throws.
    std::function<void(const QString&)> onReport;

protected:
    void reportVisitedPath(const QString& path) override
    {
        // The path is recorded before the callback runs, so a callback that stops the walk still
        // leaves its own path in the list.
        reported.append(path);
        if (onReport)
            onReport(path);
    }
};

// Direct children only, in their stored order, so comparing with a list checks number, names and
// order at once.
QStringList titles(const KwTreeNode& node)
{
    QStringList list;
    for (const auto& child : node.detailChildren())
        list.append(child->title());
    return list;
}

// Every leaf path below node, depth first.
QStringList leafPaths(const KwTreeNode& node)
{
    QStringList list;
    for (const auto& child : node.detailChildren()) {
        // A node without children counts as a leaf whatever it stands for. An empty folder that
        // was wrongly shown would therefore turn up here as an extra path.
        if (child->detailChildren().empty())
            list.append(child->path());
        else
            list.append(leafPaths(*child));
    }
    return list;
}

// Gives the expected value independently of the walk's own measuring. st_blocks counts units of
// 512 bytes whatever the block size of the file system, so 8 units make 4096 bytes. The zeroed
// struct makes a failed lstat yield 0, which the caller's ASSERT_GT then catches.
quint64 allocatedSize(const QString& path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return quint64(status.st_blocks) * 512;
}

class JunkWalkTest : public ::testing::Test
{
protected:
    // Adds below node and returns the bytes counted. The defaults are a limit of ten levels and
    // selected nodes; state is what the created nodes carry as their selection.
    quint64 walk(const QString& folder, KwTreeNode& node, qint32 maxDepth = 10, qint32 state = 1)
    {
        return scanner.recursiveScanDir(folder, &node, seen, excluded, state, categoryChildren, 0, maxDepth);
    }

    TempHome home;
    RecordingWalk scanner;
    // Carries over from one walk to the next, which is how a path reached twice is shown once.
    QSet<QString> seen;
    QSet<QString> excluded{"com.excluded"};
    QStringList categoryChildren;
};

// Each entry beside .DS_Store is there for a different reason to be left out: the "._" prefix, an
// excluded name, an application bundle, chat data and a symbolic link.
TEST_F(JunkWalkTest, SkippedEntriesLeaveOnlyTheShowableFile)
{
    const QString root = home.makeDir("root");
    home.writeFile("root/._resource", "x");
    home.writeFile("root/.DS_Store", "12345");
    home.writeFile("root/com.excluded/inside", "x");
    home.writeFile("root/Thing.app/Contents/Info.plist", "x");
    home.writeFile("root/Containers/com.tencent.qq/Data/chat.db", "x");
    QFile::link(home.writeFile("elsewhere/target", "x"), home.file("root/link"));

    KwTreeNode node;
    const quint64 total = walk(root, node);

    ASSERT_EQ(titles(node), QStringList{".DS_Store"});
    const KwTreeNode& leaf = *node.detailChildren()[0];
    EXPECT_EQ(leaf.path(), root + "/.DS_Store");
    EXPECT_EQ(leaf.nodeSize(), 5);
    // 5 / 1024 is about 0.005, which two decimals show as 0.00; the exact count survives in
    // nodeSize.
    EXPECT_EQ(leaf.size(), QString("0.00 KB"));
    EXPECT_EQ(leaf.selectState(), 1);
    EXPECT_EQ(leaf.parentNode(), &node);
    EXPECT_EQ(leaf.image(), KwTreeNode::Image::workspaceIcon(root + "/.DS_Store"));
    EXPECT_EQ(total, 5u);
    // Only what the walk took in is in the category's list; the chat data is seen but not taken.
    EXPECT_TRUE(categoryChildren.contains(root + "/.DS_Store"));
    EXPECT_FALSE(categoryChildren.contains(root + "/link"));
    EXPECT_TRUE(seen.contains(root + "/link"));
    EXPECT_TRUE(seen.contains(root + "/Containers/com.tencent.qq/Data"));
    EXPECT_FALSE(categoryChildren.contains(root + "/Containers/com.tencent.qq/Data"));
}

TEST_F(JunkWalkTest, ChatDataIsPassedWhereverItsTextLiesInThePath)
{
    // The texts may lie across a folder's end and a name's beginning, in a name as a part of it,
    // or already in the folder a walk starts from.
    const struct {
        const char* file;
        bool shown;
    } cases[] = {
        {"root/Caches/com.alibaba.DingTalkMac/a", false},
        {"root/Caches/com.alibaba.DingTalkMacBeta/b", false},
        {"root/Caches/com.alibaba.DingTalk/c", true},
        {"root/Library/Containers/com.tencent.qq/d", false},
        {"root/Library/Containers/com.tencent.qq/Data/e", false},
        {"root/Library/Containers/com.tencent.qqlive/f", true},
        {"root/Containers/com.alibaba.dingtalk/g", false},
        {"root/Caches2/com.alibaba.DingTalkMac/h", true},
    };
    for (const auto& c : cases)
        home.writeFile(c.file, "x");

    KwTreeNode node;
    walk(home.file("root"), node);

    // The pairs mark the limits of the match: a longer name after DingTalkMac is still passed,
    // while com.tencent.qqlive is shown although it begins with com.tencent.qq. Caches2 is shown
    // because the folder name has to be exactly Caches.
    const QStringList shown = leafPaths(node);
    for (const auto& c : cases)
        EXPECT_EQ(shown.contains(home.file(c.file)), c.shown) << c.file;

    // A walk that starts in chat data, or in a caches folder, passes it as well.
    home.writeFile("start/Containers/com.tencent.xinWeChat/Data/i", "x");
    home.writeFile("start/Caches/com.alibaba.DingTalkMac.old/j", "x");
    home.writeFile("start/Caches/other/k", "x");
    KwTreeNode inChatData;
    // The whole text lies in the starting folder here, so looking at entry names alone would miss
    // it.
    walk(home.file("start/Containers/com.tencent.xinWeChat"), inChatData);
    EXPECT_TRUE(inChatData.detailChildren().empty());
    KwTreeNode inCaches;
    // Here the starting folder supplies only "Caches" and the entry name the rest; the neighbour
    // "other" proves that the walk itself still works.
    walk(home.file("start/Caches"), inCaches);
    EXPECT_EQ(leafPaths(inCaches), QStringList{home.file("start/Caches/other/k")});
}

TEST_F(JunkWalkTest, FoldersShowOnlyWhenAFileLiesBelowAndCarryTheSumOfTheirFiles)
{
    const QString root = home.makeDir("root");
    // A folder holding nothing but an empty folder must stay hidden too, so emptiness has to be
    // judged from below.
    home.makeDir("root/empty/emptier");
    home.writeFile("root/logs/a.log", QByteArray(1000, 'a'));
    home.writeFile("root/logs/deeper/b.log", QByteArray(24, 'b'));

    KwTreeNode node;
    // State 0 is passed to see it arrive on the folder node; the total is 1000 + 24 = 1024 bytes.
    const quint64 total = walk(root, node, 10, 0);

    EXPECT_EQ(total, 1024u);
    ASSERT_EQ(titles(node), QStringList{"logs"});
    const KwTreeNode& logs = *node.detailChildren()[0];
    EXPECT_EQ(logs.nodeSize(), 1024);
    EXPECT_EQ(logs.size(), QString("1.00 KB"));
    EXPECT_EQ(logs.selectState(), 0);
    EXPECT_EQ(logs.detailChildren().size(), 2u);
    // Empty folders are visited and reported, though not shown.
    EXPECT_TRUE(scanner.reported.contains(root + "/empty"));
    EXPECT_TRUE(scanner.reported.contains(root + "/empty/emptier"));
    EXPECT_TRUE(scanner.reported.contains(root + "/logs/deeper/b.log"));
}

TEST_F(JunkWalkTest, DepthLimitShowsTenLevelsAndDropsTheEleventhUnreported)
{
    const struct {
        int levels;
        bool shown;
    } cases[] = {{10, true}, {11, false}};
    for (const auto& c : cases) {
        QString relative = QStringLiteral("depth%1").arg(c.levels);
        const QString root = home.makeDir(relative);
        QString deepest;
        // Ends with relative naming the deepest folder, for example depth10/d1/.../d10, and
        // deepest holding its full path. The file is then put inside that folder.
        for (int level = 1; level <= c.levels; ++level) {
            relative += QStringLiteral("/d%1").arg(level);
            deepest = home.file(relative);
        }
        const QString file = home.writeFile(relative + "/file", "x");

        KwTreeNode node;
        walk(root, node);
        EXPECT_EQ(leafPaths(node).contains(file), c.shown) << c.levels;
        // With eleven levels d11 is neither entered nor reported, and the file in it is lost along
        // with it.
        EXPECT_EQ(scanner.reported.contains(deepest), c.shown) << c.levels;
    }
}

TEST_F(JunkWalkTest, APathReachedFromTwoRootsIsShownUnderTheFirstOnly)
{
    const QString outer = home.makeDir("outer");
    const QString file = home.writeFile("outer/inner/cache.bin", "xyz");

    KwTreeNode first;
    KwTreeNode second;
    walk(outer, first);
    // Starts inside a folder that the first walk has already gone through, with the same seen set.
    walk(home.file("outer/inner"), second);

    EXPECT_EQ(leafPaths(first), QStringList{file});
    EXPECT_TRUE(second.detailChildren().empty());
}

TEST_F(JunkWalkTest, LeftoverFoldersAreWalkedOnlyWhileApplicationJunkIsBuilt)
{
    const QString root = home.makeDir("Caches");
    const QString leftover = home.makeDir("Caches/deep/com.removed.tool");
    const QString file = home.writeFile("Caches/deep/com.removed.tool/data", "x");
    scanner.setResidualRoots({leftover});

    // The leftover is the only thing that holds a file, so passing it leaves "deep" without
    // content and the whole tree empty.
    KwTreeNode systemJunk;
    walk(root, systemJunk);
    EXPECT_TRUE(systemJunk.detailChildren().empty());

    // Without this, paths remembered from the first walk could be passed over, and the second
    // result would not depend on the switch alone.
    seen.clear();
    scanner.setScanningApplicationTargets(true);
    KwTreeNode applicationJunk;
    walk(root, applicationJunk);
    EXPECT_EQ(leafPaths(applicationJunk), QStringList{file});
}

TEST_F(JunkWalkTest, LeftoversAreMeasuredByAllocatedSizeWithTheirOwnTexts)
{
    const QString root = home.makeDir("leftover");
    const QString file = home.writeFile("leftover/data", QByteArray(10, 'x'));
    scanner.setMeasuringAllocatedSize(true);

    KwTreeNode node;
    const quint64 total = walk(root, node);

    const quint64 allocated = allocatedSize(file);
    ASSERT_GT(allocated, 10u) << "the file system allocates whole blocks";
    EXPECT_EQ(total, allocated);
    ASSERT_EQ(node.detailChildren().size(), 1u);
    EXPECT_EQ(node.detailChildren()[0]->nodeSize(), qint64(allocated));
    // The text "4 KB" holds for 4096 bytes, so with any other allocation the test ends here and
    // does not compare texts.
    ASSERT_EQ(allocated, 4096u) << "one block of the file system";
    EXPECT_EQ(node.detailChildren()[0]->size(), "4 KB");
    EXPECT_EQ(scanner.displaySizeAtPath(file), allocated);

    // The same file now measures its 10 bytes of content again, which shows that the switch acts
    // at each call.
    scanner.setMeasuringAllocatedSize(false);
    EXPECT_EQ(scanner.displaySizeAtPath(file), 10u);
}

TEST_F(JunkWalkTest, AStopEndsTheWalkWithWhatWasBuilt)
{
    const QString root = home.makeDir("many");
    for (int i = 0; i < 5; ++i)
        home.writeFile(QStringLiteral("many/f%1").arg(i), "x");
    // The stop is set from inside the walk, during its first report. The file being reported is
    // still taken in, hence one child and one byte out of five files.
    scanner.onReport = [this](const QString&) { scanner.setBeStop(true); };

    KwTreeNode node;
    const quint64 total = walk(root, node);

    EXPECT_EQ(node.detailChildren().size(), 1u);
    EXPECT_EQ(total, 1u);
}

TEST_F(JunkWalkTest, EachTrashItemIsOneUnselectedLeafWithItsWholeSize)
{
    const QString trash = home.makeDir(".Trash");
    for (const char* name : {"a", "b", "c"})
        home.writeFile(QStringLiteral(".Trash/Old Folder/%1").arg(name), QByteArray(10, 'x'));
    home.writeFile(".Trash/.DS_Store", "ignored");
    home.makeDir(".Trash/empty");
    QFile::link("/nowhere/at/all", home.file(".Trash/dangling")); // counts with its own size

    KwTreeNode node;
    const quint64 total = scanner.scanTrashDirectory(trash, &node, seen, categoryChildren);

    // A sorted map makes the comparison independent of the order in which the folder is listed.
    QMap<QString, qint64> sizes;
    for (const auto& child : node.detailChildren()) {
        sizes.insert(child->title(), child->nodeSize());
        EXPECT_EQ(child->selectState(), 0);
        EXPECT_TRUE(child->detailChildren().empty());
    }
    // A symbolic link's own size is the length of its target text, 15 bytes here, so the total is
    // 30 + 0 + 15 = 45.
    const qint64 linkSize = QByteArray("/nowhere/at/all").size();
    EXPECT_EQ(sizes, (QMap<QString, qint64>{{"Old Folder", 30}, {"empty", 0}, {"dangling", linkSize}}));
    EXPECT_EQ(total, quint64(30 + linkSize));
    EXPECT_EQ(categoryChildren.size(), 3);
    EXPECT_TRUE(scanner.reported.isEmpty());
    EXPECT_EQ(scanner.trashItemSizeAtPath(home.file(".Trash/Old Folder")), 30u);
}

TEST_F(JunkWalkTest, ATrashThatIsALinkOrMissingYieldsNothing)
{
    home.writeFile("real/item", "x");
    // If the link were followed, real/item would appear as a trash item.
    QFile::link(home.file("real"), home.file("linkedTrash"));
    for (const QString& trash : {home.file("linkedTrash"), home.file("missing")}) {
        KwTreeNode node;
        EXPECT_EQ(scanner.scanTrashDirectory(trash, &node, seen, categoryChildren), 0u);
        EXPECT_TRUE(node.detailChildren().empty());
    }
}

TEST_F(JunkWalkTest, ATrashThatCannotBeListedIsLogged)
{
    // The unprivileged child must be able to reach the trash but not list it: 0755 on the two
    // folders above lets it pass through, and 0700 on the trash itself keeps it out.
    const QString trash = home.makeDir("Locked/.Trash");
    home.writeFile("Locked/.Trash/item", "x");
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    ::chmod(QFile::encodeName(home.file("Locked")).constData(), 0755);
    ::chmod(QFile::encodeName(trash).constData(), 0700);

    // The log line and the result exist only in the unprivileged child: it answers 0 when both
    // were right.
    const int answer = runAsNobody([&] {
        QStringList lines;
        setLogSink([&](const QString& line) { lines.append(line); });
        KwTreeNode node;
        const quint64 total = scanner.scanTrashDirectory(trash, &node, seen, categoryChildren);
        // Only the text up to the colon is compared, because the reason after it comes from the
        // system.
        const bool logged = lines.size() == 1 && lines[0].startsWith("Unable to scan trash " + trash + ": ");
        return total == 0 && node.detailChildren().empty() && logged ? 0 : 1;
    });
    EXPECT_EQ(answer, 0);
}

} // namespace
