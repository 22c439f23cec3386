// The clean: what each routine removes or deletes, chosen by browser key, and what it never touches.

#include "support/BrowserHarness.h"

#include "RightView/Brower/Tool/BrowserCleaner.h"
#include "RightView/Brower/Tool/BrowserScanner.h"
#include "support/BundleFixture.h"
#include "support/TestPrivileges.h"

#include <algorithm>
#include <sys/mount.h>

using namespace BrowserFixtures;

namespace {

// Relative to the test's home and ending in a slash, so callers append "Default/..." directly.
const QString chromeData = "Library/Application Support/Google/Chrome/";

// Harness settings such as historyTemp or writable have to be in place before this call, because
// the services are taken from the harness here.
BrowerObjList scan(BrowserHarness& harness)
{
    return BrowserScanner(harness.services()).getBrowserArr().browserArr;
}

// The list is const but its entries are shared pointers, so the new sizes and check states the
// clean writes show up in the caller's list. With the default stillRunning no browser counts as
// running and the databases may be emptied.
BrowserCleaner::Result clean(BrowserHarness& harness, const BrowerObjList& entries,
                             const QList<BrowserProcess>& stillRunning = {})
{
    return BrowserCleaner(harness.services()).cleanBrowerFiles(entries, stillRunning);
}

// Returns a borrowed pointer that lives as long as the list holds the entry, or null when no entry
// of that name has the category. Tests dereference the result directly, so their fixture has to
// produce that entry.
BrowerObj* categoryOf(const BrowerObjList& entries, const QString& entryName, const QString& key)
{
    for (const BrowerObjPtr& entry : entries) {
        if (entry->name != entryName)
            continue;
        for (const BrowerObjPtr& category : entry->chrArr) {
            if (category->name == key)
                return category.get();
        }
    }
    return nullptr;
}

// Expects dataFolder to end in a slash. Without a profileName no Preferences file is written, and
// the scan then names the entry after the folder, as in "Google Chrome - Default".
void writeChromeProfile(const TempHome& home, const QString& dataFolder, const QString& profileName = QString())
{
    const QString profile = home.file(dataFolder + "Default");
    makeDatabase(profile + "/History", chromeHistory);
    makeDatabase(profile + "/Cookies", chromeCookies);
    makeDatabase(profile + "/Login Data", chromeLogins);
    if (!profileName.isEmpty())
        home.writeFile(dataFolder + "Default/Preferences", QStringLiteral(R"({"profile":{"name":"%1"}})").arg(profileName).toUtf8());
    // These three are folders outside the databases, and each backs a category that is removed as
    // files instead of being emptied by rows.
    home.writeFile(dataFolder + "Default/Sessions/Session_1", "session");
    home.writeFile(dataFolder + "Default/Session Storage/000003.log", "storage");
    home.writeFile(dataFolder + "Default/Local Storage/leveldb/000003.log", "local");
}

} // namespace

