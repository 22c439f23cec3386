/*
 * Runs the related-file search on small home folders built on disk and compares the paths it
 * returns. A test writes bundles and loose files first, then hands the scanner the bundle's path
 * and the search folders of that same home, because the search reads what is on disk at the time
 * of the call. The result is an optional list of records with the bundle in front, and the fixture
 * turns the records into paths relative to the home. Further tests call the record builders and
 * the size counting directly, without a search.
 */
#include "Platform/FileOperations.h"
#include "Public/CommUti.h"
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"
#include "UninstallFixture.h"

#include "support/QtPrinters.h"
#include "support/SystemBackends.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A null argument leaves its key out of the dictionary, while an empty string stores the key with
// an empty value. The tests depend on the difference: info("X", nullptr) and info("X", "") are two
// separate cases.
QVariantMap info(const char* name, const char* identifier)
{
    QVariantMap map;
    if (name)
        map.insert(QStringLiteral("CFBundleName"), QString::fromUtf8(name));
    if (identifier)
        map.insert(QStringLiteral("CFBundleIdentifier"), QString::fromUtf8(identifier));
    return map;
}

} // namespace

// The bundle is named "Foo Bar" with the identifier "id.foobar", and the table sets near misses
// beside real matches. Matching takes the whole entry name, not a part of it, and ignores case.
TEST(RelatedAppFilesScannerTest, FindsEntriesThatEqualTheNameOrIdentifierInEveryFolderOfTheSearch)
{
    TempHome home;
    const QString app = writeApp(home, "Applications/Foo Bar.app", info("Foo Bar", "id.foobar"));
    struct Entry {
        const char* path;
        bool folder;
        bool found;
    };
    // The name matches with its space and without it, so "Foo Bar" finds both "foo bar" and
    // "FooBar.log", but a hyphen is not dropped and "Foo-Bar" stays out. An ending counts only
    // when it is one the search knows for that folder: "id.foobar.plist" is found in Preferences,
    // while "id.foobar.agent" and "id.foobar.cache.old" in Caches are not. In Growl/Tickets the
    // bare identifier finds nothing, but the name with its ticket ending does.
    const Entry entries[] = {
        {"Library/Preferences/id.foobar.plist", false, true},
        {"Library/Caches/id.foobar", true, true},
        {"Library/Logs/FooBar.log", false, true},
        {"Library/Application Support/Foo Bar", true, true},
        {"Users/Shared/foo bar", true, true},
        {"Downloads/Foo Bar", true, true},
        {"Library/Saved Application State/id.foobar.savedState", true, true},
        {"Library/Containers/ID.FOOBAR", true, true},
        {"Library/LaunchAgents/id.foobar.plist", false, true},
        {"Library/Application Scripts/id.foobar", true, true},
        {"Library/Application Support/CrashReporter/FooBar.plist", false, true},
        {"Library/Application Support/Growl/Tickets/Foo Bar.growlTicket", false, true},
        {"Library/Caches/foobar.cache", false, true},
        {"Library/Application Support/Foo-Bar", true, false},
        {"Library/Caches/id.foobar.agent", false, false},
        {"Library/Caches/xid.foobar", false, false},
        {"Library/Caches/id.foobar.cache.old", false, false},
        {"Library/Preferences/ByHost/id.foobar.plist", false, false}, // not directly in a searched folder
        {"Library/Group Containers/id.foobar", true, false},          // not a searched folder
        {"Library/Application Support/Growl/Tickets/id.foobar", false, false},
    };
    QStringList expected;
    for (const Entry& entry : entries) {
        // A folder entry comes into being through a file inside it. The expected path stays the
        // folder itself, since the search reports the matching entry and not its contents.
        home.writeFile(QString::fromUtf8(entry.path) + (entry.folder ? "/data" : ""), "x");
        if (entry.found)
            expected.append(QString::fromUtf8(entry.path));
    }

    const std::optional<YbAppItemList> files = RelatedAppFilesScanner::relatedFilesToApplicationAtPath(systemFiles(), app, foldersIn(home));
    ASSERT_TRUE(files);
    const QStringList paths = relativePaths(*files, home);
    // first() on an empty QStringList is not allowed, so the test has to stop here when nothing
    // came back.
    ASSERT_FALSE(paths.isEmpty());
    EXPECT_EQ(paths.first(), "Applications/Foo Bar.app");
    // Only the bundle's place at the front is fixed. The others are compared sorted, so the order
    // in which folders are searched may change without breaking this test.
    EXPECT_EQ(sorted(paths.mid(1)), sorted(expected));
    EXPECT_EQ(RelatedFilesFolders::platformFolders().folderSet().size(), 11);
}

