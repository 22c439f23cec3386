// The records' check rule and the category table with its key-to-path rule.

#include "RightView/Brower/Tool/BrowerObj.h"
#include "RightView/Brower/Tool/BrowserCategoryTable.h"
#include "RightView/Brower/Tool/BrowserTable.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// An entry with categories in the given states.
BrowerObjPtr entryWith(QList<qint32> states, qint32 entryState)
{
    // The entry's state is taken as given, not worked out from the categories, so a case has to
    // pass a pair that fits, such as {1, 0, 1} with 2.
    auto entry = std::make_shared<BrowerObj>();
    entry->isSelect = entryState;
    for (qint32 state : states) {
        // All categories share one key, so the tests tell them apart by position alone.
        BrowerObjPtr category = BrowerObj::makeCategory(entry.get(), "Cookies");
        category->isSelect = state;
        entry->chrArr.append(category);
    }
    return entry;
}

QList<qint32> statesOf(const BrowerObj& entry)
{
    QList<qint32> states;
    for (const BrowerObjPtr& category : entry.chrArr)
        states.append(category->isSelect);
    return states;
}

} // namespace

// The states are 0 for unchecked, 1 for checked and 2 for partly checked. Clicking an entry in
// state 0 or 2 checks it and all its categories, and clicking one in state 1 clears them. Clicking
// a category flips that one and works the entry out again: from {0, 0, 0}, a click on index 1
// gives {0, 1, 0} and the entry becomes 2.
TEST(BrowerObjTest, ACheckBoxClickFollowsTheThreeStateRule)
{
    const struct {
        const char* name;
        QList<qint32> categories;
        qint32 entry;
        int clicked; // -1: the entry itself
        qint32 entryAfter;
        QList<qint32> categoriesAfter;
    } cases[] = {
        {"a partly checked entry checks everything", {1, 0, 1}, 2, -1, 1, {1, 1, 1}},
        {"a checked entry unchecks everything", {1, 1}, 1, -1, 0, {0, 0}},
        {"an unchecked entry checks everything", {0, 0}, 0, -1, 1, {1, 1}},
        {"unchecking the only checked category", {1, 0}, 2, 0, 0, {0, 0}},
        {"checking one of three", {0, 0, 0}, 0, 1, 2, {0, 1, 0}},
        {"checking the last unchecked one", {1, 0}, 2, 1, 1, {1, 1}},
    };
    for (const auto& c : cases) {
        // A click changes the objects in place, so each case builds its own entry.
        BrowerObjPtr entry = entryWith(c.categories, c.entry);
        BrowerObj::clickCheckBox(c.clicked < 0 ? *entry : *entry->chrArr.at(c.clicked));
        EXPECT_EQ(entry->isSelect, c.entryAfter) << c.name;
        EXPECT_EQ(statesOf(*entry), c.categoriesAfter) << c.name;
    }
}

// Most known keys add a file or folder name to the profile path, and both history keys lead to the
// same "History". "Caches" depends on the browser: Chrome, Chromium and Edge move to
// Library/Caches, keep the profile's folder name and add "Cache", QQ Browser gets one folder
// without a profile part, and Firefox keeps its profile path. A key the rule doesn't know returns
// the profile unchanged, which is why "Download History", one letter short of "Downloads History",
// does so.
TEST(BrowerObjTest, TheKeyToPathRuleNamesEachCategorysData)
{
    const QString user = "/Users/alice";
    const QString chrome = user + "/Library/Application Support/Google/Chrome/Profile 2";
    const QString firefox = user + "/Library/Application Support/Firefox/Profiles/ab.default-release";
    const QString edge = user + "/Library/Application Support/Microsoft Edge Dev/Default";
    const QString qq = user + "/Library/Application Support/QQBrowser2/Default";
    const struct {
        const char* key;
        QString profile;
        const char* browser;
        QString expected;
    } cases[] = {
        {"Browsing History", chrome, "Google Chrome", chrome + "/History"},
        {"Downloads History", chrome, "Google Chrome", chrome + "/History"},
        {"Save Password", chrome, "Google Chrome", chrome + "/Login Data"},
        {"Cookies", chrome, "Google Chrome", chrome + "/Cookies"},
        {"Session", chrome, "Google Chrome", chrome + "/Sessions"},
        {"Session Storage", chrome, "Google Chrome", chrome + "/Session Storage"},
        {"Local Storage", chrome, "Google Chrome", chrome + "/Local Storage"},
        {"Caches", chrome, "Google Chrome", user + "/Library/Caches/Google/Chrome/Profile 2/Cache"},
        {"Caches", user + "/Library/Application Support/Chromium/Default", "Chromium",
         user + "/Library/Caches/Chromium/Default/Cache"},
        // Edge and QQ Browser have cache folders of their own: their "Caches" is never the profile.
        {"Caches", edge, "Microsoft Edge Dev", user + "/Library/Caches/Microsoft Edge Dev/Default/Cache"},
        {"Caches", user + "/Library/Application Support/Microsoft Edge/Profile 1", "Microsoft Edge",
         user + "/Library/Caches/Microsoft Edge/Profile 1/Cache"},
        {"Caches", qq, "QQ Browser", user + "/Library/Caches/QQBrowser2"},
        {"Caches", firefox, "Firefox", firefox},
        {"Form Values", chrome, "Google Chrome", chrome},
        {"Download History", chrome, "Google Chrome", chrome},
        {"Bookmarks", chrome, "Google Chrome", chrome},
        {"cookies", chrome, "Google Chrome", chrome}, // letter case counts
    };
    // The home folder is passed in, so the expected paths don't depend on the account that runs
    // the test.
    for (const auto& c : cases)
        EXPECT_EQ(BrowserCategoryTable::getDataPathForKey(c.key, c.profile, c.browser, user), c.expected)
            << c.key << " of " << c.browser;
}

