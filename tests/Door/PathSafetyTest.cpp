/*
 * Pins down which paths the deleter accepts, refuses or asks the user about, and the path helpers
 * that decision rests on. The fixture builds a temporary home with links, fake volumes and
 * overridable file numbers, then makes a deleter over it; alerts are answered from a scripted
 * list, so a refusal by rule can be told from a cancelled question. The later plain tests check
 * the lexical folding, the link resolution and the root and bundle comparisons without a deleter.
 */
#include "Door/GetAuthorization.h"
#include "Door/KwPathSafety.h"
#include "Door/PathStandardizer.h"

#include "support/DeleterHarness.h"
#include "support/FakeAlertPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

class PathSafetyTest : public ::testing::Test
{
protected:
    PathSafetyTest()
    {
        // Of these three, only the volume under /Volumes yields a trash root; the other two are
        // there to show that they add none.
        volumes.setVolumes({FakeMountedVolumes::volume("/"), FakeMountedVolumes::volume("/Volumes/Disk"),
                            FakeMountedVolumes::volume("/mnt/usb")});
        home.makeDir(".Trash");
        home.makeDir("Applications");
        home.makeDir("Library/Caches/anything");
        home.makeDir("Library/Caches/com.velmora.Pomvex");
        home.makeDir("elsewhere");
        // Three ways a link can mislead: into a protected folder of the same home, out of the home
        // to /usr, and to a target that is never created.
        QFile::link(home.file("Applications"), home.file("AppsLink"));
        QFile::link("/usr", home.file("sysLink"));
        QFile::link(home.file("gone"), home.file("dangling"));
        home.makeDir("Library/Mobile Documents");
        // Makes a listed trash root a link, so that an item's path as written lies in the trash
        // while its resolved path lies in "elsewhere".
        QFile::link(home.file("elsewhere"), home.file("Library/Mobile Documents/.Trash"));
        // Made last, so that the volumes and folders above are in place whatever the deleter reads
        // at its creation.
        deleter = harness.makeDeleter();
    }

    // Replaces just the leading "~" and folds nothing, so "~/" and "~/Library/.." reach the check
    // with their slash and dots intact.
    QString expand(const QString& path) const
    {
        return path.startsWith('~') ? home.path() + path.mid(1) : path;
    }

    // Must stay first: the references below bind to its members. The deleter comes last and so is
    // destroyed before the harness.
    DeleterHarness harness;
    TempHome& home = harness.home;
    FakeMountedVolumes& volumes = harness.volumes;
    FileNumberOverride& files = harness.files;
    std::unique_ptr<GetAuthorization> deleter;
};

// Differs from -1, which the table uses as a real alert answer matching neither button.
constexpr int noAlert = -2;