// Covers both ways of cleaning on one profile: databases keep their file and lose rows, everything
// else that belongs to a category is deleted from disk.
TEST(BrowserCleanerTest, AChromeCleanEmptiesTheDatabasesAndRemovesTheDataFiles)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    writeBundle(home.file("Applications/Google Chrome.app"), "com.google.Chrome");
    writeChromeProfile(home, chromeData);
    // Loose files that the helper does not write. They have to be gone from the folder listing
    // further down, although the test checks none of them by name.
    for (const char* name : {"History-journal", "Top Sites", "Current Session", "Visited Links"})
        home.writeFile(chromeData + "Default/" + name, "x");
    // Belongs to no category of this entry, so it stands for user data that must survive.
    home.writeFile(chromeData + "Default/Bookmarks", "keep");
    home.writeFile("Library/Caches/Google/Chrome/Default/Cache/data_0", "cache");

    const BrowerObjList entries = scan(harness);
    ASSERT_EQ(entries.size(), 1);
    const BrowserCleaner::Result result = clean(harness, entries);
    // Eight is four database categories (browsing history, downloads, cookies, passwords) plus
    // Session, Session Storage, Local Storage and Caches.
    EXPECT_EQ(result.cleanedCategories, 8);
    EXPECT_FALSE(result.stopped);

    const QString profile = home.file(chromeData + "Default");
    EXPECT_EQ(rows(profile + "/History", "urls"), 0);
    EXPECT_EQ(rows(profile + "/History", "visits"), 0);
    EXPECT_EQ(rows(profile + "/History", "downloads"), 0);
    // Only the tables of the chosen categories are emptied; this one sits in the same History file
    // and keeps its row.
    EXPECT_EQ(rows(profile + "/History", "keyword_search_terms"), 1);
    EXPECT_EQ(rows(profile + "/Cookies", "cookies"), 0);
    EXPECT_EQ(rows(profile + "/Login Data", "logins"), 0);
    // Comparing the whole listing catches both a leftover and a file too many removed. The three
    // database files are still there, only without rows.
    EXPECT_EQ(namesIn(profile), (QStringList{"Bookmarks", "Cookies", "History", "Login Data"}));
    // The cache lies under Library/Caches and not in the profile, so the listing above says
    // nothing about it.
    EXPECT_FALSE(exists(home.file("Library/Caches/Google/Chrome/Default/Cache")));

    const BrowerObj& entry = *entries.first();
    EXPECT_EQ(entry.isSelect, 0);
    for (const BrowerObjPtr& category : entry.chrArr) {
        EXPECT_EQ(category->isSelect, 0) << category->name.toStdString();
        // Cleaned categories are reset by kind: databases to a count, the rest to a byte size. The
        // count written here has a space, "0 项", while the scan's own counts have none, as in
        // "3项".
        const bool database = QStringList{"Browsing History", "Downloads History", "Cookies", "Save Password"}.contains(category->name);
        EXPECT_EQ(category->size, database ? "0 项" : "0 byte") << category->name.toStdString();
    }
}

// A profile's name is free text and can equal the name of another browser. The clean therefore has
// to pick its routine by the browser key, which stays Chromium whatever the entry is called.
TEST(BrowserCleanerTest, AProfileNamedAfterAnotherBrowserIsCleanedAsItsOwnBrowser)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    writeBundle(home.file("Applications/Chromium.app"), "org.chromium.Chromium");
    writeChromeProfile(home, "Library/Application Support/Chromium/", "Safari");
    // Safari's data, which a clean chosen by the name "Chromium - Safari" would have taken.
    const QStringList safariFiles{home.writeFile("Library/Cookies/Cookies.binarycookies", "c"),
                                  home.writeFile("Library/Safari/LocalStorage/a.localstorage", "l"),
                                  home.writeFile("Library/Safari/Downloads.plist", "d")};

    const BrowerObjList entries = scan(harness);
    ASSERT_EQ(entries.size(), 1);
    // Makes sure the misleading name really reaches the entry; without it the checks below would
    // pass for the wrong reason.
    ASSERT_EQ(entries.first()->name, "Chromium - Safari");
    // Three is the number of urls rows, the figure Chromium shows, so the scan too went by the key
    // and not by "Safari" in the name.
    EXPECT_EQ(categoryOf(entries, "Chromium - Safari", "Browsing History")->size, "3项");
    clean(harness, entries);

    const QString profile = home.file("Library/Application Support/Chromium/Default");
    EXPECT_EQ(rows(profile + "/History", "urls"), 0);
    EXPECT_EQ(rows(profile + "/Login Data", "logins"), 0); // the rows, not the database file
    for (const QString& file : safariFiles)
        EXPECT_TRUE(exists(file)) << file.toStdString();
    // Safari's routine is the one that can ask for full disk access, so a prompt here would mean
    // it had been chosen.
    EXPECT_EQ(harness.fullDiskAccessPrompts, 0);
}

