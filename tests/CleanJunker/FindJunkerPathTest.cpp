/*
 * Checks which folders are handed out as roots for each junk category, and how single paths and
 * application identifiers are judged. The functions under test are static and work from the
 * services passed in, so the fixture supplies a temporary home and a faked list of mounted
 * volumes. Functions that yield roots append to the caller's list, which is why a test clears a
 * list before using it again. Results are compared as text, so order and trailing slashes count
 * too.
 */
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"

#include "Platform/PlatformFolders.h"
#include "RightView/CleanJunker/Tool/JunkCategory.h"

#include "support/JunkServices.h"
#include "support/FakeMountedVolumes.h"
#include "support/FakeRunningApplications.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

class FindJunkerPathTest : public ::testing::Test
{
protected:
    // Swaps only a leading "~" for the test home: "~/.Trash" becomes the home path plus "/.Trash",
    // as mid(1) keeps the slash. Other paths come back unchanged.
    QString expand(const QString& path) const { return path.startsWith('~') ? home.path() + path.mid(1) : path; }
    // Volume trash folders are named after the real user id, as in "/Volumes/Data/.Trashes/"
    // followed by this number.
    QString uid() const { return QString::number(int(PlatformFolders::realUserId())); }

    TempHome home;
    // Declared before services, which is given its address. A test can therefore call setVolumes
    // later and the paths asked for afterwards follow the new list.
    FakeMountedVolumes volumes{{FakeMountedVolumes::volume("/"), FakeMountedVolumes::volume("/Volumes/Data")}};
    JunkServices services{{.mounts = &volumes}};
};

TEST_F(FindJunkerPathTest, TheFilterDropsPathsUnderExcludedSystemRootsByPlainPrefixAndKeepsOthersAsGiven)
{
    const struct {
        const char* path;
        bool added;
    } cases[] = {
        {"/System/Library/Caches/com.example", false},
        {"/System/Library/CachesOld", false}, // a plain prefix, not a folder test
        {"/System/Library/Cache", true},
        {"/System/Library/Other/../Caches/x", false}, // judged in standardized form
        {"/private/var/db/diagnostics/Special", false},
        {"/Library/Logs/CreativeCloud/", true},
        {"/System/Library/./Fonts/", true},
    };
    for (const auto& c : cases) {
        // Starts with an entry to show that the function appends and leaves what is there alone.
        // The test uses the cleaned path but the list gets the original text:
        // "/System/Library/Other/../Caches/x" is dropped as "/System/Library/Caches/x", while
        // "/System/Library/./Fonts/" is kept with its "./" and final slash.
        QStringList array{"already there"};
        FindJunkerPath::getSubPathFilesWithPath(c.path, array);
        if (c.added)
            EXPECT_EQ(array, QStringList({"already there", c.path})) << c.path; // the form given
        else
            EXPECT_EQ(array, QStringList{"already there"}) << c.path;
    }
}

TEST_F(FindJunkerPathTest, SystemJunkRootsComeInTheirFixedOrder)
{
    QStringList roots;
    FindJunkerPath::folderPath(services.paths(), JunkCategory::SystemJunk, roots);
    const QStringList expected{
        "/Library/Logs/CreativeCloud/",
        "/Library/Logs/Adobe/",
        "/Library/Logs/adobegc.log",
        expand("~/Library/Logs/CoreSimulator/"),
        expand("~/Library/Application Support/CrashReporter"),
        expand("~/Library/Logs/DiagnosticReports"),
        "/private/var/log/DiagnosticMessages",
        "/private/var/log/asl",
        "/private/var/log/daily.out",
        "/private/var/log/weekly.out",
        "/private/var/log/monthly.out",
        "/private/var/log/fsck_apfs.log",
        "/private/var/log/fsck_apfs_error.log",
        "/private/var/log/fsck_hfs.log",
        "/Library/Logs/DiagnosticReports",
    };
    // Compares the whole list, so a root that is added, moved or loses its trailing slash fails
    // here.
    EXPECT_EQ(roots, expected);
}

