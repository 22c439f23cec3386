#include "RightView/DiskManger/Tool/DiskScanState.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// A clock of the test's own: blocks scheduled with their due time, run when the test moves time on.
struct FakeClock {
    int now = 0;
    QList<std::pair<int, std::function<void()>>> due;

    DiskScanState::Scheduler scheduler()
    {
        return [this](int delayMs, std::function<void()> block) { due.append({now + delayMs, std::move(block)}); };
    }
    void advance(int ms)
    {
        now += ms;
        for (bool ran = true; ran;) {
            ran = false;
            for (int i = 0; i < due.size(); ++i) {
                if (due[i].first <= now) {
                    auto block = std::move(due[i].second);
                    due.removeAt(i);
                    block();
                    ran = true;
                    break;
                }
            }
        }
    }
};

struct Scans {
    FakeClock clock;
    int started = 0;
    DiskScanState state{clock.scheduler(), [this] { ++started; }};
};

} // namespace

TEST(DiskScanStateTest, ARequestDuringAScanOrTheTwoSecondsRunsOnceWhenAllowed)
{
    Scans s;
    s.state.request();
    EXPECT_EQ(s.started, 1);

    // Two sticks plugged in while the scan runs: one more scan, after this one and the 2 s.
    s.state.request();
    s.state.request();
    EXPECT_EQ(s.started, 1);
    s.clock.advance(500);
    s.state.scanFinished(true);
    EXPECT_EQ(s.started, 1);
    EXPECT_TRUE(s.state.isPending());
    s.clock.advance(1499);
    EXPECT_EQ(s.started, 1);
    s.clock.advance(1);
    EXPECT_EQ(s.started, 2);
    s.state.scanFinished(true);
    s.clock.advance(5000);
    EXPECT_EQ(s.started, 2); // nothing more was asked for
}

TEST(DiskScanStateTest, ARequestAfterAMountOrAFormatIsNotThrottled)
{
    Scans s;
    s.state.request();
    s.state.scanFinished(true);
    s.clock.advance(1500);
    s.state.request(); // 1.5 s after the start: waits
    EXPECT_EQ(s.started, 1);
    s.state.clearThrottle(); // a mount finished
    EXPECT_EQ(s.started, 2);
    s.state.scanFinished(true);
    // The first start's timer does not end the second start's 2 s early.
    s.clock.advance(500);
    s.state.request();
    EXPECT_EQ(s.started, 2);
    s.clock.advance(1500);
    EXPECT_EQ(s.started, 3);
}

TEST(DiskScanStateTest, AHeldListIsScannedOnlyWhenTheLastHoldEnds)
{
    Scans s;
    s.state.request();
    s.state.scanFinished(true);
    s.clock.advance(3000);
    s.state.hold();
    s.state.hold();
    s.state.request(); // a mount while the format dialog is open
    s.state.clearThrottle();
    EXPECT_EQ(s.started, 1);
    s.state.release();
    EXPECT_EQ(s.started, 1);
    s.state.release();
    EXPECT_EQ(s.started, 2);
}

TEST(DiskScanStateTest, AScanWithoutAnAnswerIsAskedForOnceMoreASecondLater)
{
    Scans s;
    s.state.request();
    s.state.scanFinished(false); // the volume list was being read already
    s.clock.advance(2000);
    EXPECT_EQ(s.started, 2);
    s.state.scanFinished(false);
    s.clock.advance(10000);
    EXPECT_EQ(s.started, 2); // once, not for ever
}
