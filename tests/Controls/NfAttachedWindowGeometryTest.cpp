// Placement, best side, clamps and outline of the attached pop-up window, over given screens.
#include "Public/NfAttachedWindowGeometry.h"

#include <gtest/gtest.h>

namespace {

// A 200 × 100 view; the window's own geometry update comes first, as it does at creation, since
// the clamps measure the placed view.
NfAttachedWindowGeometry placed(int side, double distance = 0, QPointF anchor = {500, 400})
{
    NfAttachedWindowGeometry geometry(QSizeF(200, 100), side, distance);
    geometry.updateGeometry(anchor);
    return geometry;
}

// Checks every path element, curve control points included, so a match proves that the point was
// used to build the outline, not that a straight edge ends there.
bool hasVertex(const QPainterPath& path, QPointF point)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (QPointF(path.elementAt(i)) == point)
            return true;
    }
    return false;
}

// y grows upwards, so below means smaller y: 400 − 104 = 296 is the bottom edge. The panel is the
// view plus a margin of 2 on each side, 204 × 104, and is centred on x 500 by starting at 398.
TEST(NfAttachedWindowGeometry, DefaultPanelBelowThePoint)
{
    NfAttachedWindowGeometry geometry(QSizeF(200, 100), 1, 0);
    EXPECT_EQ(geometry.updateGeometry({500, 400}), QRectF(398, 296, 204, 104));
    EXPECT_EQ(geometry.viewFrame(), QRectF(2, 2, 200, 100));
}

TEST(NfAttachedWindowGeometry, PlacesEachSideWithArrowSpaceAndInset)
{
    // Margin 2, radius 6, arrow 10 long on a base of 20: the inset is 6 + 10 = 16. Distance 5,
    // point (500, 400), y-up.
    const struct {
        // Side 0 traced: width 200 + 4 + 10 = 214, x = 500 − 5 − 214 = 281, y = 400 − 52 = 348.
        // Side 4 leaves one inset below the point, y = 400 − 16 = 384, and side 5 one above it,
        // 400 + 16 − 104 = 312. The view shifts to 12 only where the arrow lies left of or below
        // it. Sides 12, 13 and -1 ignore distance and arrow and put the corner on the point.
        int side;
        QRectF frame;
        QPointF viewOrigin;
    } cases[] = {
        {0, {281, 348, 214, 104}, {2, 2}},   {1, {398, 281, 204, 114}, {2, 2}},
        {2, {505, 348, 214, 104}, {12, 2}},  {3, {398, 405, 204, 114}, {2, 12}},
        {4, {281, 384, 214, 104}, {2, 2}},   {5, {281, 312, 214, 104}, {2, 2}},
        {6, {505, 384, 214, 104}, {12, 2}},  {7, {505, 312, 214, 104}, {12, 2}},
        {8, {312, 405, 204, 114}, {2, 12}},  {9, {484, 405, 204, 114}, {2, 12}},
        {10, {312, 281, 204, 114}, {2, 2}},  {11, {484, 281, 204, 114}, {2, 2}},
        {12, {500, 400, 204, 104}, {2, 2}},  {13, {500, 400, 204, 104}, {2, 2}},
        {-1, {500, 400, 204, 104}, {2, 2}},
    };
    for (const auto& c : cases) {
        NfAttachedWindowGeometry geometry = placed(c.side, 5);
        geometry.setArrowHeight(10);
        geometry.setArrowBaseWidth(20);
        ASSERT_EQ(geometry.arrowBaseWidth(), 20);
        EXPECT_EQ(geometry.arrowInset(), 16);
        EXPECT_EQ(geometry.updateGeometry({500, 400}), c.frame) << "side " << c.side;
        EXPECT_EQ(geometry.viewFrame(), QRectF(c.viewOrigin, QSizeF(200, 100))) << "side " << c.side;
    }
}

TEST(NfAttachedWindowGeometry, BestSideFirstChoiceThenRefinement)
{
    // The panel is 204 × 104 with an arrow inset of 6 (the corner radius); no arrow, no distance.
    const QRectF screen(0, 0, 1000, 800);
    // Below is tried first, then right, left and above. At (500, 50) below fails, 50 − 104 < 0,
    // while right fits, 500 + 204 = 704, and wins over left and above, which fit too. The parent
    // then picks the variant: centred, the panel would start at 50 − 52 = −2, under the parent's
    // bottom of 100, so side 6. At (500, 60) it starts at 8 and side 2 stands.
    const struct {
        const char* what;
        QPointF anchor;
        QRectF parent;
        QRectF visible;
        int side;
    } cases[] = {
        {"room below", {500, 400}, {100, 100, 800, 600}, screen, 1},
        {"right, parent's bottom reached: extend upwards", {500, 50}, {100, 100, 800, 600}, screen, 6},
        {"right, centred fits the parent", {500, 60}, {0, 0, 1000, 600}, screen, 2},
        {"right, parent's top reached: extend downwards", {500, 100}, {100, 0, 800, 150}, screen, 7},
        {"left, parent's bottom reached", {900, 50}, {100, 100, 800, 600}, screen, 4},
        {"above", {500, 50}, {300, 0, 400, 800}, {300, 0, 400, 800}, 3},
        {"above, past the parent's left edge", {350, 50}, {300, 0, 250, 800}, {300, 0, 250, 800}, 9},
        {"below, past the parent's left edge", {150, 400}, {200, 0, 600, 800}, screen, 11},
        {"below, past the parent's right edge", {850, 400}, {200, 0, 600, 800}, screen, 10},
        {"nothing fits: below", {500, 50}, {450, 0, 100, 120}, {450, 0, 100, 120}, 1},
    };
    // In the last case the panel would begin at x 398, left of the parent's 450, yet the result is
    // plain 1: the fallback is not refined.
    for (const auto& c : cases) {
        NfAttachedWindowGeometry geometry(QSizeF(200, 100), NfAttachedWindowGeometry::kAutomaticSide, 0);
        EXPECT_EQ(geometry.bestSide(c.anchor, c.parent, c.visible), c.side) << c.what;
    }
}

