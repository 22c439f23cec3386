/*
 * Checks the removal of single items: ordinary deletion, refused paths, folders that must be
 * empty, and deletion after an authorization prompt. The cleaner hands its work to the deleter
 * made by the harness, and log lines are captured in a list, so a test can compare the answer, the
 * state of the disk and the log for one call. Items that the process cannot remove are made with
 * the immutable flag, which the fixture clears again at the end.
 */
#include "RightView/CleanJunker/Tool/FastCleanFileNode.h"

#include "Platform/Log.h"

#include "support/DeleterHarness.h"
#include "support/FakeAlertPresenter.h"
#include "support/TestPrivileges.h"
#include "support/WorkerThread.h"

#include <QCoreApplication>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

class FastCleanFileNodeTest : public ::testing::Test
{
protected:
    FastCleanFileNodeTest()
    {
        // The sink captures this fixture, so it must be taken out before the list of lines is
        // destroyed.
        setLogSink([this](const QString& line) { logLines.append(line); });
    }
    ~FastCleanFileNodeTest() override
    {
        setLogSink({});
        // Runs before the members are destroyed, so the files can be deleted again by the time the
        // temporary home goes away.
        for (const QString& path : std::as_const(locked))
            setImmutable(path, false);
    }

    void lock(const QString& path)
    {
        // A failed assertion leaves only this helper, not the calling test. The path is noted
        // after the flag has been set, so the destructor unlocks just what was really locked.
        ASSERT_TRUE(setImmutable(path, true)) << "chattr +i must work on the test file system";
        locked.append(path);
    }

    DeleterHarness harness;
    TempHome& home = harness.home;
    FakeAlertPresenter alerts;
    std::unique_ptr<GetAuthorization> deleter = harness.makeDeleter();
    // The prompt function holds a plain pointer to the deleter. That works because the deleter is
    // declared before the cleaner and is therefore destroyed after it.
    FastCleanFileNode cleaner{deleter.get(), &harness.volumes, [door = deleter.get()](const QString& prompt) {
                                    return door->requestAuthorizationWithPrompt(prompt);
                                }};
    QStringList logLines;
    QStringList locked;
};

TEST_F(FastCleanFileNodeTest, RemovesItemsAndCountsAMissingPathAsDone)
{
    const QString file = home.writeFile("Library/Caches/com.example/cache.db", "x");
    const QString folder = home.file("Library/Caches/com.example");

    EXPECT_TRUE(cleaner.removeFile(file));
    EXPECT_FALSE(exists(file));
    home.writeFile("Library/Caches/com.example/other", "y");
    // The folder has been filled again, so this shows that a folder goes together with its
    // contents.
    EXPECT_TRUE(cleaner.removeFile(folder));
    EXPECT_FALSE(exists(folder));
    // The caller wants the item to be gone, so a path that never existed counts as success and
    // leaves no line in the log.
    EXPECT_TRUE(cleaner.removeFile(home.file("Library/Caches/never-was")));
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(FastCleanFileNodeTest, EmptyAndRefusedPathsAnswerNoAndOnlyARefusalIsLogged)
{
    EXPECT_FALSE(cleaner.removeFile(""));
    EXPECT_TRUE(logLines.isEmpty());

    // Refused inside the fixture home, so that a broken rule could only cost a fixture file.
    const QString tool = home.writeFile("Applications/Tool/file", "x");
    EXPECT_FALSE(cleaner.removeFile(tool));
    EXPECT_TRUE(exists(tool));
    ASSERT_EQ(logLines.size(), 1);
    // Only the beginning is compared, because the details that follow in braces are not fixed by
    // this test.
    EXPECT_TRUE(logLines[0].startsWith("删除文件失败: " + tool + ", 错误域: GetAuthorizationError, 错误码: 1002, 详情: {"))
        << logLines[0].toStdString();
}

TEST_F(FastCleanFileNodeTest, ASuccessIsAnsweredOnlyWhenTheItemIsReallyGone)
{
    // A trash item the process cannot remove goes to the administrator removal, which here
    // reports success without removing anything.
    const QString item = home.makeDir(".Trash/Stuck Folder");
    lock(home.writeFile(".Trash/Stuck Folder/stuck", "x"));

    // Starts as true, so the test also fails if the worker never stores an answer.
    bool removed = true;
    onWorker([&] { removed = cleaner.removeFile(item); });

    EXPECT_EQ(harness.scripts.runs().size(), 1) << "the deleter took the administrator path";
    // The deleter's success is not passed on as it is: the item is still there afterwards, so the
    // answer is no. In the POSIX domain, code 17 is EEXIST, which is how the log reports it.
    EXPECT_FALSE(removed);
    EXPECT_TRUE(exists(item));
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logLines[0].startsWith("删除文件失败: " + item + ", 错误域: NSPOSIXErrorDomain, 错误码: 17"))
        << logLines[0].toStdString();
}

