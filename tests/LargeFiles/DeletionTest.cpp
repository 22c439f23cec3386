// The large-file deletion: its percents, its stop, what a kept item and a removed one do to the tree,
// and the removal through the guarded deleter on the real file system.
#include "FakeFolderBatchReader.h"

#include "Door/GetAuthorization.h"
#include "RightView/LagFiles/Tool/Controller.h"
#include "RightView/LagFiles/Tool/Progress.h"
#include "support/DeleterHarness.h"
#include "support/SystemBackends.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using Item = FakeFolderBatchReader::Item;

// Each item is made from its path alone, with no scan behind it. The order of the paths is kept,
// so the index a sink receives is the position in this list.
std::vector<ListedItem> itemsFor(const QStringList& paths)
{
    std::vector<ListedItem> items;
    for (const QString& path : paths)
        items.push_back(ListedItem::fromPath(path));
    return items;
}

// Runs a whole deletion and returns each progress report as "percent path", in the order it
// arrived. The caller's remove decides every outcome and nothing on disk is touched; the Error it
// could have filled is dropped, so reasons need a sink of the test's own. With stopAtSecond the
// stop is raised once the first item is done, and result, when given, receives the final counts.
QStringList progressOf(const std::vector<ListedItem>& items, const std::function<RemovalOutcome(const ListedItem&)>& remove,
                       bool stopAtSecond = false, Controller::DeletionResult* result = nullptr)
{
    QStringList seen;
    std::atomic<bool> stop{false};
    Controller::DeletionSink sink;
    sink.progress = [&](int percent, const QString& path) { seen << QStringLiteral("%1 %2").arg(percent).arg(path); };
    // Raising the stop from the done call of item 0 puts it between two items: the first removal
    // has fully ended and the second has not begun. The deletion then has to notice it by itself
    // on the way to the next item.
    sink.itemDone = [&](size_t index, RemovalOutcome, const QString&, const std::shared_ptr<FileNodeTree>&) {
        if (stopAtSecond && index == 0)
            stop.store(true);
    };
    Controller::Services services;
    // Only a reference to remove is captured, which is enough because services does not outlive
    // this call.
    services.remove = [&remove](const ListedItem& item, Error*) { return remove(item); };
    const Controller::DeletionResult done = Controller::removeSelectFiles(items, services, stop, sink);
    if (result)
        *result = done;
    return seen;
}

// Scans path on this thread, as the page's worker does, and publishes what it found.
void scan(Controller& controller, const QString& path)
{
    // The run only gathers nodes; rootNodeArr shows them after the publish. A test that looked up
    // nodes without that last step would find none.
    Progress pause;
    const std::atomic<bool> stop{false};
    controller.newScan(path)->run(stop, pause);
    controller.tree()->publish();
}

// Depth first: a folder is compared before its children, and the full path text must match. Null
// means the path is not in the lists given. Most callers use the node straight away, so they must
// ask for paths the published tree really has.
FileNodePtr find(const std::vector<FileNodePtr>& list, const QString& path)
{
    for (const FileNodePtr& n : list) {
        if (n->path() == path)
            return n;
        if (FileNodePtr below = find(n->children(), path))
            return below;
    }
    return nullptr;
}

// One level only, as "name=size:state" in list order, so a single comparison checks sizes, check
// boxes and sorting together. "big=55:2" is a folder of 55 whose box is in state 2.
QStringList shown(const std::vector<FileNodePtr>& list)
{
    QStringList out;
    for (const FileNodePtr& n : list)
        out << QStringLiteral("%1=%2:%3").arg(n->name()).arg(n->shownSize()).arg(n->state());
    return out;
}

} // namespace

TEST(LargeFileDeletionTest, PercentsForOneItemAndForFour)
{
    const auto removed = [](const ListedItem&) { return RemovalOutcome::Removed; };
    // A single item reports 30 while it is being removed, since a start at 0 followed by 100 would
    // show nothing in between.
    EXPECT_EQ(progressOf(itemsFor({"/a"}), removed), QStringList({"30 /a", "100 /a"}));
    // With several items the percent before each is its index over the count: for four, 0, 25, 50
    // and 75. The closing 100 repeats the last path.
    EXPECT_EQ(progressOf(itemsFor({"/a", "/b", "/c", "/d"}), removed),
              QStringList({"0 /a", "25 /b", "50 /c", "75 /d", "100 /d"}));
    // An empty list makes no report at all, not even the closing 100.
    EXPECT_TRUE(progressOf({}, removed).isEmpty());
}