TEST(NfAttachedWindowGeometry, BestSideCountsDistanceAndArrow)
{
    // 380 − 104 leaves 276 below the point: room for a distance of 250, not for 30 more of arrow.
    NfAttachedWindowGeometry geometry(QSizeF(200, 100), NfAttachedWindowGeometry::kAutomaticSide, 250);
    const QRectF screen(0, 0, 1000, 800);
    EXPECT_EQ(geometry.bestSide({500, 380}, screen, screen), 1);
    geometry.updateGeometry({500, 380});
    geometry.setArrowHeight(30);
    // Now 250 + 30 = 280 exceeds the 276 available. Right still fits, 500 + 280 + 204 = 984, and
    // centred it spans y 328 to 432, so side 2.
    EXPECT_EQ(geometry.bestSide({500, 380}, screen, screen), 2);
}

// Margin, border, radius and arrow base limit one another, so the order of the calls decides the
// results. The length measured here is the panel's height, 100 plus two margins, not its width.
TEST(NfAttachedWindowGeometry, SettersClampInTheirOrder)
{
    NfAttachedWindowGeometry geometry = placed(1);
    EXPECT_FLOAT_EQ(geometry.cornerRadius(), 6);

    EXPECT_TRUE(geometry.setBorderWidth(5));
    EXPECT_FLOAT_EQ(geometry.borderWidth(), 2) << "at most the margin";

    geometry.setCornerRadius(500);
    EXPECT_FLOAT_EQ(geometry.cornerRadius(), 52) << "(2 × 2 + 100 − 0) / 2";

    // A smaller margin clamps the radius again.
    EXPECT_TRUE(geometry.setViewMargin(-3));
    EXPECT_FLOAT_EQ(geometry.viewMargin(), 0);
    EXPECT_FLOAT_EQ(geometry.cornerRadius(), 50);
    EXPECT_FALSE(geometry.setViewMargin(0)) << "unchanged";

    // The radius leaves room for the arrow's base, and the base is clamped again after it.
    geometry.setViewMargin(2);
    geometry.setCornerRadius(6);
    geometry.setArrowBaseWidth(20);
    EXPECT_FLOAT_EQ(geometry.arrowBaseWidth(), 20);
    geometry.setCornerRadius(500);
    EXPECT_FLOAT_EQ(geometry.cornerRadius(), 42) << "(104 − 20) / 2";
    EXPECT_FLOAT_EQ(geometry.arrowBaseWidth(), 20);
    geometry.setArrowBaseWidth(500);
    EXPECT_FLOAT_EQ(geometry.arrowBaseWidth(), 20) << "104 − 42 − 42";

    // With the corner beside the arrow square, only one radius is taken off the length instead of
    // two.
    EXPECT_TRUE(geometry.setDrawsRoundCornerBesideArrow(0));
    geometry.setArrowBaseWidth(500);
    EXPECT_FLOAT_EQ(geometry.arrowBaseWidth(), 62) << "104 − 42";
    geometry.setCornerRadius(-4);
    EXPECT_FLOAT_EQ(geometry.cornerRadius(), 0);
}

// The number is cut to a whole one, then zero means off and anything else on: 1.7 becomes 1 and
// changes nothing, 0.5 becomes 0 and switches off. The result tells whether the value changed.
TEST(NfAttachedWindowGeometry, FlagSettersTruncateAndSkipUnchangedValues)
{
    NfAttachedWindowGeometry geometry = placed(1);
    EXPECT_TRUE(geometry.hasArrow());
    EXPECT_FALSE(geometry.setHasArrow(1.7f));
    EXPECT_TRUE(geometry.setHasArrow(0.5f));
    EXPECT_FALSE(geometry.hasArrow());
    EXPECT_TRUE(geometry.setHasArrow(-2.0f));
    EXPECT_TRUE(geometry.hasArrow());
    EXPECT_FALSE(geometry.setArrowHeight(0));
    EXPECT_TRUE(geometry.setArrowHeight(4));
}

