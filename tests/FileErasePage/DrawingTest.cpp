// The shredder's drawing pieces: rounded rectangles with chosen corners, and the ring progress view.
#include "RightView/FileErase/RoundedRectangle.h"
#include "RightView/FileErase/WubCircularProgressIndicator.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(RoundedRectangle, OnlyTheCornersInTheMaskAreRounded)
{
    const QRectF rect(0, 0, 100, 40);
    const QPointF minXMinY(1, 1), maxXMinY(99, 1), maxXMaxY(99, 39), minXMaxY(1, 39);
    const struct {
        int mask;
        bool minXMinYSharp, maxXMinYSharp, maxXMaxYSharp, minXMaxYSharp;
    } cases[] = {
        {0, true, true, true, true},
        {15, false, false, false, false},
        {2, false, true, true, true},
        {8, true, false, true, true},
        {4, true, true, false, true},
        {1, true, true, true, false},
        {2 | 4, false, true, false, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.mask);
        // A radius of 30 is cut to 20, half the shorter side.
        const QPainterPath path = RoundedRectangle::bezierPathWithRoundedRect(rect, 30, each.mask);
        EXPECT_EQ(path.contains(minXMinY), each.minXMinYSharp);
        EXPECT_EQ(path.contains(maxXMinY), each.maxXMinYSharp);
        EXPECT_EQ(path.contains(maxXMaxY), each.maxXMaxYSharp);
        EXPECT_EQ(path.contains(minXMaxY), each.minXMaxYSharp);
        EXPECT_TRUE(path.contains(QPointF(50, 20)));
        EXPECT_TRUE(path.contains(QPointF(50, 1)));
        // With the radius cut to 20 the curve still reaches the middle of the short sides.
        EXPECT_TRUE(path.contains(QPointF(1, 20)));
    }
    EXPECT_EQ(RoundedRectangle::bezierPathWithRoundedRect(rect, 10).boundingRect(), rect);
}

TEST(WubCircularProgressIndicator, TheValueIsKeptAsItsAngleAndDrawnClockwiseFromTheTop)
{
    WubCircularProgressIndicator ring;
    EXPECT_EQ(ring.doubleValue(), 90);
    EXPECT_EQ(ring.thickness(), 10);
    EXPECT_EQ(ring.maxValue(), 100);
    EXPECT_TRUE(ring.showText());
    EXPECT_FALSE(ring.roundedHead());
    const struct {
        double max, value, angle;
    } cases[] = {{100, 0, 90}, {100, 25, 180}, {100, 50, 270}, {100, 100, 450}, {200, 50, 180}};
    for (const auto& each : cases) {
        ring.setMaxValue(each.max);
        ring.setDoubleValue(each.value);
        EXPECT_EQ(ring.doubleValue(), each.angle) << each.value << " of " << each.max;
    }

    ring.setMaxValue(100);
    ring.setDoubleValue(25);
    ring.resize(100, 100);
    const QImage shown = ring.grab().toImage();
    // On the ring's middle (radius 45): a quarter from the top round to 3 o'clock is green, the rest
    // is grey.
    const QColor upperRight = shown.pixelColor(50 + 32, 50 - 32);
    const QColor lowerLeft = shown.pixelColor(50 - 32, 50 + 32);
    EXPECT_GT(upperRight.green(), upperRight.red() + 60);
    EXPECT_LT(std::abs(lowerLeft.green() - lowerLeft.red()), 20);
}
