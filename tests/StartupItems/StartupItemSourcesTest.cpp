// The startup items' sources over a fixture home: the naming rules, the agent, daemon and helper
// folders, the login items and the merge of the shown list.
#include "StartupItems/StartupItemsFixture.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Gives the absolute path of an entry under the fixture's home folder without creating it, so the
// tests also use it for targets that must be missing, such as "nowhere".
QString home(const StartupItemsFixture& f, const QString& relative) { return f.home.file(relative); }

} // namespace

// A label is cut at its dots and the last part that is not a skip-word gives the name:
// "com.lumen.LAUNCHD" drops "LAUNCHD" and shows "Lumen". Capitalising also lowers the remaining
// letters, so "postgreSQL" becomes "Postgresql". A label with no usable last part comes back
// unchanged, which covers both "foo." and the empty label.
TEST(StartupItemNaming, LabelsGiveTheirLastMeaningfulPartCapitalised)
{
    const struct {
        const char* label;
        const char* name;
    } cases[] = {
        {"widget.updater.agent", "Updater"}, // a skip-word at the end gives way to the part before it
        {"widget.Daemon", "Widget"},         // skip-words in any case
        {"daemon", "Daemon"},                // nothing before it: the word itself
        {"foo.", "foo."},                    // an empty last part: the label itself
        {"org.homebrew.mxcl.postgreSQL", "Postgresql"},
        {"com.lumen.LAUNCHD", "Lumen"},
        {"com.velmora.sync.velmora", "Sync"}, // the developer's handle is a skip-word too
        {"com.vendor.tray helper", "Tray Helper"}, // each blank-separated word
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartupItemSources::getDisplayNameFromLabel(QString::fromUtf8(c.label)), QString::fromUtf8(c.name))
            << c.label;
}

TEST(StartupItemNaming, KindTexts)
{
    // The position in this list is the kind number, so its order is part of the contract. Kind 4
    // and a number outside the range share the last text.
    const QStringList expected = {"登录项", "启动代理", "系统服务", "系统偏好设置", "未知"};
    for (int kind = 0; kind <= 4; ++kind)
        EXPECT_EQ(StartupItemSources::getItemTypeString(kind), expected.at(kind)) << kind;
    EXPECT_EQ(StartupItemSources::getItemTypeString(-1), QStringLiteral("未知"));
}