// Categories with an empty path must not fall back to the folder of the profile, since deleting
// that would take bookmarks and settings along. The second half calls the removal directly with
// paths it has to refuse.
TEST(BrowserCleanerTest, NothingEverRemovesAProfileFolder)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    writeBundle(home.file("Applications/QQ Browser.app"), "com.tencent.QQBrowser2");
    writeBundle(home.file("Applications/Microsoft Edge.app"), "com.microsoft.edgemac");
    writeChromeProfile(home, "Library/Application Support/QQBrowser2/");
    home.writeFile("Library/Application Support/QQBrowser2/Default/Bookmarks", "keep");
    // Edge gets no profile folder, only this file in its data folder, so removing the entry's
    // folder would mean removing all of Edge's data.
    home.writeFile("Library/Application Support/Microsoft Edge/Local State", "keep");
    // Every path is empty on purpose: these categories are listed for the browser but name no file
    // of their own.
    harness.historyTemp = home.writeFile(
        "HistoryTemp.plist",
        PropertyList::toXml(QVariantMap{{"QQ Browser", QVariantMap{{"Caches", ""}, {"Form Values", ""}, {"Bookmarks", ""}}},
                                        {"Microsoft Edge", QVariantMap{{"Form Values", ""}, {"Session", ""}}}}));

    clean(harness, scan(harness));
    EXPECT_TRUE(exists(home.file("Library/Application Support/QQBrowser2/Default/Bookmarks")));
    EXPECT_TRUE(exists(home.file("Library/Application Support/QQBrowser2/Default/History")));
    EXPECT_TRUE(exists(home.file("Library/Application Support/Microsoft Edge/Local State")));

    // The removal itself refuses the profile folder, a folder holding it, and anything outside the
    // user's folder.
    BrowserCleaner cleaner(harness.services());
    const QString profile = home.file("Library/Application Support/QQBrowser2/Default");
    // A sibling of the home folder, so it is really outside. It carries the home's own name, so
    // homes with different names do not share it: /tmp/abc gives /tmp/outside-abc.
    const QString outside = QFileInfo(home.path()).absolutePath() + "/outside-" + QFileInfo(home.path()).fileName();
    QDir().mkpath(outside);
    // Each row pairs a path with the profile to protect, empty where there is none. The fourth
    // path climbs from Default to QQBrowser2 and on to its parent, then comes back down to
    // QQBrowser2/Default, so it is the profile again and only shows after the dots are resolved.
    const struct {
        QString path;
        QString profile;
    } refused[] = {
        {profile, profile},
        {profile + "/", profile},
        {home.file("Library/Application Support/QQBrowser2"), profile},
        {profile + "/../../QQBrowser2/Default", profile},
        {outside, QString()},
        {home.path(), QString()},
        {"relative/path", QString()},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(cleaner.deleteFileWithPath(BrowserListedItem{c.path}, c.profile)) << c.path.toStdString();
    }
    // A false result alone would not show that nothing was deleted, so the folders themselves are
    // checked.
    EXPECT_TRUE(exists(profile));
    EXPECT_TRUE(exists(outside));
    // Lies beside the temporary home and not in it, so it has to be removed here.
    QDir(outside).removeRecursively();
}

// The refusal has to come before the question: a user's yes must not be able to widen the removal
// beyond the home folder.
TEST(BrowserCleanerTest, NothingOutsideTheUsersFolderIsEverPutToTheUser)
{
    // A user who would confirm every removal asked about.
    BrowserHarness harness(true, {0, 0, 0, 0});
    const TempHome& home = harness.home();
    const QString outside = QFileInfo(home.path()).absolutePath() + "/outside-" + QFileInfo(home.path()).fileName();
    const QString file = TempHome::writeFileAt(outside + "/Cookies", "cookies");
    TempHome::writeFileAt(outside + "/Cache/data_0", "cache");
    BrowserCleaner cleaner(harness.services());
    // The last path begins with the home folder and leaves it through "..", ending at the same
    // Cookies file as the first. A plain comparison of the beginning of the path would let it
    // through.
    for (const QString& path : {file, outside + "/Cache", home.path() + "/../" + QFileInfo(outside).fileName() + "/Cookies"})
        EXPECT_FALSE(cleaner.deleteFileWithPath(BrowserListedItem{path})) << path.toStdString();
    // The prepared answers stay unused, which shows that refusal did not depend on what the user
    // would say.
    EXPECT_TRUE(harness.alerts.requests().isEmpty());
    EXPECT_TRUE(exists(file));
    EXPECT_TRUE(exists(outside + "/Cache/data_0"));
    QDir(outside).removeRecursively();
}