TEST(LargeFileDeletionTest, AStopLeavesTheItemWhereItIsSeenAndEveryLaterOne)
{
    QStringList tried;
    Controller::DeletionResult result;
    const auto seen = progressOf(itemsFor({"/a", "/b", "/c"}),
                                 [&](const ListedItem& item) {
                                     tried << item.displayPath();
                                     return RemovalOutcome::Removed;
                                 },
                                 true, &result);
    // The stop is seen at /b, so its own percent (33 for the second of three) is never reported.
    // The closing 100 carries /b, the item where the run ended, although /b was not tried.
    EXPECT_EQ(seen, QStringList({"0 /a", "100 /b"}));
    EXPECT_EQ(tried, QStringList({"/a"}));
    EXPECT_TRUE(result.stopped);
}

TEST(LargeFileDeletionTest, FailuresAreCountedAndNeverPassForRemovals)
{
    Controller::DeletionResult result;
    const RemovalOutcome outcomes[] = {RemovalOutcome::Removed, RemovalOutcome::Failed, RemovalOutcome::Changed,
                                       RemovalOutcome::WasGone};
    // The outcomes are handed out by call order, which relies on remove being called once per item
    // and in list order.
    int i = 0;
    progressOf(itemsFor({"/a", "/b", "/c", "/d"}), [&](const ListedItem&) { return outcomes[i++]; }, false, &result);
    // Removed and WasGone both count as removed, because in both cases the item is no longer
    // there. Failed and Changed both leave something behind and count as kept.
    EXPECT_EQ(result.removed, 2u);
    EXPECT_EQ(result.kept, 2u);
}

class LargeFileTreeAfterRemovalTest : public ::testing::Test
{
protected:
    // The tree is scanned through the real controller, so the folder sizes below are sums the scan
    // made: sub is 30 + 25 = 55 and big is 100 + 55 = 155. The numbers are chosen so that big
    // stands before mid (120) at first and falls behind it once huge is gone.
    LargeFileTreeAfterRemovalTest()
    {
        // /r/big {huge 100, sub {s1 30, s2 25}} 155; /r/mid 120; /r/small {x 10}
        reader.folder("/r", {{"big", true}, {"mid", false, 120}, {"small", true}});
        reader.folder("/r/big", {{"huge", false, 100}, {"sub", true}});
        reader.folder("/r/big/sub", {{"s1", false, 30}, {"s2", false, 25}});
        reader.folder("/r/small", {{"x", false, 10}});
        Controller::Services services;
        services.scan = EumeRoot::Services{&reader};
        controller = std::make_unique<Controller>(services);
        scan(*controller, QStringLiteral("/r"));
    }
    // Looks the node up afresh in the lists as last published, so a call after a removal and a
    // publish sees the new state.
    FileNodePtr node(const char* path) { return find(controller->rootNodeArr(), QString::fromUtf8(path)); }

    // Declared before the controller so that it is destroyed after it: the controller's services
    // hold a plain pointer to this reader.
    FakeFolderBatchReader reader;
    std::unique_ptr<Controller> controller;
};

TEST_F(LargeFileTreeAfterRemovalTest, ARemovedItemLeavesTheSizesThatCountedItAndTheListsAreOrderedAgain)
{
    EXPECT_EQ(shown(controller->rootNodeArr()), QStringList({"big=155:0", "mid=120:0", "small=10:0"}));
    // Checking takes two steps: setState marks the item itself, and
    // changeFatherNodeSelectStateWithFileNode then carries the change to the folders above.
    // Without the second step big would not change.
    node("/r/big/huge")->setState(1);
    node("/r/big/sub/s1")->setState(1);
    controller->changeFatherNodeSelectStateWithFileNode(node("/r/big/sub/s1"), 1);
    controller->changeFatherNodeSelectStateWithFileNode(node("/r/big/huge"), 1);
    // State 2 is a folder checked in part: huge and s1 are checked, s2 is not.
    EXPECT_EQ(node("/r/big")->state(), 2);

    controller->applyRemovalOutcome(node("/r/big/huge"), RemovalOutcome::Removed);
    controller->tree()->publish();
    // Taking huge away leaves 155 - 100 = 55, so big moves behind mid. It stays at 2 because s1 is
    // still checked beside an unchecked s2.
    EXPECT_EQ(shown(controller->rootNodeArr()), QStringList({"mid=120:0", "big=55:2", "small=10:0"}));
    EXPECT_EQ(shown(node("/r/big")->children()), QStringList({"sub=55:2"}));

    // An item that had already gone leaves the tree just like a removed one: 55 - 30 = 25 on both
    // sub and big.
    controller->applyRemovalOutcome(node("/r/big/sub/s1"), RemovalOutcome::WasGone);
    controller->tree()->publish();
    EXPECT_EQ(shown(node("/r/big/sub")->children()), QStringList({"s2=25:0"}));
    // Nothing checked is left below: the folders above are unchecked again.
    EXPECT_EQ(shown(controller->rootNodeArr()), QStringList({"mid=120:0", "big=25:0", "small=10:0"}));
}

