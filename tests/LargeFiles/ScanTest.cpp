// The folder size scan: order and ties, progress, stop, pause, mounts, links, hard links and sparse
// files, and system paths however the path was formed; with one walker and with several.
#include "FakeFolderBatchReader.h"

#include "RightView/LagFiles/Tool/EumeRoot.h"
#include "RightView/LagFiles/Tool/Progress.h"
#include "RightView/LagFiles/Tool/SystemFolder.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"

#include <QFile>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Item = FakeFolderBatchReader::Item;

// One level as "name=size" in list order, so that one comparison covers both the sizes and the
// sorting.
QStringList namesOf(const std::vector<FileNodePtr>& list)
{
    QStringList names;
    for (const FileNodePtr& node : list)
        names << QStringLiteral("%1=%2").arg(node->name()).arg(node->shownSize());
    return names;
}

// Looks at this one level only and gives null when the name is missing.
FileNodePtr childNamed(const std::vector<FileNodePtr>& list, const QString& name)
{
    for (const FileNodePtr& node : list)
        if (node->name() == name)
            return node;
    return nullptr;
}

// One fake reader, pause and stop serve all scans of a test. stop is not reset between them, so a
// scan after a raised stop would find it still raised.
class ScanTest : public ::testing::Test
{
protected:
    // The whole life of a scan: prepare fixes the path, run walks it, publish makes the nodes
    // visible. Tests that watch a scan from a hook, or between these steps, build the EumeRoot
    // themselves.
    std::shared_ptr<EumeRoot> scan(const QString& path, SystemFolder systemFolder = SystemFolder())
    {
        auto root = std::make_shared<EumeRoot>(EumeRoot::Services{&reader, 0, std::move(systemFolder)});
        root->prepare(path);
        // The callback counts how often the scan reports its end: once for a full walk, not at all
        // for a stopped one.
        lastResult = root->run(stop, pause, {[this] { ++ended; }});
        root->tree()->publish();
        return root;
    }

    FakeFolderBatchReader reader;
    Progress pause;
    std::atomic<bool> stop{false};
    EumeRoot::Result lastResult;
    int ended = 0;
};

} // namespace

TEST_F(ScanTest, EveryListIsLargestFirstAndALaterNodeGoesBeforeAnEqualOne)
{
    reader.folder("/r", {{"a", false, 10}, {"big", true}, {"b", false, 20}, {"c", false, 10}, {"empty", true},
                         {"zero", false, 0}});
    reader.folder("/r/big", {{"x", false, 5}, {"sub", true}, {"y", false, 30}});
    reader.folder("/r/big/sub", {{"z", false, 7}});
    reader.folder("/r/empty", {{"e1", false, 0}, {"e2", false, 0}});

    const auto root = scan("/r");
    const auto& top = root->tree()->root()->children();
    // big is 5 + 7 + 30 = 42. Ties are turned round against the listing: c, listed after a, stands
    // before it at 10, and zero comes before empty at 0.
    EXPECT_EQ(namesOf(top), QStringList({"big=42", "b=20", "c=10", "a=10", "zero=0", "empty=0"}));
    EXPECT_EQ(namesOf(top[0]->children()), QStringList({"y=30", "sub=7", "x=5"}));
    EXPECT_EQ(top[0]->children()[1]->path(), QStringLiteral("/r/big/sub"));
    EXPECT_EQ(top[0]->children()[1]->father(), top[0]);
    // Top-level nodes are children of the root node, yet they report no father, so a climb through
    // father() ends at them.
    EXPECT_EQ(top[0]->father(), nullptr);
    EXPECT_EQ(namesOf(childNamed(top, "empty")->children()), QStringList({"e2=0", "e1=0"}));
    // What counts is the number asked for, not the number delivered: no folder here comes near to
    // filling a batch.
    EXPECT_EQ(reader.largestBatch(), NodeTreeOperator::batchSize);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(root->getProgress(), 100.0f);
}

