// The shredder's engine: the run's order, progress, cancel and failure flag, and what each kind of
// item comes to on a real file system.

#include "EngineHarness.h"
#include "support/QtPrinters.h"
#include "support/SystemBackends.h"
#include "support/TestPrivileges.h"

#include <QDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the engine through an EngineHarness and checks its reports, the erase calls it made and
// what is left on disk. A test makes its files, sets settings and any scripted erase answer, then
// builds the engine and starts a run; the run's result holds progress, finished items and the end
// state. Records keep what an item was when listed, so several tests change the disk between
// listing and run to see which of the two the engine goes by. files() makes f1.txt to fN.txt in
// the order that the expected lists rely on.
std::vector<FileObjPtr> files(EngineHarness& h, int count)
{
    std::vector<FileObjPtr> items;
    for (int i = 1; i <= count; ++i)
        items.push_back(h.file(QStringLiteral("f%1.txt").arg(i)));
    return items;
}

// Uses lstat, so a link would answer with its own mode and not its target's. The answer is octal
// text without a leading zero: 0400 comes back as "400".
QByteArray modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "missing";
    // The mask drops the file type bits, so a pipe made with 0600 compares equal to "600".
    return QByteArray::number(st.st_mode & 07777, 8);
}

// A run is the caller's: every item is done and reported on the calling thread, in order, before
// run() answers, with no event loop turning and nothing handed to another thread.
TEST(ShredderEngine, ARunIsDoneOnTheCallingThreadBeforeItAnswers)
{
    EngineHarness h;
    const auto engine = h.makeEngine();
    // Noted before the run, so that each report can compare its own thread with this one.
    const Qt::HANDLE caller = QThread::currentThreadId();
    QStringList reports;
    bool allOnCaller = true;
    RemoveFileAndFolder::Sink sink;
    sink.removeProgress = [&](float percent, const QString& path) {
        // Once a report has come from another thread the flag stays false, so one check after the
        // run covers them all.
        allOnCaller = allOnCaller && QThread::currentThreadId() == caller;
        // Only the last part of the path is kept, as the temporary folder differs from run to run.
        reports << QStringLiteral("%1 %2").arg(percent).arg(path.section('/', -1));
    };
    sink.itemDone = [&](const FileObjPtr& item) {
        allOnCaller = allOnCaller && QThread::currentThreadId() == caller;
        reports << item->name + ' ' + item->failStr;
    };

    // Called directly and not through h.run, so that this test's own sink sees which thread it is
    // called on.
    const RemoveFileAndFolder::Result result = engine->run(files(h, 2), h.stop, sink);

    EXPECT_TRUE(result.started);
    // Each item gives a progress report before its work and an outcome after it. The percentage is
    // the share already done: 0 of 2 is 0, 1 of 2 is 50.
    EXPECT_EQ(reports, (QStringList{"0 f1.txt", "f1.txt Success", "50 f2.txt", "f2.txt Success"}));
    EXPECT_TRUE(allOnCaller);
    EXPECT_EQ(result.processed.size(), 2u);
    EXPECT_FALSE(exists(h.home.file("f1.txt")));
    EXPECT_FALSE(exists(h.home.file("f2.txt")));
    // Two items in the same folder still give a single entry here.
    EXPECT_EQ(h.calls.synced(), QStringList{h.home.path()});
    EXPECT_FALSE(engine->isRunning());
}

TEST(ShredderEngine, ProgressOfOneItemIsThirtyThenTheEnd)
{
    EngineHarness h;
    const auto engine = h.makeEngine();

    const EngineRun run = h.run(engine, files(h, 1));

    ASSERT_TRUE(run.end);
    // By the share rule a lone item would report 0, as nothing is done before it. It has a fixed
    // value of 30 instead.
    EXPECT_EQ(run.progress, std::vector<float>{30.0f});
    EXPECT_EQ(run.done, QStringList{"f1.txt Success"});
    EXPECT_FALSE(run.end->failed);
    EXPECT_FALSE(run.end->cancelled);
    EXPECT_FALSE(exists(h.home.file("f1.txt")));
    EXPECT_EQ(h.calls.synced(), QStringList{h.home.path()}); // its file system, flushed at the end
}

