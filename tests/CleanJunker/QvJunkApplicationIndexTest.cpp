/*
 * Checks how junk found in a home folder is tied to an application and when it counts as a
 * leftover. The tests go from the parts to the whole: the rule for one identifier, the identifier
 * of a container, the index of installed bundles, the search for candidates, and last the marking,
 * which brings installed bundles and candidates together. Files, links and pipes are really
 * created under the test home, while signing, registry and running applications are set through
 * its members. Set these up before the call under test, which reads them.
 */
#include "Platform/PropertyList.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"
#include "RightView/CleanJunker/Tool/QvJunkApplicationIndex.h"
#include "support/JunkServices.h"
#include "support/ApplicationJunkHome.h"
#include "support/BundleFixture.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Target = ApplicationJunkTarget;

QSet<QString> setOf(std::initializer_list<const char*> items)
{
    QSet<QString> set;
    for (const char* item : items)
        set.insert(QString::fromUtf8(item));
    return set;
}

// Targets with their paths relative to home, sorted by path, so listings in file-system order compare.
ApplicationJunkTargets relativeSorted(ApplicationJunkTargets targets, const QString& home)
{
    // The extra 1 drops the slash after home: with home "/h", "/h/Library/Logs" becomes
    // "Library/Logs". The path must lie below home, as nothing here checks the prefix.
    for (Target& target : targets)
        target.path = target.path.mid(home.size() + 1);
    std::sort(targets.begin(), targets.end(), [](const Target& a, const Target& b) { return a.path < b.path; });
    return targets;
}

// Builds a leftover as the candidate search returns it: owner and name are the same identifier,
// and sourceOwner and identityEvidence keep their defaults.
Target residual(const char* path, const char* owner, const QString& type)
{
    Target t;
    t.path = QString::fromUtf8(path);
    t.owner = t.name = QString::fromUtf8(owner);
    t.kind = Target::Residual;
    t.residualType = type;
    return t;
}

} // namespace

// Here the rule is tested on strings alone, with the installed set and the excluded names passed
// in and no folder read. A row is residual only if the identifier has the right shape, is not
// excluded and is neither equal to, above nor below an installed identifier in the dotted
// hierarchy.
TEST(ResidualBundleIdentifierTest, FollowsShapeSystemExclusionAndDottedRelations)
{
    struct Case {
        const char* identifier;
        QSet<QString> installed;
        bool residual;
    };
    // The relation is cut at dots, not at characters: with com.example.app installed,
    // com.example.app.plugin is covered, but com.example.application is not, though it starts with
    // the same letters. The last row shows that an installed identifier of two labels still covers
    // its children, although two labels are too few for a leftover.
    const Case cases[] = {
        {"com.example.app", {}, true},
        {"com.apple.Safari", {}, false},
        {"group.com.example.shared", {}, false},
        {"com.example", {}, false},            // two labels only
        {"9com.example.app", {}, false},       // first character a digit
        {"com_x.example.app", {}, false},      // underscore in the first label
        {"com.example.app_beta", {}, true},    // underscores are fine after the first label
        {"com..app", {}, false},               // empty label
        {" com.example.app", {}, false},       // the whole string must match
        {"com.example.app/", {}, false},
        {"com.velmora.Pomvex", {}, false},     // this program is excluded
        {"com.example.app", setOf({"com.example.app"}), false},
        {"com.example.app.plugin", setOf({"com.example.app"}), false},  // child of an installed one
        {"com.example.app", setOf({"com.example.app.plugin"}), false},  // parent of an installed one
        {"com.example.application", setOf({"com.example.app"}), true},  // a prefix must end at a dot
        {"com.example.app", setOf({"com.example.application"}), true},
        {"Com.Example.App", setOf({"com.example.app"}), true},          // case-sensitive
        {"com.example.app.helper", setOf({"com.example"}), false},
    };
    FindJunkerPath::Services program;
    // com.velmora.Pomvex has the same three-label shape as com.example.app, which is residual with
    // nothing installed, so its row tests the excluded set built from ownNames.
    program.ownNames = {QStringLiteral("com.velmora.Pomvex")};
    const QSet<QString> excluded = FindJunkerPath::excludedNames(program);
    for (const Case& c : cases)
        EXPECT_EQ(FindJunkerPath::isResidualBundleIdentifier(QString::fromUtf8(c.identifier), c.installed, excluded),
                  c.residual)
            << c.identifier;
}