TEST_F(ScanTest, ANodeTakenFromTheTreeKeepsItsPathAndItsFolderAfterTheScanIsDropped)
{
    reader.folder("/r", {{"big", true}, {"a", false, 1}});
    reader.folder("/r/big", {{"sub", true}});
    reader.folder("/r/big/sub", {{"deep.bin", false, 9}});
    // Kept outside the block, so this one node is all that is held when the scan and its tree are
    // dropped.
    FileNodePtr deep;
    {
        const auto root = scan("/r");
        deep = root->tree()->root()->children()[0]->children()[0]->children()[0];
    }
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->path(), QStringLiteral("/r/big/sub/deep.bin"));
    EXPECT_EQ(deep->size(), 9u);
    // The folders above must still be alive, because the node's path runs through them.
    ASSERT_TRUE(deep->father());
    EXPECT_EQ(deep->father()->path(), QStringLiteral("/r/big/sub"));
    // Two steps up is big, which still lists sub: the folders above keep their children too.
    EXPECT_EQ(deep->father()->father()->children().size(), 1u);
    EXPECT_EQ(deep->listedItem().path, QByteArray("/r/big/sub/deep.bin"));
}

TEST_F(ScanTest, WhatTheWorkerAddsIsShownOnlyAtThePublishAndInOrder)
{
    reader.folder("/r", {{"a", false, 1}, {"b", false, 2}});
    auto root = std::make_shared<EumeRoot>(EumeRoot::Services{&reader});
    root->prepare("/r");
    root->run(stop, pause);
    // After run the nodes exist but only the tree's unpublished part has them. The lists change in
    // publish, which lets the thread that shows them choose the moment.
    EXPECT_TRUE(root->tree()->root()->children().empty());
    EXPECT_TRUE(root->tree()->hasUnpublished());
    root->tree()->publish();
    // The sorting is also visible from the first publish: b with 2 comes before a, although a was
    // listed first.
    EXPECT_EQ(namesOf(root->tree()->root()->children()), QStringList({"b=2", "a=1"}));
    EXPECT_FALSE(root->tree()->hasUnpublished());
}

TEST_F(ScanTest, TheWholeDiskGivesPlainTopLevelPathsThatAreRecognisedAsSystemPaths)
{
    reader.folder("/", {{"usr", true}, {"data", true}});
    reader.folder("/usr", {{"lib", true}});
    reader.folder("/usr/lib", {{"libc.so", false, 100}});
    reader.folder("/data", {{"film.mkv", false, 10}});

    // "//" has to be folded to "/" before paths are built from it. Otherwise the children would
    // become "//usr" or worse, and the comparison with the system paths would depend on how the
    // path was typed.
    const auto root = scan("//", sourceSystemFolder(QStringLiteral("/srv/people/me")));
    const auto& top = root->tree()->root()->children();
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->path(), QStringLiteral("/usr"));
    EXPECT_TRUE(top[0]->isSystemFile());
    ASSERT_EQ(top[0]->children().size(), 1u);
    EXPECT_EQ(top[0]->children()[0]->path(), QStringLiteral("/usr/lib"));
    EXPECT_TRUE(top[0]->children()[0]->isSystemFile());
    // /data is neither in the list of system paths nor the home given, so it counts as an ordinary
    // folder.
    EXPECT_FALSE(top[1]->isSystemFile());
}