// An absolute first entry of ProgramArguments wins over Program. A first argument that is
// relative, missing or not a path does not end the search: Program is tried next, under the same
// rule that it must be absolute. If neither fits, the result is nullopt rather than an empty
// string.
TEST(StartupItemNaming, ProgramComesFromTheFirstArgumentThenProgramAbsoluteOnly)
{
    StartupItemsFixture f;
    const struct {
        // Names both the case's property list file and its failure message, so the names must
        // differ from each other.
        const char* name;
        QVariantMap keys;
        std::optional<QString> program;
    } cases[] = {
        {"arguments", {{"ProgramArguments", QVariantList{"/opt/tool", "--daemon"}}, {"Program", "/opt/other"}}, "/opt/tool"},
        {"relative-arguments", {{"ProgramArguments", QVariantList{"tool"}}, {"Program", "/opt/other"}}, "/opt/other"},
        {"empty-arguments", {{"ProgramArguments", QVariantList{}}, {"Program", "/opt/other"}}, "/opt/other"},
        {"number-argument", {{"ProgramArguments", QVariantList{42}}}, std::nullopt},
        {"relative-program", {{"Program", "bin/tool"}}, std::nullopt},
        {"neither", {{"Label", "x"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const QString path = f.writePlist(QStringLiteral("plists/%1.plist").arg(c.name), c.keys);
        EXPECT_EQ(StartupItemSources::getProgramPathFromPlist(path), c.program) << c.name;
    }
    // The XML stops in the middle of a key, so parsing fails; that gives nullopt, just as a
    // readable list without a program does.
    const QString malformed = f.home.writeFile("plists/malformed.plist", "<plist><dict><key>Program");
    EXPECT_EQ(StartupItemSources::getProgramPathFromPlist(malformed), std::nullopt);
    // A link is never read through, even to a good property list.
    const QString link = f.home.file("plists/link.plist");
    // The target is the file the loop wrote for the "arguments" case, which by itself yields
    // "/opt/tool". A nullopt here can therefore come only from refusing the link, and renaming
    // that case would break this step.
    ASSERT_TRUE(QFile::link(f.home.file("plists/arguments.plist"), link));
    EXPECT_EQ(StartupItemSources::getProgramPathFromPlist(link), std::nullopt);
}

// The lookup walks from the program's path to the bundle around it. Matching by name is a fallback
// for a path that names a bundle which no longer exists, and it looks in the user's application
// folder as well as the shared one.
TEST(StartupItemNaming, ProgramBelongsToItsOwnBundleNeverToAStrangerOfTheSameName)
{
    StartupItemsFixture f;
    // The sources get a pointer to the fixture's login item list, so the fixture has to be
    // declared first and outlive them.
    StartupItemSources sources(f.services());
    const QString lumen = f.writeApp("Root/Applications/Lumen.app");
    // Bait for the "/usr/local/bin/node" case below: a match by name alone would wrongly pick this
    // application.
    f.writeApp("Root/Applications/node.app"); // carries a program named "node"
    f.writeApp("Applications/Orbit.app"); // the user's own applications folder
    // Lies inside Lumen.app, so its program has two bundles around it and the test can tell the
    // inner from the outer one.
    const QString helper = f.writeApp("Root/Applications/Lumen.app/Contents/Library/LoginItems/LumenHelper.app");
    const struct {
        QString program;
        std::optional<QString> application;
    } cases[] = {
        {lumen + "/Contents/MacOS/Lumen", lumen},
        {helper + "/Contents/MacOS/LumenHelper", helper}, // the innermost bundle
        {lumen, lumen},                                   // an application itself
        {home(f, "Root/Applications/Gone.app"), std::nullopt},
        // The program's bundle is gone: an application carrying its name stands in.
        {home(f, "Old/Orbit.app/Contents/MacOS/Orbit"), home(f, "Applications/Orbit.app")},
        {home(f, "Old/Quill.app/Contents/MacOS/Quill"), std::nullopt},
        // Outside every bundle a program belongs to none, whatever carries its name.
        {QStringLiteral("/usr/local/bin/node"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sources.findAppBundleFromPath(c.program), c.application) << c.program.toStdString();
}

TEST(StartupItemScan, AgentsComeFromEveryAgentFolderNamedByTheirApplicationOrLabel)
{
    StartupItemsFixture f;
    const QString lumen = f.writeApp("Root/Applications/Lumen.app");
    const QString tool = f.home.writeFile("Root/usr/local/bin/syncd", "tool");
    const QString agents = "Library/LaunchAgents/";
    // The label would give "Helper"; the expected "Lumen" shows that the application around the
    // program takes precedence over the label.
    f.writePlist(agents + "com.lumen.helper.plist",
                 {{"ProgramArguments", QVariantList{lumen + "/Contents/MacOS/Lumen", "--login"}}});
    // The program exists but lies in no bundle, so the name falls back to the label:
    // "io.sync.agent" skips "agent" and gives "Sync".
    f.writePlist(agents + "io.sync.agent.plist", {{"Program", tool}});
    f.writePlist(agents + "org.gone.updater.plist", {{"Program", home(f, "nowhere/updater")}});
    // A property list that cannot be read is still listed. Its file name stands in for the label,
    // giving "Broken".
    f.home.writeFile(agents + "org.broken.plist", "not a property list");
    f.home.writeFile(agents + "notes.txt", "not a launch job");
    // Also listed, but named "Linked" after its own file name, since the content behind a link is
    // not read.
    QFile::link(home(f, "Library/LaunchAgents/io.sync.agent.plist"), home(f, "Library/LaunchAgents/io.linked.plist"));
    f.writePlist("Root/Library/LaunchAgents/com.vendor.tray.plist", {{"Program", "relative"}});
    f.writePlist("Library/Application Support/Vendor/Library/LaunchAgents/com.vendor.cloud.plist", {});
    // Agent folders are searched for below nested Application Support and Application Services
    // folders too, not just directly under Library.
    f.writePlist("Root/Library/Application Services/Kit/Library/Application Support/Library/LaunchAgents/com.kit.run.plist",
                 {});
    // Must be absent from the expected list: the search does not enter folders whose name starts
    // with a dot.
    f.writePlist("Root/Library/Application Support/.Hidden/Library/LaunchAgents/com.hidden.plist", {});
    // A property list in an application's LoginItems folder counts as an agent, while the bundle
    // written beside it on the next line does not. With no program key it is named by its label,
    // "Login", although it lies inside Lumen.app.
    f.writePlist("Root/Applications/Lumen.app/Contents/Library/LoginItems/com.lumen.login.plist", {});
    f.writeApp("Root/Applications/Lumen.app/Contents/Library/LoginItems/LumenLogin.app");

    StartupItemSources sources(f.services());
    sources.scanLaunchAgents();
    const JtLoginStartItemList agentsList = sources.launchAgentsList();
    // describe() sorts by path, so this checks which records exist and their texts, not the order
    // in which the folders were scanned.
    EXPECT_EQ(describe(agentsList),
              QStringList({
                  "Cloud | 启动代理 | " + home(f, "Library/Application Support/Vendor/Library/LaunchAgents/com.vendor.cloud.plist"),
                  "Lumen | 启动代理 | " + home(f, "Library/LaunchAgents/com.lumen.helper.plist"),
                  "Linked | 启动代理 | " + home(f, "Library/LaunchAgents/io.linked.plist"),
                  "Sync | 启动代理 | " + home(f, "Library/LaunchAgents/io.sync.agent.plist"),
                  "Broken | 启动代理 | " + home(f, "Library/LaunchAgents/org.broken.plist"),
                  "Updater | 启动代理 | " + home(f, "Library/LaunchAgents/org.gone.updater.plist"),
                  "Login | 启动代理 | " + home(f, "Root/Applications/Lumen.app/Contents/Library/LoginItems/com.lumen.login.plist"),
                  "Run | 启动代理 | "
                      + home(f, "Root/Library/Application Services/Kit/Library/Application Support/Library/LaunchAgents/com.kit.run.plist"),
                  "Tray | 启动代理 | " + home(f, "Root/Library/LaunchAgents/com.vendor.tray.plist"),
              }));
    // The icon: the application, else the program when it exists, else the property list.
    QHash<QString, QString> icons;
    // None of these property lists has a Label key, so each bundleID is the file name without
    // ".plist".
    for (const JtLoginStartItemPtr& record : agentsList) {
        icons.insert(record->bundleID, record->iconPath);
        EXPECT_EQ(record->source, JtLoginStartItem::Source::LaunchAgent);
        EXPECT_FALSE(record->isSystemApp);
        EXPECT_TRUE(record->canDelete);
    }
    EXPECT_EQ(icons.value("com.lumen.helper"), lumen);
    EXPECT_EQ(icons.value("io.sync.agent"), tool);
    EXPECT_EQ(icons.value("org.gone.updater"), home(f, "Library/LaunchAgents/org.gone.updater.plist"));

    // A second scan finds only paths it holds already.
    sources.scanLaunchAgents();
    // The lists hold record pointers, so equality means the same records in the same order:
    // nothing was duplicated or made again.
    EXPECT_EQ(sources.launchAgentsList(), agentsList);
}

TEST(StartupItemScan, LinksAreFollowedOnlyToWhatTheSystemWouldStartOrOpen)
{
    StartupItemsFixture f;
    // The user's agent folder is a link to a folder elsewhere: listed through it, as launchd reads it.
    const QString agents = f.home.makeDir("dotfiles/agents");
    f.home.makeDir("Library");
    // The expected paths below go through this link and keep "Library/LaunchAgents"; they are not
    // resolved to "dotfiles/agents".
    ASSERT_TRUE(QFile::link(agents, home(f, "Library/LaunchAgents")));
    // A program that is a link to the real one exists; one whose link leads nowhere does not.
    const QString real = f.home.writeFile("Root/opt/tool/bin/syncd", "tool");
    const QString linked = home(f, "Root/usr/local/bin/syncd");
    f.home.makeDir("Root/usr/local/bin");
    ASSERT_TRUE(QFile::link(real, linked));
    const QString dangling = home(f, "Root/usr/local/bin/gone");
    ASSERT_TRUE(QFile::link(home(f, "nowhere"), dangling));
    f.writePlist("dotfiles/agents/io.sync.plist", {{"Program", linked}});
    f.writePlist("dotfiles/agents/io.gone.plist", {{"Program", dangling}});
    // An application reached through a link is the application its program lies in.
    const QString elsewhere = f.writeApp("Apps/Lumen.app");
    const QString lumen = home(f, "Root/Applications/Lumen.app");
    f.home.makeDir("Root/Applications");
    ASSERT_TRUE(QFile::link(elsewhere, lumen));
    // The path runs through the linked bundle, and both the name and the icon must come from the
    // link in the applications folder, not from "Apps/Lumen.app".
    f.writePlist("dotfiles/agents/com.lumen.helper.plist", {{"Program", lumen + "/Contents/MacOS/Lumen"}});

    StartupItemSources sources(f.services());
    sources.scanLaunchAgents();
    const JtLoginStartItemList agentsList = sources.launchAgentsList();
    EXPECT_EQ(describe(agentsList), QStringList({
                                        "Lumen | 启动代理 | " + home(f, "Library/LaunchAgents/com.lumen.helper.plist"),
                                        "Gone | 启动代理 | " + home(f, "Library/LaunchAgents/io.gone.plist"),
                                        "Sync | 启动代理 | " + home(f, "Library/LaunchAgents/io.sync.plist"),
                                    }));
    QHash<QString, QString> icons;
    for (const JtLoginStartItemPtr& record : agentsList)
        icons.insert(record->bundleID, record->iconPath);
    // The icon path stays the link itself. The dangling program below counts as missing, so its
    // icon falls back to the property list.
    EXPECT_EQ(icons.value("io.sync"), linked);
    EXPECT_EQ(icons.value("io.gone"), home(f, "Library/LaunchAgents/io.gone.plist"));
    EXPECT_EQ(icons.value("com.lumen.helper"), lumen);

    // Looking for an application's entry of the program's name, the entry is what counts: a link of
    // that name stands, even one that leads nowhere.
    const QString keeper = home(f, "Root/Applications/Keeper.app");
    f.home.makeDir("Root/Applications/Keeper.app/Contents/MacOS");
    ASSERT_TRUE(QFile::link(home(f, "nowhere"), keeper + "/Contents/MacOS/keeper"));
    // Old/Keeper.app does not exist, so the match by name applies. Unlike a job's program, which
    // must lead to a real file, the entry "keeper" is enough here.
    EXPECT_EQ(sources.findAppBundleFromPath(home(f, "Old/Keeper.app/Contents/MacOS/keeper")), keeper);
}

// Each record keeps the path and file identity seen by the scan, which tells the listed file from
// a later one of the same name. A helper tool has no label to shorten, so its whole file name is
// shown, and hidden files are left out.
TEST(StartupItemScan, DaemonsThenHelperToolsWithTheEntryTheyWereListedAs)
{
    StartupItemsFixture f;
    const QString daemon = f.writePlist("Root/Library/LaunchDaemons/com.vendor.backupd.plist", {{"Program", "/sbin/backupd"}});
    const QString helper = f.home.writeFile("Root/Library/PrivilegedHelperTools/com.vendor.installer", "tool");
    f.home.writeFile("Root/Library/PrivilegedHelperTools/.hidden", "tool");

    StartupItemSources sources(f.services());
    sources.scanLaunchDaemons();
    const JtLoginStartItemList daemons = sources.launchDaemonsList();
    // This has to be an ASSERT, because the checks below index both records.
    ASSERT_EQ(describe(daemons), QStringList({"Backupd | 系统服务 | " + daemon,
                                              "com.vendor.installer | 特权帮助工具 | " + helper}));
    EXPECT_EQ(daemons.at(0)->source, JtLoginStartItem::Source::LaunchDaemon);
    EXPECT_EQ(daemons.at(1)->source, JtLoginStartItem::Source::PrivilegedHelperTool);
    for (const JtLoginStartItemPtr& record : daemons) {
        EXPECT_TRUE(record->isSystemApp);
        struct stat info {};
        // lstat describes the entry itself rather than a link's target, and that is the identity
        // the listing must hold.
        ASSERT_EQ(::lstat(QFile::encodeName(record->path).constData(), &info), 0);
        EXPECT_EQ(record->listing.path, QFile::encodeName(record->path));
        EXPECT_EQ(record->listing.identity.inode, quint64(info.st_ino));
        EXPECT_EQ(record->listing.identity.device, quint64(info.st_dev));
        // The recorded type is the file type bits alone, without the permission bits that st_mode
        // also carries.
        EXPECT_EQ(record->listing.identity.type, mode_t(S_IFREG));
        // struct stat has no mount id to compare with, so the test can only require that one was
        // recorded.
        EXPECT_NE(record->listing.identity.mountId, 0u);
    }
    EXPECT_EQ(daemons.at(1)->bundleID, QString());
}

// The merge starts from the login items and appends the scanned agents and daemons whose path is
// not in it yet. An item that cannot be resolved has no path and gives no row.
TEST(StartupItemScan, ShownListHasLoginItemsFirstThenAgentsAndDaemonsNotShownYet)
{
    StartupItemsFixture f;
    const QString agent = f.writePlist("Library/LaunchAgents/com.lumen.helper.plist", {});
    const QString daemon = f.writePlist("Root/Library/LaunchDaemons/com.vendor.backupd.plist", {});
    const QString app = f.writeApp("Root/Applications/Lumen.app");
    // Guards against treating the path as an encoded URL: "%41" would decode to "A" and the row
    // would name "aAb.txt", a file that does not exist.
    const QString percent = f.home.writeFile("Documents/a%41b.txt", "a note");
    // The slash must be cut before the name is taken, otherwise the last path part would be empty.
    // The result is "Lumen" with kind "app".
    f.loginItems.addPath(app + "/"); // a folder given with a trailing "/"
    f.loginItems.addUnresolved();
    f.loginItems.addPath(percent);
    f.loginItems.addPath(agent); // also an agent: listed once, as the login item

    StartupItemSources sources(f.services());
    sources.scanLaunchAgents();
    sources.scanLaunchDaemons();
    const std::optional<JtLoginStartItemList> shown = sources.refreshedList();
    ASSERT_TRUE(shown);
    // Built by hand instead of with describe(), whose sorting would hide the order under test.
    QStringList lines;
    for (const JtLoginStartItemPtr& record : *shown)
        lines.append(record->name + " | " + record->subName + " | " + record->path);
    EXPECT_EQ(lines, QStringList({"Lumen | app | " + app, "a%41b.txt | txt | " + percent,
                                  "com.lumen.helper.plist | plist | " + agent, "Backupd | 系统服务 | " + daemon}));
    EXPECT_EQ(shown->at(2)->source, JtLoginStartItem::Source::LoginItem);
    // The agent and daemon records are the source lists' own; login items are made anew each time.
    EXPECT_EQ(shown->at(3), sources.launchDaemonsList().first());
    // The first list still holds its record, so a new one cannot reuse that address and the
    // comparison is reliable.
    EXPECT_NE(sources.refreshedList()->first(), shown->first());

    f.loginItems.setSnapshotFails(true);
    // A failed read gives nullopt, not an empty list, so the caller can keep its rows instead of
    // clearing them.
    EXPECT_EQ(sources.refreshedList(), std::nullopt);
}

TEST(StartupItemScan, AddedLoginItemsGoToTheEndOfTheListInOrder)
{
    StartupItemsFixture f;
    f.loginItems.addPath("/Applications/First.app");
    StartupItemSources sources(f.services());
    // The result is the number of items added. No scan is needed first, since adding works on the
    // login item list alone.
    EXPECT_EQ(sources.addLoginItems({QUrl::fromLocalFile("/Applications/B.app"), QUrl::fromLocalFile("/Users/a.txt")}), 2);
    EXPECT_EQ(f.loginItems.paths(), QStringList({"/Applications/First.app", "/Applications/B.app", "/Users/a.txt"}));
}
