/*
 * Runs the guarded deleter on real files in a temporary home and checks what it removes, refuses,
 * puts back or hands to the administrator. Rights, administrator scripts and alerts are faked, so
 * that prompts can be counted and answered, while locks, modes, owners and mounts are real.
 * Setting those up takes root; runAsNobody then gives the deleter an ordinary user's limits. A
 * removal meets the path rules first, then a plain attempt; a permission failure can lead to
 * widening the folder and after that to the administrator.
 */
#include "Door/GetAuthorization.h"

#include "support/DeleterHarness.h"
#include "support/FakeAlertPresenter.h"
#include "support/QtPrinters.h"
#include "support/TestPrivileges.h"
#include "support/WorkerThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type
// and keeps the permission, setuid, setgid and sticky bits: 040555 becomes 0555. A missing path
// gives 0.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Builds "device:inode", for example "2049:77", the form in which the administrator script
// receives the identity of a folder and its item. A link gives its own identity, and a missing
// path gives "0:0".
QString idOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return QString::asprintf("%llu:%llu", static_cast<unsigned long long>(st.st_dev),
                             static_cast<unsigned long long>(st.st_ino));
}

class GetAuthorizationTest : public ::testing::Test
{
protected:
    // The deleter exists before the test body starts, yet tests set canRaisePrivileges, script
    // answers and authorization statuses afterwards. That works because the harness is consulted
    // when a removal runs, not when the deleter is built.
    GetAuthorizationTest() { deleter = harness.makeDeleter(); }

    void TearDown() override
    {
        // The list does not record which flag was set, so both are cleared on each path. Some of
        // these entries are gone by now, which is why the results are ignored. This has to happen
        // before the harness, and the home with it, is destroyed.
        for (const QString& path : std::as_const(locked)) {
            setImmutable(path, false);
            setAppendOnly(path, false);
        }
    }

    // Each lock is undone when the test ends, however it ends: a locked entry would outlive the
    // fixture folder.
    void lock(const QString& path)
    {
        // Recorded before the flag is set, so that TearDown covers the path even when the
        // assertion fails. A failed assertion leaves only this helper; the calling test goes on.
        locked.append(path);
        ASSERT_TRUE(setImmutable(path, true)) << "chattr +i must work on the test file system";
    }
    void lockAppendOnly(const QString& path)
    {
        locked.append(path);
        ASSERT_TRUE(setAppendOnly(path, true)) << "chattr +a must work on the test file system";
    }

    QString trash() const { return home.file(".Trash"); }

    DeleterHarness harness;
    TempHome& home = harness.home;
    // A presenter that a test makes later takes the alerts over from this one, so an empty request
    // list here only speaks for tests without their own presenter.
    FakeAlertPresenter alerts; // any alert answers -1
    std::unique_ptr<GetAuthorization> deleter;
    QStringList locked;
};

TEST_F(GetAuthorizationTest, RefusesMissingAndUnsafePaths)
{
    Error error;
    // An empty path has its own code, 1001, apart from the 1002 of a path the rules refuse.
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath("", &error));
    EXPECT_TRUE(error.is("GetAuthorizationError", 1001));
    EXPECT_EQ(error.localizedDescription(), "路径无效");

    // Refused inside the fixture home, so that a broken rule could only cost a fixture file.
    const QString tool = home.writeFile("Applications/Tool/file", "x");
    // The detour through ".." leads back into Applications and is refused like the direct path in
    // the next test. The message still quotes the path as the caller wrote it.
    const QString given = home.file("Applications/../Applications/Tool/file");
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(given, &error));
    EXPECT_TRUE(error.is("GetAuthorizationError", 1002));
    EXPECT_EQ(error.localizedDescription(), "路径不安全，拒绝删除: " + given);
    // A refused path fails outright: the user is not offered a choice about it.
    EXPECT_TRUE(alerts.requests().isEmpty());
    EXPECT_TRUE(exists(tool));
}