// Tool.app lies directly in Contents/MacOS and gets a record of its own, followed by the files
// related to it. The extension, the service and the deeper Other.app get no record; their
// identifiers merely widen the search made for the main bundle.
TEST(RelatedAppFilesScannerTest, NestedApplicationsComeRightAfterTheBundleAndKeepWhatTheyShare)
{
    TempHome home;
    const QString app = writeApp(home, "Applications/Main.app", info("Main", "com.ex.main"));
    writeApp(home, "Applications/Main.app/Contents/MacOS/Tool.app", info("Tool", "com.ex.tool"));
    writeApp(home, "Applications/Main.app/Contents/PlugIns/Share.appex", info("Share", "com.ex.share"));
    // This one has an identifier but no name, and its log is still found, so an embedded
    // identifier is enough by itself.
    writeApp(home, "Applications/Main.app/Contents/XPCServices/Svc.xpc", info(nullptr, "com.ex.svc"));
    writeApp(home, "Applications/Main.app/Contents/MacOS/Deep/Other.app", info("Other", "com.ex.other"));
    // A plain executable beside Tool.app must not be taken for a nested application.
    home.writeFile("Applications/Main.app/Contents/MacOS/Main", QByteArray(1000, 'm'));
    home.writeFile("Library/Preferences/com.ex.tool.plist", "t");
    home.writeFile("Library/Preferences/com.ex.main.plist", "m");
    home.writeFile("Library/Caches/com.ex.share/data", "s");
    home.writeFile("Library/Logs/com.ex.svc.log", "l");
    home.writeFile("Library/Caches/com.ex.other", "o"); // found through the embedded identifiers

    const std::optional<YbAppItemList> files = RelatedAppFilesScanner::relatedFilesToApplicationAtPath(systemFiles(), app, foldersIn(home));
    ASSERT_TRUE(files);
    const QStringList paths = relativePaths(*files, home);
    ASSERT_GE(paths.size(), 3);
    // Tool's preference file also matches an embedded identifier of Main, yet it appears once, at
    // index 2, and not again among the four paths that follow. The nested application's claim
    // comes first.
    EXPECT_EQ(paths.mid(0, 3), (QStringList{"Applications/Main.app", "Applications/Main.app/Contents/MacOS/Tool.app",
                                            "Library/Preferences/com.ex.tool.plist"}));
    EXPECT_EQ(sorted(paths.mid(3)), (QStringList{"Library/Caches/com.ex.other", "Library/Caches/com.ex.share",
                                                 "Library/Logs/com.ex.svc.log", "Library/Preferences/com.ex.main.plist"}));
    EXPECT_EQ(files->at(1)->name, "Tool");
    EXPECT_EQ(files->at(1)->bundleID, "com.ex.tool");
    // The bundle's own identifier, com.ex.main, is not part of the set; only those of the bundles
    // inside it are, at whatever depth they were written here.
    EXPECT_EQ(EmbeddedBundleIdentifiers(app),
              (QSet<QString>{"com.ex.tool", "com.ex.share", "com.ex.svc", "com.ex.other"}));
}

