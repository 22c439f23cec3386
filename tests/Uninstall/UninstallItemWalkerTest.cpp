/*
 * Checks which applications, widgets and plug-ins are found when real folder trees are walked,
 * with symbolic links leading sideways, upwards and out of the tree. Each walk gets a start folder
 * and the list of folders it may stay within; applications arrive one by one through a callback,
 * widgets and plug-ins in a list. The walker remembers the applications it has met from one call
 * to the next, so the order of the start folders decides the path an application is listed under,
 * until that memory is reset.
 */
#include "RightView/Uninstall/Tool/UninstallItemWalker.h"
#include "UninstallFixture.h"

#include "Platform/DirectoryEnumerator.h"
#include "Platform/FileOperations.h"
#include "support/SystemBackends.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QVariantMap identified(const char* identifier) { return {{"CFBundleIdentifier", QString::fromUtf8(identifier)}}; }

// Walks the folders in the given order with one walker, as one scan.
QStringList applicationsIn(UninstallItemWalker& walker, const TempHome& home, const QStringList& folders)
{
    // The complete list has to exist before the first walk, because each walk gets all the folders
    // as its limits. Otherwise a link on the Desktop into Downloads would seem to lead outside.
    QStringList searchFolders;
    for (const QString& folder : folders)
        searchFolders.append(home.file(folder));
    YbAppItemList found;
    for (const QString& folder : searchFolders)
        walker.applicationsInPath(folder, searchFolders, [&](const YbAppItemPtr& record) { found.append(record); });
    for (const YbAppItemPtr& record : found) {
        // An application is handed over before its size is known: the flag is set and the text
        // says that the size is still being worked out. Widgets and plug-ins come without the
        // flag.
        EXPECT_TRUE(record->bIsGetSize);
        EXPECT_EQ(record->size(), "计算中…");
    }
    return relativePaths(found, home);
}

} // namespace

// Desktop is walked first, so Top.app and Nested.app are listed under their link paths there and
// skipped when Applications is walked after it.
TEST(UninstallItemWalkerTest, ListsEachApplicationOnceUnderItsFirstPathAndNeverEntersOne)
{
    TempHome home;
    writeApp(home, "Applications/Top.app", identified("com.ex.top"));
    writeApp(home, "Applications/Folder/Deeper/Nested.app", identified("com.ex.nested"));
    writeApp(home, "Applications/Top.app/Contents/Helpers/Inner.app", identified("com.ex.inner"));
    // The extension is compared with its case, so "APP" does not make an application.
    writeApp(home, "Applications/Loud.APP", identified("com.ex.loud"));
    writeApp(home, "Applications/Safari.app", identified("com.apple.Safari"));
    // No Info.plist and thus no identifier, but still a folder ending in .app, which is enough to
    // be listed.
    writeApp(home, "Applications/Plain.app", {});
    home.writeFile("Applications/File.app", "not a folder");
    writeApp(home, "Downloads/Contents/Shadow.app", identified("com.ex.shadow")); // inside a folder named Contents
    home.makeDir("Desktop");
    QFile::link(home.file("Applications/Top.app"), home.file("Desktop/Top Link.app"));
    QFile::link(home.file("Applications/Folder"), home.file("Desktop/Folder Link"));
    // A link straight to a bundle inside another bundle is no way round the rule: Inner.app stays
    // unlisted although the walk meets it on the Desktop.
    QFile::link(home.file("Applications/Top.app/Contents/Helpers/Inner.app"), home.file("Desktop/Inner.app"));

    UninstallItemWalker walker(systemFiles(), systemPathFileSystem());
    const QStringList found = applicationsIn(walker, home, {"Desktop", "Applications", "Downloads"});
    // Sorted because the order of entries within a folder is up to the file system.
    EXPECT_EQ(sorted(found), (QStringList{"Applications/Plain.app", "Desktop/Folder Link/Deeper/Nested.app",
                                          "Desktop/Top Link.app"}));
    // The four are Top, Nested, Plain and Safari. An application is remembered even when it is
    // held back from the list.
    EXPECT_EQ(walker.discoveredApplicationPaths().size(), 4); // Safari too, though it is not listed

    // Without the reset Nested.app would count as already seen through the Desktop link. After it,
    // the application is listed under its own path.
    walker.resetDiscoveredApplicationPaths();
    EXPECT_EQ(applicationsIn(walker, home, {"Applications/Folder"}), QStringList{"Applications/Folder/Deeper/Nested.app"});
}

