// Discovery of browsers and profiles on a fixture disk.

#include "support/BrowserHarness.h"

#include "RightView/Brower/Tool/BrowserDiscovery.h"
#include "RightView/Brower/Tool/BrowserScanner.h"
#include "support/BundleFixture.h"

#include <QSet>

namespace {

// Collecting into a set drops order and repeats, so a comparison with the result can't show that a
// name was listed twice.
QSet<QString> namesOf(const BrowerObjList& entries)
{
    QSet<QString> names;
    for (const BrowerObjPtr& entry : entries)
        names.insert(entry->name);
    return names;
}

// Gives a borrowed pointer to the first entry of that name, or null when none matches. The list
// owns the entry, so it has to outlive the pointer.
const BrowerObj* entryNamed(const BrowerObjList& entries, const QString& name)
{
    for (const BrowerObjPtr& entry : entries) {
        if (entry->name == name)
            return entry.get();
    }
    return nullptr;
}

// Categories hang below an entry in chrArr, and their order is left out of the comparison.
QSet<QString> categoryKeys(const BrowerObj& entry)
{
    QSet<QString> keys;
    for (const BrowerObjPtr& category : entry.chrArr)
        keys.insert(category->name);
    return keys;
}

} // namespace

TEST(BrowserDiscoveryTest, FindsBrowsersAndTheirProfiles)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    // This bundle lies one folder deeper than the others, so finding it shows that the search goes
    // down into plain subfolders.
    writeBundle(home.file("Applications/Utilities/Google Chrome.app"), "com.google.Chrome");
    writeBundle(home.file("Applications/Firefox.app"), "org.mozilla.firefox");
    writeBundle(home.file("Applications/Microsoft Edge Dev.app"), "com.microsoft.edgemac.Dev");
    writeBundle(home.file("Applications/Safari.app"), "com.apple.Safari");
    // Inside a bundle nothing is searched; a link back up ends; a link out of the roots is not followed.
    writeBundle(home.file("Applications/Helper Suite.app/Contents/Chromium.app"), "org.chromium.Chromium");
    QFile::link(home.file("Applications"), home.file("Applications/Utilities/Loop"));
    writeBundle(home.file("Elsewhere/Opera.app"), "com.operasoftware.Opera");
    QFile::link(home.file("Elsewhere"), home.file("Applications/Elsewhere"));

    const QString chrome = "Library/Application Support/Google/Chrome/";
    // Default has a history file and readable preferences, and its display name becomes "Work"
    // from the JSON rather than "Default".
    home.writeFile(chrome + "Default/History");
    home.writeFile(chrome + "Default/Preferences", R"({"profile":{"name":"Work"}})");
    // Here Cookies stands in for History, and the preferences next to it don't parse, so the name
    // falls back to the folder's own, "Profile 1".
    home.writeFile(chrome + "Profile 1/Cookies");
    home.writeFile(chrome + "Profile 1/Preferences", "{not json");
    // This folder has a display name but neither History nor Cookies, and no entry called "System"
    // is expected.
    home.writeFile(chrome + "System Profile/Preferences", R"({"profile":{"name":"System"}})");
    // One folder leads to two expected entries: one with the bare folder name and one with the
    // user's name in front of it.
    home.writeFile(chrome + "Profile 7.default/History");
    // A profile folder that is a link is not one.
    home.writeFile("Linked/History");
    QFile::link(home.file("Linked"), home.file(chrome + "Profile 3"));
    home.writeFile("Library/Application Support/Firefox/Profiles/ab.default-release/places.sqlite");

    BrowserCleanerServices services = harness.services();
    // The path templates are read here, so a test with its own template list has to set
    // historyTemp before this line.
    BrowserDiscovery discovery(services, BrowserScanner::readHistoryTemp(harness.historyTemp), nullptr);
    BrowerObjList entries;
    discovery.applicationsInPath(home.file("Applications"), entries);

    // Set equality fails on an extra name as well as a missing one. That is how the nested bundle,
    // the linked folders and the System Profile are shown to be left out.
    EXPECT_EQ(namesOf(entries), (QSet<QString>{"Google Chrome - Work", "Google Chrome - Profile 1",
                                              "Google Chrome - Profile 7.default", "Google Chrome - alice/Profile 7.default",
                                              "Firefox - alice/ab.default-release", "Microsoft Edge Dev - alice/Default",
                                              "Safari"}));

    const BrowerObj* work = entryNamed(entries, "Google Chrome - Work");
    ASSERT_TRUE(work);
    EXPECT_EQ(work->browserKey, "Google Chrome");
    EXPECT_EQ(work->profileName, "Work");
    // The path keeps the folder name "Default" while profileName holds "Work", so a path can't be
    // rebuilt from the display name.
    EXPECT_EQ(work->profilePath, home.file(chrome + "Default"));
    EXPECT_EQ(work->applicationPath, home.file("Applications/Utilities/Google Chrome.app"));
    EXPECT_EQ(work->bundleIdentifier, "com.google.Chrome");
    EXPECT_EQ(work->isSelect, 1);
    EXPECT_EQ(categoryKeys(*work), (QSet<QString>{"Browsing History", "Downloads History", "Save Password", "Cookies",
                                                 "Caches", "Session", "Session Storage", "Local Storage"}));
    for (const BrowerObjPtr& category : work->chrArr) {
        // This compares identity: a category points back to the very object that the list holds.
        EXPECT_EQ(category->parObj, work);
        EXPECT_EQ(category->browserKey, "Google Chrome");
        EXPECT_EQ(category->isSelect, 1);
    }

    // A browser never started: one entry whose profile folder is its (missing) data folder.
    const BrowerObj* edge = entryNamed(entries, "Microsoft Edge Dev - alice/Default");
    ASSERT_TRUE(edge);
    // The path stops at the data folder even though profileName says "Default". No such subfolder
    // is made up for it.
    EXPECT_EQ(edge->profilePath, home.file("Library/Application Support/Microsoft Edge Dev"));
    EXPECT_EQ(edge->profileName, "Default");

    const BrowerObj* safari = entryNamed(entries, "Safari");
    ASSERT_TRUE(safari);
    // Safari has no profiles here: its entry has no suffix and an empty profile path, and its
    // categories lack "Save Password" and "Session Storage".
    EXPECT_TRUE(safari->profilePath.isEmpty());
    EXPECT_EQ(categoryKeys(*safari), (QSet<QString>{"Browsing History", "Downloads History", "Cookies", "Caches",
                                                   "Local Storage", "Session"}));
    for (const BrowerObjPtr& category : safari->chrArr) {
        // The set comparison above has already proved that this category exists, so the check
        // inside can't be skipped unnoticed. The path comes out as text outside the fixture home,
        // and no file has to be there.
        if (category->name == "Browsing History") {
            EXPECT_EQ(category->urlStr, "/Users/alice/Library/Safari/History.db");
        }
    }
}

