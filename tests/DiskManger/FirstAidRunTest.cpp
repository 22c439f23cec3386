#include "RightView/DiskManger/Tool/FirstAidRun.h"
#include "support/DiskUtilStandIn.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The stand-in prints the chunks one at a time with a pause after each.
void answerInChunks(const DiskUtilStandIn& standIn, const QString& name, const QList<QByteArray>& chunks)
{
    for (int i = 0; i < chunks.size(); ++i) {
        QFile file(QDir(standIn.answers()).filePath(name + "." + QString::number(i + 1)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(chunks[i]);
    }
}

// What one run's window would show.
struct Window {
    QStringList rows;
    QList<int> notices;
    bool finished = false;
    FirstAidRun::Sink sink()
    {
        return {[this](const QString& row, int n) {
                    rows.append(row);
                    notices.append(n);
                },
                [this] { finished = true; }};
    }
};

} // namespace

TEST(FirstAidRunTest, EachChunkIsARowAndCharactersSplitBetweenChunksShowWhole)
{
    DiskUtilStandIn standIn;
    const QByteArray name = QString::fromUtf8("“备份”").toUtf8();
    // The second chunk starts in the middle of the first character of the name.
    answerInChunks(standIn, "verifyvolume disk3s2",
                   {"Checking " + name.left(4), name.mid(4) + "\n", "The volume appears to be OK\n"});
    Window window;
    FirstAidRun run(DiskUtilStandIn::program(), {"verifyvolume", "disk3s2"}, window.sink());
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(spinUntil([&] { return window.finished; }));

    EXPECT_EQ(window.rows, QStringList({"Checking \xE2\x80\x9C", QString::fromUtf8("备份”"), "The volume appears to be OK"}));
    EXPECT_EQ(window.notices, QList<int>({1, 2, 3}));
    EXPECT_EQ(standIn.calls(), QList<QStringList>({{"verifyvolume", "disk3s2"}}));
}

TEST(FirstAidRunTest, TheLastOutputAndAFailureStillShowAndEndTheRun)
{
    DiskUtilStandIn standIn;
    // Everything at once, just before the exit, with an error on standard error and status 1.
    standIn.answer({"repairvolume", "disk2s1"}, "Repairing\nThe volume could not be repaired\n", "diskutil: busy\n", 1);
    Window window;
    FirstAidRun run(DiskUtilStandIn::program(), {"repairvolume", "disk2s1"}, window.sink());
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(spinUntil([&] { return window.finished; }));
    EXPECT_EQ(window.rows, QStringList({"Repairing\nThe volume could not be repaired"}));
}

TEST(FirstAidRunTest, TwoRunsKeepTheirOwnCountsAndADetachedRunReachesNoWindow)
{
    DiskUtilStandIn standIn;
    answerInChunks(standIn, "verifyvolume disk3s2", {"a\n", "b\n", "c\n"});
    answerInChunks(standIn, "verifyvolume disk2s1", {"x\n"});
    Window first;
    Window second;
    FirstAidRun run1(DiskUtilStandIn::program(), {"verifyvolume", "disk3s2"}, first.sink());
    ASSERT_TRUE(run1.start());
    ASSERT_TRUE(spinUntil([&] { return !first.rows.isEmpty(); }));
    run1.detach(); // its window was closed with its close box

    FirstAidRun run2(DiskUtilStandIn::program(), {"verifyvolume", "disk2s1"}, second.sink());
    ASSERT_TRUE(run2.start());
    ASSERT_TRUE(spinUntil([&] { return second.finished && run1.isFinished(); }));

    EXPECT_EQ(first.rows, QStringList({"a"}));
    EXPECT_FALSE(first.finished);
    EXPECT_EQ(second.rows, QStringList({"x"}));
    EXPECT_EQ(second.notices, QList<int>({1}));
    EXPECT_EQ(run1.chunkCount(), 3);
}