// The links lead to the start folder, to the parent and to the folder they are in. The application
// has to appear once, under the path that uses no link.
TEST(UninstallItemWalkerTest, LinksBackToFoldersAboveEndTheWalkThere)
{
    TempHome home;
    writeApp(home, "Downloads/a/App.app", identified("com.ex.app"));
    home.makeDir("Downloads/a/b");
    // Two links to an ancestor in each of two folders: without a guard the walk would grow
    // exponentially with the depth the kernel allows.
    QFile::link(home.file("Downloads"), home.file("Downloads/a/up1"));
    QFile::link(home.file("Downloads"), home.file("Downloads/a/b/up2"));
    QFile::link(home.file("Downloads/a"), home.file("Downloads/a/b/again"));
    QFile::link(home.file("Downloads/a/b"), home.file("Downloads/a/b/self"));

    UninstallItemWalker walker(systemFiles(), systemPathFileSystem());
    EXPECT_EQ(applicationsIn(walker, home, {"Downloads"}), QStringList{"Downloads/a/App.app"});

    YbAppItemList widgets;
    writeApp(home, "Downloads/a/b/Clock.wdgt", {});
    // The widget walk needs the same guard, since Clock.wdgt can also be reached through up1, up2,
    // again and self.
    walker.widgetsInPath(home.file("Downloads"), {home.file("Downloads")}, widgets);
    EXPECT_EQ(relativePaths(widgets, home), QStringList{"Downloads/a/b/Clock.wdgt"});
}

// Unlike applications, plug-ins and widgets go by name alone: a plain file counts, and so does a
// link with no target.
TEST(UninstallItemWalkerTest, WidgetsAndPlugInsGoByTheirExactExtensions)
{
    TempHome home;
    const char* const plugins[] = {"A.app", "B.plugin", "C.webplugin", "D.component", "E.mdimporter",
                                   "F.qlgenerator", "G.dictionary", "H.safariextz"};
    // Each bundle gets a plug-in inside it, which would show up in the result if the walk entered
    // a bundle it had already listed.
    for (const char* name : plugins)
        home.makeDir(QStringLiteral("Library/Internet Plug-Ins/") + name + "/Contents/Inner.plugin");
    home.makeDir("Library/Internet Plug-Ins/I.PLUGIN");
    // Ordinary subfolders are entered, so this one is found.
    home.makeDir("Library/Internet Plug-Ins/Sub/J.qlgenerator");
    home.writeFile("Library/Internet Plug-Ins/K.plugin", "a plug-in as a file");
    home.makeDir("Library/Widgets/Clock.wdgt/Inner.wdgt");
    home.writeFile("Library/Widgets/Notes.wdgt", "a widget as a file");
    QFile::link(home.file("Library/Widgets/Nowhere"), home.file("Library/Widgets/Dangling.wdgt"));
    home.makeDir("Library/Widgets/Other.WDGT");

    UninstallItemWalker walker(systemFiles(), systemPathFileSystem());
    YbAppItemList found;
    walker.pluginsInPath(home.file("Library/Internet Plug-Ins"), {home.file("Library/Internet Plug-Ins")}, found);
    EXPECT_EQ(sorted(relativePaths(found, home)),
              (QStringList{"Library/Internet Plug-Ins/A.app", "Library/Internet Plug-Ins/B.plugin",
                           "Library/Internet Plug-Ins/C.webplugin", "Library/Internet Plug-Ins/D.component",
                           "Library/Internet Plug-Ins/E.mdimporter", "Library/Internet Plug-Ins/F.qlgenerator",
                           "Library/Internet Plug-Ins/G.dictionary", "Library/Internet Plug-Ins/H.safariextz",
                           "Library/Internet Plug-Ins/K.plugin", "Library/Internet Plug-Ins/Sub/J.qlgenerator"}));
    for (const YbAppItemPtr& record : found) {
        EXPECT_EQ(record->size(), "0KB");
        EXPECT_FALSE(record->bIsGetSize);
    }

    // The list is used for both walks and must not carry the plug-ins over into the widget check.
    found.clear();
    walker.widgetsInPath(home.file("Library/Widgets"), {home.file("Library/Widgets")}, found);
    EXPECT_EQ(sorted(relativePaths(found, home)), (QStringList{"Library/Widgets/Clock.wdgt", "Library/Widgets/Dangling.wdgt",
                                                               "Library/Widgets/Notes.wdgt"}));
}

