// The end of a shred run: which rows leave the list with which text, and when the failure view
// shows.
#include "Platform/FileOperations.h"
#include "RightView/FileErase/Rules/ShredRunEnd.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

FileObjPtr row(const QString& path, bool ticked)
{
    auto record = std::make_shared<FileObj>();
    record->url = path;
    record->name = path.section(QLatin1Char('/'), -1);
    record->isSelect = ticked;
    return record;
}

FileObjPtr processed(const QString& failStr, const QString& path = QStringLiteral("/elsewhere/item"))
{
    auto record = std::make_shared<FileObj>();
    record->url = path;
    record->failStr = failStr;
    return record;
}

} // namespace

TEST(ShredRunEnd, TickedRowsLeaveMarkedByWhatIsLeftAndUntickedRowsStayInOrder)
{
    TempHome home;
    const QString kept = home.writeFile(QStringLiteral("kept.txt"), "still here");
    const QString unticked1 = home.writeFile(QStringLiteral("u1.txt"), "u1");
    const QString unticked2 = home.writeFile(QStringLiteral("u2.txt"), "u2");
    const QString dangling = home.file(QStringLiteral("dangling"));
    QFile::link(home.file(QStringLiteral("nowhere")), dangling);

    const FileObjPtr gone = row(home.file(QStringLiteral("gone.txt")), true);
    const FileObjPtr there = row(kept, true);
    const FileObjPtr link = row(dangling, true);
    const FileObjPtr first = row(unticked1, false);
    const FileObjPtr second = row(unticked2, false);
    std::vector<FileObjPtr> rows{first, gone, there, second, link};

    const ShredRunEnd::Outcome outcome = ShredRunEnd::finish(rows, {processed("Success")}, false, systemFiles());
    EXPECT_EQ(rows, (std::vector<FileObjPtr>{first, second}));
    EXPECT_EQ(gone->failStr, QStringLiteral("Erased"));
    EXPECT_EQ(there->failStr, QStringLiteral("Failed"));
    EXPECT_EQ(link->failStr, QStringLiteral("Failed")); // a link left behind is something left
    EXPECT_TRUE(first->failStr.isEmpty());
    EXPECT_EQ(outcome.erased, 1);
    EXPECT_EQ(outcome.failed, 2);
    EXPECT_TRUE(outcome.showFailView);
}

TEST(ShredRunEnd, TheFailureViewShowsForAStopAFailedItemOrATickedRowStillThere)
{
    TempHome home;
    const QString kept = home.writeFile(QStringLiteral("kept.txt"), "x");
    const struct {
        const char* what;
        bool rowStillThere;
        QString itemResult;
        bool cancelled;
        bool failView;
    } cases[] = {
        {"everything erased", false, "Success", false, false},
        {"stopped though all went", false, "Success", true, true},
        {"an item failed though its row is gone", false, "Fail", false, true},
        {"an item said success but its row is still there", true, "Success", false, true},
    };
    for (const auto& run : cases) {
        SCOPED_TRACE(run.what);
        std::vector<FileObjPtr> rows{row(run.rowStillThere ? kept : home.file(QStringLiteral("gone")), true)};
        const ShredRunEnd::Outcome outcome = ShredRunEnd::finish(rows, {processed("Success"), processed(run.itemResult)},
                                                                 run.cancelled, systemFiles());
        EXPECT_EQ(outcome.showFailView, run.failView);
        EXPECT_TRUE(rows.empty());
    }
}

TEST(ShredRunEnd, ARowIsFailedWhenAnItemAtOrInsideItFailedThoughNothingIsLeft)
{
    TempHome home;
    const FileObjPtr folder = row(home.file(QStringLiteral("Papers")), true);
    const FileObjPtr file = row(home.file(QStringLiteral("note.txt")), true);
    const FileObjPtr neighbour = row(home.file(QStringLiteral("Papers2")), true);
    std::vector<FileObjPtr> rows{folder, file, neighbour};
    const ShredRunEnd::Outcome outcome = ShredRunEnd::finish(
        rows,
        {processed("Fail", home.file(QStringLiteral("Papers/scan.pdf"))), processed("Success", folder->url),
         processed("Fail", file->url), processed("Success", neighbour->url)},
        false, systemFiles());
    EXPECT_EQ(folder->failStr, QStringLiteral("Failed"));
    EXPECT_EQ(file->failStr, QStringLiteral("Failed"));
    EXPECT_EQ(neighbour->failStr, QStringLiteral("Erased"));
    EXPECT_EQ(outcome.failed, 2);
    EXPECT_TRUE(outcome.showFailView);
}

TEST(ShredRunEnd, ARowWhoseOldContentsMayRemainIsCountedApartUnlessSomethingInItFailed)
{
    TempHome home;
    const FileObjPtr folder = row(home.file(QStringLiteral("Papers")), true);
    const FileObjPtr file = row(home.file(QStringLiteral("note.txt")), true);
    const FileObjPtr mixed = row(home.file(QStringLiteral("Mixed")), true);
    const FileObjPtr plain = row(home.file(QStringLiteral("plain.txt")), true);
    std::vector<FileObjPtr> rows{folder, file, mixed, plain};
    const QString mayRemain = QStringLiteral("已删除，旧内容可能仍留在此卷上");
    const ShredRunEnd::Outcome outcome = ShredRunEnd::finish(
        rows,
        {processed("Success", home.file(QStringLiteral("Papers/a.pdf"))),
         processed(mayRemain, home.file(QStringLiteral("Papers/scan.pdf"))), processed("Success", folder->url),
         processed(mayRemain, file->url), processed(mayRemain, home.file(QStringLiteral("Mixed/x"))),
         processed("Fail", home.file(QStringLiteral("Mixed/y"))), processed("Success", mixed->url),
         processed("Success", plain->url)},
        false, systemFiles());
    EXPECT_EQ(folder->failStr, mayRemain);
    EXPECT_EQ(file->failStr, mayRemain);
    EXPECT_EQ(mixed->failStr, QStringLiteral("Failed"));
    EXPECT_EQ(plain->failStr, QStringLiteral("Erased"));
    EXPECT_EQ(outcome.mayRemain, 2);
    EXPECT_EQ(outcome.erased, 1);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_TRUE(outcome.showFailView);

    // Removed with old contents left is no failure of its own.
    std::vector<FileObjPtr> alone{row(home.file(QStringLiteral("gone.txt")), true)};
    const ShredRunEnd::Outcome only =
        ShredRunEnd::finish(alone, {processed(mayRemain, home.file(QStringLiteral("gone.txt")))}, false,
                            systemFiles());
    EXPECT_EQ(only.mayRemain, 1);
    EXPECT_FALSE(only.showFailView);
}