TEST_F(GetAuthorizationTest, EveryRemovalPassesTheRules)
{
    const QString tool = home.writeFile("Applications/Tool/file", "x");
    Error error;
    // The public entry point must apply the same rules in each mode tried here, for a single file
    // as well as for a folder that is to be emptied.
    EXPECT_EQ(deleter->remove(ListedItem::fromPath(tool), RemovalMode::Quick, &error), RemovalOutcome::Failed);
    EXPECT_TRUE(error.is("GetAuthorizationError", 1002));
    EXPECT_EQ(deleter->remove(ListedItem::fromPath(home.file("Applications/Tool")), RemovalMode::EmptyFolder, &error),
              RemovalOutcome::Failed);
    EXPECT_TRUE(error.is("GetAuthorizationError", 1002));
    EXPECT_TRUE(exists(tool));

    // What the rules let through goes, by the deleter's own plain removal.
    const QString cache = home.writeFile("Library/Caches/x/cache.db", "x");
    EXPECT_EQ(deleter->remove(ListedItem::fromPath(cache), RemovalMode::Quick, &error), RemovalOutcome::Removed);
    EXPECT_FALSE(exists(cache));
    // The second removal finds nothing and says so with WasGone, which callers can tell from both
    // Removed and Failed.
    EXPECT_EQ(deleter->remove(ListedItem::fromPath(cache), RemovalMode::Quick, &error), RemovalOutcome::WasGone);
}

TEST_F(GetAuthorizationTest, NeverRemovesThroughAFolderReplacedByALink)
{
    // Listed as a cache folder, then replaced by a link to the user's documents, which hold a
    // file of the same name.
    const QString kept = home.writeFile("Documents/Keep/Cache.db", "document");
    // After the swap below, this path leads through the link to Documents/Keep/Cache.db, so
    // following it would delete the document.
    const QString cache = home.writeFile("Library/Caches/com.example/Cache.db", "cache");
    ASSERT_TRUE(QDir(home.file("Library/Caches/com.example")).removeRecursively());
    ASSERT_TRUE(QFile::link(home.file("Documents/Keep"), home.file("Library/Caches/com.example")));
    // The trash folder, replaced by a link to the documents folder before it is emptied.
    const QString report = home.writeFile("Documents/Report.txt", "current");
    home.writeFile(".Trash/Report.txt", "old");
    ASSERT_TRUE(QDir(trash()).removeRecursively());
    ASSERT_TRUE(QFile::link(home.file("Documents"), trash()));

    for (const QString& path : {cache, trash() + "/Report.txt"}) {
        SCOPED_TRACE(path.toStdString());
        Error error;
        EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(path, &error));
        // ELOOP is what the system reports when a path is opened without following links and meets
        // one. Checking the code proves that the link stopped the removal, and not some other
        // failure.
        EXPECT_TRUE(error.is(Error::PosixDomain, ELOOP)) << error.domain().toStdString() << " " << error.code();
        EXPECT_FALSE(deleterInside(deleter).synFastRemovePath(path));
    }
    EXPECT_TRUE(exists(kept));
    EXPECT_TRUE(exists(report));
    // A link in the way is no permission problem, so it must not be passed on to the
    // administrator, who could get past the folder's modes.
    EXPECT_TRUE(harness.scripts.runs().isEmpty());
}