// Covers links at two places: inside a folder that is deleted, where the link goes and its target
// stays, and in the middle of a path to be deleted, where nothing behind the link may go.
TEST(BrowserCleanerTest, RemovalNeverFollowsALink)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    writeBundle(home.file("Applications/Google Chrome.app"), "com.google.Chrome");
    writeChromeProfile(home, chromeData);
    const QString target = home.writeFile("Documents/precious.txt", "precious");
    home.writeFile("Documents/Folder/inside.txt", "inside");
    QFile::link(target, home.file(chromeData + "Default/Local Storage/leveldb/link-to-file"));
    QFile::link(home.file("Documents/Folder"), home.file(chromeData + "Default/Local Storage/link-to-folder"));
    // The caches folder of the browser leads somewhere else.
    home.writeFile("Elsewhere/Default/Cache/data_0", "elsewhere");
    // Only the parent is created, because "Chrome" itself has to be free for the link.
    home.makeDir("Library/Caches/Google");
    QFile::link(home.file("Elsewhere"), home.file("Library/Caches/Google/Chrome"));

    clean(harness, scan(harness));
    EXPECT_FALSE(exists(home.file(chromeData + "Default/Local Storage")));
    EXPECT_TRUE(exists(target));
    EXPECT_TRUE(exists(home.file("Documents/Folder/inside.txt")));
    // Library/Caches/Google/Chrome/Default/Cache leads here, and its last part is a real folder.
    // Looking for a link only at the end of the path would miss this case.
    EXPECT_TRUE(exists(home.file("Elsewhere/Default/Cache/data_0")));
}

// The same path is not enough for a removal: what lies there must still be what the scan saw, or
// data created in between would be lost.
TEST(BrowserCleanerTest, AnEntryReplacedSinceTheScanStays)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    writeBundle(home.file("Applications/Google Chrome.app"), "com.google.Chrome");
    writeChromeProfile(home, chromeData);
    const BrowerObjList entries = scan(harness);
    // Another folder in its place (made before the old one goes, so it cannot reuse its number).
    const QString storage = home.file(chromeData + "Default/Local Storage");
    ASSERT_TRUE(QDir().rename(storage, storage + " old"));
    home.writeFile(chromeData + "Default/Local Storage/new.log", "written after the scan");
    QDir(storage + " old").removeRecursively();

    clean(harness, entries);
    EXPECT_TRUE(exists(storage + "/new.log"));
    // Was not replaced, so it goes. This shows that the clean ran and that one changed entry does
    // not hold up the others.
    EXPECT_FALSE(exists(home.file(chromeData + "Default/Session Storage")));
}

// A bind mount shows the same device and file numbers as the original, so comparing only those
// would take the entry for unchanged. The mount has to be part of what is compared.
TEST(BrowserCleanerTest, AnEntrySeenThroughAnotherMountSinceTheScanStays)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    writeBundle(home.file("Applications/Google Chrome.app"), "com.google.Chrome");
    writeChromeProfile(home, chromeData);
    const QString kept = home.writeFile(chromeData + "Default/Local Storage/kept.log", "kept");
    const BrowerObjList entries = scan(harness);
    // The profile folder mounted over itself after the scan: what it holds has the same file
    // numbers, on another mount.
    const QByteArray profile = QFile::encodeName(home.file(chromeData + "Default"));
    // Mounting needs privileges that a normal test run lacks, so the test is skipped there and
    // does not fail.
    if (::mount(profile.constData(), profile.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount possible here";
    // The unmount follows at once, before the check, so the file is looked up in the original
    // folder and no mount is left to block removal of the temporary home.
    clean(harness, entries);
    ::umount(profile.constData());
    EXPECT_TRUE(exists(kept));
}

TEST(BrowserCleanerTest, ALockedFileIsUnlockedAndRemoved)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    writeBundle(home.file("Applications/Google Chrome.app"), "com.google.Chrome");
    writeChromeProfile(home, chromeData);
    // Here the cache is a single file, not a folder, so the lock sits on the very path that is
    // removed. An immutable file cannot be deleted until the flag is cleared.
    const QString locked = home.writeFile("Library/Caches/Google/Chrome/Default/Cache", "one file");
    ASSERT_TRUE(setImmutable(locked, true));
    clean(harness, scan(harness));
    // The outcome is stored first so that a file left behind can be unlocked before the check;
    // otherwise the temporary home could not be deleted.
    const bool left = exists(locked);
    if (left)
        setImmutable(locked, false);
    EXPECT_FALSE(left);
}