TEST(ShredderEngine, ProgressOfThreeItemsIsZeroThenTheShareDoneBeforeEachNext)
{
    EngineHarness h;
    const auto engine = h.makeEngine();

    const EngineRun run = h.run(engine, files(h, 3));

    ASSERT_TRUE(run.end);
    // Shares are cut to whole percents, not rounded: 2 of 3 is 66.67 and is reported as 66, not
    // 67.
    EXPECT_EQ(run.progress, (std::vector<float>{0.0f, 33.0f, 66.0f}));
    EXPECT_EQ(run.progressPaths, (QStringList{"f1.txt", "f2.txt", "f3.txt"}));
    EXPECT_EQ(run.done, (QStringList{"f1.txt Success", "f2.txt Success", "f3.txt Success"}));
    EXPECT_EQ(h.eraseCalls(), (QStringList{"f1.txt x1", "f2.txt x1", "f3.txt x1"}));
    EXPECT_EQ(run.end->processed.size(), 3u);
    EXPECT_EQ(h.calls.synced().size(), 1); // one file system: flushed once
}

// The overwrite of one item waits until the test lets it go.
struct Gate {
    // The flags are atomic because one thread waits in the gate while another reads entered and
    // sets open. Whoever opens the gate must not be the thread that erases, or the wait would
    // never end.
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    void waitHere()
    {
        entered = true;
        // The wait has no time limit, so a test that lets an item in here has to open the gate
        // itself.
        while (!open)
            QThread::msleep(2);
    }
};

TEST(ShredderEngine, ACancelDuringTheSecondOfFiveEndsTheRunAfterIt)
{
    EngineHarness h;
    Gate gate;
    // The script takes the place of the real overwrite, so it has to remove the file and fill in
    // the result itself. Items other than f2.txt pass without waiting.
    h.eraseAnswer = [&gate](const ListedItem& item, int) {
        if (item.path.endsWith("f2.txt"))
            gate.waitHere();
        SecureEraser::Result result;
        // One removal decides all three fields: if it fails, the item counts as neither found,
        // complete nor removed.
        result.found = result.complete = result.removed = QFile::remove(QFile::decodeName(item.path));
        return result;
    };
    const auto engine = h.makeEngine();

    const EngineRun run = h.run(engine, files(h, 5), [&] {
        // The second half of the condition lets the body run once, however often the callback is
        // called; the first half holds it back until f2.txt is in work.
        if (gate.entered && !gate.open) {
            EXPECT_TRUE(engine->isRunning());
            // The stop has to be set before the gate opens. The other way round, the engine could
            // finish f2.txt and begin f3.txt before it saw the stop.
            h.stop = true;
            gate.open = true;
        }
    });

    ASSERT_TRUE(run.end);
    EXPECT_TRUE(run.end->cancelled);
    // The item in work when the stop came is still finished and reported as a success; f3.txt to
    // f5.txt are never begun.
    EXPECT_EQ(run.done, (QStringList{"f1.txt Success", "f2.txt Success"}));
    EXPECT_EQ(run.end->processed.size(), 2u);
    EXPECT_EQ(h.eraseCalls(), (QStringList{"f1.txt x1", "f2.txt x1"}));
    EXPECT_TRUE(exists(h.home.file("f3.txt")));
    EXPECT_FALSE(engine->isRunning());
}

TEST(ShredderEngine, ASecondRunWhileAnItemIsInWorkTouchesNothing)
{
    EngineHarness h;
    Gate gate;
    h.eraseAnswer = [&gate](const ListedItem& item, int) {
        if (item.path.endsWith("f2.txt"))
            gate.waitHere();
        SecureEraser::Result result;
        result.found = result.complete = result.removed = QFile::remove(QFile::decodeName(item.path));
        return result;
    };
    const auto engine = h.makeEngine();
    const FileObjPtr stranger = h.file("other.txt");
    // Starts as true so that the test also fails if the callback never gets to make the second
    // call.
    bool secondStart = true;

    const EngineRun run = h.run(engine, files(h, 3), [&] {
        if (gate.entered && !gate.open) {
            // The second call comes while f2.txt is held in the gate, so the engine is certainly
            // busy. Its sink is empty, as only started is of interest.
            secondStart = engine->run({stranger}, h.stop, {}).started;
            gate.open = true;
        }
    });

    ASSERT_TRUE(run.end);
    EXPECT_FALSE(secondStart);
    // other.txt is missing from the list, and the first run goes on to its third item undisturbed.
    EXPECT_EQ(h.eraseCalls(), (QStringList{"f1.txt x1", "f2.txt x1", "f3.txt x1"}));
    EXPECT_EQ(run.done, (QStringList{"f1.txt Success", "f2.txt Success", "f3.txt Success"}));
    EXPECT_TRUE(exists(h.home.file("other.txt")));
}

