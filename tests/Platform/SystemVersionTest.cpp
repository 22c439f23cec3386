/*
 * Checks how a product version text becomes a major, minor and bug-fix triple, how that triple is
 * read from a property list, and how the version selectors answer for it. The selector test puts
 * chosen versions in place of the running one through a static override, which has to be cleared
 * again or later tests would see the last chosen version.
 */
#include "Platform/PropertyList.h"
#include "Platform/SystemVersion.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(SystemVersion, ProductVersionTexts)
{
    // Absent trailing parts count as zero, so "13" gives 13.0.0. An empty part, a letter, a sign
    // or a fourth part rejects the whole text; nothing is salvaged from its valid beginning.
    const struct {
        const char* text;
        std::optional<SystemVersionTriple> version;
    } cases[] = {
        {"10.14.6", SystemVersionTriple{10, 14, 6}},
        {"11.2", SystemVersionTriple{11, 2, 0}},
        {"13", SystemVersionTriple{13, 0, 0}},
        {"", std::nullopt},
        {"10.x", std::nullopt},
        {"10..1", std::nullopt},
        {"10.1.2.3", std::nullopt},
        {"+10.1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemVersion::parseProductVersion(QLatin1String(c.text)), c.version) << c.text;
}

TEST(SystemVersion, ReadsTheSystemVersionFile)
{
    TempHome home;
    const QString path = home.file("SystemVersion.plist");
    ASSERT_TRUE(PropertyList::writeFile(path, QVariantMap{{"ProductName", "Mac OS X"}, {"ProductVersion", "10.15.7"}}));
    EXPECT_EQ(SystemVersion::readProductVersion(path), (SystemVersionTriple{10, 15, 7}));
    // A version stored as a number instead of text gives no version, just as a missing file does.
    ASSERT_TRUE(PropertyList::writeFile(path, QVariantMap{{"ProductVersion", qint64(11)}}));
    EXPECT_EQ(SystemVersion::readProductVersion(path), std::nullopt);
    EXPECT_EQ(SystemVersion::readProductVersion(home.file("missing.plist")), std::nullopt);

    // Outside a Mac-shaped root the program takes the oldest system it supports.
    if (!QFile::exists(SystemVersion::systemVersionPlistPath())) {
        EXPECT_EQ(SystemVersion::current(), (SystemVersionTriple{10, 13, 6}));
    }
}

TEST(SystemVersion, SelectorAnswers)
{
    const struct {
        SystemVersionTriple version;
        qint32 sysv;
    } cases[] = {
        {{10, 13, 6}, 0x1096}, // minor and bug fix are capped at one digit each
        {{10, 9, 5}, 0x1095},
        {{10, 3, 9}, 0x1039},
        {{11, 2, 3}, 0x1123},
    };
    // "sysv" packs the version into hexadecimal digits: 10.13.6 has its minor 13 capped to 9 and
    // becomes 0x1096. "sys1" to "sys3" give the uncapped parts, so together they must rebuild the
    // exact triple.
    for (const auto& c : cases) {
        SystemVersion::setOverride(c.version);
        qint32 sysv = 0, major = 0, minor = 0, bugFix = 0;
        EXPECT_TRUE(SystemVersion::gestalt(SystemVersion::selector("sysv"), &sysv));
        EXPECT_TRUE(SystemVersion::gestalt(SystemVersion::selector("sys1"), &major));
        EXPECT_TRUE(SystemVersion::gestalt(SystemVersion::selector("sys2"), &minor));
        EXPECT_TRUE(SystemVersion::gestalt(SystemVersion::selector("sys3"), &bugFix));
        EXPECT_EQ(sysv, c.sysv);
        EXPECT_EQ((SystemVersionTriple{major, minor, bugFix}), c.version);
    }
    // An unknown selector reports failure and must leave the caller's value as it was.
    qint32 untouched = 7;
    EXPECT_FALSE(SystemVersion::gestalt(SystemVersion::selector("ram "), &untouched));
    EXPECT_EQ(untouched, 7);
    SystemVersion::setOverride(std::nullopt);
}