// Rows must not be deleted under a browser that has its databases open, but categories made of
// plain files are still removed.
TEST(BrowserCleanerTest, TheDatabasesOfABrowserThatStillRunsAreLeftAlone)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    const QString application = writeBundle(home.file("Applications/Google Chrome.app"), "com.google.Chrome");
    writeChromeProfile(home, chromeData);
    home.writeFile(chromeData + "Default/History-journal");
    const BrowerObjList entries = scan(harness);

    // The process is null because the clean only has to match the application to its entry, here
    // by identifier and bundle.
    const BrowserCleaner::Result result =
        clean(harness, entries, {BrowserProcess{RunningApplication("com.google.Chrome", application, "Google Chrome"), nullptr}});
    // The four database categories; Browsing History and Downloads History are counted apart
    // although they share the History file.
    EXPECT_EQ(result.skippedCategories, 4);
    const QString profile = home.file(chromeData + "Default");
    EXPECT_EQ(rows(profile + "/History", "urls"), 3);
    EXPECT_EQ(rows(profile + "/Cookies", "cookies"), 3);
    // The journal belongs to the open database, so it has to stay along with it.
    EXPECT_TRUE(exists(profile + "/History-journal"));
    EXPECT_FALSE(exists(profile + "/Sessions"));
    const BrowerObj* history = categoryOf(entries, "Google Chrome - Default", "Browsing History");
    // The size gives way to the request to close the browser, and the category stays checked
    // because its data is still there.
    EXPECT_EQ(history->size, "请关闭浏览器");
    EXPECT_EQ(history->isSelect, 1);
}

// Firefox keeps bookmarks and history in the same places.sqlite, so that file is emptied table by
// table, while cookies, logins and caches are deleted as files.
TEST(BrowserCleanerTest, FirefoxLosesItsSavedLoginsButKeepsItsKeyAndBookmarks)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    writeBundle(home.file("Applications/Firefox.app"), "org.mozilla.firefox");
    const QString folder = "Library/Application Support/Firefox/Profiles/ab.default-release/";
    const QString profile = home.file(folder);
    makeDatabase(profile + "places.sqlite", firefoxPlaces);
    home.writeFile(folder + "logins.json", firefoxLogins);
    // Holds the same logins as logins.json; leaving it would leave the saved passwords on disk.
    home.writeFile(folder + "logins-backup.json", firefoxLogins);
    home.writeFile(folder + "key4.db", "key");
    home.writeFile(folder + "cookies.sqlite", "cookies");
    home.writeFile(folder + "cache2/entries/A", "a");
    // The capital C matters: cache folders are recognised by lowercase "cache", so this folder has
    // to stay.
    home.writeFile(folder + "Cache-not-lowercase/x", "x");

    clean(harness, scan(harness));
    EXPECT_EQ(namesIn(profile), (QStringList{"Cache-not-lowercase", "key4.db", "places.sqlite"}));
    EXPECT_EQ(rows(profile + "places.sqlite", "moz_historyvisits"), 0);
    EXPECT_EQ(rows(profile + "places.sqlite", "moz_annos"), 0);
    EXPECT_EQ(rows(profile + "places.sqlite", "moz_keywords"), 1);
    // Bookmarks and keywords refer to rows of moz_places, so the table cannot simply be emptied as
    // the visits are.
    EXPECT_EQ(rows(profile + "places.sqlite", "moz_places"), 2);
}