TEST(NfAttachedWindowGeometry, InitialOutlineDependsOnTheSystemVersion)
{
    EXPECT_FLOAT_EQ(NfAttachedWindowGeometry::initialBorderWidth(1015), 0.2f);
    EXPECT_FLOAT_EQ(NfAttachedWindowGeometry::initialBorderWidth(1013), 0.2f);
    EXPECT_FLOAT_EQ(NfAttachedWindowGeometry::initialBorderWidth(1016), 0.0f);
    EXPECT_FLOAT_EQ(NfAttachedWindowGeometry::initialBorderWidth(1300), 0.0f);
}

TEST(NfAttachedWindowGeometry, FlipsBetweenYUpAndYDown)
{
    EXPECT_EQ(NfAttachedWindowGeometry::flipped(QPointF(500, 400), 600), QPointF(500, 200));
    // A rectangle flips by its far edge: 600 − 296 − 104 = 200. The same call therefore converts
    // in both directions.
    EXPECT_EQ(NfAttachedWindowGeometry::flipped(QRectF(398, 296, 204, 104), 600), QRectF(398, 200, 204, 104));
    const QRectF rect(10, 20, 30, 40);
    EXPECT_EQ(NfAttachedWindowGeometry::flipped(NfAttachedWindowGeometry::flipped(rect, 768), 768), rect);
}

TEST(NfAttachedWindowGeometry, OutlineIsPixelAlignedWithRoundedCorners)
{
    NfAttachedWindowGeometry geometry = placed(1);
    const QPainterPath path = geometry.backgroundPath();
    // The 204 × 104 panel, half a pixel in from every side, on whole pixels.
    EXPECT_EQ(path.boundingRect(), QRectF(1, 1, 202, 102));
    EXPECT_TRUE(path.contains(QPointF(100, 50)));
    EXPECT_TRUE(path.contains(QPointF(1.5, 50)));
    // Rounded corners (radius 6) leave the corner points out.
    for (QPointF corner : {QPointF(1.5, 1.5), QPointF(202.5, 1.5), QPointF(1.5, 102.5), QPointF(202.5, 102.5)})
        EXPECT_FALSE(path.contains(corner)) << corner.x() << ", " << corner.y();

    geometry.setCornerRadius(0);
    EXPECT_TRUE(geometry.backgroundPath().contains(QPointF(1.5, 102.5)));
}

TEST(NfAttachedWindowGeometry, ArrowGoesOnTheEdgeTheSideNames)
{
    // Arrow 10 long on a base of 20, radius 6. Tips in window coordinates, y-up.
    const struct {
        // Side 0: the panel's right edge is at 203, so the tip is at 213, at mid-height 1 + 51 =
        // 52. Side 2 shifts the panel right by 10 to make room, which brings the tip to 1. Side 4
        // sits one inset from the bottom corner, 1 + 6 + 10 = 17, and side 8 one from the right,
        // 203 − 16 = 187.
        int side;
        QPointF tip;
    } cases[] = {
        {0, {213, 52}}, {1, {102, 113}}, {2, {1, 52}},   {3, {102, 1}},
        {4, {213, 17}}, {6, {1, 17}},    {8, {187, 1}},  {11, {17, 113}},
    };
    for (const auto& c : cases) {
        NfAttachedWindowGeometry geometry = placed(c.side);
        geometry.setArrowHeight(10);
        geometry.setArrowBaseWidth(20);
        geometry.updateGeometry({500, 400});
        const QPainterPath path = geometry.backgroundPath();
        EXPECT_TRUE(hasVertex(path, c.tip)) << "side " << c.side;
        EXPECT_TRUE(path.boundingRect().contains(c.tip)) << "side " << c.side;

        geometry.setHasArrow(0);
        EXPECT_FALSE(hasVertex(geometry.backgroundPath(), c.tip)) << "side " << c.side << " without arrow";
    }
}

TEST(NfAttachedWindowGeometry, CornerBesideAnOffCentreArrowSquaresOnRequest)
{
    NfAttachedWindowGeometry geometry = placed(11);
    geometry.setArrowHeight(10);
    geometry.setArrowBaseWidth(20);
    geometry.updateGeometry({500, 400});
    // The arrow starts right after the top-left corner; that corner is at (1, 103).
    const QPointF topLeft(1.5, 102.5);
    EXPECT_FALSE(geometry.backgroundPath().contains(topLeft));

    geometry.setDrawsRoundCornerBesideArrow(0);
    geometry.updateGeometry({500, 400});
    const QPainterPath square = geometry.backgroundPath();
    EXPECT_TRUE(square.contains(topLeft));
    // Half the base of 20 from the corner at x 1 gives 11. With the round corner the radius of 6
    // came in between, for a tip at 17.
    EXPECT_TRUE(hasVertex(square, QPointF(11, 113))) << "the arrow now starts at the corner";
    EXPECT_FALSE(square.contains(QPointF(202.5, 102.5))) << "other corners stay round";
}

} // namespace
