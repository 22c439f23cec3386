// The erase methods: their labels and passes, how unknown tags read, and the stored choice.
#include "Platform/UserDefaults.h"
#include "RightView/FileErase/Rules/EraseMethod.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

TEST(EraseMethod, TableHoldsTheEightMethodsWithTheirLabelsAndPasses)
{
    const struct {
        int tag;
        const char* label;
        int passes;
    } expected[] = {
        {0, "HMG Infosec Standard 5 (1次)", 1},
        {1, "NIST 800-88 (1次)", 1},
        {2, "Velmora Secure Erase (1次)", 1},
        {3, "Peter Gutmann's algorithm 2 (2次)", 2},
        {4, "DoD 5220.22-M (3次)", 3},
        {5, "U.S. Army AR380-19 (3次)", 3},
        {6, "DoD 5220.22-M ECE (7次)", 7},
        {7, "Peter Gutmann's algorithm 35 (35次)", 35},
    };
    ASSERT_EQ(EraseMethod::table().size(), 8);
    for (const auto& method : expected) {
        SCOPED_TRACE(method.tag);
        EXPECT_EQ(EraseMethod::table().at(method.tag).tag, method.tag);
        EXPECT_EQ(EraseMethod::labelForTag(method.tag), QString::fromUtf8(method.label));
        EXPECT_EQ(EraseMethod::passesForTag(method.tag), method.passes);
        EXPECT_EQ(EraseMethod::labelForTagText(QString::number(method.tag)), QString::fromUtf8(method.label));
    }
}

TEST(EraseMethod, UnknownTagsStoreOnePassAndShowTheFirstLabel)
{
    for (int tag : {-1, 8, 35, 1000}) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(EraseMethod::isKnownTag(tag));
        EXPECT_EQ(EraseMethod::passesForTag(tag), 1);
        EXPECT_EQ(EraseMethod::labelForTag(tag), QStringLiteral("HMG Infosec Standard 5 (1次)"));
    }
    for (const char* text : {"", "x", "8", "-1", "7x"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(EraseMethod::labelForTagText(QString::fromLatin1(text)), QStringLiteral("HMG Infosec Standard 5 (1次)"));
    }
}

TEST(EraseMethod, AChoiceWritesBothKeysTogetherToTheDefaultsFile)
{
    TempHome home;
    const QString plist = home.file(QStringLiteral("Library/Preferences/com.velmora.Pomvex.plist"));
    UserDefaults defaults(plist);
    EXPECT_EQ(EraseMethod::storedTagText(defaults), QStringLiteral("0"));

    EraseMethod::storeChoice(defaults, 7);
    UserDefaults reread(plist);
    EXPECT_EQ(reread.objectForKey(QStringLiteral("WipeTimes")).toInt(), 35);
    EXPECT_EQ(reread.objectForKey(QStringLiteral("WipeTimesTag")).toInt(), 7);
    EXPECT_EQ(EraseMethod::storedTagText(reread), QStringLiteral("7"));

    // A tag outside the table is kept as chosen, with one pass.
    EraseMethod::storeChoice(defaults, 9);
    UserDefaults again(plist);
    EXPECT_EQ(again.objectForKey(QStringLiteral("WipeTimes")).toInt(), 1);
    EXPECT_EQ(again.objectForKey(QStringLiteral("WipeTimesTag")).toInt(), 9);
    EXPECT_EQ(EraseMethod::labelForTagText(EraseMethod::storedTagText(again)), QStringLiteral("HMG Infosec Standard 5 (1次)"));
}