TEST(ContainerIdentifierTest, TakesTheMetadataIdentifierOnlyFromARegularFile)
{
    ApplicationJunkHome home;
    const QString metadataName = QStringLiteral(".com.apple.containermanagerd.metadata.plist");
    // This one valid file serves two rows below. Copied into the container it gives
    // com.example.boxed, linked there it gives the fallback, so the kind of file is the only
    // difference between them.
    const QString valid = home.file(QStringLiteral("valid.plist"));
    PropertyList::writeFile(valid, QVariantMap{{QStringLiteral("MCMMetadataIdentifier"), QStringLiteral("com.example.boxed")}});

    struct Case {
        const char* name;
        std::function<void(const QString& container)> setUp;
        const char* expected;
    };
    const Case cases[] = {
        {"no metadata", [](const QString&) {}, "fallback"},
        {"identifier", [&](const QString& c) { QFile::copy(valid, c + "/" + metadataName); }, "com.example.boxed"},
        {"empty identifier",
         [&](const QString& c) {
             PropertyList::writeFile(c + "/" + metadataName, QVariantMap{{QStringLiteral("MCMMetadataIdentifier"), QString()}});
         },
         "fallback"},
        {"identifier not a string",
         [&](const QString& c) {
             // A QVariant holding 7 converts readily to the string "7", so the type of the value
             // has to be checked and not just whether its text is empty.
             PropertyList::writeFile(c + "/" + metadataName, QVariantMap{{QStringLiteral("MCMMetadataIdentifier"), 7}});
         },
         "fallback"},
        {"not a property list", [&](const QString& c) { home.writeFile(c.mid(home.path().size() + 1) + "/" + metadataName, "junk"); },
         "fallback"},
        {"link to metadata", [&](const QString& c) { QFile::link(valid, c + "/" + metadataName); }, "fallback"},
        {"folder", [&](const QString& c) { QDir().mkpath(c + "/" + metadataName); }, "fallback"},
        // A named pipe must neither be read nor block the scan.
        {"named pipe", [&](const QString& c) { ::mkfifo(QFile::encodeName(c + "/" + metadataName).constData(), 0600); },
         "fallback"},
    };
    for (const Case& c : cases) {
        // The case name becomes the folder name, which gives each row its own container and keeps
        // metadata from an earlier row out of it. The folder must exist before setUp puts anything
        // in it.
        const QString container = home.makeDir(QStringLiteral("Library/Containers/") + QString::fromUtf8(c.name));
        c.setUp(container);
        // The second argument is the identifier to use when the metadata yields none, so a row
        // expecting "fallback" shows that the metadata was passed over.
        EXPECT_EQ(FindJunkerPath::containerIdentifierAtPath(container, QStringLiteral("fallback")),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

// Builds applications with bundles nested at several depths, adds the four top-level ones, and
// then checks the views the index gives: identifiers, hosts, groups, visited paths and names. The
// bundles that must be skipped have identifiers of their own, so following a link or a hidden item
// would show up as an extra entry.
TEST(QvJunkApplicationIndexTest, IndexesEmbeddedBundlesWithTheirHostAndSkipsLinksAndHiddenItems)
{
    ApplicationJunkHome home;
    const QString apps = home.makeDir(QStringLiteral("Applications"));
    // The same login item also installed on its own, indexed first: its first host stays.
    writeBundle(apps + "/Launcher.app", QStringLiteral("com.example.launcher"));
    const QString host = writeBundle(apps + "/Host.app", QStringLiteral("com.example.host"), QStringLiteral("Host"),
                                     QStringLiteral("Host Display"));
    const QString share = writeBundle(host + "/Contents/PlugIns/Share.appex", QStringLiteral("com.example.host.share"));
    // Of the three values only the group string may reach groupOwners; the empty string and the
    // number 5 must be dropped without losing the valid entry beside them.
    home.signing.setEntitlements(share, {{QStringLiteral("com.apple.security.application-groups"),
                                          QVariantList{QStringLiteral("TEAM.com.example.shared"), QString(), 5}}});
    // A service inside a framework, whose "Current" link must not index it twice.
    const QString framework = host + "/Contents/Frameworks/Kit.framework";
    writeBundle(framework + "/Versions/A/XPCServices/Render.xpc", QStringLiteral("com.example.host.render"));
    QFile::link(QStringLiteral("A"), framework + "/Versions/Current");
    writeBundle(host + "/Contents/Library/LoginItems/Launcher.app", QStringLiteral("com.example.launcher"));
    // Agent is an application inside Host and holds a plug-in itself. Both must get
    // com.example.host as their host, so the outermost bundle counts and not the nearest one.
    const QString nested = writeBundle(host + "/Contents/Helpers/Agent.app", QStringLiteral("com.example.agent"));
    writeBundle(nested + "/Contents/PlugIns/Deep.appex", QStringLiteral("com.example.deep"));
    writeBundle(host + "/Contents/Helpers/.Hidden.app", QStringLiteral("com.example.hidden"));
    // This bundle sits in Helpers directly under the package, not under Contents. Having no
    // identifier, it can only be traced through the visited paths.
    const QString noIdentifier = writeBundle(host + "/Helpers/Blank.app", QString());
    // A linked PlugIns folder is not followed.
    writeBundle(home.file(QStringLiteral("elsewhere/Linked.appex")), QStringLiteral("com.example.linked"));
    QDir().mkpath(host + "/Contents");
    // The link takes the place of the whole XPCServices folder, so Linked.appex could be reached
    // only by following it.
    QFile::link(home.file(QStringLiteral("elsewhere")), host + "/Contents/XPCServices");
    // ... nor is a plug-in that is a link to a bundle elsewhere.
    QFile::link(writeBundle(home.file("elsewhere2/Alias.appex"), QStringLiteral("com.example.alias")),
                host + "/Contents/PlugIns/Alias.appex");
    // Other.app bears the name Host as well, which makes that name ambiguous for the lookups
    // below.
    writeBundle(apps + "/Other.app", QStringLiteral("com.example.other"), QStringLiteral("Host"));
    writeBundle(apps + "/Solo.app", QStringLiteral("com.example.solo"), QStringLiteral("Solo"));

    QvJunkApplicationIndex index(home.signing);
    // The order of these calls matters: Launcher is added on its own before Host, which contains a
    // bundle with the same identifier. Were Host first, the rule that the first host stays would
    // give com.example.host as the launcher's host.
    index.addBundleAtURL(apps + "/Launcher.app");
    index.addBundleAtURL(host);
    index.addBundleAtURL(apps + "/Other.app");
    index.addBundleAtURL(apps + "/Solo.app");

    EXPECT_EQ(index.identifiers(),
              setOf({"com.example.launcher", "com.example.host", "com.example.host.share", "com.example.host.render",
                     "com.example.agent", "com.example.deep", "com.example.other", "com.example.solo"}));
    // Maps an identifier to its outermost host. A bundle added directly is its own host, as
    // com.example.solo is, while com.example.deep, two levels down, leads straight to
    // com.example.host.
    const QHash<QString, QString> hosts = {
        {"com.example.launcher", "com.example.launcher"}, {"com.example.host", "com.example.host"},
        {"com.example.host.share", "com.example.host"},   {"com.example.host.render", "com.example.host"},
        {"com.example.agent", "com.example.host"},        {"com.example.deep", "com.example.host"},
        {"com.example.other", "com.example.other"},       {"com.example.solo", "com.example.solo"},
    };
    EXPECT_EQ(index.hostOwners(), hosts);
    // The group belongs to the plug-in that carries the entitlement, not to its host.
    EXPECT_EQ(index.groupOwners(), (QHash<QString, QSet<QString>>{{"TEAM.com.example.shared", setOf({"com.example.host.share"})}}));
    EXPECT_TRUE(index.visited().contains(noIdentifier)); // read once, recorded never

    EXPECT_EQ(index.names().value("Host"), setOf({"com.example.host", "com.example.other"}));
    EXPECT_EQ(index.names().value("Host Display"), setOf({"com.example.host"}));
    // An ambiguous name gives an empty string, the same answer as a name nobody bears, so a caller
    // cannot tell the two apart by the result.
    EXPECT_EQ(index.uniqueOwnerForName("Host"), QString()); // two bundles bear it
    EXPECT_EQ(index.uniqueOwnerForName("Host Display"), "com.example.host");
    EXPECT_EQ(index.uniqueOwnerForName("Solo"), "com.example.solo"); // name and file name count once
    // The plug-in was written without a name argument and is found by its file name less the
    // extension.
    EXPECT_EQ(index.uniqueOwnerForName("Share"), "com.example.host.share");
    EXPECT_EQ(index.uniqueOwnerForName("Nobody"), QString());
}

// No application is installed here, and the search takes no list of targets. What is missing from
// the result is therefore left out for its name, its file type or its category, not because an
// owner is present.
TEST(ResidualCandidatesTest, FindsLeftoversOutsideLinksAndLeavesChatDataToItsCategory)
{
    ApplicationJunkHome home;
    // The identifier is what remains without the .plist ending. The .plist.lock file beside it and
    // the hidden file after it must not produce further targets.
    home.writeFile("Library/Preferences/com.gone.app.plist");
    home.writeFile("Library/Preferences/com.gone.app.plist.lock");
    home.writeFile("Library/Preferences/.com.hidden.app.plist");
    home.writeFile("Library/Preferences/com.apple.finder.plist");
    // The .savedState ending is taken off to get com.gone.app, and the target is typed as cache.
    home.makeDir("Library/Saved Application State/com.gone.app.savedState");
    home.makeDir("Library/Application Support/com.gone.app");
    home.makeDir("Library/Application Support/Gone App"); // not shaped like an identifier
    home.makeDir("Library/Caches/com.gone.app");
    // Both this name and the container com.tinyspeck.slackmacgap below have the shape of a
    // leftover, yet neither may be listed here.
    home.makeDir("Library/Caches/com.telegram.desktop");
    home.link("Library/Caches/com.linked.app", home.makeDir("outside/linked"));
    ::mkfifo(QFile::encodeName(home.file("Library/Logs/com.pipe.app")).constData(), 0600);
    home.makeDir("Library/Logs/com.gone.app");
    // The name .vscode holds no identifier, so the expected owner com.microsoft.VSCode cannot be
    // read from the path and has to come from a known pairing.
    home.makeDir(".vscode");
    // Boxed is no identifier either. The owner com.boxed.app comes from the container's metadata,
    // and the targets are the items inside Data/Library, not the container as a whole.
    home.makeDir("Library/Containers/Boxed/Data/Library/Caches");
    // Preferences is a plain file here, not a folder, and is still expected as a target.
    home.writeFile("Library/Containers/Boxed/Data/Library/Preferences");
    PropertyList::writeFile(home.file("Library/Containers/Boxed/.com.apple.containermanagerd.metadata.plist"),
                            QVariantMap{{"MCMMetadataIdentifier", "com.boxed.app"}});
    home.makeDir("Library/Containers/com.tinyspeck.slackmacgap/Data/Library/Caches");
    home.makeDir("outside/container/Data/Library/Caches");
    home.link("Library/Containers/com.linkedbox.app", home.file("outside/container"));

    // Must be in path order to match relativeSorted; the dot of .vscode sorts before the L of
    // Library.
    const ApplicationJunkTargets expected = {
        residual(".vscode", "com.microsoft.VSCode", Target::LibraryType),
        residual("Library/Application Support/com.gone.app", "com.gone.app", Target::SupportType),
        residual("Library/Caches/com.gone.app", "com.gone.app", Target::CacheType),
        residual("Library/Containers/Boxed/Data/Library/Caches", "com.boxed.app", Target::CacheType),
        residual("Library/Containers/Boxed/Data/Library/Preferences", "com.boxed.app", Target::PreferencesType),
        residual("Library/Logs/com.gone.app", "com.gone.app", Target::LogsType),
        residual("Library/Preferences/com.gone.app.plist", "com.gone.app", Target::PreferencesType),
        residual("Library/Saved Application State/com.gone.app.savedState", "com.gone.app", Target::CacheType),
    };
    EXPECT_EQ(relativeSorted(FindJunkerPath::residualCandidateTargetsForHomeDirectory(JunkServices(home.platform()).paths(), home.path()), home.path()),
              expected);
}

// Runs the whole marking on a list that mixes installed, removed and unknown owners. It has two
// effects to check: the given targets are changed in place, and leftovers found on disk that are
// not yet in the list are added at its end.
TEST(MarkResidualTargetsTest, ResolvesOwnersThenClassifiesAndAppendsLeftovers)
{
    ApplicationJunkHome home;
    const QString apps = home.makeDir("Applications");
    // Solo is a name borne by one bundle, so it can be resolved to an identifier. Twin is borne by
    // two, so it cannot.
    writeBundle(apps + "/Solo.app", "com.example.solo", "Solo");
    writeBundle(apps + "/Twin.app", "com.example.twin", "Twin");
    writeBundle(apps + "/Utilities/Twin Pro.app", "com.example.twinpro", "Twin"); // found below a plain folder
    const QString host = writeBundle(apps + "/Host.app", "com.example.host");
    const QString share = writeBundle(host + "/Contents/PlugIns/Share.appex", "com.example.host.share");
    home.signing.setEntitlements(share, {{"com.apple.security.application-groups", QVariantList{"TEAM.com.example.shared"}}});
    // A bundle hidden inside another application's package is not an installed application.
    writeBundle(apps + "/Solo.app/Contents/Resources/Inner.app", "com.example.inner");
    // This bundle lies outside the Applications folder, so the registry is what makes it known.
    const QString registered = writeBundle(home.file("Elsewhere/Registered.app"), "com.example.registered");
    home.registry.setApplication("com.example.registered", registered);
    // Neither Missing.app nor the Safari.app registered next is created. The ghost ends as a
    // leftover, while com.apple.Safari keeps its browser kind, as system identifiers are never
    // residual.
    home.registry.setApplication("com.example.ghost", home.file("Elsewhere/Missing.app"));
    home.registry.setApplication("com.apple.Safari", home.file("Elsewhere/Safari.app"));
    // No bundle is written for this identifier; being listed as running is enough to count as
    // installed.
    home.running.setApplications({{"com.example.running", QString()}});
    // These five items are on disk for the second effect, the search for further leftovers. Most
    // targets listed below exist only as entries in the list.
    home.makeDir("Library/Caches/com.gone.app");
    home.writeFile("Library/Preferences/com.gone.app.plist");
    home.writeFile("Library/Preferences/com.example.solo.plist");
    home.makeDir("Library/Caches/com.example.host.share.data");
    home.makeDir("Library/Caches/com.example.inner");

    // Leaves residualType, sourceOwner and identityEvidence unset, so the values checked later
    // come from the marking.
    auto target = [&](const char* relative, const char* owner, const QString& kind) {
        Target t;
        t.path = home.file(QString::fromUtf8(relative));
        t.owner = t.name = QString::fromUtf8(owner);
        t.kind = kind;
        return t;
    };
    // The order is fixed, because the results are compared by position. com.sib.app.FinderSync
    // stands before com.sib.app, so finding its sibling must not depend on having met that one
    // first.
    ApplicationJunkTargets targets = {
        target("Library/Caches/Solo", "Solo", Target::Cache),
        target("Library/Caches/Twin", "Twin", Target::Cache),
        target("Library/Caches/com.example.host.share", "com.example.host.share", Target::Cache),
        target("Library/Caches/com.sib.app.FinderSync", "com.sib.app.FinderSync", Target::Cache),
        target("Library/Caches/com.sib.app", "com.sib.app", Target::Cache),
        target("tmp/C/clang", "com.example.host", Target::DeveloperCache),
        target("Library/Caches/com.apple.Music", "com.apple.Music", Target::Cache),
        target("Library/WebKit/com.apple.Safari/NetworkCache", "com.apple.Safari", Target::Browser),
        target("Library/Caches/Unknown", "Unknown", Target::Cache),
        target("Library/Caches/com.gone.app", "com.gone.app", Target::Cache),
        target("Library/Logs/com.gone.app", "com.gone.app", Target::Logs),
        target("Library/Caches/com.example.registered.Helper", "com.example.registered.Helper", Target::Cache),
        target("Library/Caches/com.example.ghost", "com.example.ghost", Target::Cache),
        target("Library/Caches/TEAM.com.example.shared", "TEAM.com.example.shared", Target::Cache),
        target("Library/Caches/com.example.running", "com.example.running", Target::Cache),
    };
    FindJunkerPath::markResidualTargets(JunkServices(home.platform()).paths(), targets, home.path());

    struct Expected {
        const char* owner;
        const char* name;
        QString kind;
        QString residualType;
        const char* sourceOwner;
        QString evidence;
    };
    // Owner is the application or group a target is shown under, and sourceOwner keeps the
    // identity behind it. Unknown moves to the group __other_application_caches__ with sourceOwner
    // still "Unknown", and tmp/C/clang moves to the developer group with com.example.host kept.
    // The share plug-in's cache takes its host as owner but keeps its own name. Evidence is set
    // only where the owner was worked out from something else, such as a bundle's name, an
    // embedded bundle or a sibling.
    const Expected expected[] = {
        {"com.example.solo", "Solo", Target::Cache, {}, "com.example.solo", Target::InfoPlistEvidence},
        {"Twin", "Twin", Target::Cache, {}, "Twin", {}}, // two bundles bear the name: counted as installed
        {"com.example.host", "com.example.host.share", Target::Cache, {}, "com.example.host", Target::EmbeddedBundleEvidence},
        {"com.sib.app", "com.sib.app.FinderSync", Target::Residual, Target::CacheType, "com.sib.app",
         Target::SiblingComponentEvidence},
        {"com.sib.app", "com.sib.app", Target::Residual, Target::CacheType, "com.sib.app", {}},
        {"__developer_tool_caches__", "开发工具缓存", Target::DeveloperCache, {}, "com.example.host", {}},
        {"__macos_system_components__", "macOS 系统组件", Target::Cache, {}, "com.apple.Music", {}},
        {"com.apple.Safari", "com.apple.Safari", Target::Browser, {}, "com.apple.Safari", {}},
        {"__other_application_caches__", "其他应用缓存", Target::Cache, {}, "Unknown", {}},
        {"com.gone.app", "com.gone.app", Target::Residual, Target::CacheType, "com.gone.app", {}},
        {"com.gone.app", "com.gone.app", Target::Residual, Target::LogsType, "com.gone.app", {}},
        // Registered as a four-label owner's three-label parent: installed, so its helper is not a
        // leftover, yet nothing names the helper itself.
        {"__other_application_caches__", "其他应用缓存", Target::Cache, {}, "com.example.registered.Helper", {}},
        // Registered to a bundle that is gone: still a leftover.
        {"com.example.ghost", "com.example.ghost", Target::Residual, Target::CacheType, "com.example.ghost", {}},
        {"TEAM.com.example.shared", "TEAM.com.example.shared", Target::Cache, {}, "TEAM.com.example.shared", {}},
        {"com.example.running", "com.example.running", Target::Cache, {}, "com.example.running", {}},
    };
    // The 15 given targets plus 2 appended ones make 17. This has to stop the test on a mismatch,
    // since the loop below reads by index and a shorter list would be read past its end.
    ASSERT_EQ(targets.size(), std::size(expected) + 2);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Target& t = targets.at(qsizetype(i));
        const Expected& e = expected[i];
        EXPECT_EQ(t.owner, QString::fromUtf8(e.owner)) << i;
        EXPECT_EQ(t.name, QString::fromUtf8(e.name)) << i;
        EXPECT_EQ(t.kind, e.kind) << i;
        EXPECT_EQ(t.residualType, e.residualType) << i;
        EXPECT_EQ(t.sourceOwner, QString::fromUtf8(e.sourceOwner)) << i;
        EXPECT_EQ(t.identityEvidence, e.evidence) << i;
    }
    // Appended: the candidates not already targets whose owner is gone; Library/Caches/com.gone.app
    // is a target already, the installed solo and the share plug-in's data are not leftovers, and
    // a bundle inside another's package does not count as installed.
    const ApplicationJunkTargets appended = relativeSorted(targets.mid(qsizetype(std::size(expected))), home.path());
    // The data folder com.example.host.share.data is missing here because it lies one label below
    // the installed com.example.host.share. com.example.inner has no such relation to an installed
    // identifier.
    EXPECT_EQ(appended, (ApplicationJunkTargets{
                            residual("Library/Caches/com.example.inner", "com.example.inner", Target::CacheType),
                            residual("Library/Preferences/com.gone.app.plist", "com.gone.app", Target::PreferencesType),
                        }));
}