// The files id.x, Exe and X exist in each case, so an absent path means that the search was not
// made, not that there was nothing to find.
TEST(RelatedAppFilesScannerTest, WithoutANameKeyOrAUsableIdentifierOnlyTheBundleAndItsNestedAppsAreListed)
{
    struct Case {
        QVariantMap info;
        QStringList expected;
    };
    const QVariantMap executableOnly{{"CFBundleExecutable", "Exe"}, {"CFBundleIdentifier", "id.x"}};
    // Both halves are needed. With an identifier but no name, even Library/Caches/id.x is left
    // out; with a name but a blank, empty or absent identifier, Library/Caches/X is left out. In
    // the last case the executable's name stands in for the absent name, so Exe and id.x are both
    // found.
    const Case cases[] = {
        {info(nullptr, "id.x"), {"Applications/X.app", "Applications/X.app/Contents/MacOS/N.app"}},
        {info("X", " "), {"Applications/X.app", "Applications/X.app/Contents/MacOS/N.app"}},
        {info("X", ""), {"Applications/X.app", "Applications/X.app/Contents/MacOS/N.app"}},
        {info("X", nullptr), {"Applications/X.app", "Applications/X.app/Contents/MacOS/N.app"}},
        {executableOnly, {"Applications/X.app", "Applications/X.app/Contents/MacOS/N.app", "Library/Caches/Exe",
                          "Library/Caches/id.x"}},
    };
    for (const Case& c : cases) {
        TempHome home;
        const QString app = writeApp(home, "Applications/X.app", c.info);
        // The empty dictionary means that N.app has no Info.plist at all, and it still has to be
        // listed as a nested application.
        writeApp(home, "Applications/X.app/Contents/MacOS/N.app", {});
        home.writeFile("Library/Caches/id.x", "i");
        home.writeFile("Library/Caches/Exe", "e");
        home.writeFile("Library/Caches/X", "n");
        const std::optional<YbAppItemList> files =
            RelatedAppFilesScanner::relatedFilesToApplicationAtPath(systemFiles(), app, foldersIn(home));
        ASSERT_TRUE(files);
        // c refers into the array, so the pointer difference is the index of the failing case.
        EXPECT_EQ(sorted(relativePaths(*files, home)), sorted(c.expected)) << (&c - cases);
    }
    // An empty path gives no list at all, which a caller can tell apart from a list without
    // related files.
    EXPECT_FALSE(RelatedAppFilesScanner::relatedFilesToApplicationAtPath(systemFiles(), QString()));
}

TEST(RelatedAppFilesScannerTest, ANameOrIdentifierNeverSelectsTheSearchedFolderItsParentOrAnotherFolder)
{
    struct Case {
        const char* name;
        const char* identifier;
        QStringList expected; // besides the bundle
    };
    // Spaces matter here because the name is also tried without them: ". ." turns into ".." and
    // three blanks turn into an empty key.
    const Case cases[] = {
        {".", "id.y", {"Library/Caches/id.y"}},
        {"..", "id.y", {"Library/Caches/id.y"}},
        {". .", "id.y", {"Library/Caches/id.y"}},
        {"   ", "id.y", {"Library/Caches/id.y"}},
        {"../Preferences", "id.y", {"Library/Caches/id.y"}},
        {"Safe", "..", {"Library/Caches/Safe"}},
        {"Safe", ".", {"Library/Caches/Safe"}},
    };
    for (const Case& c : cases) {
        TempHome home;
        const QString app = writeApp(home, "Applications/Y.app", info(c.name, c.identifier));
        home.writeFile("Library/Caches/id.y", "i");
        home.writeFile("Library/Caches/Safe", "s");
        // What a dot key would select through its suffixes.
        home.writeFile("Library/Caches/.cache", "c");
        // An empty key followed by ".plist" would hit this file, just as "." followed by ".log"
        // would hit "..log" below.
        home.writeFile("Library/Preferences/.plist", "p");
        home.writeFile("Library/Logs/..log", "l");
        home.writeFile("Library/Preferences/id.z.plist", "z");
        const std::optional<YbAppItemList> files =
            RelatedAppFilesScanner::relatedFilesToApplicationAtPath(systemFiles(), app, foldersIn(home));
        ASSERT_TRUE(files);
        EXPECT_EQ(relativePaths(*files, home), QStringList{"Applications/Y.app"} + c.expected) << c.name << c.identifier;
    }

    TempHome home;
    home.writeFile("Library/Caches/.cache", "c");
    YbAppItemList list;
    // The helper has to refuse these keys itself. Under Library/Caches, "" and "." name the folder
    // and ".." names Library; these exist, so a mere test for existence would add them to the
    // list.
    for (const char* key : {"", ".", "..", ". .", "a/b", "Caches/.."})
        AddPathIfExists(systemFiles(), list, home.file("Library/Caches"), QString::fromUtf8(key));
    EXPECT_TRUE(list.isEmpty());
}

