/*
 * Checks how the indicator turns hexadecimal text into a colour, and how its enabled and not-scan
 * settings decide whether a click reaches the delegate and flips the scanning state.
 */
#include "Tab/RzCircularIndicator.h"
#include "support/UiEvents.h"

#include <gtest/gtest.h>

TEST(RzCircularIndicator, HexadecimalColours)
{
    EXPECT_EQ(RzCircularIndicator::colorFromHexadecimalValue(QStringLiteral("#FF8000")), QColor(255, 128, 0));
    EXPECT_EQ(RzCircularIndicator::colorFromHexadecimalValue(QStringLiteral("1a2b3c")), QColor(26, 43, 60));
    EXPECT_EQ(RzCircularIndicator::colorFromHexadecimalValue(QStringLiteral("xyz")), QColor(0, 0, 0));
    // Reading stops at the first character that is not a hexadecimal digit: "12" gives 0x12, which
    // fills only the lowest byte, blue.
    EXPECT_EQ(RzCircularIndicator::colorFromHexadecimalValue(QStringLiteral("12zz")), QColor(0, 0, 0x12));
    EXPECT_EQ(RzCircularIndicator::colorFromHexadecimalValue(QString()), QColor(0, 0, 0));
}

namespace {
struct Recorder : RzIndicatorViewDelegate {
    QList<bool> states;
    void buttonAction(bool isScaning) override { states.append(isScaning); }
};
} // namespace

TEST(RzCircularIndicator, ClicksToggleOnlyWhenEnabledAndAllowed)
{
    RzCircularIndicator indicator;
    Recorder recorder;
    indicator.setDelegate(&recorder);
    click(&indicator);
    EXPECT_TRUE(recorder.states.isEmpty()); // not enabled
    indicator.setButtonEnabled(true);
    click(&indicator);
    click(&indicator);
    EXPECT_EQ(recorder.states, (QList<bool>{true, false}));
    // The state is false after the two clicks above; a flip would report true, so the false below
    // shows that this click left it alone.
    indicator.setNotScan(true);
    click(&indicator);
    EXPECT_EQ(recorder.states.last(), false); // told, state unchanged
    EXPECT_FALSE(indicator.isScaning());
}