TEST(BrowerObjTest, AKeyOutsideTheTableShowsItsOwnNameOnly)
{
    EXPECT_EQ(BrowserCategoryTable::labelForKey("Session"), "自动填写值");
    EXPECT_EQ(BrowserCategoryTable::getIconWithKey("Save Password"), "icon_password");
    EXPECT_EQ(BrowserCategoryTable::getDescriptionWithKey("Caches"), "缓存文件，用于加快网页加载速度");
    // For an unknown key the label falls back to the key itself, while the icon and the
    // description stay empty.
    EXPECT_EQ(BrowserCategoryTable::labelForKey("Bookmarks"), "Bookmarks");
    EXPECT_EQ(BrowserCategoryTable::getIconWithKey("Bookmarks"), "");
    EXPECT_EQ(BrowserCategoryTable::getDescriptionWithKey("Bookmarks"), "");
}

// A longer display name finds the row of the browser it belongs to, as "Opera GX" finds "Opera".
// "Microsoft Edge Dev" would fit the plain "Microsoft Edge" row too, so the channel's row has to
// be tried before it.
TEST(BrowerObjTest, TheBrowserTableTriesTheEdgeChannelsFirst)
{
    const struct {
        const char* displayName;
        const char* key;
    } cases[] = {
        {"Microsoft Edge Dev", "Microsoft Edge Dev"}, {"Microsoft Edge", "Microsoft Edge"},
        {"Google Chrome Canary", "Google Chrome"},    {"Firefox Developer Edition", "Firefox"},
        {"Safari Technology Preview", "Safari"},      {"Opera GX", "Opera"},
    };
    for (const auto& c : cases) {
        const BrowserTable::Row* row = BrowserTable::rowForDisplayName(c.displayName);
        // The row is dereferenced next, so a missing one must end the test here instead of
        // crashing it.
        ASSERT_TRUE(row) << c.displayName;
        EXPECT_EQ(row->key, c.key) << c.displayName;
    }
    // Letter case counts, and a name without a row gives null, which callers have to check.
    EXPECT_FALSE(BrowserTable::rowForDisplayName("google chrome"));
    EXPECT_FALSE(BrowserTable::rowForDisplayName("Lumen Notes"));
}

// The name is split at the first " - " only, so "Firefox - alice/ab.default - release" keeps the
// second one in its subtitle. The title loses a trailing ".app", the subtitle loses its outer
// blanks, and a name without the separator has an empty subtitle.
TEST(BrowerObjTest, AnEntrysNameIsShownAsTitleAndSubtitle)
{
    const struct {
        const char* name;
        const char* title;
        const char* subtitle;
    } cases[] = {
        {"Google Chrome - Work", "Google Chrome", "Work"},
        {"Safari.app", "Safari", ""},
        {"Firefox - alice/ab.default - release", "Firefox", "alice/ab.default - release"},
        {"Chromium.app -  Default ", "Chromium", "Default"},
    };
    for (const auto& c : cases) {
        const auto [title, subtitle] = BrowerObj::titleAndSubtitle(c.name);
        EXPECT_EQ(title, c.title) << c.name;
        EXPECT_EQ(subtitle, c.subtitle) << c.name;
    }
}
