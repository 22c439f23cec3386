/*
 * Checks which directory entries count as packages and which entries a recursive walk reports or
 * enters. Both tests lay out files, folders and links in a TempHome and compare what comes back
 * with a fixed expectation.
 */
#include "Platform/DirectoryEnumerator.h"
#include "support/TempHome.h"

#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

TEST(DirectoryEnumeratorTest, PackagesAreFoldersWithABundleExtension)
{
    TempHome home;
    home.makeDir("Tool.APP");
    home.makeDir("Notes.rtfd");
    home.makeDir("Folder.txt");
    // A regular file and a link to a package carry the extension too, but only an entry that is
    // itself a folder may count.
    home.writeFile("File.app");
    QFile::link(home.file("Tool.APP"), home.file("Link.app"));
    QHash<QString, bool> packages;
    for (const DirectoryEnumerator::Entry& entry : DirectoryEnumerator::contentsOfDirectory(home.path()))
        packages.insert(entry.name, DirectoryEnumerator::isPackage(entry));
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
    // The callback's answer controls the descent: false for pruned keeps the folder itself in the
    // result but leaves out pruned/file.
    DirectoryEnumerator::enumerateDeeply(home.file("root"), true, [&](const DirectoryEnumerator::Entry& entry) {
        seen.append(entry.path.mid(home.path().size() + 1));
        return entry.name != QLatin1String("pruned");
    });
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"root/a", "root/a/b", "root/a/b/file", "root/link", "root/pruned"}));

    seen.clear();
    // A root that is itself a link yields nothing, although the folder behind it holds a file.
    DirectoryEnumerator::enumerateDeeply(home.file("linked-root"), false,
                                         [&](const DirectoryEnumerator::Entry& entry) { return seen.append(entry.path), true; });
    EXPECT_TRUE(seen.isEmpty());
}