TEST_F(LargeFileTreeAfterRemovalTest, AnItemThatWasNotRemovedStaysUncheckedAndMarked)
{
    node("/r/small/x")->setState(1);
    controller->changeFatherNodeSelectStateWithFileNode(node("/r/small/x"), 1);
    // x is the only entry of small, so checking it checks the folder fully: 1, not 2.
    EXPECT_EQ(node("/r/small")->state(), 1);
    controller->applyRemovalOutcome(node("/r/small/x"), RemovalOutcome::Failed);
    // mid was never checked, which shows that the mark on a kept item does not depend on its box.
    controller->applyRemovalOutcome(node("/r/mid"), RemovalOutcome::Changed);
    controller->tree()->publish();
    // Nothing was removed, so sizes and order are those of the scan. small is back at 0 because
    // the failed x lost its check and was the only one below it.
    EXPECT_EQ(shown(controller->rootNodeArr()), QStringList({"big=155:0", "mid=120:0", "small=10:0"}));
    const FileNodePtr x = node("/r/small/x");
    const FileNodePtr mid = node("/r/mid");
    ASSERT_TRUE(x && mid);
    EXPECT_EQ(x->state(), 0);
    // The notes tell the outcomes apart: "cannot be deleted" for Failed, "changed since the scan"
    // for Changed.
    EXPECT_EQ(x->removalNote(), QStringLiteral("无法删除"));
    EXPECT_EQ(mid->removalNote(), QStringLiteral("扫描后已更改"));
}

TEST_F(LargeFileTreeAfterRemovalTest, AFolderRemovedInPartShowsWhatIsLeftAndSaysSo)
{
    // The deleter took huge and s1 from big and then failed; small lost nothing.
    node("/r/big")->setState(1);
    node("/r/small")->setState(1);
    // The checked nodes, one for each folder that is checked as a whole; their contents are not
    // listed separately. The list is kept because the sink finds its node in it by index.
    const std::vector<FileNodePtr> nodes = Controller::deleteFilesWithDic(controller->rootNodeArr());
    ASSERT_EQ(nodes.size(), 2u);
    // A copy, so replacing remove here leaves the controller's own services as they were. The copy
    // still reads through the same fake reader.
    Controller::Services services = controller->services();
    // Plays a deleter that got part of the way: it rewrites what the reader holds for big before
    // it reports the failure. The walk that measures the rest comes after the failure and so finds
    // sub with s2 alone. For small the reader is left untouched.
    services.remove = [&](const ListedItem& item, Error*) {
        if (item.path == "/r/big") {
            reader.folder("/r/big", {{"sub", true}});
            reader.folder("/r/big/sub", {{"s2", false, 25}});
        }
        return RemovalOutcome::Failed;
    };
    std::atomic<bool> stop{false};
    Controller::DeletionSink sink;
    // left holds what a new walk found in a folder that was not fully removed. It has to be passed
    // on with the outcome, since the nodes of the first scan no longer match the disk.
    sink.itemDone = [&](size_t index, RemovalOutcome outcome, const QString& note, const std::shared_ptr<FileNodeTree>& left) {
        controller->applyRemovalOutcome(nodes[index], outcome, left, note);
    };
    const Controller::DeletionResult result =
        Controller::removeSelectFiles(Controller::listedItemsOf(nodes), services, stop, sink);
    controller->tree()->publish();

    EXPECT_EQ(result.kept, 2u);
    // big drops from 155 to the 25 of s2, moves behind mid and is unchecked; small keeps its 10.
    EXPECT_EQ(shown(controller->rootNodeArr()), QStringList({"mid=120:0", "big=25:0", "small=10:0"}));
    // "Could not be deleted completely": something below big did go. small, which lost nothing,
    // gets the plain "cannot be deleted" further down, although remove returned Failed for both.
    EXPECT_EQ(node("/r/big")->removalNote(), QStringLiteral("未能完全删除"));
    EXPECT_EQ(shown(node("/r/big")->children()), QStringList({"sub=25:0"}));
    EXPECT_EQ(shown(node("/r/big/sub")->children()), QStringList({"s2=25:0"}));
    // The nodes below big come from another tree by now, yet their paths still have to run through
    // the shown one.
    EXPECT_EQ(node("/r/big/sub/s2")->path(), QStringLiteral("/r/big/sub/s2"));
    EXPECT_EQ(node("/r/small")->removalNote(), QStringLiteral("无法删除"));
    EXPECT_EQ(shown(node("/r/small")->children()), QStringList({"x=10:0"}));
}

