// What the scan shows for each category: counts by browser key, sizes of the data paths, refused
// and failed counts.

#include "support/BrowserHarness.h"

#include "RightView/Brower/Tool/BrowserCounter.h"
#include "RightView/Brower/Tool/BrowserScanner.h"
#include "support/BundleFixture.h"
#include "support/SystemBackends.h"

using namespace BrowserFixtures;

namespace {

// name → (size text, state) of every category of the entry.
QMap<QString, std::pair<QString, int>> shown(const BrowerObj& entry)
{
    // A map sorts by name, so comparisons do not depend on the order of the categories.
    QMap<QString, std::pair<QString, int>> sizes;
    for (const BrowerObjPtr& category : entry.chrArr)
        sizes.insert(category->name, {category->size, category->isSelect});
    return sizes;
}

// Returns a borrowed pointer that is valid while the list holds the entry, or null when the name
// is missing; tests assert on it before use.
const BrowerObj* entryNamed(const BrowerObjList& entries, const QString& name)
{
    for (const BrowerObjPtr& entry : entries) {
        if (entry->name == name)
            return entry.get();
    }
    return nullptr;
}

// A Chrome profile "Default" named Work with every database, 2 KiB of sessions and 1023 bytes of cache.
void writeChromeProfile(const TempHome& home, const QString& dataFolder)
{
    // Unlike its namesake in the cleaner's tests, this helper takes the data folder without a
    // closing slash.
    const QString profile = home.file(dataFolder + "/Default");
    makeDatabase(profile + "/History", chromeHistory);
    makeDatabase(profile + "/Cookies", chromeCookies);
    makeDatabase(profile + "/Login Data", chromeLogins);
    home.writeFile(dataFolder + "/Default/Sessions/Session_1", QByteArray(2048, 's'));
}

// Templates of the program's own for Safari and Opera, inside the fixture home.
QString writeTemplates(BrowserHarness& harness)
{
    // Starts from the harness's templates and replaces only Safari and Opera, so the other
    // browsers keep theirs.
    QVariantMap all = BrowserScanner::readHistoryTemp(harness.historyTemp);
    const QString home = harness.home().path();
    // Paths are absolute and below the test's home, so nothing of the real user is read. The empty
    // ones keep the category listed without naming a file for it.
    all.insert("Safari", QVariantMap{{"Browsing History", home + "/Library/Safari/History.db"},
                                     {"Downloads History", ""},
                                     {"Cookies", ""},
                                     {"Caches", home + "/Library/Caches/"},
                                     {"Local Storage", home + "/Library/Safari/LocalStorage"},
                                     {"Session", home + "/Library/Safari/Sessions"}});
    const QString opera = home + "/Library/Application Support/com.operasoftware.Opera/";
    all.insert("Opera", QVariantMap{{"Browsing History", opera + "History"},
                                    {"Downloads History", opera + "History"},
                                    {"Save Password", opera + "Login Data"},
                                    {"Cookies", opera + "Cookies"},
                                    {"Caches", home + "/Library/Caches/com.operasoftware.Opera"},
                                    {"Session", opera + "Sessions"}});
    // Returns the path of the new file, which takes effect only once the caller stores it in
    // harness.historyTemp ahead of the scan.
    return harness.home().writeFile("HistoryTemp.plist", PropertyList::toXml(all));
}

} // namespace

// Two browsers with the same profile data side by side, so that differences in the result come
// from the browser key alone.
TEST(BrowserCounterTest, ChromeFamilyCountsByBrowserKey)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    writeBundle(home.file("Applications/Google Chrome.app"), "com.google.Chrome");
    writeBundle(home.file("Applications/Chromium.app"), "org.chromium.Chromium");
    writeChromeProfile(home, "Library/Application Support/Google/Chrome");
    writeChromeProfile(home, "Library/Application Support/Chromium");
    home.writeFile("Library/Caches/Google/Chrome/Default/Cache/data_0", QByteArray(1023, 'c'));

    const BrowerObjList entries = BrowserScanner(harness.services()).getBrowserArr().browserArr;
    const BrowerObj* chrome = entryNamed(entries, "Google Chrome - Default");
    const BrowerObj* chromium = entryNamed(entries, "Chromium - Default");
    ASSERT_TRUE(chrome && chromium);
    using Shown = std::pair<QString, int>;
    // Chrome's history counts four visits. Sizes change unit at 1024: 1023 stays "1023 byte",
    // while 2048 becomes "2.00 KB". The storage folders do not exist here, which gives "0 byte"
    // but leaves them checked.
    EXPECT_EQ(shown(*chrome), (QMap<QString, Shown>{{"Browsing History", {"4项", 1}},
                                                    {"Downloads History", {"2项", 1}},
                                                    {"Cookies", {"3项", 1}},
                                                    {"Save Password", {"2项", 1}},
                                                    {"Session", {"2.00 KB", 1}},
                                                    {"Caches", {"1023 byte", 1}},
                                                    {"Session Storage", {"0 byte", 1}},
                                                    {"Local Storage", {"0 byte", 1}}}));
    // Chromium counts pages (urls), not visits, and has no cache here.
    EXPECT_EQ(shown(*chromium).value("Browsing History"), Shown("3项", 1));
    // Chrome's 1023 bytes must not be credited to Chromium, which has the same profile folder name
    // "Default".
    EXPECT_EQ(shown(*chromium).value("Caches"), Shown("0 byte", 1));
    // The entry's own state is 1 because all its categories are checked.
    EXPECT_EQ(chrome->isSelect, 1);
}