TEST(SystemFolderTest, PathsCompareAsWholeTextsInTheirStandardForm)
{
    struct Case {
        const char* path;
        bool system;
        bool holds;
    };
    // system asks whether the path itself is a system path, holds whether it is one or has one
    // below it. "/" is not one but holds many; "/usr" is both; "/usrx" shows that a shared
    // beginning is not enough, and "usr" that a relative path matches nothing.
    const Case cases[] = {
        {"/usr", true, true},          {"//usr", true, true},       {"/usr/", true, true},
        {"/./usr", true, true},        {"/tmp/../usr", true, true}, {"/System", true, true},
        {"/System/Library/Fonts", false, false}, {"/usrx", false, false}, {"/", false, true},
        {"/Users/demo", false, false}, {"/private", true, true},     {"usr", false, false},
        {"", false, false},
        // The home and its own Library, and the folders that hold them; nothing below them.
        {"/srv/people/me", true, true}, {"/srv/people/me/", true, true}, {"/srv/people/me/Library", true, true},
        {"/srv/people/me/Library/Caches", false, false}, {"/srv/people/me/Documents", false, false},
        {"/srv/people", false, true}, {"/srv/people/other/Library", false, false},
    };
    // The home is given by hand, so the rows about it do not depend on who runs the test.
    const SystemFolder table = sourceSystemFolder(QStringLiteral("/srv/people/me"));
    for (const Case& c : cases) {
        EXPECT_EQ(table.isSystemFileWithFilePath(QString::fromUtf8(c.path)), c.system) << c.path;
        EXPECT_EQ(table.holdsSystemPath(QString::fromUtf8(c.path)), c.holds) << c.path;
    }
}

TEST(SystemFolderTest, EachTreeAnswersByTheSystemPathsItWasMadeWith)
{
    // The same folder scanned for two homes at once: each tree's nodes answer by the home it was
    // made with, whatever $HOME says.
    FileNodeTree mine("/data", sourceSystemFolder(QStringLiteral("/data/me")));
    FileNodeTree theirs("/data", sourceSystemFolder(QStringLiteral("/data/other")));
    FileNodeTree none("/data", SystemFolder());
    for (FileNodeTree* tree : {&mine, &theirs, &none}) {
        tree->addChild(tree->root(), "me", true, 0, ItemIdentity{});
        tree->addChild(tree->root(), "other", true, 0, ItemIdentity{});
        tree->publish();
    }
    const auto systemNames = [](const FileNodeTree& tree) {
        QStringList names;
        for (const FileNodePtr& node : tree.root()->children())
            if (node->isSystemFile())
                names << node->name();
        return names;
    };
    // me is a system path only where /data/me is the home; the tree with an empty table recognises
    // neither folder.
    EXPECT_EQ(systemNames(mine), QStringList({"me"}));
    EXPECT_EQ(systemNames(theirs), QStringList({"other"}));
    EXPECT_EQ(systemNames(none), QStringList());

    // A folder measured again is made with no system paths; once its nodes join the shown tree they
    // answer by that tree's: the home's Library has no box there.
    FileNodeTree measured("/data/me", SystemFolder());
    measured.addChild(measured.root(), "Library", true, 0, ItemIdentity{});
    measured.addChild(measured.root(), "Movies", true, 0, ItemIdentity{});
    measured.publish();
    EXPECT_FALSE(childNamed(measured.root()->children(), "Library")->isSystemFile());
    const FileNodePtr me = childNamed(mine.root()->children(), "me");
    // Hands the measured nodes to me, a node of the other tree. The change is staged like other
    // additions and appears in me after the publish.
    mine.replaceContent(me, measured);
    mine.publish();
    ASSERT_EQ(me->children().size(), 2u);
    // The same folder that answered false a moment ago answers true now: the table is looked up
    // through the tree the node belongs to and was not fixed when the node was made.
    EXPECT_TRUE(childNamed(me->children(), "Library")->isSystemFile());
    EXPECT_FALSE(childNamed(me->children(), "Movies")->isSystemFile());
}