TEST_F(LargeFileTreeAfterRemovalTest, AFolderThatKeptAProtectedFolderShowsWhatIsLeftAndTheDoorsReason)
{
    // The door went into big, met the home (a bind mount of it, say) in sub and kept it whole.
    node("/r/big")->setState(1);
    const std::vector<FileNodePtr> nodes = Controller::deleteFilesWithDic(controller->rootNodeArr());
    Controller::Services services = controller->services();
    // Fills in the Error as well as changing the folder. The text under failureReasonKey has to
    // reach the sink as the note and win over the general "could not be deleted completely".
    services.remove = [&](const ListedItem&, Error* error) {
        reader.folder("/r/big", {{"sub", true}});
        reader.folder("/r/big/sub", {{"s2", false, 25}});
        *error = Error(RemovalDoor::errorDomain, 1008,
                       {{RemovalDoor::failureReasonKey, QStringLiteral("其中含有个人文件夹或其系统文件夹，已保留")}});
        return RemovalOutcome::Failed;
    };
    std::atomic<bool> stop{false};
    Controller::DeletionSink sink;
    sink.itemDone = [&](size_t index, RemovalOutcome outcome, const QString& note, const std::shared_ptr<FileNodeTree>& left) {
        controller->applyRemovalOutcome(nodes[index], outcome, left, note);
    };
    Controller::removeSelectFiles(Controller::listedItemsOf(nodes), services, stop, sink);
    controller->tree()->publish();

    EXPECT_EQ(shown(node("/r/big")->children()), QStringList({"sub=25:0"}));
    EXPECT_EQ(node("/r/big")->removalNote(), QStringLiteral("其中含有个人文件夹或其系统文件夹，已保留"));
}

TEST_F(LargeFileTreeAfterRemovalTest, WhatIsLeftOfAFolderIsListedWithTheIdentitiesItsNewWalkFound)
{
    node("/r/big")->setState(1);
    const std::vector<FileNodePtr> nodes = Controller::deleteFilesWithDic(controller->rootNodeArr());
    Controller::Services services = controller->services();
    // The last number of an entry is its mount. sub stays on 1, while bound.img (7) and s2 (9) lie
    // on mounts that appear nowhere in the first scan, so a node that kept an old or inherited
    // mount would be caught.
    services.remove = [&](const ListedItem&, Error*) {
        // What is left lies partly on mounts the first walk never met.
        reader.folder("/r/big", {{"sub", true, 0, 1}, {"bound.img", false, 40, 7}});
        reader.folder("/r/big/sub", {{"s2", false, 25, 9}});
        return RemovalOutcome::Failed;
    };
    std::atomic<bool> stop{false};
    Controller::DeletionSink sink;
    sink.itemDone = [&](size_t index, RemovalOutcome outcome, const QString& note, const std::shared_ptr<FileNodeTree>& left) {
        controller->applyRemovalOutcome(nodes[index], outcome, left, note);
    };
    Controller::removeSelectFiles(Controller::listedItemsOf(nodes), services, stop, sink);
    controller->tree()->publish();

    // Asserted rather than expected, because the loop below uses these nodes without checking for
    // null.
    ASSERT_EQ(shown(node("/r/big")->children()), QStringList({"bound.img=40:0", "sub=25:0"}));
    // The first pair spells out its type because the bare braces after it have none from which the
    // list's type could be deduced.
    for (const auto& [path, mount] : {std::pair<const char*, quint64>{"/r/big/bound.img", 7}, {"/r/big/sub", 1},
                                      {"/r/big/sub/s2", 9}}) {
        const ListedItem item = node(path)->listedItem();
        EXPECT_EQ(item.path, QByteArray(path));
        // The same function the reader uses, so device and inode are what a walk of this path must
        // have reported.
        const ItemIdentity expected = FakeFolderBatchReader::identityOf(path, mount);
        EXPECT_EQ(item.identity.device, expected.device) << path;
        EXPECT_EQ(item.identity.inode, expected.inode) << path;
        EXPECT_EQ(item.identity.mountId, mount) << path;
    }
    // The folder itself keeps what the first walk found.
    EXPECT_EQ(node("/r/big")->identity().mountId, 1u);
    EXPECT_EQ(node("/r/big")->identity().inode, FakeFolderBatchReader::identityOf("/r/big", 1).inode);
}

