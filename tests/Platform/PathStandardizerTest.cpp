/*
 * Covers two things: rewriting paths into a standard form with the splitting of names, and listing
 * folders. Most of the path cases are pure text, but dropping "/private" depends on what exists on
 * disk, so a temporary home supplies real folders. The folder tests build small trees with links
 * and check which entries are reported and which are entered.
 */
#include "Platform/DirectoryEnumerator.h"
#include "Platform/PathStandardizer.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(PathStandardizerTest, FoldsLexicallyAndDropsPrivateWhereTheRestExists)
{
    TempHome home;
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {"~/a/./b/../c/", home.path() + "/a/c"},
        {"/private" + home.path() + "/./a/..", home.path()}, // the rest exists
        {"/private" + home.path() + "/missing", "/private" + home.path() + "/missing"},
        {"/privateer/tmp", "/privateer/tmp"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathStandardizer::standardize(c.path), c.expected) << c.path.toStdString();
}

TEST(PathStandardizerTest, NamePartsIgnoreTrailingSlashesAndLeadingDots)
{
    EXPECT_EQ(PathStandardizer::lastComponent("/Library/Logs/CreativeCloud/"), "CreativeCloud");
    EXPECT_EQ(PathStandardizer::lastComponent("/"), "");
    EXPECT_EQ(PathStandardizer::lastComponent("name"), "name");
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
        EXPECT_EQ(PathStandardizer::extension(c.name), c.extension) << c.name;
        EXPECT_EQ(PathStandardizer::withoutExtension(c.name), c.stem) << c.name;
    }
}

TEST(DirectoryEnumeratorTest, PackagesAreFoldersWithABundleExtension)
{
    TempHome home;
    home.makeDir("Tool.APP");
    home.makeDir("Notes.rtfd");
    home.makeDir("Folder.txt");
    home.writeFile("File.app");
    QFile::link(home.file("Tool.APP"), home.file("Link.app"));
    QHash<QString, bool> packages;
    for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(home.path()))
        packages.insert(entry.name, DirectoryEnumerator::isPackage(entry));
    // The extension is matched without regard to case, but it is not enough: File.app is no
    // folder, and Link.app is a link even though it leads to a package.
    EXPECT_EQ(packages, (QHash<QString, bool>{{"Tool.APP", true}, {"Notes.rtfd", true}, {"Folder.txt", false},
                                              {"File.app", false}, {"Link.app", false}}));
}

TEST(DirectoryEnumeratorTest, DeepWalkSkipsHiddenEntriesAndNeverEntersLinks)
{
    TempHome home;
    home.writeFile("root/a/b/file");
    home.writeFile("root/.hidden/file");
    home.writeFile("root/pruned/file");
    home.writeFile("outside/file");
    QFile::link(home.file("outside"), home.file("root/link"));
    QFile::link(home.file("outside"), home.file("linked-root"));

    QStringList seen;
    DirectoryEnumerator::enumerateDeeply(home.file("root"), true, [&](const DirectoryEnumerator::Entry& entry) {
        seen.append(entry.path.mid(home.path().size() + 1));
        // Returning false keeps the walk out of a folder that has already been reported, so
        // "root/pruned" is seen but its file is not.
        return entry.name != QLatin1String("pruned");
    });
    // Folders are read in no fixed order, so the paths are sorted before comparing.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"root/a", "root/a/b", "root/a/b/file", "root/link", "root/pruned"}));

    seen.clear();
    // Hidden entries are let through here, so the empty result comes from the start folder being a
    // link. The comma expression appends the path and then returns true.
    DirectoryEnumerator::enumerateDeeply(home.file("linked-root"), false,
                                         [&](const DirectoryEnumerator::Entry& entry) { return seen.append(entry.path), true; });
    EXPECT_TRUE(seen.isEmpty());
}
