/*
 * Checks how a path's last component and a name's extension and stem are split off, purely as
 * text.
 */
#include "Platform/PathNames.h"

#include <gtest/gtest.h>

TEST(PathNamesTest, NamePartsIgnoreTrailingSlashesAndLeadingDots)
{
    EXPECT_EQ(PathNames::lastComponent("/Library/Logs/CreativeCloud/"), "CreativeCloud");
    EXPECT_EQ(PathNames::lastComponent("/"), "");
    EXPECT_EQ(PathNames::lastComponent("name"), "name");
    const struct {
        const char* name;
        const char* extension;
        const char* stem;
    } cases[] = {
        {"com.example.app.plist", "plist", "com.example.app"},
        {"com.example.app.plist.lock", "lock", "com.example.app.plist"},
        {".hidden", "", ".hidden"},
        {"name.", "", "name"},
        {"plain", "", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathNames::extension(c.name), c.extension) << c.name;
        EXPECT_EQ(PathNames::withoutExtension(c.name), c.stem) << c.name;
    }
}
