#include "RightView/Uninstall/Tool/UninstallItemWalker.h"
#include "UninstallFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QVariantMap identified(const char* identifier) { return {{"CFBundleIdentifier", QString::fromUtf8(identifier)}}; }

QStringList applicationsIn(UninstallItemWalker& walker, const TempHome& home, const QStringList& folders)
{
    YbAppItemList found;
    for (const QString& folder : folders)
        walker.applicationsInPath(home.file(folder), [&](const YbAppItemPtr& record) { found.append(record); });
    for (const YbAppItemPtr& record : found) {
        EXPECT_TRUE(record->bIsGetSize);
        EXPECT_EQ(record->size(), "计算中…");
    }
    return relativePaths(found, home);
}

} // namespace

TEST(UninstallItemWalkerTest, ListsEachApplicationOnceUnderItsFirstPathAndNeverEntersOne)
{
    TempHome home;
    writeApp(home, "Applications/Top.app", identified("com.ex.top"));
    writeApp(home, "Applications/Folder/Deeper/Nested.app", identified("com.ex.nested"));
    writeApp(home, "Applications/Top.app/Contents/Helpers/Inner.app", identified("com.ex.inner"));
    writeApp(home, "Applications/Loud.APP", identified("com.ex.loud"));
    writeApp(home, "Applications/Safari.app", identified("com.apple.Safari"));
    writeApp(home, "Applications/Plain.app", {});
    home.writeFile("Applications/File.app", "not a folder");
    writeApp(home, "Downloads/Contents/Shadow.app", identified("com.ex.shadow")); // inside a folder named Contents
    home.makeDir("Desktop");
    QFile::link(home.file("Applications/Top.app"), home.file("Desktop/Top Link.app"));
    QFile::link(home.file("Applications/Folder"), home.file("Desktop/Folder Link"));
    QFile::link(home.file("Applications/Top.app/Contents/Helpers/Inner.app"), home.file("Desktop/Inner.app"));

    UninstallItemWalker walker;
    const QStringList found = applicationsIn(walker, home, {"Desktop", "Applications", "Downloads"});
    EXPECT_EQ(sorted(found), (QStringList{"Applications/Plain.app", "Desktop/Folder Link/Deeper/Nested.app",
                                          "Desktop/Top Link.app"}));
    EXPECT_EQ(walker.discoveredApplicationPaths().size(), 4); // Safari too, though it is not listed

    walker.resetDiscoveredApplicationPaths();
    EXPECT_EQ(applicationsIn(walker, home, {"Applications/Folder"}), QStringList{"Applications/Folder/Deeper/Nested.app"});
}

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

    UninstallItemWalker walker;
    EXPECT_EQ(applicationsIn(walker, home, {"Downloads"}), QStringList{"Downloads/a/App.app"});

    YbAppItemList widgets;
    writeApp(home, "Downloads/a/b/Clock.wdgt", {});
    walker.widgetsInPath(home.file("Downloads"), widgets);
    EXPECT_EQ(relativePaths(widgets, home), QStringList{"Downloads/a/b/Clock.wdgt"});
}

TEST(UninstallItemWalkerTest, WidgetsAndPlugInsGoByTheirExactExtensions)
{
    TempHome home;
    const char* const plugins[] = {"A.app", "B.plugin", "C.webplugin", "D.component", "E.mdimporter",
                                   "F.qlgenerator", "G.dictionary", "H.safariextz"};
    for (const char* name : plugins)
        home.makeDir(QStringLiteral("Library/Internet Plug-Ins/") + name + "/Contents/Inner.plugin");
    home.makeDir("Library/Internet Plug-Ins/I.PLUGIN");
    home.makeDir("Library/Internet Plug-Ins/Sub/J.qlgenerator");
    home.writeFile("Library/Internet Plug-Ins/K.plugin", "a plug-in as a file");
    home.makeDir("Library/Widgets/Clock.wdgt/Inner.wdgt");
    home.writeFile("Library/Widgets/Notes.wdgt", "a widget as a file");
    QFile::link(home.file("Library/Widgets/Nowhere"), home.file("Library/Widgets/Dangling.wdgt"));
    home.makeDir("Library/Widgets/Other.WDGT");

    UninstallItemWalker walker;
    YbAppItemList found;
    walker.pluginsInPath(home.file("Library/Internet Plug-Ins"), found);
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

    found.clear();
    walker.widgetsInPath(home.file("Library/Widgets"), found);
    EXPECT_EQ(sorted(relativePaths(found, home)), (QStringList{"Library/Widgets/Clock.wdgt", "Library/Widgets/Dangling.wdgt",
                                                               "Library/Widgets/Notes.wdgt"}));
}