TEST_F(ScanTest, ProgressCountsFinishedTopLevelEntries)
{
    // One walker takes the top-level entries one after the other.
    reader.folder("/r", {{"a", true}, {"f", false, 3}, {"b", true}, {"c", true}});
    reader.folder("/r/a", {{"x", false, 1}});
    reader.folder("/r/b", {{"x", false, 1}});
    reader.folder("/r/c", {{"x", false, 1}});
    std::shared_ptr<EumeRoot> root;
    std::vector<float> seen;
    // The hook captures root by reference before it is assigned. That works because the hook first
    // runs during run, when root is set.
    reader.onOpen = [&](const QByteArray& path) {
        if (path != "/r")
            seen.push_back(root->getProgress());
    };
    root = std::make_shared<EumeRoot>(EumeRoot::Services{&reader, 1});
    root->prepare("/r");
    EXPECT_EQ(root->getProgress(), 0.0f);
    root->run(stop, pause);
    // Four entries make 25 each. Nothing is finished when a is opened; at b both a and the file f
    // are, giving 50; at c it is 75. A file counts as soon as its turn has passed.
    EXPECT_EQ(seen, std::vector<float>({0.0f, 50.0f, 75.0f}));
    EXPECT_EQ(root->getProgress(), 100.0f);
}

TEST_F(ScanTest, WithSeveralWalkersATopLevelFolderCountsOnlyOnceEveryPartOfItsWalkHasEnded)
{
    // "a" is held in its sub-folder, whichever walker walks that, while the others finish.
    reader.folder("/r", {{"a", true}, {"f", false, 3}, {"b", true}, {"c", true}});
    reader.folder("/r/a", {{"sub", true}, {"x", false, 1}});
    reader.folder("/r/a/sub", {{"y", false, 2}});
    reader.folder("/r/b", {{"x", false, 1}});
    reader.folder("/r/c", {{"x", false, 1}});
    std::shared_ptr<EumeRoot> root;
    std::vector<float> seen;
    // Whoever opens a/sub waits here until f, b and c are finished, which makes 75. The wait is
    // limited to 2000 turns of 5 ms, about 10 s, so a fault shows as a wrong number rather than a
    // hang.
    reader.onBatch = [&](const QByteArray& path, int batch) {
        if (path != "/r/a/sub" || batch != 0)
            return;
        for (int i = 0; i < 2000 && root->getProgress() < 75.0f; ++i)
            usleep(5000);
        // Needs no lock: the condition above lets one batch of one folder through, so only one
        // thread writes.
        seen.push_back(root->getProgress());
    };
    root = std::make_shared<EumeRoot>(EumeRoot::Services{&reader, 4});
    root->prepare("/r");
    const EumeRoot::Result result = root->run(stop, pause, {[this] { ++ended; }});
    root->tree()->publish();
    // Exactly 75 while sub is still open: a must not count as finished merely because its own list
    // has been read.
    EXPECT_EQ(seen, std::vector<float>({75.0f}));
    EXPECT_EQ(root->getProgress(), 100.0f);
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(ended, 1);
    // a is 2 + 1 = 3 and ties with f, which was listed later and so goes first; c precedes b
    // likewise. The order in which walkers finish plays no part.
    EXPECT_EQ(namesOf(root->tree()->root()->children()), QStringList({"f=3", "a=3", "c=1", "b=1"}));
}

