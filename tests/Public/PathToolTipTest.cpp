/*
 * Checks that a tooltip displays a path literally, even when the name looks like markup:
 * shownToolTip gives the text a user would see, which must equal the input.
 */
#include "Public/PathToolTip.h"

#include "support/QtPrinters.h"
#include "support/UiEvents.h"

#include <gtest/gtest.h>

TEST(PathToolTip, ShowsEveryPathAndNameByItsOwnCharacters)
{
    struct Case {
        const char* text;
        bool keptAsItIs; // a text Qt never takes for markup comes back unchanged
    };
    const Case cases[] = {
        {"", true},
        {"/Users/demo/Documents/report.txt", true},
        {"/Applications/Tom & Jerry.app", true},
        {"/Users/demo/a < b > c", false},
        {"/Users/demo/<b>bold</b>.txt", false},
        {"<h1>big</h1>&amp;", false},
        {"<img src=x>", false},
        {"/x/<br>two<br>lines", false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString tip = pathToolTip(text);
        EXPECT_EQ(shownToolTip(tip), text) << c.text;
        // The false rows leave the tip's form open, so only the displayed text is tested for them.
        if (c.keptAsItIs) {
            EXPECT_EQ(tip, text) << c.text;
        }
    }
}
