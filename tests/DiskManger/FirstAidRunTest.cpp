#include "RightView/DiskManger/Tool/CVolumeMgr.h"
#include "RightView/DiskManger/Tool/FirstAidRun.h"
#include "support/DiskUtilStandIn.h"
#include "support/QtPrinters.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

CVolumeMgr engine()
{
    CVolumeMgr::Services services;
    services.diskUtility = DiskUtilStandIn::program();
    return CVolumeMgr(services);
}

// What one run's window would show.
struct Window {
    QStringList rows;
    QList<int> notices;
    FirstAidRun::Sink sink()
    {
        return {[this](const QString& row, int n) {
            rows.append(row);
            notices.append(n);
        }};
    }
};

} // namespace

TEST(FirstAidRunTest, EachChunkIsARowAsItComesAndCharactersSplitBetweenChunksShowWhole)
{
    DiskUtilStandIn standIn;
    const QByteArray name = QString::fromUtf8("“备份”").toUtf8();
    // The second chunk starts in the middle of the first character of the name.
    standIn.answerInChunks({"verifyvolume", "disk3s2"},
                           {"Checking " + name.left(4), name.mid(4) + "\n", "The volume appears to be OK\n"});
    Window window;
    FirstAidRun run(window.sink());
    QList<int> rowsWhenChunked;
    const CVolumeMgr::Result result = engine().run({"verifyvolume", "disk3s2"}, [&](const QByteArray& chunk) {
        rowsWhenChunked.append(int(window.rows.size()));
        run.chunk(chunk);
    });

    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(rowsWhenChunked, QList<int>({0, 1, 2})); // each chunk handed over while the run went on
    EXPECT_EQ(window.rows, QStringList({"Checking \xE2\x80\x9C", QString::fromUtf8("备份”"), "The volume appears to be OK"}));
    EXPECT_EQ(window.notices, QList<int>({1, 2, 3}));
    EXPECT_EQ(standIn.calls(), QList<QStringList>({{"verifyvolume", "disk3s2"}}));
}

TEST(FirstAidRunTest, TheLastOutputAndAFailureStillShow)
{
    DiskUtilStandIn standIn;
    // Everything at once, just before the exit, with an error on standard error and status 1.
    standIn.answer({"repairvolume", "disk2s1"}, "Repairing\nThe volume could not be repaired\n", "diskutil: busy\n", 1);
    Window window;
    FirstAidRun run(window.sink());
    const CVolumeMgr::Result result =
        engine().run({"repairvolume", "disk2s1"}, [&](const QByteArray& chunk) { run.chunk(chunk); });
    EXPECT_EQ(window.rows, QStringList({"Repairing\nThe volume could not be repaired"}));
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.standardError, "diskutil: busy\n");
    // The reason on the error stream is not among the rows; a line of the output is.
    EXPECT_FALSE(run.hasShown("diskutil: busy"));
    EXPECT_TRUE(run.hasShown("The volume could not be repaired"));
}

TEST(FirstAidRunTest, ARunIsStoppedWhenItsPageGoes)
{
    DiskUtilStandIn standIn;
    standIn.answerInChunks({"verifyvolume", "disk3s2"}, {"a\n", "b\n", "c\n"}, 2);
    std::atomic<bool> stop{false};
    QList<QByteArray> chunks;
    const CVolumeMgr::Result result = engine().run(
        {"verifyvolume", "disk3s2"},
        [&](const QByteArray& chunk) {
            chunks.append(chunk);
            stop = true;
        },
        &stop);
    EXPECT_EQ(chunks, QList<QByteArray>({"a\n"}));
    EXPECT_TRUE(result.crashed);
}
