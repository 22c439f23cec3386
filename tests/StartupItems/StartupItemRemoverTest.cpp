// Removal of startup items over a fixture home: what each kind of record touches, on disk and in
// the login-item list, and what becomes of it in its source list.
#include "StartupItems/StartupItemsFixture.h"

#include "RightView/StarupItems/Tool/StartupItemRemover.h"
#include "support/FakeAlertPresenter.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/mount.h>
#include <gtest/gtest.h>

namespace {

JtLoginStartItemPtr withPath(const JtLoginStartItemList& records, const QString& path)
{
    for (const JtLoginStartItemPtr& record : records) {
        if (record->path == path)
            return record;
    }
    ADD_FAILURE() << "not listed: " << path.toStdString();
    return std::make_shared<JtLoginStartItem>(JtLoginStartItem::Source::LoginItem);
}

} // namespace

TEST(StartupItemRemoval, GoesByWhereTheRecordCameFromNeverByTheShapeOfItsPath)
{
    StartupItemsFixture f;
    FakeAlertPresenter alerts; // answers nothing: a path the rules would ask about is refused
    // The local domain outside the home folder, where the deleter's rules refuse what it holds.
    QTemporaryDir local(QDir::currentPath() + QStringLiteral("/local-XXXXXX"));
    StartupItemSources::Services services = f.services();
    services.folders.localLibrary = local.path() + "/Library";
    QDir().mkpath(services.folders.localLibrary + "/LaunchDaemons");
    QDir().mkpath(services.folders.localLibrary + "/PrivilegedHelperTools");
    const QString daemon = services.folders.localLibrary + "/LaunchDaemons/com.vendor.backupd.plist";
    const QString helper = services.folders.localLibrary + "/PrivilegedHelperTools/com.vendor.installer";
    QFile(daemon).open(QIODevice::WriteOnly);
    QFile(helper).open(QIODevice::WriteOnly);

    const QString agent = f.writePlist("Library/LaunchAgents/com.lumen.helper.plist", {});
    const QString settings = f.writePlist("Documents/settings.plist", {{"Theme", "dark"}});
    const QString helperShaped = f.home.writeFile("Tools/PrivilegedHelperTools/tool", "a tool");
    const QString app = f.writeApp("Applications/Lumen.app");
    for (const QString& path : {settings, helperShaped, app, app})
        f.loginItems.addPath(path);

    auto sources = std::make_shared<StartupItemSources>(services);
    sources->scanLaunchAgents();
    sources->scanLaunchDaemons();
    const JtLoginStartItemList shown = *sources->refreshedList();
    StartupItemRemover remover(f.removal(sources.get()));

    const struct {
        QString path;
        JtLoginStartItem::Source source;
        bool removed;
        bool fileStays;
    } cases[] = {
        // Login items lose their list entries only, whatever their paths look like.
        {settings, JtLoginStartItem::Source::LoginItem, true, true},
        {helperShaped, JtLoginStartItem::Source::LoginItem, true, true},
        {app, JtLoginStartItem::Source::LoginItem, true, true}, // both entries
        // An agent in the user's Library goes through the guarded deleter.
        {agent, JtLoginStartItem::Source::LaunchAgent, true, false},
        // The rules keep what lies outside the user's folders.
        {daemon, JtLoginStartItem::Source::LaunchDaemon, false, true},
        {helper, JtLoginStartItem::Source::PrivilegedHelperTool, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const JtLoginStartItemPtr record = withPath(shown, c.path);
        EXPECT_EQ(record->source, c.source);
        EXPECT_EQ(remover.removeLoginItem(record), c.removed);
        EXPECT_EQ(exists(c.path), c.fileStays);
    }
    EXPECT_EQ(f.loginItems.paths(), QStringList());
    // The removed agent has left its source list; what failed is still there.
    EXPECT_EQ(describe(sources->launchAgentsList()), QStringList());
    EXPECT_EQ(sources->launchDaemonsList().size(), 2);
    EXPECT_EQ(describe(*sources->refreshedList()), describe(sources->launchDaemonsList()));
}

TEST(StartupItemRemoval, ALoginItemCountsAsRemovedOnlyWhenAnEntryWent)
{
    StartupItemsFixture f;
    const QString app = f.writeApp("Applications/Lumen.app");
    f.loginItems.addPath(app);
    auto sources = std::make_shared<StartupItemSources>(f.services());
    const JtLoginStartItemPtr record = sources->refreshedList()->first();
    StartupItemRemover remover(f.removal(sources.get()));

    f.loginItems.setRemovalFails(true);
    EXPECT_FALSE(remover.removeLoginItem(record));
    f.loginItems.setRemovalFails(false);
    f.loginItems.setSnapshotFails(true);
    EXPECT_FALSE(remover.removeLoginItem(record));
    f.loginItems.setSnapshotFails(false);
    EXPECT_EQ(f.loginItems.paths(), QStringList({app}));

    EXPECT_TRUE(remover.removeLoginItem(record));
    EXPECT_FALSE(remover.removeLoginItem(record)); // no entry opens it any more
    EXPECT_TRUE(exists(app));
}

TEST(StartupItemRemoval, AListedFileGoesOnlyWhileItIsTheEntryListed)
{
    StartupItemsFixture f;
    const QString replaced = f.writePlist("Library/LaunchAgents/com.replaced.plist", {});
    const QString gone = f.writePlist("Library/LaunchAgents/com.gone.plist", {});
    const QString target = f.writePlist("Documents/real.plist", {});
    const QString link = f.home.file("Library/LaunchAgents/com.link.plist");
    ASSERT_TRUE(QFile::link(target, link));
    auto sources = std::make_shared<StartupItemSources>(f.services());
    sources->scanLaunchAgents();
    const JtLoginStartItemList agents = sources->launchAgentsList();

    // Another file has taken the listed one's place (made before the old one went, so it is
    // another file): it stays.
    const QString other = f.writePlist("Documents/other.plist", {{"Program", "/bin/other"}});
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(replaced).constData()), 0);
    QFile::remove(gone);

    StartupItemRemover remover(f.removal(sources.get()));
    const StartupItemRemover::Result result = remover.removeItems(agents);
    EXPECT_EQ(describe(result.removed), describe({withPath(agents, gone), withPath(agents, link)}));
    EXPECT_EQ(describe(result.failed), describe({withPath(agents, replaced)}));
    EXPECT_TRUE(exists(replaced));
    // A link goes as the link; what it leads to stays.
    EXPECT_FALSE(exists(link));
    EXPECT_TRUE(exists(target));
    EXPECT_EQ(describe(sources->launchAgentsList()), describe({withPath(agents, replaced)}));
}

TEST(StartupItemRemoval, AFileSeenThroughAnotherMountSinceTheScanIsKept)
{
    StartupItemsFixture f;
    const QString agent = f.writePlist("Library/LaunchAgents/com.lumen.helper.plist", {});
    auto sources = std::make_shared<StartupItemSources>(f.services());
    sources->scanLaunchAgents();
    const JtLoginStartItemList agents = sources->launchAgentsList();
    ASSERT_EQ(agents.size(), 1);

    // The folder is mounted over itself: the same file numbers, on another mount.
    const QByteArray folder = QFile::encodeName(f.home.file("Library/LaunchAgents"));
    if (::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount possible here";
    StartupItemRemover remover(f.removal(sources.get()));
    const bool removed = remover.removeLoginItem(agents.first());
    ::umount(folder.constData());
    EXPECT_FALSE(removed);
    EXPECT_TRUE(exists(agent));
    EXPECT_EQ(describe(sources->launchAgentsList()), describe(agents));
}