TEST_F(GetAuthorizationTest, AsksAboutTheEntryItWouldRemoveAndRemovesOnlyThatOne)
{
    // Outside the home folder and every listed folder: the rules ask.
    QTemporaryDir outsideDir(QFileInfo(home.path()).path() + "/outside-XXXXXX");
    // The alert shows the path as it is reached. The expected text must therefore be built on a
    // path without links, or the comparison would fail wherever the temporary folder lies behind
    // one.
    const QString outside = QFileInfo(outsideDir.path()).canonicalFilePath();
    TempHome::writeFileAt(outside + "/notes.txt", "original");
    const QString notes = outside + "/notes.txt";

    // The alert names the entry as it is reached, not the path as it was written.
    FakeAlertPresenter asked({1});
    // The folder "sub" does not exist, so the ".." has to be worked out on the text of the path.
    // Answer 1 is the cancel button, and the removal reports failure.
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(outside + "/sub/../notes.txt"));
    ASSERT_EQ(asked.requests().size(), 1);
    EXPECT_EQ(asked.requests().first().informativeText,
              "您确定要删除以下文件吗？\n\n" + notes + "\n\n此文件不在标准的可删除路径中，请谨慎操作。");

    // While the alert is up, the entry is replaced: the user said yes to the one shown, not to this.
    FakeAlertPresenter confirmed({0});
    // Runs while the alert is open, between the moment the entry was noted and the removal. The
    // replacement is written before the old file goes, so the two exist side by side and cannot
    // share an inode.
    confirmed.whileShown = [&] {
        TempHome::writeFileAt(outside + "/replacement", "precious");
        QFile::remove(notes);
        QFile::rename(outside + "/replacement", notes);
    };
    Error error;
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(notes, &error));
    // 1007 means that the entry is no longer the one noted earlier. The name is unchanged, so a
    // check by path alone would have let the new file be deleted.
    EXPECT_TRUE(error.is("GetAuthorizationError", 1007));
    EXPECT_EQ(error.localizedDescription(), "changed since the scan: " + notes);
    EXPECT_EQ(TempHome::readFileAt(notes), "precious");
    // The change ends the removal; the user is not asked a second time about the new entry.
    EXPECT_EQ(confirmed.requests().size(), 1);
}

