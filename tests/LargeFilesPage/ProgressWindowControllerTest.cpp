// The large-file deletion's progress window: the path and the bar, "停止", and its end at 100.
#include "RightView/LagFiles/ProgressWindowController.h"
#include "RightView/LagFiles/ProgressWindowControllerDelegate.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Counts each notice apart, so a test can tell a stop from an end and one call from two.
struct CountingDelegate : ProgressWindowControllerDelegate {
    int stops = 0;
    int ends = 0;
    void stopRemove() override { ++stops; }
    void removeEnd() override { ++ends; }
};

} // namespace

TEST(ProgressWindowControllerTest, ShowsThePathAndClosesAtOneHundredTellingItsDelegateOnce)
{
    // Declared before the window, so it is destroyed after it and the pointer given to setDelegate
    // stays valid for the window's whole life.
    CountingDelegate delegate;
    ProgressWindowController window;
    window.setDelegate(&delegate);
    window.show();
    EXPECT_EQ(window.stopButton()->textField()->text(), "停止");

    window.changeProgressValue(25, "/Users/demo/Movies/a.mov");
    EXPECT_EQ(window.pathLabel()->text(), "/Users/demo/Movies/a.mov");
    EXPECT_EQ(window.progressView()->fValue(), 98.0f); // a quarter of the 392-point bar
    EXPECT_TRUE(window.isVisible());

    window.stopButton()->click();
    EXPECT_EQ(delegate.stops, 1);

    // The stop above does not cancel the end: reaching 100 still closes the window and calls
    // removeEnd.
    window.changeProgressValue(100, "/Users/demo/Movies/b.mov");
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(delegate.ends, 1);
    // A repeated 100 on the closed window must leave the count at 1.
    window.changeProgressValue(100, "/Users/demo/Movies/b.mov");
    EXPECT_EQ(delegate.ends, 1);
}

TEST(ProgressWindowControllerTest, TheCloseBoxOnlyClosesTheWindow)
{
    CountingDelegate delegate;
    ProgressWindowController window;
    window.setDelegate(&delegate);
    window.show();
    // Closing by hand counts neither as a stop nor as an end.
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(delegate.ends, 0);
    EXPECT_EQ(delegate.stops, 0);
}
