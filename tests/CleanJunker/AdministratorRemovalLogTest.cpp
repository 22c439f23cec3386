#include "RightView/CleanJunker/Tool/FastCleanFileNode.h"

#include "Platform/Log.h"

#include "support/DeleterHarness.h"
#include "support/QtPrinters.h"
#include "support/TestPrivileges.h"
#include "support/WorkerThread.h"

#include <gtest/gtest.h>

// A failed administrator removal is logged with the script's own error, not an empty one.
TEST(AdministratorRemovalLog, TheFailureLineCarriesTheScriptsError)
{
    QStringList logLines;
    setLogSink([&](const QString& line) { logLines.append(line); });
    DeleterHarness harness;
    std::unique_ptr<GetAuthorization> deleter = harness.makeDeleter();
    FastCleanFileNode cleaner{deleter.get(), &harness.volumes};

    // A trash item the process cannot remove goes to the administrator removal, whose password
    // prompt the user cancels.
    const QString item = harness.home.makeDir(".Trash/Stuck Folder");
    const QString stuck = harness.home.writeFile(".Trash/Stuck Folder/stuck", "x");
    ASSERT_TRUE(setImmutable(stuck, true)) << "chattr +i must work on the test file system";
    harness.scripts.answers = {FakeAdministratorScripts::cancelled()};

    bool removed = true;
    onWorker([&] { removed = cleaner.removeFile(item); });
    setImmutable(stuck, false);
    setLogSink({});

    EXPECT_FALSE(removed);
    ASSERT_EQ(harness.scripts.runs().size(), 1) << "the deleter took the administrator path";
    EXPECT_EQ(logLines, QStringList{"删除文件失败: " + item + ", 错误域: GetAuthorizationError, 错误码: 1003, 详情: "
                                    "{AppleScriptError = {NSAppleScriptErrorMessage = User canceled.; "
                                    "NSAppleScriptErrorNumber = -128}; NSFilePath = " + item
                                    + "; NSLocalizedDescription = 用户取消了管理员删除授权}"});
}