TEST(ShredderEngine, EveryFailRaisesTheFailureFlag)
{
    EngineHarness h;
    // This script reports removal without touching the disk, so f1.txt and f2.txt differ only in
    // whether their overwrite was complete.
    h.eraseAnswer = [](const ListedItem& item, int) {
        SecureEraser::Result result; // the first one's overwrite fell short, though it was removed
        result.found = result.removed = true;
        result.complete = !item.path.endsWith("f1.txt");
        return result;
    };
    const auto engine = h.makeEngine();
    std::vector<FileObjPtr> items = files(h, 2);
    h.home.makeDir("full/inside");
    h.home.writeFile("full/inside/left.txt", "x");
    items.push_back(FileObj::make(h.home.file("full"), true, systemFiles())); // a folder still holding an entry

    const EngineRun run = h.run(engine, items);

    ASSERT_TRUE(run.end);
    EXPECT_EQ(run.done, (QStringList{"f1.txt Fail", "f2.txt Success", "full Fail"}));
    // Two of three fail, for different reasons: f1.txt because its overwrite was incomplete, the
    // folder because it was not empty.
    EXPECT_EQ(run.failWipes, 2);
    EXPECT_TRUE(run.end->failed);
    EXPECT_TRUE(exists(h.home.file("full/inside/left.txt")));
}

TEST(ShredderEngine, PassCountComesFromWipeTimes)
{
    // An invalid QVariant stands for a setting that was never stored. Unset, zero and negative
    // values all come to one pass; positive ones are used as they are, whether stored as int or as
    // qlonglong.
    struct Case {
        QVariant stored;
        QString expected;
    } cases[] = {
        {QVariant(), "f1.txt x1"},
        {QVariant(0), "f1.txt x1"},
        {QVariant(-3), "f1.txt x1"},
        {QVariant(35), "f1.txt x35"},
        {QVariant(qlonglong(7)), "f1.txt x7"},
    };
    for (const Case& c : cases) {
        // A harness for each case keeps the erase calls and settings of one case out of the next.
        EngineHarness h;
        if (c.stored.isValid())
            h.defaults.setObject("WipeTimes", c.stored);
        const auto engine = h.makeEngine();
        h.run(engine, files(h, 1));
        EXPECT_EQ(h.eraseCalls(), QStringList{c.expected}) << c.stored.toString().toStdString();
    }
}

TEST(ShredderEngine, ASolidStateItemTakesOnePass)
{
    EngineHarness h;
    h.defaults.setObject("WipeTimes", 35);
    const auto engine = h.makeEngine();
    std::vector<FileObjPtr> items = files(h, 1);
    // Set by hand, since a record made from a path starts with this false. It outweighs the stored
    // 35 passes.
    items[0]->isSSD = true;

    h.run(engine, items);

    EXPECT_EQ(h.eraseCalls(), QStringList{"f1.txt x1"});
}

TEST(ShredderEngine, TheBranchFollowsTheSizeAtEraseTime)
{
    EngineHarness h;
    const auto engine = h.makeEngine();
    const FileObjPtr grown = h.file("grown.txt", "");
    const FileObjPtr emptied = h.file("emptied.txt", "was full");
    ASSERT_EQ(grown->size, 0);
    // From here on the disk contradicts both records: grown was listed with 0 bytes and now has
    // data, emptied was listed with 8 bytes and is cut to 0.
    TempHome::writeFileAt(grown->url, "now holds data");
    QFile(emptied->url).resize(0);

    const EngineRun run = h.run(engine, {grown, emptied});

    // Going by the listed sizes would give the opposite list, with emptied.txt as the one
    // overwritten.
    EXPECT_EQ(h.eraseCalls(), QStringList{"grown.txt x1"}); // overwritten; the emptied one only removed
    EXPECT_EQ(run.done, (QStringList{"grown.txt Success", "emptied.txt Success"}));
    EXPECT_FALSE(exists(emptied->url));
}