TEST(BrowserCounterTest, NoCategoryTotalsTheProfileFolder)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    writeBundle(home.file("Applications/QQ Browser.app"), "com.tencent.QQBrowser2");
    writeBundle(home.file("Applications/Microsoft Edge.app"), "com.microsoft.edgemac");
    // QQ Browser's profile, and an Edge data folder without profiles (the fallback entry's
    // profile folder is the whole data folder), both holding megabytes of other data.
    writeChromeProfile(home, "Library/Application Support/QQBrowser2");
    // One MiB in the profile folder, so a category that summed the whole folder would stand out at
    // once against the 100 and 200 bytes of cache.
    home.writeFile("Library/Application Support/QQBrowser2/Default/Bookmarks", QByteArray(1 << 20, 'b'));
    home.writeFile("Library/Application Support/Microsoft Edge/Local State", QByteArray(1 << 20, 'e'));
    home.writeFile("Library/Caches/QQBrowser2/data_0", QByteArray(100, 'q'));
    home.writeFile("Library/Caches/Microsoft Edge/Microsoft Edge/Cache/data_0", QByteArray(200, 'e'));
    // With empty paths, Caches still gets its size from the browser's cache folder, while the
    // other categories have nothing to measure.
    harness.historyTemp = home.writeFile(
        "HistoryTemp.plist",
        PropertyList::toXml(QVariantMap{{"QQ Browser", QVariantMap{{"Caches", ""}, {"Form Values", ""}, {"Bookmarks", ""}}},
                                        {"Microsoft Edge", QVariantMap{{"Caches", ""}, {"Form Values", ""}}}}));

    const BrowerObjList entries = BrowserScanner(harness.services()).getBrowserArr().browserArr;
    const BrowerObj* qq = entryNamed(entries, "QQ Browser - Default");
    const BrowerObj* edge = entryNamed(entries, "Microsoft Edge - alice/Default");
    ASSERT_TRUE(qq && edge);
    using Shown = std::pair<QString, int>;
    // Categories without data of their own show an empty text, not "0 byte", and still start out
    // checked.
    EXPECT_EQ(shown(*qq), (QMap<QString, Shown>{{"Caches", {"100 byte", 1}}, {"Form Values", {"", 1}}, {"Bookmarks", {"", 1}}}));
    EXPECT_EQ(shown(*edge), (QMap<QString, Shown>{{"Caches", {"200 byte", 1}}, {"Form Values", {"", 1}}}));
}

TEST(BrowserCounterTest, FirefoxCountsItsSavedLoginsAndSizesItsFiles)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    writeBundle(home.file("Applications/Firefox.app"), "org.mozilla.firefox");
    const QString profile = "Library/Application Support/Firefox/Profiles/ab.default-release/";
    makeDatabase(home.file(profile + "places.sqlite"), firefoxPlaces);
    home.writeFile(profile + "logins.json", firefoxLogins);
    // The key file belongs to no category, so its 4096 bytes may not show up in any size.
    home.writeFile(profile + "key4.db", QByteArray(4096, 'k'));
    home.writeFile(profile + "cookies.sqlite", QByteArray(1024, 'c'));
    home.writeFile(profile + "sessionstore.js", QByteArray(10, 's'));
    // This and the shader cache below make up Caches: 512 + 512 = 1024 bytes, shown as "1.00 KB".
    // The 9999 bytes of the capitalised folder would lift the total to 11023, so they are visibly
    // left out.
    home.writeFile(profile + "cache2/entries/A", QByteArray(512, 'a'));
    home.writeFile(profile + "shader-cache/0.bin", QByteArray(512, 'b'));
    home.writeFile(profile + "Cache-not-lowercase/x", QByteArray(9999, 'x'));
    QVariantMap all = BrowserScanner::readHistoryTemp(harness.historyTemp);
    // toMap() returns a copy, so the changed map has to be put back into the whole one before it
    // is written.
    QVariantMap firefox = all.value("Firefox").toMap();
    firefox.insert("Bookmarks", "");
    all.insert("Firefox", firefox);
    harness.historyTemp = home.writeFile("HistoryTemp.plist", PropertyList::toXml(all));

    const BrowerObjList entries = BrowserScanner(harness.services()).getBrowserArr().browserArr;
    const BrowerObj* entry = entryNamed(entries, "Firefox - alice/ab.default-release");
    ASSERT_TRUE(entry);
    using Shown = std::pair<QString, int>;
    // Logins are counted from logins.json, but cookies.sqlite is only measured as a file, so
    // Cookies shows a size where Chrome shows a count.
    EXPECT_EQ(shown(*entry), (QMap<QString, Shown>{{"Browsing History", {"3项", 1}},
                                                   {"Downloads History", {"1项", 1}},
                                                   {"Save Password", {"2项", 1}},
                                                   {"Cookies", {"1.00 KB", 1}},
                                                   {"Session", {"10 byte", 1}},
                                                   {"Caches", {"1.00 KB", 1}},
                                                   {"Bookmarks", {"0项", 1}}}));
}