TEST_F(FindJunkerPathTest, MailTrashAndOtherCategories)
{
    QStringList mail;
    FindJunkerPath::folderPath(services.paths(), JunkCategory::MailAttachments, mail);
    EXPECT_EQ(mail, QStringList{expand("~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads")});

    // The start volume has no volume trash; "/Volumes/Data" has one for the real user id.
    QStringList trash;
    FindJunkerPath::folderPath(services.paths(), JunkCategory::Trash, trash);
    // Volume trash folders come first, then the two in the home.
    EXPECT_EQ(trash, QStringList({"/Volumes/Data/.Trashes/" + uid(), expand("~/.Trash"),
                                  expand("~/Library/Mobile Documents/.Trash")}));

    // Without any volumes the two trash folders of the home must still be listed.
    volumes.setVolumes({});
    trash.clear();
    FindJunkerPath::trashPaths(services.paths(), trash);
    EXPECT_EQ(trash, QStringList({expand("~/.Trash"), expand("~/Library/Mobile Documents/.Trash")}));

    // Application and chat junk get no roots from folderPath, and neither do the numbers just
    // outside the six categories, 6 and -1. The list must come back as it was, not emptied.
    for (int category : {int(JunkCategory::ApplicationJunk), int(JunkCategory::ChatJunk), 6, -1}) {
        QStringList untouched{"x"};
        FindJunkerPath::folderPath(services.paths(), category, untouched);
        EXPECT_EQ(untouched, QStringList{"x"}) << category;
    }
}

TEST_F(FindJunkerPathTest, DeveloperRootsFollowTheLoginNameNotTheEnvironment)
{
    const QByteArray savedUser = qgetenv("USER");
    // If the roots were built from this variable, the ".." parts would lead them out of "/Users".
    qputenv("USER", "../../somebody-else");
    QStringList roots;
    FindJunkerPath::folderPath(services.paths(), JunkCategory::DeveloperJunk, roots);
    // Put back before the first assertion, because a failed ASSERT leaves the test at once and the
    // changed value would stay for later tests.
    qputenv("USER", savedUser);

    const QString user = "/Users/" + PlatformFolders::loginName();
    // An empty name would turn the expected roots into "/Users//Library/...", and the comparison
    // below would prove nothing.
    ASSERT_FALSE(PlatformFolders::loginName().isEmpty());
    // Two kinds of root meet here: the first eight are built from the login name, the rest from
    // the home folder.
    const QStringList expected{
        user + "/Library/Developer/Xcode/DerivedData",
        user + "/Library/Developer/Xcode/Archives",
        user + "/Library/Developer/Xcode/Products/",
        user + "/Library/Developer/CoreSimulator/Devices/",
        user + "/Library/Developer/CoreSimulator/Caches",
        user + "/Library/Developer/Xcode/iOS DeviceSupport",
        user + "/Library/Developer/Xcode/iOS Device Logs",
        user + "/Library/Developer/XCPGDevices/",
        expand("~/Library/Developer/CoreSimulator/iOS Device Logs"),
        expand("~/Library/Caches/CocoaPods"),
        expand("~/.gradle/caches"),
        expand("~/.gradle/daemon"),
        expand("~/.m2/repository"),
        expand("~/Library/Caches/Homebrew"),
        expand("~/.cargo/registry/cache"),
        expand("~/.cargo/git/db"),
        expand("~/Library/pnpm"),
        expand("~/Library/Caches/pnpm"),
        expand("~/Library/Caches/Yarn"),
        expand("~/.cache/yarn"),
        expand("~/Library/Caches/npm"),
    };
    EXPECT_EQ(roots, expected);
}