TEST_F(GetAuthorizationTest, KeepsAnEntryReplacedBetweenWideningItAndPuttingItBack)
{
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    const QString work = home.makeDir("Library/Caches/work");
    // section('/', 0, -3) drops the last two parts, so ".../stuck/rootsFolder/file" gives
    // ".../stuck". Only that folder and its parent go to nobody. rootsFolder stays with root, so
    // the removal still fails after widening and the deleter has to put the mode back.
    const QString stuck = home.writeFile("Library/Caches/work/stuck/rootsFolder/file", "x").section('/', 0, -3);
    for (const QString& path : {work, stuck})
        ASSERT_TRUE(chownToNobody(path));
    ::chmod(QFile::encodeName(stuck).constData(), 0555);
    // Once the folder is widened, someone puts another folder, with a file that matters, in its place.
    harness.files.afterWidening = [&] {
        QFile::rename(stuck, work + "/moved");
        QDir().mkpath(stuck);
        TempHome::writeFileAt(stuck + "/precious", "keep me");
        ::chmod(QFile::encodeName(stuck).constData(), 0700);
    };

    // The outcome comes back as a number: 0 for the expected error, 1 if the item was reported as
    // removed, 2 for any other error.
    const int answer = runAsNobody([&] {
        Error error;
        if (deleterInside(deleter).deleteItemAtPath(stuck, &error))
            return 1;
        return error.is("GetAuthorizationError", 1007) ? 0 : 2;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(TempHome::readFileAt(stuck + "/precious"), "keep me");
    EXPECT_EQ(modeOf(stuck), mode_t(0700)); // the replacement's own mode, not a restored one
    // The folder that was moved away keeps its contents, as the deleter does not go after it under
    // its new name.
    EXPECT_TRUE(exists(work + "/moved/rootsFolder/file"));
}

TEST_F(GetAuthorizationTest, StopsAtAMountPointInsideTheItem)
{
    // A folder of the user's, bound into a trash item: same device, another mount.
    const QString source = home.writeFile("Documents/Source/thesis.txt", "mine");
    const QString item = home.makeDir(".Trash/Old Project");
    home.writeFile(".Trash/Old Project/build.log", "x");
    // A bind mount from the same file system has the same device number as its surroundings, so
    // comparing st_dev would not reveal it. Without a check for the mount itself, the removal
    // would go on into the user's Documents.
    const QString mountPoint = home.makeDir(".Trash/Old Project/bound");
    if (::mount(QFile::encodeName(home.file("Documents/Source")).constData(), QFile::encodeName(mountPoint).constData(),
                nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount possible here";

    // The checks from here to the unmount are EXPECT and not ASSERT: an early return would leave
    // the mount in place when the fixture home is cleared.
    Error error;
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(item, &error));
    EXPECT_TRUE(error.is(Error::PosixDomain, EXDEV));
    EXPECT_EQ(error.userInfo().value(Error::FilePathKey).toString(), mountPoint);
    // Removal is not all or nothing. The item's own file is gone although the call failed, and the
    // error names the mount point where it stopped.
    EXPECT_FALSE(exists(item + "/build.log"));
    ::umount(QFile::encodeName(mountPoint).constData());
    EXPECT_TRUE(exists(source));
}

TEST_F(GetAuthorizationTest, CountsOnlyARealAbsenceAsAlreadyGone)
{
    const QString file = home.writeFile("file.txt", "x");
    // Nothing to remove counts as success, since the caller's goal is already met.
    EXPECT_TRUE(deleterInside(deleter).deleteItemAtPath(home.file("missing")));
    EXPECT_TRUE(deleterInside(deleter).deleteItemAtPath(file + "/below")); // ENOTDIR

    // A dangling link is an entry: it is removed, and only a real removal counts.
    QFile::link(home.file("nowhere"), home.file("dangling"));
    EXPECT_TRUE(deleterInside(deleter).deleteItemAtPath(home.file("dangling")));
    EXPECT_FALSE(exists(home.file("dangling")));

    const QString box = home.makeDir("box");
    QFile::link(home.file("nowhere"), box + "/dangling");
    // An immutable folder does not let its entries be unlinked, not even by root. The dangling
    // link stays, and the call must not mistake its missing target for a missing entry.
    lock(box);
    Error error;
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(box + "/dangling", &error));
    EXPECT_TRUE(FileOperations::isPermissionError(error));
    EXPECT_TRUE(exists(box + "/dangling"));

    // An entry the user cannot even look at still exists: a failure, not a success.
    home.writeFile("closed/inside.txt", "x");
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    ::chmod(QFile::encodeName(home.file("closed")).constData(), 0700);
    // The folder belongs to root with mode 0700, so for nobody even looking up the file fails with
    // EACCES. Treating that like ENOENT would report a removal that did not happen.
    const QString inside = home.file("closed/inside.txt");
    const int answer = runAsNobody([&] {
        Error e;
        if (deleterInside(deleter).deleteItemAtPath(inside, &e))
            return 1;
        return e.is(Error::PosixDomain, EACCES) ? 0 : 2;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(exists(inside));
}

TEST_F(GetAuthorizationTest, RemovesATrashItemWithoutAnyPrompt)
{
    home.writeFile(".Trash/Old.app/Contents/Info.plist", "x");
    EXPECT_TRUE(deleterInside(deleter).deleteItemAtPath(trash() + "/Old.app"));
    EXPECT_FALSE(exists(trash() + "/Old.app"));
    // Counts scripts made, not just run: a plain removal that works must not even prepare one.
    EXPECT_EQ(harness.scripts.built(), 0);
    EXPECT_TRUE(harness.authorization.requests().isEmpty());
}

TEST_F(GetAuthorizationTest, OneCancelEndsTheSessionsAdministratorRemovals)
{
    const QString a = home.makeDir(".Trash/a");
    const QString b = home.makeDir(".Trash/b");
    // The immutable file inside makes the plain removal of the whole item fail, even for root,
    // which forces the administrator step for both items.
    lock(home.writeFile(".Trash/a/stuck", "x"));
    lock(home.writeFile(".Trash/b/stuck", "x"));
    harness.scripts.answers = {FakeAdministratorScripts::cancelled()};

    deleterInside(deleter).beginCleanupAuthorizationSession();
    Error first;
    Error second;
    bool removedA = true;
    bool removedB = true;
    // The removals run on a worker thread, while the script has to run on the main one; the
    // onMainThread check below depends on this.
    onWorker([&] {
        removedA = deleterInside(deleter).deleteItemAtPath(a, &first);
        removedB = deleterInside(deleter).deleteItemAtPath(b, &second);
    });
    EXPECT_FALSE(removedA);
    EXPECT_TRUE(first.is("GetAuthorizationError", 1003));
    EXPECT_EQ(first.localizedDescription(), "用户取消了管理员删除授权");
    EXPECT_EQ(first.userInfo().value(Error::FilePathKey).toString(), a);
    EXPECT_EQ(first.userInfo().value("AppleScriptError").toMap().value(AdministratorScript::errorNumberKey).toInt(), -128);

    // Latched: failed at once, without running a script.
    EXPECT_FALSE(removedB);
    EXPECT_TRUE(second.is("GetAuthorizationError", 1003));
    const QVariantMap latched = second.userInfo().value("AppleScriptError").toMap();
    EXPECT_EQ(latched.value(AdministratorScript::errorNumberKey).toInt(), -128);
    EXPECT_EQ(latched.value(AdministratorScript::errorMessageKey).toString(), "本轮清理已取消管理员授权");

    // A single run for two removals shows that the second one was answered from the session's
    // memory of the cancel.
    ASSERT_EQ(harness.scripts.runs().size(), 1);
    const FakeAdministratorScripts::Run run = harness.scripts.runs().first();
    // The script gets the folder, the item's name, and the identities of both, in this order. With
    // the identities it can notice that either was exchanged after the deleter looked.
    EXPECT_EQ(run.values, (QStringList{trash(), "a", idOf(trash()), idOf(a)}));
    EXPECT_TRUE(run.onMainThread);
    deleterInside(deleter).endCleanupAuthorizationSession();

    // A new session asks again, with a script of its own, made once for all its removals.
    harness.scripts.performRemoval = true; // the real command: root cannot remove the locked file either
    deleterInside(deleter).beginCleanupAuthorizationSession();
    Error third;
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(b, &third));
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(a, nullptr));
    deleterInside(deleter).endCleanupAuthorizationSession();
    // Three runs in all: the cancelled one and two in the new session. Only two scripts were
    // built, one for each session.
    EXPECT_EQ(harness.scripts.runs().size(), 3);
    EXPECT_EQ(harness.scripts.built(), 2);
    EXPECT_TRUE(third.is("GetAuthorizationError", 1004));
    EXPECT_TRUE(third.localizedDescription().contains("Operation not permitted")) << third.localizedDescription().toStdString();
    EXPECT_TRUE(exists(a) && exists(b));
}

TEST_F(GetAuthorizationTest, ReportsAdministratorFailures)
{
    lock(home.writeFile(".Trash/a/stuck", "x"));
    // The first answer has no message, so the deleter falls back to its own text. The second has
    // one, which must reach the user unchanged.
    harness.scripts.answers = {{false, {{AdministratorScript::errorNumberKey, 1}}},
                               {false, {{AdministratorScript::errorNumberKey, 5}, {AdministratorScript::errorMessageKey, "disk said no"}}}};
    Error error;
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(trash() + "/a", &error));
    EXPECT_TRUE(error.is("GetAuthorizationError", 1004));
    EXPECT_EQ(error.localizedDescription(), "管理员删除失败");
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(trash() + "/a", &error));
    EXPECT_EQ(error.localizedDescription(), "disk said no");
    EXPECT_EQ(error.userInfo().value("AppleScriptError").toMap().value(AdministratorScript::errorNumberKey).toInt(), 5);
    // Outside a session every removal makes its own script.
    EXPECT_EQ(harness.scripts.built(), 2);
}