// Old.app and Built.app lie outside the three search folders and could only be reached through a
// link, so either of them in the result means that a link was followed too far.
TEST(UninstallItemWalkerTest, TheWalkFollowsNoLinkOutOfItsFoldersAndEntersNoPseudoFileSystem)
{
    TempHome home;
    writeApp(home, "Applications/Real.app", identified("com.ex.real"));
    writeApp(home, "Downloads/Tools/Tool.app", identified("com.ex.tool"));
    writeApp(home, ".Trash/Old.app", identified("com.ex.old"));
    writeApp(home, "Projects/build/Debug/Built.app", identified("com.ex.built"));
    // A link can only be made in a folder that exists, and nothing else in this test creates
    // Desktop.
    home.makeDir("Desktop");
    // Links out of the folders: to the whole home (the whole disk and the kernel's process table
    // are the Mac-shaped root's test), to another folder of the home, and to a bundle outside them.
    ASSERT_TRUE(QFile::link(home.path(), home.file("Applications/everything")));
    // The assertion matters for the links that must not be followed: were one not created, the
    // expected list would come out just the same and prove nothing.
    ASSERT_TRUE(QFile::link(home.file("Projects"), home.file("Desktop/projects")));
    ASSERT_TRUE(QFile::link(home.file(".Trash/Old.app"), home.file("Desktop/Old.app")));
    // A link that stays inside them is followed.
    ASSERT_TRUE(QFile::link(home.file("Downloads/Tools"), home.file("Desktop/tools")));

    UninstallItemWalker walker(systemFiles(), systemPathFileSystem());
    // Desktop comes before Downloads, so Tool.app is listed under the link path Desktop/tools and
    // not a second time in its own folder.
    EXPECT_EQ(sorted(applicationsIn(walker, home, {"Applications", "Desktop", "Downloads"})),
              (QStringList{"Applications/Real.app", "Desktop/tools/Tool.app"}));

    YbAppItemList plugins;
    // Here Applications is the only permitted folder, and the link to the home must be refused by
    // this walk too. Real.app is in the result because .app is among the plug-in extensions.
    walker.pluginsInPath(home.file("Applications"), {home.file("Applications")}, plugins);
    EXPECT_EQ(relativePaths(plugins, home), QStringList{"Applications/Real.app"});

    // These paths belong to Linux, where /proc and /sys are file systems made up by the kernel.
    EXPECT_TRUE(DirectoryEnumerator::isOnPseudoFileSystem(systemPathFileSystem(), QStringLiteral("/proc/self")));
    EXPECT_TRUE(DirectoryEnumerator::isOnPseudoFileSystem(systemPathFileSystem(), QStringLiteral("/sys/kernel")));
    EXPECT_FALSE(DirectoryEnumerator::isOnPseudoFileSystem(systemPathFileSystem(), home.file("Applications")));
}
