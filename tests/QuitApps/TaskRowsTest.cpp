// The rows' choice and texts: the header's three states, the force-quit button, sizes and names.
#include "RightView/QuitApps/Tool/TaskRows.h"
#include "RightView/QuitApps/Tool/TaskTexts.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

// Each row gets start time 100, so the same id in two listings means the same process. The memory
// size equals the id, which shows which process a row's figure came from.
TaskLister::Result listing(std::initializer_list<qint64> pids)
{
    TaskLister::Result result;
    for (qint64 pid : pids) {
        TaskManagerInfo row;
        row.pID = pid;
        row.startTime = 100;
        row.memSize = float(pid);
        row.name = QString("App %1").arg(pid);
        // The key is taken from the row, so the id and start time must be set before this.
        result.applications.emplace(row.key(), row);
    }
    return result;
}

} // namespace

TEST(TaskRowsTest, TheHeaderFollowsTheTicks)
{
    TaskRows rows;
    EXPECT_EQ(rows.selectionState(), CheckBoxImage::State::None);
    EXPECT_FALSE(rows.chooseAllOrNone()) << "no rows";
    rows.apply(listing({10, 20, 30}));
    EXPECT_EQ(rows.selectionState(), CheckBoxImage::State::All) << "new rows come in ticked";
    EXPECT_TRUE(rows.canForceQuit());
    rows.toggle(1);
    EXPECT_EQ(rows.selectionState(), CheckBoxImage::State::Some);
    EXPECT_TRUE(rows.canForceQuit());
    rows.chooseAllOrNone(); // from some: all
    EXPECT_EQ(rows.selectionState(), CheckBoxImage::State::All);
    rows.chooseAllOrNone(); // from all: none
    EXPECT_EQ(rows.selectionState(), CheckBoxImage::State::None);
    EXPECT_FALSE(rows.canForceQuit());
    // Three rows have indexes 0 to 2, so 3 is just past the end and is refused.
    EXPECT_FALSE(rows.toggle(3));
}

TEST(TaskRowsTest, AListingKeepsTheRowsOrderAndChoiceAndMatchesMemoryByProcess)
{
    TaskRows rows;
    rows.apply(listing({10, 30}));
    rows.toggle(1); // 30
    // 10 is gone, 30 stays and 20 is new. The kept row must come first and the new one after it,
    // although 20 is the smaller id.
    TaskLister::Result next = listing({30, 20});
    // Doubled sizes tell a refreshed figure from a stale one: 30 must now show 60, not its old 30
    // or the 40 of its neighbour.
    for (auto& [key, row] : next.applications)
        row.memSize = float(row.pID * 2);
    rows.apply(std::move(next));
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.rows()[0].pID, 30);
    EXPECT_FALSE(rows.rows()[0].bIsSelected);
    EXPECT_EQ(rows.rows()[0].memSize, 60.0f);
    EXPECT_EQ(rows.rows()[1].pID, 20);
    EXPECT_TRUE(rows.rows()[1].bIsSelected);

    // The same id with another start is another process: the old row goes, the new one comes.
    TaskLister::Result reused = listing({30, 20});
    // A key inside the map is const, so the entry is taken out to change it. Key and row must
    // carry the same start time.
    auto node = reused.applications.extract(TaskManagerInfo::Key{20, 100});
    node.key().startTime = 200;
    node.mapped().startTime = 200;
    reused.applications.insert(std::move(node));
    // Unticks the old 20 first, so the tick found below can only come from a new row, not from a
    // choice carried over.
    rows.toggle(1);
    rows.apply(std::move(reused));
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.rows()[1].startTime, 200u);
    EXPECT_TRUE(rows.rows()[1].bIsSelected);
}

TEST(TaskTextsTest, SizesNamesAndFigures)
{
    EXPECT_EQ(TaskTexts::sizeText(1536), "1.5 GB");
    // The unit is chosen before rounding: 1023.6 is below 1024 and stays in MB, though it rounds
    // to 1024.
    EXPECT_EQ(TaskTexts::sizeText(1023.6f), "1024 MB");
    EXPECT_EQ(TaskTexts::sizeText(1024), "1.0 GB");
    EXPECT_EQ(TaskTexts::sizeText(0), "0 MB");
    EXPECT_EQ(TaskTexts::shownName("Lumen.app"), "Lumen");
    // The suffix is removed wherever it stands, not only at the end.
    EXPECT_EQ(TaskTexts::shownName("My.app Helper.app"), "My Helper");
    EXPECT_EQ(TaskTexts::temperatureText(0), "0°");
    EXPECT_EQ(TaskTexts::temperatureText(41), "41°");
    EXPECT_EQ(TaskTexts::temperatureText(-5), "-5°");
    EXPECT_EQ(TaskTexts::temperatureText(std::nullopt), "--"); // no sensor
    EXPECT_EQ(TaskTexts::quitFailedLine("Lumen.app", EPERM), "Lumen：没有权限");

    // Text is held between 0% and 100%, so 1.3 gives 100.0% and -0.2 gives 0.0%. Exactly 0.5 is
    // not yet high.
    const struct {
        double fraction;
        const char* text;
        bool high;
    } loads[] = {{0.6, "60.0%", true}, {0.5, "50.0%", false}, {0.15, "15.0%", false}, {1.3, "100.0%", true}, {-0.2, "0.0%", false}};
    for (const auto& c : loads) {
        EXPECT_EQ(TaskTexts::percentText(c.fraction), QString(c.text)) << c.fraction;
        EXPECT_EQ(TaskTexts::isHighLoad(c.fraction), c.high) << c.fraction;
    }
    // NaN and infinity give no text at all, whereas the finite 1.3 is cut to 100.0%.
    EXPECT_FALSE(TaskTexts::percentText(std::nan("")));
    EXPECT_FALSE(TaskTexts::percentText(1.0 / 0.0));
}