TEST_F(GetAuthorizationTest, AdministratorRemovalTakesOnlyWholeItemsOfARealTrash)
{
    home.writeFile("outside/keep.txt", "x");
    home.writeFile(".Trash/dir/file", "x");
    QFile::link(home.file("outside"), trash() + "/link");
    home.makeDir("elsewhere/item");
    home.makeDir("Library/Mobile Documents");
    QFile::link(home.file("elsewhere"), home.file("Library/Mobile Documents/.Trash"));

    // Five ways to fall outside the rule: an item that is a link, a file below an item, an item
    // whose trash folder is itself a link, the trash folder itself, and a file in no trash at all.
    for (const QString& path : {trash() + "/link", trash() + "/dir/file", home.file("Library/Mobile Documents/.Trash/item"),
                                trash(), home.file("outside/keep.txt")}) {
        SCOPED_TRACE(path.toStdString());
        Error error;
        EXPECT_FALSE(deleterInside(deleter).deleteTrashItemAsAdministrator(path, &error));
        EXPECT_TRUE(error.is("GetAuthorizationError", 1002));
        EXPECT_EQ(error.localizedDescription(), "管理员删除仅允许真实废纸篓内的完整项目");
        EXPECT_EQ(error.userInfo().value(Error::FilePathKey).toString(), path);
    }
    // The refusal comes before any script is run, so the user is not asked for a password in vain.
    EXPECT_TRUE(harness.scripts.runs().isEmpty());
}