TEST(BrowserDiscoveryTest, PlainEdgeIsNamedMicrosoftEdgeWhateverItsDisplayName)
{
    BrowserHarness harness;
    // The identifier has no channel suffix, and the entry takes the fixed name instead of the
    // bundle's. With the suffix ".Dev", as in the test before, the bundle's name is kept.
    writeBundle(harness.file("Applications/Microsoft Edge Stable Channel.app"), "com.microsoft.edgemac");
    BrowserCleanerServices services = harness.services();
    BrowserDiscovery discovery(services, BrowserScanner::readHistoryTemp(harness.historyTemp), nullptr);
    BrowerObjList entries;
    discovery.applicationsInPath(harness.file("Applications"), entries);
    EXPECT_EQ(namesOf(entries), QSet<QString>{"Microsoft Edge - alice/Default"});
}

TEST(BrowserDiscoveryTest, TemplatesTakeTheLoginNameLiterallyAndMustBeAbsolute)
{
    BrowserHarness harness;
    // Of the three templates one starts with a slash, one with a tilde and one with the
    // placeholder itself. The first alone can give an absolute path.
    harness.historyTemp = harness.home().writeFile(
        "HistoryTemp.plist",
        PropertyList::toXml(QVariantMap{{"Opera", QVariantMap{{"Caches", "/Users/%@/Library/Caches/com.operasoftware.Opera"},
                                                              {"Session", "~/Library/Opera/Sessions"},
                                                              {"Cookies", "%@/Cookies"}}}}));
    writeBundle(harness.file("Applications/Opera.app"), "com.operasoftware.Opera");
    BrowserCleanerServices services = harness.services();
    // The login name holds both placeholder styles. A second substitution pass, or one through
    // QString::arg, would change it: "/Users/%@/Library" must become "/Users/%@a%1/Library" and
    // stay so.
    services.loginName = "%@a%1";
    BrowserDiscovery discovery(services, BrowserScanner::readHistoryTemp(harness.historyTemp), nullptr);
    BrowerObjList entries;
    discovery.applicationsInPath(harness.file("Applications"), entries);
    ASSERT_EQ(entries.size(), 1);
    // value() answers an empty string for a missing key too, so the two empty results below hold
    // whether the category has no path or isn't there.
    QMap<QString, QString> paths;
    for (const BrowerObjPtr& category : entries.first()->chrArr)
        paths.insert(category->name, category->urlStr);
    EXPECT_EQ(paths.value("Caches"), "/Users/%@a%1/Library/Caches/com.operasoftware.Opera");
    EXPECT_EQ(paths.value("Session"), "");
    // After substitution this template reads "%@a%1/Cookies", which still doesn't begin with a
    // slash, so it is dropped.
    EXPECT_EQ(paths.value("Cookies"), "");
}