TEST_F(ScanTest, AWalkerHandsSubFoldersToWalkersThatWaitAndTheFolderCountsThemAll)
{
    reader.folder("/r", {{"big", true}, {"t1", true}, {"t2", true}, {"t3", true}});
    std::vector<Item> subs;
    // Twenty sub-folders give the holder of big plenty to hand over. Each weighs 5 + 7 = 12, with
    // the 7 one level deeper, so a lost or doubled part would show in the sums.
    for (int i = 0; i < 20; ++i) {
        const QByteArray name = "s" + QByteArray::number(i);
        subs.push_back({name, true});
        reader.folder("/r/big/" + name, {{"deeper", true}, {"f", false, 5}});
        reader.folder("/r/big/" + name + "/deeper", {{"g", false, 7}});
    }
    reader.folder("/r/big", subs);
    for (const char* t : {"/r/t1", "/r/t2", "/r/t3"})
        reader.folder(t, {{"x", false, 1}});
    std::shared_ptr<EumeRoot> root;
    std::mutex mutex;
    // The threads that read a folder somewhere below big. The hook runs on several of them at
    // once, hence the mutex around the insert.
    std::set<std::thread::id> walkersOfBig;
    reader.onBatch = [&](const QByteArray& path, int batch) {
        if (path == "/r/big" && batch == 0) {
            // Held until the other walkers have finished their folders and wait for work.
            for (int i = 0; i < 2000 && root->getProgress() < 75.0f; ++i)
                usleep(5000);
            // 75 percent means t1, t2 and t3 are finished, but not yet that their walkers have
            // gone to sleep; this extra pause gives them time to.
            usleep(50 * 1000);
        } else if (path.startsWith("/r/big/") && batch == 0) {
            {
                std::lock_guard lock(mutex);
                walkersOfBig.insert(std::this_thread::get_id());
            }
            // Slow enough for a walker woken to take what was handed over before the holder does.
            usleep(5000);
        }
    };
    root = std::make_shared<EumeRoot>(EumeRoot::Services{&reader, 4});
    root->prepare("/r");
    root->run(stop, pause);
    root->tree()->publish();

    // More than one thread shows that work was handed over. How many took part depends on timing
    // and is not checked.
    EXPECT_GT(walkersOfBig.size(), 1u);
    const FileNodePtr big = childNamed(root->tree()->root()->children(), "big");
    // 20 folders of 12 make 240, and the three files of the t folders bring the root to 243.
    EXPECT_EQ(big->size(), 20u * 12);
    EXPECT_EQ(big->children().size(), 20u);
    for (const FileNodePtr& sub : big->children())
        EXPECT_EQ(namesOf(sub->children()), QStringList({"deeper=7", "f=5"})) << sub->name().toStdString();
    EXPECT_EQ(root->tree()->root()->size(), 20u * 12 + 3);
    EXPECT_EQ(root->getProgress(), 100.0f);
}

// The order of rows, sizes and ties included, is the walk's in the order listed, however many walk.
TEST_F(ScanTest, SeveralWalkersBuildTheTreeOneWalkerBuilds)
{
    // The sizes repeat on purpose (t % 3, i % 4, i % 2), which fills every level with ties. Ties
    // are where a different finishing order would show first.
    std::vector<Item> top;
    for (int t = 0; t < 12; ++t) {
        const QByteArray name = "t" + QByteArray::number(t);
        top.push_back({name, true});
        top.push_back({name + ".bin", false, quint64(t % 3) * 10});
        std::vector<Item> inner;
        for (int i = 0; i < 30; ++i) {
            const QByteArray sub = "s" + QByteArray::number(i);
            inner.push_back({sub, true});
            inner.push_back({sub + ".bin", false, quint64(i % 4)});
            reader.folder("/r/" + name + "/" + sub, {{"a", false, quint64(i % 2)}, {"b", false, 1}, {"c", false, 0}});
        }
        reader.folder("/r/" + name, inner);
    }
    reader.folder("/r", top);
    const auto shown = [](const FileNode& node) {
        QStringList rows;
        // A std::function, because the lambda calls itself. Each level adds a space to the indent,
        // so a row that moved to another depth changes the text as well.
        std::function<void(const FileNode&, const QString&)> add = [&](const FileNode& folder, const QString& indent) {
            for (const FileNodePtr& child : folder.children()) {
                rows << indent + child->name() + "=" + QString::number(child->shownSize());
                add(*child, indent + " ");
            }
        };
        add(node, QString());
        return rows;
    };
    QStringList one;
    // 1 must come first: its rows become the reference against which the runs with 4 and 8 walkers
    // are compared.
    for (const int walkers : {1, 4, 8}) {
        auto root = std::make_shared<EumeRoot>(EumeRoot::Services{&reader, walkers});
        root->prepare("/r");
        root->run(stop, pause);
        root->tree()->publish();
        const QStringList rows = shown(*root->tree()->root());
        // Each of the 12 names gives a folder and a file, and inside it 30 folders with 3 files
        // each plus 30 files: 2 + 30 * 5 = 152 rows, 1824 in all.
        EXPECT_EQ(rows.size(), 12 * (2 + 30 * 5)) << walkers;
        if (walkers == 1)
            one = rows;
        else
            EXPECT_EQ(rows, one) << walkers;
    }
}