TEST_F(FastCleanFileNodeTest, EmptyingTheTrashKeepsTheTrashFolders)
{
    const QString trash = home.makeDir(".Trash");
    const QString cloudTrash = home.makeDir("Library/Mobile Documents/.Trash");
    const QString item = home.writeFile(".Trash/old.txt", "x");

    EXPECT_TRUE(cleaner.removeFile(item));
    EXPECT_FALSE(exists(item));
    // The spelling with a trailing slash means the same folder and has to be refused too. Neither
    // way of removing may take a trash folder itself, although an item inside it was removed just
    // before.
    for (const QString& root : {trash, cloudTrash, trash + "/"}) {
        EXPECT_FALSE(cleaner.removeFile(root)) << root.toStdString();
        EXPECT_FALSE(cleaner.removeEmptyFolder(root)) << root.toStdString();
    }
    EXPECT_TRUE(exists(trash));
    EXPECT_TRUE(exists(cloudTrash));
}

TEST_F(FastCleanFileNodeTest, AnEmptiedFolderIsRemovedOnlyWhileItIsEmpty)
{
    const QString emptied = home.makeDir("Library/Caches/com.example/emptied");
    const QString refilled = home.makeDir("Library/Caches/com.example/refilled");
    // Stands for a file that arrives after the folder was found empty. It must survive, so the
    // folder cannot be removed with its contents here.
    const QString written = home.writeFile("Library/Caches/com.example/refilled/written-meanwhile", "keep me");
    const QString file = home.writeFile("Library/Caches/com.example/file", "x");

    EXPECT_TRUE(cleaner.removeEmptyFolder(emptied));
    EXPECT_FALSE(exists(emptied));
    EXPECT_TRUE(cleaner.removeEmptyFolder(emptied)) << "already gone";

    EXPECT_FALSE(cleaner.removeEmptyFolder(refilled));
    EXPECT_TRUE(exists(written));

    // A plain file is refused even though it exists and could be deleted, since this call is for
    // folders only.
    EXPECT_FALSE(cleaner.removeEmptyFolder(file));
    EXPECT_TRUE(exists(file));

    const QString tool = home.makeDir("Applications/Tool");
    EXPECT_FALSE(cleaner.removeEmptyFolder(tool));
    EXPECT_TRUE(exists(tool));
    EXPECT_FALSE(cleaner.removeEmptyFolder(""));
    // The three lines come from the refilled folder, the plain file and the refused folder. The
    // empty path is turned down without a line, and the folder that was already gone counts as
    // done.
    EXPECT_EQ(logLines.size(), 3);
    // Through the deleter's own file operations, like every other removal.
    EXPECT_EQ(harness.files.emptiedFolders, QStringList{emptied});
}

TEST_F(FastCleanFileNodeTest, DeletionWithAuthorizationNeedsTheRightFirst)
{
    const QString file = home.writeFile("Library/Caches/com.example/cache.db", "x");

    // The list holds one status, so only the first request is canceled. The second one finds the
    // list used up and is granted.
    harness.authorization.rightsStatuses = {AuthorizationStatus::canceled};
    bool answer = true;
    onWorker([&] { answer = cleaner.deleteWithAuthorization(file); });
    EXPECT_FALSE(answer);
    EXPECT_TRUE(exists(file));
    // A single line shows that the refusal ended the call before any deletion was tried, as a
    // failed removal would have logged one of its own.
    EXPECT_EQ(logLines, QStringList{"用户拒绝授权"});

    onWorker([&] { answer = cleaner.deleteWithAuthorization(file); });
    EXPECT_TRUE(answer);
    EXPECT_FALSE(exists(file));
}

} // namespace