// Through the guarded deleter on the real file system: only the entry the scan listed goes, never a
// link's target, and a replaced entry stays.
TEST(LargeFileRealDeletionTest, EveryRemovalGoesThroughTheDeletersListedRemoval)
{
    // Declared before the deleter and the controller, which are therefore gone before the harness
    // and its home folder are.
    DeleterHarness harness;
    const std::unique_ptr<GetAuthorization> deleter = harness.makeDeleter();
    const QString root = harness.home.makeDir("Movies/scan");
    harness.home.writeFile("Movies/scan/old.mkv", QByteArray(4000, 'a'));
    harness.home.writeFile("Movies/scan/folder/inside.bin", QByteArray(3000, 'b'));
    const QString keep = harness.home.writeFile("Documents/keep.txt", "precious");
    // A link inside the folder to be removed points at the folder holding keep.txt. If the removal
    // followed it, that file would be lost.
    ASSERT_TRUE(QFile::link(harness.home.file("Documents"), harness.home.file("Movies/scan/folder/docs")));
    harness.home.writeFile("Movies/scan/replaced.iso", QByteArray(2000, 'c'));

    // The controller receives a plain pointer to the deleter, so the deleter must live as long as
    // the controller does.
    Controller::Services services = Controller::Services::throughDoor(deleter.get());
    services.scan.reader = &systemFolderReader();
    Controller controller(services);
    scan(controller, root);
    // The file is replaced by another after the scan: the deleter keeps it.
    const QString replaced = harness.home.file("Movies/scan/replaced.iso");
    // (made beside it first, so it is surely another file)
    const QString replacement = harness.home.writeFile("Documents/replacement.tmp", QByteArray(2000, 'd'));
    // The replacement has the same name and the same 2000 bytes as the listed file, so neither can
    // give it away. It existed beside the old one, hence its inode differs, and the identity from
    // the scan no longer fits.
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(replaced).constData()), 0);

    controller.selectAllFileNode(true);
    const std::vector<FileNodePtr> nodes = Controller::deleteFilesWithDic(controller.rootNodeArr());
    const std::vector<ListedItem> items = Controller::listedItemsOf(nodes);
    std::atomic<bool> stop{false};
    // The sink's progress is left empty and only itemDone is given: a deletion runs without anyone
    // listening to its percents.
    const Controller::DeletionResult result = Controller::removeSelectFiles(
        items, controller.services(), stop,
        {nullptr, [&](size_t i, RemovalOutcome o, const QString& note, const std::shared_ptr<FileNodeTree>& left) {
             controller.applyRemovalOutcome(nodes[i], o, left, note);
         }});
    controller.endRemoval();
    controller.tree()->publish();

    // Three checked items: old.mkv and folder go, replaced.iso stays. folder counts once, whatever
    // it held.
    EXPECT_EQ(result.removed, 2u);
    EXPECT_EQ(result.kept, 1u);
    EXPECT_FALSE(exists(harness.home.file("Movies/scan/old.mkv")));
    EXPECT_FALSE(exists(harness.home.file("Movies/scan/folder")));
    // The link to Documents went with its folder, but what it pointed to is untouched.
    EXPECT_EQ(TempHome::readFileAt(keep), QByteArray("precious"));
    // The bytes are 'd', so the file still there is the replacement and not the one that was
    // scanned.
    EXPECT_EQ(TempHome::readFileAt(replaced), QByteArray(2000, 'd'));
    ASSERT_EQ(controller.rootNodeArr().size(), 1u);
    EXPECT_EQ(controller.rootNodeArr()[0]->name(), QStringLiteral("replaced.iso"));
    EXPECT_EQ(controller.rootNodeArr()[0]->state(), 0);
    EXPECT_EQ(controller.rootNodeArr()[0]->removalNote(), QStringLiteral("扫描后已更改"));
}