TEST_F(GetAuthorizationTest, UsesTheGrantedRightForWhatTheUserCannotRemove)
{
    harness.canRaisePrivileges = true;
    // This file lies below a trash item and is not a whole item, so the trash route used in the
    // session test does not apply and the granted right is needed.
    lock(home.writeFile(".Trash/dir/file", "x"));
    lock(home.writeFile("Library/Caches/x/locked", "x"));

    bool first = false;
    bool second = false;
    onWorker([&] {
        first = deleterInside(deleter).deleteItemAtPath(trash() + "/dir/file");
        second = deleterInside(deleter).deleteItemAtPath(home.file("Library/Caches/x/locked"));
    });
    // Success here rests on the script's answer. The fake removes nothing, which is also why idOf
    // can still read both identities further down.
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);

    // One rights prompt for the run, on the main thread; then the same checked administrator removal.
    ASSERT_EQ(harness.authorization.requests().size(), 1);
    const FakeAuthorizationService::RightsRequest request = harness.authorization.requests().first();
    EXPECT_EQ(request.right, "system.privilege.admin");
    EXPECT_EQ(request.flags, 19u);
    EXPECT_TRUE(request.onMainThread);
    // The right is kept after the first removal, so the second one needs no prompt.
    EXPECT_TRUE(deleterInside(deleter).isAuthorized());
    ASSERT_EQ(harness.scripts.runs().size(), 2);
    EXPECT_EQ(harness.scripts.runs().at(0).values,
              (QStringList{trash() + "/dir", "file", idOf(trash() + "/dir"), idOf(trash() + "/dir/file")}));
    EXPECT_EQ(harness.scripts.runs().at(1).values.at(1), "locked");
}

TEST_F(GetAuthorizationTest, ShowsNoPromptThatCannotChangeTheOutcome)
{
    // Locked against root too: immutable, or append-only.
    lock(home.writeFile("Library/Caches/x/locked", "x"));
    const QString appendOnly = home.writeFile("Library/Caches/x/append-only.log", "x");
    lockAppendOnly(appendOnly);
    Error error;
    // canRaisePrivileges is not set yet. In the previous test the same kind of lock does lead to
    // the prompt, because raising is allowed there.
    for (const QString& path : {home.file("Library/Caches/x/locked"), appendOnly}) {
        EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(path, &error));
        EXPECT_TRUE(error.is(Error::CocoaDomain, 513));
        EXPECT_TRUE(exists(path));
    }

    // A link: the administrator removal refuses links, so raising cannot help either.
    harness.canRaisePrivileges = true;
    // The link itself carries no lock. Its folder is locked, so that the plain removal fails with
    // a permission error and the deleter has to decide whether raising could help.
    const QString box = home.makeDir("box");
    QFile::link(home.file("nowhere"), box + "/link");
    lock(box);
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(box + "/link", &error));
    EXPECT_TRUE(FileOperations::isPermissionError(error));

    EXPECT_TRUE(harness.authorization.requests().isEmpty());
    EXPECT_TRUE(harness.scripts.runs().isEmpty());
}