TEST_F(ScanTest, AnEmptyOrMissingFolderGivesNoNodesAndNoProgress)
{
    reader.folder("/empty", {});
    for (const char* path : {"/empty", "/missing"}) {
        const auto root = scan(QString::fromUtf8(path));
        EXPECT_TRUE(root->tree()->root()->children().empty()) << path;
        EXPECT_EQ(root->allFileCount(), 0) << path;
        // With no entries there is nothing to divide by, and the progress stays 0 instead of
        // jumping to 100.
        EXPECT_EQ(root->getProgress(), 0.0f) << path;
    }
}

TEST_F(ScanTest, AFolderThatCannotBeReadIsANodeOfSizeZeroAndStillCountsAsFinished)
{
    // locked is listed in /r but has no line of its own, so opening it fails. Its node remains
    // with size 0, and the progress still reaches 100.
    reader.folder("/r", {{"locked", true}, {"f", false, 4}});
    const auto root = scan("/r");
    EXPECT_EQ(namesOf(root->tree()->root()->children()), QStringList({"f=4", "locked=0"}));
    EXPECT_EQ(root->getProgress(), 100.0f);
}

TEST_F(ScanTest, StoppingInADeepFolderLeavesTheSizesReachedOnEveryFolderAbove)
{
    std::vector<Item> deep;
    for (int i = 0; i < 100; ++i)
        deep.push_back({QByteArray("f") + QByteArray::number(i), false, 10});
    reader.folder("/r", {{"a", true}, {"later", true}});
    reader.folder("/r/a", {{"b", true}});
    reader.folder("/r/a/b", {{"c", true}, {"after", false, 1000}});
    reader.folder("/r/a/b/c", deep);
    reader.folder("/r/later", {{"x", false, 5}});
    std::shared_ptr<EumeRoot> root;
    // The hook runs before the second batch is handed out, so the stop comes with 40 files counted
    // and the next 40 about to arrive. None of those may be added.
    reader.onBatch = [&](const QByteArray& path, int batch) {
        if (path == "/r/a/b/c" && batch == 1)
            stop.store(true);
    };
    // One walker: nothing else is walked meanwhile.
    root = std::make_shared<EumeRoot>(EumeRoot::Services{&reader, 1});
    root->prepare("/r");
    const EumeRoot::Result result = root->run(stop, pause, {[this] { ++ended; }});
    root->tree()->publish();
    const auto& top = root->tree()->root()->children();
    // Asserted before top[0] is used.
    ASSERT_EQ(top.size(), 1u); // "later" is never reached
    const FileNodePtr a = top[0];
    const FileNodePtr b = a->children().at(0);
    const FileNodePtr c = b->children().at(0);
    EXPECT_EQ(c->size(), 400u); // the first batch of 40
    EXPECT_EQ(b->size(), 400u);
    // The 40 * 10 reached in c has been added to b and a as well, though neither folder was walked
    // to its end.
    EXPECT_EQ(a->size(), 400u);
    EXPECT_EQ(b->children().size(), 1u); // "after" is never listed
    EXPECT_TRUE(result.stopped);
    // A stopped scan does not report its end; the caller learns of the stop from the result.
    EXPECT_EQ(ended, 0);
}