// The record's name comes from the file name, "Tool Kit", and not from the CFBundleName "Ignored".
// Only the real bundle loses its ".app"; a plain file and a missing path keep theirs.
TEST(RelatedAppFilesScannerTest, RecordsNameTheBundleAndReadItsInfo)
{
    TempHome home;
    QVariantMap appInfo = info("Ignored", "com.apple.Tool");
    appInfo.insert("CFBundleShortVersionString", "2.4");
    const QString app = writeApp(home, "Applications/Tool Kit.app", appInfo);
    const QString file = home.writeFile("Downloads/notes.app", "n");
    const QString missing = home.file("Applications/Gone.app");

    const YbAppItemPtr record = RelatedAppFilesScanner::getAppItemWithFilePath(systemFiles(), app, 1);
    EXPECT_EQ(record->name, "Tool Kit");
    EXPECT_EQ(record->path, app);
    EXPECT_EQ(record->bundleID, "com.apple.Tool");
    EXPECT_EQ(record->bundleVersion, "2.4");
    EXPECT_TRUE(record->isSystemApp);
    EXPECT_EQ(record->isSystemAppStr, "YES");
    EXPECT_EQ(record->size(), "");

    EXPECT_EQ(RelatedAppFilesScanner::constructItem(systemFiles(), file, 0)->name, "notes.app");
    // constructItem leaves the placeholder "0KB", whereas aConstructItem measures. The file's
    // single byte is about 0.001 KB and so reads "0.00 KB".
    EXPECT_EQ(RelatedAppFilesScanner::constructItem(systemFiles(), file, 0)->size(), "0KB");
    EXPECT_EQ(RelatedAppFilesScanner::constructItem(systemFiles(), missing, 0)->name, "Gone.app");
    EXPECT_EQ(RelatedAppFilesScanner::constructItem(systemFiles(), missing, 0)->isSystemAppStr, "NO");
    EXPECT_EQ(RelatedAppFilesScanner::aConstructItem(systemFiles(), file, 0)->size(), "0.00 KB");
    EXPECT_EQ(RelatedAppFilesScanner::getFileSizeItem(missing), "0.00 KB");
}

// A holds 1000 bytes in f and 500 in B/g, 1500 together; the cases combine paths that overlap,
// only look alike, or are links.
TEST(RelatedAppFilesScannerTest, ARelatedSizeCountsEachByteOnceAndALinkAsTheLink)
{
    TempHome home;
    home.writeFile("A/f", QByteArray(1000, 'a'));
    home.writeFile("A/B/g", QByteArray(500, 'b'));
    home.writeFile("AB/h", QByteArray(300, 'c'));
    home.writeFile("X/A/i", QByteArray(2000, 'd'));
    QFile::link(home.file("A"), home.file("L1"));
    QFile::link(home.file("A"), home.file("L2"));
    QFile::link(home.file("X"), home.file("LinkToX"));
    const qint64 linkBytes = QFile::encodeName(home.file("A")).size(); // a link's own size: its target's length

    struct Case {
        QStringList paths;
        quint64 bytes;
    };
    // A/B adds nothing to A in either order, so the result is 1500 and not 2000. AB merely begins
    // with the same letter and does count: 1500 + 300 = 1800. L1 and L2 count as two links, not as
    // the folder behind them. LinkToX/A reaches X/A through a linked parent, so its 2000 bytes
    // count once.
    const Case cases[] = {
        {{"A", "A/B"}, 1500},
        {{"A/B", "A"}, 1500},
        {{"A", "AB"}, 1800},
        {{"A", "A"}, 1500},
        {{"L1", "L2"}, quint64(2 * linkBytes)},
        {{"X/A", "LinkToX/A"}, 2000},
        {{"Missing"}, 0},
    };
    for (const Case& c : cases) {
        YbAppItemList measured;
        YbAppItemList unmeasured;
        for (const QString& path : c.paths) {
            measured.append(RelatedAppFilesScanner::aConstructItem(systemFiles(), home.file(path), 0));
            unmeasured.append(RelatedAppFilesScanner::constructItem(systemFiles(), home.file(path), 0));
        }
        EXPECT_EQ(RelatedAppFilesScanner::bytesOfRelatedItems(measured), c.bytes) << qPrintable(c.paths.join(", "));
        // These records still carry "0KB", and the sum is the same, so it cannot rest on the size
        // text in the records.
        EXPECT_EQ(RelatedAppFilesScanner::bytesOfRelatedItems(unmeasured), c.bytes) << qPrintable(c.paths.join(", "));
        EXPECT_EQ(RelatedAppFilesScanner::sizeOfRelatedItems(measured), CommUti::convertVolSpace(c.bytes));
    }
}