TEST(BrowserCounterTest, ARefusedCountIsShownAsSuchAndLeftUnchecked)
{
    // Answer 1 refuses. There are four because each kind of data is asked about separately,
    // downloads and browsing history too, although both are in the History file.
    BrowserHarness harness(false, {1, 1, 1, 1});
    const TempHome& home = harness.home();
    writeBundle(home.file("Applications/Google Chrome.app"), "com.google.Chrome");
    writeChromeProfile(home, "Library/Application Support/Google/Chrome");

    const BrowerObjList entries = BrowserScanner(harness.services()).getBrowserArr().browserArr;
    ASSERT_EQ(entries.size(), 1);
    const BrowerObj& chrome = *entries.first();
    using Shown = std::pair<QString, int>;
    const QMap<QString, Shown> sizes = shown(chrome);
    // A refused count shows the text for "not authorised" and is unchecked, so data the user did
    // not open up is not chosen for cleaning.
    for (const char* key : {"Browsing History", "Downloads History", "Cookies", "Save Password"})
        EXPECT_EQ(sizes.value(key), Shown("未授权", 0)) << key;
    EXPECT_EQ(sizes.value("Session"), Shown("2.00 KB", 1));
    // State 2 is partly checked: four categories were refused, while those made of plain files
    // stay chosen.
    EXPECT_EQ(chrome.isSelect, 2);
    // One question per kind of data, with the browser's name.
    ASSERT_EQ(harness.alerts.requests().size(), 4);
    QStringList titles;
    for (const AlertRequest& request : harness.alerts.requests())
        titles.append(request.messageText);
    // Sorted because the order in which the questions come is not part of what is tested.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"允许访问 Google Chrome Cookies？", "允许访问 Google Chrome 下载历史？",
                                   "允许访问 Google Chrome 保存的密码？", "允许访问 Google Chrome 浏览历史？"}));
}

TEST(BrowserCounterTest, SafariAddsTheClosedTabsOnlyToARealCount)
{
    // The closed tabs file is present in every case but may only raise a number. Without a
    // database, or after a refusal, the category shows a message, and that has to stay as it is.
    const struct {
        const char* name;
        bool database;
        bool allowed;
        const char* expected;
    } cases[] = {
        {"counted", true, true, "4项"},
        {"no database", false, true, "请关闭浏览器"},
        {"refused", true, false, "未授权"},
    };
    for (const auto& c : cases) {
        // Just one answer is prepared, for the question about the browsing history.
        BrowserHarness harness(false, {c.allowed ? 0 : 1});
        const TempHome& home = harness.home();
        harness.historyTemp = writeTemplates(harness);
        writeBundle(home.file("Applications/Safari.app"), "com.apple.Safari");
        if (c.database)
            makeDatabase(home.file("Library/Safari/History.db"), safariHistory);
        home.writeFile("Library/Safari/RecentlyClosedTabs.plist", "tabs");
        // Stores the permission for downloads in advance, so that category raises no question of
        // its own and the single answer goes to the history.
        harness.deleter.defaults.setObject(ToGetDB::authKeyForDataType(ToGetDB::Downloads), true);

        const BrowerObjList entries = BrowserScanner(harness.services()).getBrowserArr().browserArr;
        ASSERT_EQ(entries.size(), 1) << c.name;
        EXPECT_EQ(shown(*entries.first()).value("Browsing History").first, c.expected) << c.name;
    }
}