TEST(ShredderEngine, ALinkIsRemovedAsTheLinkAndItsTargetIsNeverOpenedOrChanged)
{
    EngineHarness h;
    // The target is made read-only next, so an attempt to unlock it through the link would show up
    // as a changed mode.
    const QString target = h.home.writeFile("elsewhere/target.txt", "keep");
    ::chmod(QFile::encodeName(target).constData(), 0400);
    const QString fifo = h.home.file("elsewhere/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    h.home.makeDir("list");
    // Relative link targets are resolved from the folder holding the link, hence the leading "..".
    // The three links lead to a file, a pipe and nothing at all.
    ASSERT_EQ(::symlink("../elsewhere/target.txt", QFile::encodeName(h.home.file("list/to-file")).constData()), 0);
    ASSERT_EQ(::symlink("../elsewhere/pipe", QFile::encodeName(h.home.file("list/to-pipe")).constData()), 0);
    ASSERT_EQ(::symlink("../nowhere", QFile::encodeName(h.home.file("list/dangling")).constData()), 0);
    const auto engine = h.makeEngine();

    const EngineRun run = h.run(engine, {FileObj::make(h.home.file("list/to-file"), false, systemFiles()),
                                         FileObj::make(h.home.file("list/to-pipe"), false, systemFiles()),
                                         FileObj::make(h.home.file("list/dangling"), false, systemFiles())});

    ASSERT_TRUE(run.end);
    EXPECT_EQ(run.done, (QStringList{"to-file Success", "to-pipe Success", "dangling Success"}));
    EXPECT_TRUE(h.eraseCalls().isEmpty());
    // Without QDir::System, Qt leaves pipes and broken links out of the listing, and a dangling
    // link left behind would go unnoticed.
    EXPECT_TRUE(QDir(h.home.file("list")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
    EXPECT_EQ(TempHome::readFileAt(target), QByteArray("keep"));
    EXPECT_EQ(modeOf(target), QByteArray("400"));
    EXPECT_EQ(modeOf(fifo), QByteArray("600"));
}

TEST(ShredderEngine, APipeInTheListIsRemovedWithoutBeingOpened)
{
    EngineHarness h;
    const QString fifo = h.home.file("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto engine = h.makeEngine();
    const FileObjPtr item = FileObj::make(fifo, false, systemFiles());
    // A pipe's own size is 0, so this value is what would send it to the overwrite if the engine
    // went by the record alone.
    item->size = 10; // as if it had been listed holding data

    const EngineRun run = h.run(engine, {item});

    ASSERT_TRUE(run.end); // a writer's open of a pipe with no reader would have blocked the worker
    EXPECT_EQ(run.done, QStringList{"pipe Success"});
    EXPECT_FALSE(exists(fifo));
}

TEST(ShredderEngine, FoldersGoWhenEmptyAndBundlesWhole)
{
    EngineHarness h;
    h.home.makeDir("Empty");
    // Not empty, yet it goes whole, unlike the plain folder in the failure flag test, which stays
    // because it holds an entry.
    h.home.writeFile("Tool.app/Contents/Info.plist", "<plist/>");
    const auto engine = h.makeEngine();

    const EngineRun run = h.run(engine, {FileObj::make(h.home.file("Empty"), true, systemFiles()),
                                         FileObj::make(h.home.file("Tool.app"), true, systemFiles())});

    EXPECT_EQ(run.done, (QStringList{"Empty Success", "Tool.app Success"}));
    EXPECT_TRUE(h.eraseCalls().isEmpty()); // a bundle is removed without overwriting
    EXPECT_FALSE(exists(h.home.file("Empty")));
    EXPECT_FALSE(exists(h.home.file("Tool.app")));
}

TEST(ShredderEngine, AnEntryReplacedSinceItWasListedIsKept)
{
    EngineHarness h;
    const FileObjPtr item = h.file("doc.txt", "listed");
    const QString other = h.home.writeFile("other.txt", "someone else's");
    // The rename puts a different file under the listed path. The path still matches the record,
    // but the entry behind it does not.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(item->url).constData()), 0);
    const auto engine = h.makeEngine();

    const EngineRun run = h.run(engine, {item});

    EXPECT_EQ(run.done, QStringList{"doc.txt Fail"});
    EXPECT_EQ(run.failWipes, 1);
    EXPECT_TRUE(h.eraseCalls().isEmpty());
    EXPECT_EQ(TempHome::readFileAt(item->url), QByteArray("someone else's"));
}

TEST(ShredderEngine, AnItemGoneSinceItWasListedIsNotReportedErased)
{
    EngineHarness h;
    const FileObjPtr held = h.file("held-data.txt", "data");
    const FileObjPtr empty = h.file("was-empty.txt", "");
    QFile::remove(held->url);
    QFile::remove(empty->url);
    const auto engine = h.makeEngine();

    const EngineRun run = h.run(engine, {held, empty});

    // With no entry left to measure, the outcome follows the listed size: data that nobody
    // overwrote is a fail, while an empty file had nothing to erase.
    EXPECT_EQ(run.done, (QStringList{"held-data.txt Fail", "was-empty.txt Success"}));
}

TEST(ShredderEngine, AFileWithoutOwnerRightsIsOpenedAfterTheyAreGivenThroughItsDescriptor)
{
    EngineHarness h;
    const FileObjPtr item = h.file("locked.txt", "secret");
    ::chmod(QFile::encodeName(item->url).constData(), 0);
    // Stays -1 if the script is never called, which no real mode can equal.
    std::atomic<int> modeSeen{-1};
    h.eraseAnswer = [&modeSeen](const ListedItem& item, int) {
        struct stat st {};
        ::lstat(item.path.constData(), &st);
        modeSeen = int(st.st_mode & 07777);
        SecureEraser::Result result;
        result.found = result.complete = result.removed = QFile::remove(QFile::decodeName(item.path));
        return result;
    };
    const auto engine = h.makeEngine();

    const EngineRun run = h.run(engine, {item});

    EXPECT_EQ(run.done, QStringList{"locked.txt Success"});
    // Mode 0 became 0600 before the overwrite: the owner may read and write, and group and others
    // are given nothing.
    EXPECT_EQ(modeSeen.load(), 0600);
}

TEST(ShredderEngine, AnOwnersFileWithNoRightsAtAllIsUnlockedThroughItsOwnHandle)
{
    // The home is opened to 0755 below because the other user has to pass through it to reach
    // users.
    EngineHarness h;
    ::chmod(QFile::encodeName(h.home.path()).constData(), 0755);
    const QString folder = h.home.makeDir("users");
    const QString file = h.home.writeFile("users/closed.txt", "secret");
    // The folder changes owner too, since removing an entry needs write permission on the folder
    // that holds it.
    ASSERT_TRUE(chownToNobody(folder));
    ASSERT_TRUE(chownToNobody(file));
    ::chmod(QFile::encodeName(file).constData(), 0);
    const FileObjPtr item = FileObj::make(file, false, systemFiles());
    const auto engine = h.makeEngine();

    // As the owner, who may change the mode but neither read nor write the file before that.
    const int answer = runAsNobody([&] { return engine->eraseItem(*item, nullptr).success ? 0 : 1; });

    // The callback turned success into 0, so 1 would mean that the item was not erased.
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(exists(file));
}

TEST(ShredderEngine, AFileThatCannotBeRemovedFailsUntouched)
{
    EngineHarness h;
    const FileObjPtr item = h.file("pinned.txt", "secret");
    if (!setImmutable(item->url, true))
        GTEST_SKIP() << "the immutable flag is not available here";
    const auto engine = h.makeEngine();

    const EngineRun run = h.run(engine, {item});
    // The flag comes off before the checks, as neither the file nor the temporary home around it
    // could be removed while it is set.
    setImmutable(item->url, false);

    EXPECT_EQ(run.done, QStringList{"pinned.txt Fail"});
    EXPECT_EQ(run.failWipes, 1);
    // The fail comes before any overwrite is begun, which is why the content below is still whole.
    EXPECT_TRUE(h.eraseCalls().isEmpty());
    EXPECT_EQ(TempHome::readFileAt(item->url), QByteArray("secret"));
}

} // namespace