// Several rows show which rule wins. "~/.Trash/Old.app" passes although it is a bundle, so the
// trash comes before the bundle rule; "/Library/Logs/x.log" passes although /Library is
// blacklisted, so the whitelist comes before the blacklist. "/opt/x" is on neither list and is
// asked about. A whitelisted folder such as "/Library/Logs" is refused itself, while the listed
// file daily.out may go.
TEST_F(PathSafetyTest, DecidesInTheRulesOrder)
{
    const QString uid = QString::number(::getuid());
    struct Case {
        QString path;   // "~" stands for the home folder
        bool safe;
        int alertAnswer; // noAlert: no alert may be shown
    } cases[] = {
        {"", false, noAlert},
        {"/Applications/Any.app", false, noAlert},
        {"/System/Applications/x", false, noAlert},
        {"~/Applications/x", false, noAlert},
        {"~/AppsLink/Tool", false, noAlert}, // R lies in the home folder's Applications
        {"~/.Trash/Old.app", true, noAlert},
        {"~/.Trash", true, noAlert},
        {"/Volumes/Disk/.Trashes/" + uid + "/file", true, noAlert},
        {"/Volumes/Disk/file", false, noAlert},
        {"/mnt/usb/.Trashes/" + uid + "/file", false, -1},          // not under /Volumes: no trash root
        {"~/Library/Mobile Documents/.Trash/x.app", false, noAlert}, // that trash root is a link
        {"~/Documents/Tool.app/Contents/x", false, noAlert},
        {"~/Library/Frameworks/X.framework/y", false, noAlert},
        {"~/Downloads/A.BUNDLE/z", false, noAlert},
        {"~/Library/Caches/anything", true, noAlert},
        {"~/Library/Caches/com.velmora.Pomvex", true, noAlert},
        {"~/sysLink/lib/x", false, noAlert}, // S in the home folder, R in /usr
        {"~/sysLink", false, noAlert},       // a link is judged by what it leads to
        {"~/dangling", true, noAlert},       // a dangling link is judged as the entry it is
        {"/private/var/log/daily.out", true, noAlert},
        {"/private/var/log/other.log", false, noAlert},
        {"/Library/Logs/x.log", true, noAlert},
        {"/private/var/folders/xy/z", true, noAlert},
        {"~", false, noAlert},
        {"~/", false, noAlert},
        {"~/Library/..", false, noAlert},
        {"/Library/Logs", false, noAlert},
        {"/private/var/tmp", false, noAlert},
        {"/opt/x", true, 0},
        {"/Users/Shared/x", false, 1},
        {"/Applicationsfoo/x", false, -1},
        // Climbing out of the home folder leaves the whitelist (wherever the fixture home lies,
        // enough ".." reach "/", so this is "/opt/outside").
        {"~/" + QString("../").repeated(64) + "opt/outside", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A fresh presenter for each row keeps the count below to that row. The count matters
        // because a cancelled alert also gives false: without it, a rule that asked instead of
        // refusing would go unnoticed.
        FakeAlertPresenter alerts(c.alertAnswer == noAlert ? QList<int>{} : QList<int>{c.alertAnswer});
        EXPECT_EQ(deleterInside(deleter).isPathSafeToDelete(expand(c.path)), c.safe);
        EXPECT_EQ(alerts.requests().size(), c.alertAnswer == noAlert ? 0 : 1);
    }
}

// The limit lies between 99 and 100. The trashed item shows that being in the trash does not lift
// it.
TEST_F(PathSafetyTest, RefusesLowFileNumbers)
{
    const QString cache = home.file("Library/Caches/anything");
    const QString trashed = home.makeDir(".Trash/Old.app");
    for (const QString& path : {cache, trashed}) {
        SCOPED_TRACE(path.toStdString());
        files.inodes[path] = 99;
        EXPECT_FALSE(deleterInside(deleter).isPathSafeToDelete(path));
        // The same path passes once its number is 100, so the refusal above came from the number
        // alone.
        files.inodes[path] = 100;
        EXPECT_TRUE(deleterInside(deleter).isPathSafeToDelete(path));
    }
}

TEST_F(PathSafetyTest, AsksWithTheWarningAlertOnTheMainThread)
{
    // Answers are button positions, used in turn: 0 is the delete button for the worker's
    // question, 1 is cancel for the repeat.
    FakeAlertPresenter alerts({0, 1});
    std::atomic<bool> done{false};
    bool answer = false;
    std::thread worker([&] {
        answer = deleterInside(deleter).isPathSafeToDelete("/opt/some file");
        done = true;
    });
    // The worker's alert is shown on the main thread, which therefore has to keep handling events
    // until the worker is done. Joining first would leave the two threads waiting for each other.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_TRUE(answer);
    // The answer is not remembered.
    EXPECT_FALSE(deleterInside(deleter).isPathSafeToDelete("/opt/some file"));

    ASSERT_EQ(alerts.requests().size(), 2);
    const AlertRequest request = alerts.requests().first();
    EXPECT_EQ(request.messageText, "确认删除文件");
    EXPECT_EQ(request.informativeText,
              "您确定要删除以下文件吗？\n\n/opt/some file\n\n此文件不在标准的可删除路径中，请谨慎操作。");
    EXPECT_EQ(request.buttons, (QStringList{"删除", "取消"}));
    EXPECT_EQ(request.style, AlertRequest::Style::Warning);
    EXPECT_EQ(request.icon, AlertRequest::Icon::GenericFile);
    EXPECT_EQ(request.iconSize, 64);
    EXPECT_EQ(alerts.shownOnMainThread(), (QList<bool>{true, true}));
}

TEST_F(PathSafetyTest, AlertShowsControlAndReorderingCharactersAsCodePoints)
{
    // A name that tries to end the path early and put its own words into the alert.
    const QString forged = QString::fromUtf8("/opt/a\n\n此文件可以安全删除\u202Egpj.exe\tx\x7f");
    FakeAlertPresenter alerts({1});
    EXPECT_FALSE(deleterInside(deleter).isPathSafeToDelete(forged));
    ASSERT_EQ(alerts.requests().size(), 1);
    EXPECT_EQ(alerts.requests().first().informativeText,
              QString::fromUtf8("您确定要删除以下文件吗？\n\n/opt/a\\u000A\\u000A此文件可以安全删除\\u202Egpj.exe"
                                "\\u0009x\\u007F\n\n此文件不在标准的可删除路径中，请谨慎操作。"));
}

TEST_F(PathSafetyTest, BuildsTheRootLists)
{
    const QString h = home.path();
    EXPECT_EQ(deleterInside(deleter).userWhitelistPaths(),
              (QStringList{h, "/private/var/tmp", "/private/var/folders", "/private/var/log/asl", "/Library/Logs",
                           "/private/var/log/DiagnosticMessages", "/private/var/log/daily.out",
                           "/private/var/log/weekly.out", "/private/var/log/monthly.out", "/private/var/log/fsck_apfs.log",
                           "/private/var/log/fsck_apfs_error.log", "/private/var/log/fsck_hfs.log"}));
    // Holds folders inside the home, which is itself whitelisted; the table above still expects
    // the one under Caches to be deletable, as the whitelist wins.
    EXPECT_EQ(deleterInside(deleter).systemBlacklistPaths(),
              (QStringList{"/System", "/Library", "/usr", "/bin", "/sbin", "/etc", "/var", "/tmp", "/Volumes",
                           "/private", "/dev", "/cores", "/home", h + "/Library/Caches/com.velmora.Pomvex",
                           h + "/Library/Application Support/com.velmora.Pomvex",
                           h + "/Library/Application Support/Pomvex"}));
    // The Mobile Documents trash is listed although the fixture made it a link. Its items are
    // turned down later, when their resolved path is compared with the roots.
    EXPECT_EQ(KwTrashRoots(h, harness.volumes), (QStringList{h + "/.Trash", h + "/Library/Mobile Documents/.Trash",
                                           "/Volumes/Disk/.Trashes/" + QString::number(::getuid())}));
}

// Works on the text alone; the folders named need not exist. A ".." at the root is dropped, while
// a relative path keeps what it cannot cancel: "a/../../b" gives "../b". "~other" is left as it
// is.
TEST(KwPathSafety, StandardizesLexically)
{
    TempHome home;
    const struct {
        QString in, out;
    } cases[] = {
        {"", ""},
        {"/", "/"},
        {"//a///b//", "/a/b"},
        {"/a/./b/.", "/a/b"},
        {"/a/b/../c", "/a/c"},
        {"/../a", "/a"},
        {"~", home.path()},
        {"~/x/", home.path() + "/x"},
        {"~other/x", "~other/x"},
        {"a/../../b", "../b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathStandardizer::folded(c.in), c.out) << c.in.toStdString();
}

TEST(KwPathSafety, ResolvesThroughExistingFoldersOnly)
{
    TempHome home;
    home.makeDir("real/sub");
    QFile::link(home.file("real"), home.file("link"));
    // "link/sub" exists and is resolved to "real/sub"; the missing "not/yet" is then appended
    // unchanged.
    EXPECT_EQ(KwResolvePath(home.file("link/sub/not/yet")), home.file("real/sub/not/yet"));
    EXPECT_EQ(KwResolvePath(home.file("link")), home.file("real"));

    // Links through links and relative link texts, names the kernel's own path texts could be
    // mistaken for, a name with a line break, and a path that runs through a file.
    home.makeDir("real/sub/x (deleted)");
    home.makeDir("real/line\nbreak");
    home.writeFile("real/file", "f");
    // A relative link text counts from the folder holding the link, so "chain" leads to
    // "relative", then "link/sub", then "real/sub".
    QFile::link("link/sub", home.file("relative"));
    QFile::link(home.file("relative"), home.file("chain"));
    EXPECT_EQ(KwResolvePath(home.file("chain/x (deleted)/y")), home.file("real/sub/x (deleted)/y"));
    EXPECT_EQ(KwResolvePath(home.file("link/line\nbreak")), home.file("real/line\nbreak"));
    EXPECT_EQ(KwResolvePath(home.file("link/file/below")), home.file("real/file/below"));
}

// Roots are compared with regard to case and by whole path components; bundle extensions are
// matched in any case.
TEST(KwPathSafety, ComparesRootsAndBundles)
{
    EXPECT_TRUE(KwPathIsInsideRoot("/Applications", "/Applications"));
    EXPECT_TRUE(KwPathIsInsideRoot("/Applications/x", "/Applications"));
    EXPECT_FALSE(KwPathIsInsideRoot("/Applicationsfoo/x", "/Applications"));
    EXPECT_FALSE(KwPathIsInsideRoot("/applications/x", "/Applications"));
    EXPECT_FALSE(KwPathIsInsideRoot("/x", "/")); // a home folder of "/" does not hold the disk

    // Takes the path as written, the resolved path and the trash roots. Both paths must lie below
    // a root, and the root itself is no item.
    EXPECT_FALSE(KwIsTrashItem("/t/.Trash", "/t/.Trash", {"/t/.Trash"}));
    EXPECT_TRUE(KwIsTrashItem("/t/.Trash/a/b", "/t/.Trash/a/b", {"/t/.Trash"}));
    EXPECT_FALSE(KwIsTrashItem("/t/.Trash/a", "/elsewhere/a", {"/t/.Trash"}));

    // The extension counts on any component, whether in the middle of the path or at its end.
    for (const char* path : {"/a/X.App/b", "/a/b.xpc", "/a/c.PlugIn/d", "/a/e.appex", "/x.Framework"})
        EXPECT_TRUE(KwPathContainsProtectedBundle(path)) << path;
    // Near misses: no dot, no name before the extension, or a longer extension that merely starts
    // with a protected one.
    for (const char* path : {"/a/app/b", "/a/.app", "/a/b.apps", "/a/xpc"})
        EXPECT_FALSE(KwPathContainsProtectedBundle(path)) << path;
}

} // namespace