TEST(BrowserCounterTest, SafariDownloadsAreCountedOnlyFromTheExpectedShape)
{
    // Only a list under "DownloadHistory" is counted. The string "three" and a bare list of three
    // numbers both give zero, so neither a text's length nor a wrong outer shape is taken for a
    // count.
    const struct {
        const char* name;
        QVariant plist;
        const char* expected;
    } cases[] = {
        {"a list of downloads", QVariantMap{{"DownloadHistory", QVariantList{QVariantMap{}, QVariantMap{}}}}, "2项"},
        {"not a list", QVariantMap{{"DownloadHistory", "three"}}, "0项"},
        {"not a dictionary", QVariantList{1, 2, 3}, "0项"},
        {"no file", QVariant(), "0项"},
    };
    for (const auto& c : cases) {
        BrowserHarness harness;
        const TempHome& home = harness.home();
        harness.historyTemp = writeTemplates(harness);
        writeBundle(home.file("Applications/Safari.app"), "com.apple.Safari");
        home.makeDir("Library/Safari");
        // The invalid value of the last case means that no file is written at all.
        if (c.plist.isValid())
            PropertyList::writeFile(home.file("Library/Safari/Downloads.plist"), c.plist);
        const BrowerObjList entries = BrowserScanner(harness.services()).getBrowserArr().browserArr;
        ASSERT_EQ(entries.size(), 1) << c.name;
        EXPECT_EQ(shown(*entries.first()).value("Downloads History").first, c.expected) << c.name;
    }
}

TEST(BrowserCounterTest, OperaCountsItsSavedLogins)
{
    BrowserHarness harness;
    const TempHome& home = harness.home();
    harness.historyTemp = writeTemplates(harness);
    writeBundle(home.file("Applications/Opera.app"), "com.operasoftware.Opera");
    const QString opera = "Library/Application Support/com.operasoftware.Opera/";
    makeDatabase(home.file(opera + "History"), chromeHistory);
    makeDatabase(home.file(opera + "Login Data"), chromeLogins);
    const BrowerObjList entries = BrowserScanner(harness.services()).getBrowserArr().browserArr;
    ASSERT_EQ(entries.size(), 1);
    // Opera's entry carries the browser's name alone, without a profile part such as " - Default".
    EXPECT_EQ(entries.first()->name, "Opera");
    const auto sizes = shown(*entries.first());
    EXPECT_EQ(sizes.value("Save Password").first, "2项");
    // The same fixture gives Chrome 4; Opera counts pages as Chromium does and gets 3.
    EXPECT_EQ(sizes.value("Browsing History").first, "3项");
}

TEST(BrowserCounterTest, SizesCountWhatIsThereWithoutFollowingLinks)
{
    TempHome home;
    const QString file = home.writeFile("a/file", QByteArray(100, 'f'));
    home.writeFile("a/folder/one", QByteArray(10, '1'));
    home.writeFile("a/folder/deeper/two", QByteArray(20, '2'));
    const QString outside = home.writeFile("outside/big", QByteArray(5000, 'o'));
    // QFile::link creates its second argument as a link to the first. The target holds 5000 bytes,
    // so following it would be plain in the sums.
    QFile::link(outside, home.file("a/folder/link-to-file"));
    QFile::link(home.file("outside"), home.file("a/link-to-folder"));
    QFile::link(file, home.file("a/link-to-file"));
    // The size of a symbolic link is the length of the path stored in it, in bytes and not in
    // characters, hence the UTF-8 conversion.
    const qint64 linkSize = QFileInfo(home.file("a/folder/link-to-file")).symLinkTarget().toUtf8().size();
    BrowserCleanerServices services;
    // Measuring needs only access to files, so the other services keep their defaults.
    services.files = &systemFiles();
    const BrowserCounter counter(services);

    EXPECT_EQ(counter.fileSizeWithPath(file), 100);
    // The two files give 10 + 20 = 30 bytes, at different depths, and the link adds only its own
    // length.
    EXPECT_EQ(counter.fileSizeWithPath(home.file("a/folder")), 30 + linkSize);
    EXPECT_EQ(counter.fileSizeWithPath(home.file("missing")), 0);
    // Asked for directly, a link to a folder counts as nothing, whereas the link to a file below
    // counts with its own length and not the 100 bytes of its target.
    EXPECT_EQ(counter.fileSizeWithPath(home.file("a/link-to-folder")), 0);
    EXPECT_EQ(counter.fileSizeWithPath(home.file("a/link-to-file")), file.toUtf8().size());
    EXPECT_EQ(BrowserCounter::itemCount(12), "12项");
    // A path of blanks names no folder and has to give an empty list.
    EXPECT_EQ(BrowserCounter::getAllFileWithPath(" "), QStringList());
}