TEST_F(ScanTest, WithSeveralWalkersAStopEndsEveryWalkAndEachFolderKeepsWhatWasCountedBelowIt)
{
    std::vector<Item> deep;
    for (int i = 0; i < 100; ++i)
        deep.push_back({QByteArray("f") + QByteArray::number(i), false, 10});
    std::vector<Item> top{{"a", true}};
    for (int t = 0; t < 40; ++t) {
        const QByteArray name = "t" + QByteArray::number(t);
        top.push_back({name, true});
        reader.folder("/r/" + name, {{"x", true}, {"y", false, 3}});
        reader.folder("/r/" + name + "/x", deep);
    }
    reader.folder("/r", top);
    reader.folder("/r/a", {{"b", true}});
    reader.folder("/r/a/b", {{"c", true}, {"after", false, 1000}});
    reader.folder("/r/a/b/c", deep);
    std::atomic<int> batchesAfterTheStop{0};
    std::atomic<int> othersBusy{0};
    // The order inside matters: the stop is looked at before this same call may raise it, so the
    // batch that raises it is not counted as one begun afterwards.
    reader.onBatch = [&](const QByteArray& path, int batch) {
        if (stop.load())
            ++batchesAfterTheStop;
        if (path == "/r/a/b/c" && batch == 1)
            stop.store(true);
        // The other walkers are each busy in a folder of their own until the stop comes.
        if (path == "/r/a" && batch == 0)
            for (int i = 0; i < 2000 && othersBusy.load() < 3; ++i)
                usleep(5000);
        if (path.startsWith("/r/t")) {
            // A walker counted here stays in the loop below until the stop comes, so it cannot be
            // counted twice before then.
            ++othersBusy;
            for (int i = 0; i < 2000 && !stop.load(); ++i)
                usleep(5000);
        }
    };
    auto root = std::make_shared<EumeRoot>(EumeRoot::Services{&reader, 4});
    root->prepare("/r");
    const EumeRoot::Result result = root->run(stop, pause, {[this] { ++ended; }});
    root->tree()->publish();

    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(root->eumeFileCount(), 4); // "a" and the three folders the others were in
    EXPECT_EQ(root->tree()->root()->children().size(), 4u); // the rest were never taken
    // The batches under way when the stop came may end, but none may begin after it.
    EXPECT_EQ(batchesAfterTheStop.load(), 0);
    const FileNodePtr a = childNamed(root->tree()->root()->children(), "a");
    const FileNodePtr b = a->children().at(0);
    const FileNodePtr c = childNamed(b->children(), "c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->size(), 400u); // its first batch of 40
    EXPECT_EQ(a->size(), 400u);
    // What was counted below a folder is on the folder, all the way up.
    std::function<quint64(const FileNode&)> check = [&](const FileNode& folder) {
        quint64 sum = 0;
        for (const FileNodePtr& child : folder.children())
            sum += child->isDirectory() ? check(*child) : child->size();
        EXPECT_EQ(folder.size(), sum) << folder.path().toStdString();
        return folder.size();
    };
    check(*root->tree()->root());
}

TEST_F(ScanTest, APauseSetBeforeTheScanHoldsItAtItsFirstEntry)
{
    reader.folder("/r", {{"a", false, 1}});
    // Set before the worker exists, so the scan meets the pause at its first check and no timing
    // is involved.
    pause.setIsScanPause(true);
    auto root = std::make_shared<EumeRoot>(EumeRoot::Services{&reader});
    root->prepare("/r");
    std::thread worker([&] { root->run(stop, pause); });
    // Gives the worker time to reach the pause. If the pause did not hold, the single entry would
    // be walked well within 150 ms and the checks below would fail.
    usleep(150 * 1000);
    root->tree()->publish();
    EXPECT_TRUE(root->tree()->root()->children().empty());
    // The two counts tell the stages apart: one entry has been listed, none has been taken up yet.
    EXPECT_EQ(root->allFileCount(), 1);
    EXPECT_EQ(root->eumeFileCount(), 0);
    // This call is what releases the worker; without it the join would wait for ever.
    pause.isContinue();
    worker.join();
    root->tree()->publish();
    EXPECT_EQ(root->tree()->root()->children().size(), 1u);
    // The pause is over and does not come back by itself after the scan.
    EXPECT_FALSE(pause.getProgress());
}

TEST_F(ScanTest, AFolderOnAnotherMountIsListedButNeverEntered)
{
    // The top folder is on mount 1, while usb (2) and, one level down, mnt (3) are not. Both have
    // a file of 1000 in the reader, so entering either would show in the sizes.
    reader.folder("/r", {{"here", true}, {"usb", true, 0, 2}});
    reader.folder("/r/here", {{"mnt", true, 0, 3}, {"f", false, 2}});
    reader.folder("/r/usb", {{"huge", false, 1000}});
    reader.folder("/r/here/mnt", {{"huge", false, 1000}});
    const auto root = scan("/r");
    EXPECT_EQ(namesOf(root->tree()->root()->children()), QStringList({"here=2", "usb=0"}));
    // The sizes alone would not reveal a folder that was opened and then left, so the reader's
    // record of opened paths is checked too.
    for (const QByteArray& path : reader.opened())
        EXPECT_FALSE(path.endsWith("usb") || path.endsWith("mnt")) << path.constData();
}

TEST_F(ScanTest, AChosenFileIsTheOneTopLevelEntryAndProgressStaysZero)
{
    reader.folder("/r", {{"movie.mkv", false, 77}});
    // A file has no list to read: the scan makes its one entry from the path itself, with the full
    // path intact.
    const auto root = scan("/r/movie.mkv");
    EXPECT_EQ(namesOf(root->tree()->root()->children()), QStringList({"movie.mkv=77"}));
    EXPECT_EQ(root->tree()->root()->children()[0]->path(), QStringLiteral("/r/movie.mkv"));
    EXPECT_EQ(root->getProgress(), 0.0f);
}

// The real file system: logical sizes, links as themselves, each name of a hard link counted.
TEST(RealFolderScanTest, LinksAreNeverFollowedAndSizesAreLogicalPerName)
{
    TempHome home;
    home.writeFile("scan/data/one.bin", QByteArray(1000, 'x'));
    // Two names for one file. Each is counted with its full 1000 bytes, so data gets 2000 from
    // them although the disk holds the bytes once.
    ASSERT_EQ(::link(QFile::encodeName(home.file("scan/data/one.bin")).constData(),
                     QFile::encodeName(home.file("scan/data/two.bin")).constData()), 0);
    home.writeFile("outside/big.bin", QByteArray(50000, 'y'));
    ASSERT_TRUE(QFile::link(home.file("outside"), home.file("scan/toFolder")));
    ASSERT_TRUE(QFile::link(home.file("outside/big.bin"), home.file("scan/data/toFile")));
    {
        QFile sparse(home.file("scan/sparse.img"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // The file becomes 64 MiB long without a byte written. Measured by blocks in use it would
        // be close to nothing and would not come first.
        ASSERT_TRUE(sparse.resize(64LL << 20));
    }

    auto root = std::make_shared<EumeRoot>(EumeRoot::Services{&systemFolderReader()});
    // The trailing slash must not reach the paths of the nodes; the path check on toFolder at the
    // end would show a doubled one.
    root->prepare(home.file("scan/"));
    Progress pause;
    const std::atomic<bool> stop{false};
    root->run(stop, pause);
    root->tree()->publish();
    const auto& top = root->tree()->root()->children();
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0]->name(), QStringLiteral("sparse.img"));
    EXPECT_EQ(top[0]->size(), quint64(64LL << 20));
    const FileNodePtr data = top[1];
    EXPECT_EQ(data->name(), QStringLiteral("data"));
    // A link's own size is the length of the path it stores, here far below the 50000 bytes of the
    // file it points to.
    const quint64 linkSize = quint64(home.file("outside/big.bin").toUtf8().size());
    EXPECT_EQ(data->size(), 2000u + linkSize);
    const FileNodePtr toFolder = top[2];
    EXPECT_EQ(toFolder->name(), QStringLiteral("toFolder"));
    // The link leads to a folder but is listed as a plain entry without children, so big.bin is
    // not counted through it.
    EXPECT_FALSE(toFolder->isDirectory());
    EXPECT_TRUE(toFolder->children().empty());
    EXPECT_EQ(toFolder->path(), home.file("scan/toFolder"));
    // The type kept for the node is that of the link itself, not of the folder behind it.
    EXPECT_EQ(toFolder->identity().type, mode_t(S_IFLNK));
}