TEST_F(GetAuthorizationTest, ReportsRightsPromptFailures)
{
    harness.canRaisePrivileges = true;
    const QString path = home.writeFile("Library/Caches/x/locked", "x");
    lock(path);
    // One status for each of the two attempts below.
    harness.authorization.rightsStatuses = {AuthorizationStatus::canceled, AuthorizationStatus::denied};

    Error error;
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(path, &error));
    EXPECT_TRUE(error.is("OvAuthorizationError", 1003));
    EXPECT_EQ(error.localizedDescription(), "用户取消了授权");
    EXPECT_FALSE(deleterInside(deleter).isValidAuth());
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(path, &error));
    // A status other than cancel goes into the message as its number, here that of denied.
    EXPECT_EQ(error.localizedDescription(), "授权失败: -60005");
    // Outside a cleanup session a cancel is not remembered, so the second removal asks again. Both
    // failed prompts must release their reference, as the next check shows.
    EXPECT_EQ(harness.authorization.requests().size(), 2);
    EXPECT_EQ(harness.authorization.liveReferences(), 0);

    // Now creating the authorization fails, before any right is requested. This has a code of its
    // own, 1006.
    harness.authorization.createStatus = AuthorizationStatus::internal;
    EXPECT_FALSE(deleter->requestAuthorizationWithPrompt("x", &error));
    EXPECT_TRUE(error.is("OvAuthorizationError", 1006));
    EXPECT_EQ(error.localizedDescription(), "创建授权失败: -60008");
    EXPECT_TRUE(harness.scripts.runs().isEmpty());

    harness.authorization.createStatus = AuthorizationStatus::success;
    EXPECT_TRUE(deleter->requestAuthorizationWithPrompt("x", &error));
    EXPECT_TRUE(deleterInside(deleter).isAuthorized());
    // Revoking ends the authorized state and also gives back the reference that the successful
    // request held.
    EXPECT_TRUE(deleterInside(deleter).revokeAuthorization());
    EXPECT_FALSE(deleterInside(deleter).isAuthorized());
    EXPECT_EQ(harness.authorization.liveReferences(), 0);
}