// The answer decides how far the clean gets. With 0 only Safari is left out and Chrome's three
// urls rows go; with 1 the clean ends before Chrome and the rows are still there.
TEST(BrowserCleanerTest, SafarisFolderWithoutWriteAccessAsksForFullDiskAccess)
{
    const struct {
        const char* name;
        int answer;
        bool chromeCleaned;
        bool stopped;
    } cases[] = {
        {"closed: Safari is skipped", 0, true, false},
        {"went to the settings: the clean stops", 1, false, true},
    };
    for (const auto& c : cases) {
        BrowserHarness harness;
        const TempHome& home = harness.home();
        writeBundle(home.file("Applications/Safari.app"), "com.apple.Safari");
        writeBundle(home.file("Applications/Google Chrome.app"), "com.google.Chrome");
        writeChromeProfile(home, chromeData);
        const QString cookies = home.writeFile("Library/Cookies/Cookies.binarycookies", "c");
        harness.writable = false;
        harness.fullDiskAccessAnswer = c.answer;
        BrowerObjList entries = scan(harness);
        ASSERT_EQ(entries.size(), 2) << c.name;
        // Safari first, Chrome after it; Safari itself unchecked.
        std::sort(entries.begin(), entries.end(),
                  [](const BrowerObjPtr& a, const BrowerObjPtr& b) { return a->browserKey > b->browserKey; });
        BrowerObj::clickCheckBox(*entries.first());

        const BrowserCleaner::Result result = clean(harness, entries);
        EXPECT_EQ(harness.fullDiskAccessPrompts, 1) << c.name;
        EXPECT_EQ(result.stopped, c.stopped) << c.name;
        EXPECT_EQ(rows(home.file(chromeData + "Default/History"), "urls"), c.chromeCleaned ? 0 : 3) << c.name;
        EXPECT_TRUE(exists(cookies)) << c.name;
    }
}

// SQLite applies a log or journal found beside a database of the matching name, so these files
// have to go with their database or stay with it.
TEST(BrowserCleanerTest, FirefoxCookiesGoWithTheirLogAndJournal)
{
    const struct {
        const char* name;
        bool replacedSinceTheScan;
        QStringList left;
    } cases[] = {
        {"the database and what would be replayed into it go", false, {"places.sqlite"}},
        // Another database in its place: its log and journal are its own, and it keeps them.
        {"a database replaced since the scan keeps its own",
         true,
         {"cookies.sqlite", "cookies.sqlite-journal", "cookies.sqlite-shm", "cookies.sqlite-wal", "places.sqlite"}},
    };
    for (const auto& c : cases) {
        BrowserHarness harness;
        const TempHome& home = harness.home();
        writeBundle(home.file("Applications/Firefox.app"), "org.mozilla.firefox");
        const QString folder = "Library/Application Support/Firefox/Profiles/ab.default-release/";
        const QString profile = home.file(folder);
        makeDatabase(profile + "places.sqlite", firefoxPlaces);
        // The Chrome tables do not matter here: Firefox's cookies are sized and removed as a file,
        // not counted by rows.
        makeDatabase(profile + "cookies.sqlite", chromeCookies);
        const BrowerObjList entries = scan(harness);
        ASSERT_EQ(entries.size(), 1) << c.name;
        // Only Cookies stays checked, so any other change in the folder would be a mistake, and
        // places.sqlite is expected in both cases.
        for (const BrowerObjPtr& category : entries.first()->chrArr)
            category->isSelect = category->name == "Cookies" ? 1 : 0;
        if (c.replacedSinceTheScan) {
            // The old file is kept under another name until the new one exists, so the new one
            // cannot get the same file number.
            ASSERT_TRUE(QFile::rename(profile + "cookies.sqlite", profile + "cookies.old"));
            makeDatabase(profile + "cookies.sqlite", chromeCookies);
            QFile::remove(profile + "cookies.old");
        }
        // What a browser killed during a write leaves beside its database.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            home.writeFile(folder + "cookies.sqlite" + suffix, QByteArray(4096, 'j'));

        clean(harness, entries);
        EXPECT_EQ(namesIn(profile), c.left) << c.name;
        EXPECT_EQ(categoryOf(entries, entries.first()->name, "Cookies")->size, "0 byte") << c.name;
    }
}
