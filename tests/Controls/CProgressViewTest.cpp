/*
 * Checks a progress bar by the fill width it stores and by the pixels it paints. The tests size a
 * bar, give it a percentage, then compare fValue() with the expected width or render the bar and
 * look at the colour at a few x positions. The stored fill is a width, not a percentage, so it
 * depends on the bar's size at the time of the call.
 */
#include "Public/CProgressView.h"
#include "WidgetProbe.h"

#include <gtest/gtest.h>

namespace {

// Its red of 230 keeps a track pixel from passing isFill, which wants red below 130.
const QColor kTrack(230, 236, 241);

// The fill's gradient runs from (119, 199, 66) to (58, 181, 73): green clearly above red and blue.
bool isFill(const QColor& c) { return c.green() > 170 && c.red() < 130 && c.blue() < 90; }

QColor middle(CProgressView& bar, int x) { return probe::pixel(probe::render(&bar), x, bar.height() / 2); }

} // namespace

TEST(CProgressView, StoresTheFillAsAWidthInPoints)
{
    struct Case {
        int width;
        float percent;
        float fill;
    };
    const Case cases[] = {
        {300, 50, 150}, {300, 150, 300}, {300, -20, 0}, {300, 0, 0}, {400, 0.1f, 0.4f},
    };
    for (const Case& c : cases) {
        CProgressView bar;
        bar.resize(c.width, 8);
        bar.changeProgressValue(c.percent);
        EXPECT_FLOAT_EQ(bar.fValue(), c.fill) << c.width << " " << c.percent;
    }

    // A bar without width stores 0.
    CProgressView empty;
    empty.resize(0, 8);
    // A 5 is stored first, so the 0 below has to come from changeProgressValue and not from a
    // fresh bar.
    empty.setFValue(5);
    empty.changeProgressValue(50);
    EXPECT_EQ(empty.fValue(), 0);
}

TEST(CProgressView, DrawsTheTrackAndAGreenFillAtLeastOnePointWide)
{
    CProgressView bar;
    bar.resize(300, 10);
    bar.changeProgressValue(50);
    EXPECT_TRUE(isFill(middle(bar, 100)));
    EXPECT_TRUE(probe::near(middle(bar, 200), kTrack));

    bar.changeProgressValue(0);
    EXPECT_TRUE(probe::near(middle(bar, 1), kTrack));

    bar.resize(400, 10);
    bar.changeProgressValue(0.1f); // 0.4 points
    EXPECT_TRUE(isFill(middle(bar, 0)));
    EXPECT_TRUE(probe::near(middle(bar, 2), kTrack));
}

TEST(CProgressView, FillDoesNotFollowAResizeUntilTheNextValue)
{
    CProgressView bar;
    bar.resize(300, 10);
    bar.changeProgressValue(50);

    bar.resize(600, 10);
    // Still 50% of the old 300; half of the new width would be 300.
    EXPECT_EQ(bar.fValue(), 150);
    EXPECT_TRUE(isFill(middle(bar, 140)));
    EXPECT_TRUE(probe::near(middle(bar, 300), kTrack));

    // Wider than the bar: the track alone.
    bar.resize(100, 10);
    EXPECT_TRUE(probe::near(middle(bar, 50), kTrack));

    bar.changeProgressValue(50);
    EXPECT_EQ(bar.fValue(), 50);
    EXPECT_TRUE(isFill(middle(bar, 40)));
}

TEST(CProgressView, AnimatedValueJumpsAtOnceWithoutTheClamp)
{
    CProgressView bar;
    bar.resize(300, 10);
    bar.animateProgressTo(150, 1.0);
    EXPECT_EQ(bar.fValue(), 300);
    // -20% of 300 is kept as -60, and a negative width paints no fill.
    bar.animateProgressTo(-20, 1.0);
    EXPECT_EQ(bar.fValue(), -60);
    EXPECT_TRUE(probe::near(middle(bar, 1), kTrack));
    bar.animateProgressTo(-20, 0); // no duration: the clamped change
    EXPECT_EQ(bar.fValue(), 0);

    bar.animateProgressTo(40, 0.5);
    EXPECT_EQ(bar.fValue(), 120);
    bar.resetProgress();
    EXPECT_EQ(bar.fValue(), 0);
}