TEST_F(GetAuthorizationTest, WidensAFolderThatKeepsItsEntriesAndPutsItBack)
{
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    const QString work = home.makeDir("Library/Caches/work");
    const QString open = home.writeFile("Library/Caches/work/open/file", "x").section('/', 0, -2);
    const QString stuck = home.writeFile("Library/Caches/work/stuck/rootsFolder/file", "x").section('/', 0, -3);
    // rootsFolder is left out on purpose: nobody can widen "stuck" but cannot empty a folder owned
    // by root. In "open" everything belongs to nobody, so widening is enough there.
    for (const QString& path : {work, open, open + "/file", stuck})
        ASSERT_TRUE(chownToNobody(path));
    ::chmod(QFile::encodeName(open).constData(), 0555);
    ::chmod(QFile::encodeName(stuck).constData(), 0555);

    const int answer = runAsNobody([&] {
        // Each check has its own bit, so one number shows which of them failed: 5 would mean the
        // first and the third.
        int wrong = 0;
        if (!deleterInside(deleter).deleteItemAtPath(open))
            wrong |= 1;
        Error error;
        // The reported error must still be the permission failure, although the mode was changed
        // and put back in between.
        if (deleterInside(deleter).deleteItemAtPath(stuck, &error) || !FileOperations::isPermissionError(error))
            wrong |= 2;
        if (!harness.authorization.requests().isEmpty() || !alerts.requests().isEmpty())
            wrong |= 4;
        return wrong;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(exists(open));
    EXPECT_TRUE(exists(stuck + "/rootsFolder/file"));
    EXPECT_EQ(modeOf(stuck), mode_t(0555)); // never left wide open
}

TEST_F(GetAuthorizationTest, WidensTheUsersOwnTrashItemBeforeAskingTheAdministrator)
{
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    const QString readOnly = home.writeFile(".Trash/readOnly/file", "x").section('/', 0, -2);
    // Both "nested" and "inner" become read-only. Widening the outer folder leaves the inner one
    // closed, so the file in it cannot be unlinked.
    const QString nested = home.writeFile(".Trash/nested/inner/file", "x").section('/', 0, -3);
    for (const QString& path : {trash(), readOnly, readOnly + "/file", nested, nested + "/inner", nested + "/inner/file"})
        ASSERT_TRUE(chownToNobody(path));
    ::chmod(QFile::encodeName(readOnly).constData(), 0555);
    ::chmod(QFile::encodeName(nested).constData(), 0555);
    ::chmod(QFile::encodeName(nested + "/inner").constData(), 0555);
    // Taken before the removal, to be compared with the identity that the script receives.
    const QString nestedId = idOf(nested);

    const int answer = runAsNobody([&] {
        int wrong = 0;
        // Widening the folder itself is enough: no password asked.
        if (!deleterInside(deleter).deleteItemAtPath(readOnly) || harness.scripts.built() != 0)
            wrong |= 1;
        // Not enough for a read-only folder further down: the folder is put back, then the
        // administrator removes the whole item.
        if (!deleterInside(deleter).deleteItemAtPath(nested) || harness.scripts.runs().size() != 1)
            wrong |= 2;
        else if (harness.scripts.runs().first().values != QStringList{trash(), "nested", idOf(trash()), nestedId})
            wrong |= 4;
        // A whole trash item goes to the administrator through the script alone, without the
        // rights prompt or a confirmation alert.
        if (!harness.authorization.requests().isEmpty() || !alerts.requests().isEmpty())
            wrong |= 8;
        return wrong;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(exists(readOnly));
    EXPECT_TRUE(exists(nested + "/inner/file")); // the fake administrator removes nothing
    EXPECT_EQ(modeOf(nested), mode_t(0555));
}

TEST_F(GetAuthorizationTest, FastRemovalLiftsLocksOnlyOnTheEntryItself)
{
    const QString file = home.writeFile("locked.txt", "x");
    lock(file);
    // Unlike deleteItemAtPath, this call takes the immutable or append-only flag off the entry
    // itself and then removes it, without the administrator.
    EXPECT_TRUE(deleterInside(deleter).synFastRemovePath(file));
    EXPECT_FALSE(exists(file));
    const QString appendOnly = home.writeFile("append-only.log", "x");
    lockAppendOnly(appendOnly);
    EXPECT_TRUE(deleterInside(deleter).synFastRemovePath(appendOnly));
    EXPECT_FALSE(exists(appendOnly));

    // A link is removed as a link; its target keeps its lock.
    const QString target = home.writeFile("target.txt", "x");
    // Lifting the flag through the link would unlock a file that nobody asked to remove.
    lock(target);
    QFile::link(target, home.file("link"));
    EXPECT_TRUE(deleterInside(deleter).synFastRemovePath(home.file("link")));
    EXPECT_FALSE(exists(home.file("link")));
    EXPECT_TRUE(isImmutable(target));

    // Still not removable (its folder is locked too): the entry's lock is put back.
    const QString box = home.makeDir("box");
    // Made before its folder is locked, since an immutable folder takes no new entries.
    const QString inBox = home.writeFile("box/file", "x");
    lock(inBox);
    lock(box);
    // The file's flag is lifted first, then the locked folder still blocks the unlink. A failed
    // removal must leave the entry as protected as it was.
    EXPECT_FALSE(deleterInside(deleter).synFastRemovePath(inBox));
    EXPECT_TRUE(isImmutable(inBox));

    // Refused by the rules: nothing changes.
    const QString app = home.writeFile("Applications/Tool/file", "x");
    // The rules apply to the fast path as well.
    EXPECT_FALSE(deleterInside(deleter).synFastRemovePath(app));
    EXPECT_TRUE(exists(app));
}

} // namespace