TEST_F(FindJunkerPathTest, OnlyTheTrashFoldersThemselvesAreTrashRoots)
{
    // Also a volume the trash category lists although its path does not continue with "/", and
    // one whose capacity cannot be read.
    MountedVolume unreadable = FakeMountedVolumes::volume("/Volumes/Gone");
    unreadable.valuesRead = false;
    volumes.setVolumes({FakeMountedVolumes::volume("/"), FakeMountedVolumes::volume("/Volumes/Data"),
                        FakeMountedVolumes::volume("/VolumesExtra"), unreadable});
    QStringList listed;
    FindJunkerPath::trashPaths(services.paths(), listed);
    // Ties the two functions together: a folder that trashPaths lists must also be recognized by
    // isTrashRoot, whatever state its volume is in.
    for (const QString& root : listed)
        EXPECT_TRUE(FindJunkerPath::isTrashRoot(root, &volumes)) << root.toStdString();

    const struct {
        QString path;
        bool root;
    } cases[] = {
        {expand("~/.Trash"), true},
        {expand("~/.Trash/"), true},
        {expand("~/Library/../.Trash"), true},
        {"~/.Trash", true},
        {expand("~/Library/Mobile Documents/.Trash"), true},
        {"/Volumes/Data/.Trashes/" + uid(), true},
        {"/VolumesExtra/.Trashes/" + uid(), true},
        {"/Volumes/Gone/.Trashes/" + uid(), true},
        {"/mnt/Data/.Trashes/" + uid(), false},
        {expand("~/.Trash/old.txt"), false},
        {"/Volumes/Data/.Trashes", false},
        {"/Volumes/Data/.Trashes/" + uid() + "/item", false},
        {expand("~"), false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindJunkerPath::isTrashRoot(c.path, &volumes), c.root) << c.path.toStdString();
}

TEST_F(FindJunkerPathTest, TheChatTableKeepsItsOrderAndTitlesLeadEachArray)
{
    const auto table = FindJunkerPath::socialToolsCachePaths();
    // The numbers count whole arrays, title included: 6 for QQ means the title and five paths.
    const QList<QPair<QString, int>> expected{{"QQ", 6},       {"微信", 6},     {"钉钉", 10}, {"Telegram", 4},
                                              {"WhatsApp", 3}, {"Slack", 4},    {"飞书", 4}};
    ASSERT_EQ(table.size(), expected.size());
    for (qsizetype i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].first, expected[i].first);
        EXPECT_EQ(table[i].second.size(), expected[i].second) << table[i].first.toStdString();
        EXPECT_EQ(table[i].second.first(), table[i].first);
        // Skips the title in front. The paths still carry their "~", so whoever uses the table has
        // to expand it.
        for (const QString& path : table[i].second.mid(1))
            EXPECT_TRUE(path.startsWith("~/Library/")) << path.toStdString();
    }
    EXPECT_EQ(table[3].second[1], QString("~/Library/Containers/com.telegram.desktopcache"));
}

TEST_F(FindJunkerPathTest, ARunningApplicationIsMatchedByItsExactIdentifierOnly)
{
    // The second application has no identifier, so asking for "" below would find it if empty
    // texts were compared like any others.
    FakeRunningApplications running({{"com.apple.finder", "/System/Library/CoreServices/Finder.app"},
                                       {"", "/Applications/NoIdentifier.app"}});
    // A copy, so that the list of running applications can be swapped without touching the
    // fixture's services.
    FindJunkerPath::Services paths = services.paths();
    paths.running = &running;
    EXPECT_TRUE(FindJunkerPath::isBelongRunningApp(paths, "com.apple.finder"));
    // Differs from the running identifier only in the capital F, so the comparison must be
    // case-sensitive.
    EXPECT_FALSE(FindJunkerPath::isBelongRunningApp(paths, "com.apple.Finder"));
    EXPECT_FALSE(FindJunkerPath::isBelongRunningApp(paths, "/System/Library/CoreServices/Finder.app"));
    EXPECT_FALSE(FindJunkerPath::isBelongRunningApp(paths, ""));
}

} // namespace
