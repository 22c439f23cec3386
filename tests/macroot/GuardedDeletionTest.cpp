// The guarded deleter on a Mac-shaped disk, as the user "demo": what it removes without asking,
// and what it refuses whatever the user's own rights would allow.

#include "Platform/PhysicalPath.h"
#include "Program/ProgramServices.h"
#include "Door/GetAuthorization.h"
#include "support/DeleterHarness.h"
#include "Door/PathStandardizer.h"
#include "support/FakeAlertPresenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The program's deleter, as main builds it: made once per test process, inside the test's root.
GetAuthorization* programDeleter()
{
    return &programWithInstalledAlerts<ProgramServices>().deleter();
}

bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

TEST(GuardedDeletion, RemovesTheUsersJunkWithoutAsking)
{
    FakeAlertPresenter alerts;
    GetAuthorization* deleter = programDeleter();
    const QString items[] = {
        QStringLiteral("/Users/demo/Library/Caches/com.lumenworks.notes"),
        QStringLiteral("/Library/Logs/Lumen Notes/install.log"),
        QStringLiteral("/Users/demo/.Trash/draft.txt"),
        QStringLiteral("/Users/demo/.Trash/Old.app"), // a whole item in the trash, bundle or not
        QStringLiteral("/Volumes/Backup/.Trashes/501/old-notes.zip"),
    };
    for (const QString& path : items) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(entryExists(path));
        Error error;
        EXPECT_TRUE(deleterInside(deleter).deleteItemAtPath(path, &error)) << qPrintable(error.localizedDescription());
        EXPECT_FALSE(entryExists(path));
    }
    // The folders that held them stay, the trash folders above all.
    for (const char* folder : {"/Users/demo/.Trash", "/Volumes/Backup/.Trashes/501", "/Library/Logs/Lumen Notes"})
        EXPECT_TRUE(QFileInfo(QString::fromLatin1(folder)).isDir()) << folder;
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST(GuardedDeletion, RefusesApplicationsTheSystemAndLinksIntoIt)
{
    FakeAlertPresenter alerts;
    GetAuthorization* deleter = programDeleter();
    const QString refused[] = {
        QStringLiteral("/Applications/Lumen Notes.app"), // the user owns it, the rules keep it
        QStringLiteral("/Applications/Lumen Notes.app/Contents/Info.plist"),
        QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"),
        QStringLiteral("/Users/demo/Desktop/System"), // a home-folder link into /System
        QStringLiteral("/Users/demo/Desktop/System/CoreServices/SystemVersion.plist"),
        QStringLiteral("/Users/demo"),
    };
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        Error error;
        EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(path, &error));
        EXPECT_EQ(error.domain(), QStringLiteral("GetAuthorizationError"));
        EXPECT_EQ(error.code(), 1002);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("路径不安全，拒绝删除: ") + path);
        EXPECT_TRUE(entryExists(path));
    }
    EXPECT_TRUE(alerts.requests().isEmpty());
    EXPECT_TRUE(QFileInfo(QStringLiteral("/Applications/Lumen Notes.app/Contents/Info.plist")).isFile());
}

TEST(GuardedDeletion, AsksBeforeAnythingOutsideTheKnownFolders)
{
    GetAuthorization* deleter = programDeleter();
    const QString path = QStringLiteral("/Users/Shared/readme.txt");
    {
        FakeAlertPresenter alerts({1}); // "取消"
        EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(path, nullptr));
        ASSERT_EQ(alerts.requests().size(), 1);
        EXPECT_EQ(alerts.requests().first().messageText, QStringLiteral("确认删除文件"));
        EXPECT_TRUE(entryExists(path));
    }
    {
        FakeAlertPresenter alerts({0}); // "删除"
        EXPECT_TRUE(deleterInside(deleter).deleteItemAtPath(path, nullptr));
        EXPECT_EQ(alerts.requests().size(), 1);
        EXPECT_FALSE(entryExists(path));
    }
}

TEST(GuardedDeletion, TakesThePerUserCacheFolderAsTheWhitelistedFolderItIs)
{
    // The per-user folder below /var/folders, reached through the system's link /var -> /private/var.
    const QString temporary = qEnvironmentVariable("TMPDIR");
    ASSERT_TRUE(temporary.startsWith(QStringLiteral("/var/folders/"))) << qPrintable(temporary);
    const QString caches = QDir::cleanPath(temporary + QStringLiteral("/../C"));
    const QString module = caches + QStringLiteral("/clang/ModuleCache/3KQ1Z9");
    ASSERT_TRUE(QDir().mkpath(module));
    QFile file(module + QStringLiteral("/Foundation-2TLH.pcm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_EQ(PathStandardizer::standardize(QStringLiteral("/private") + module), module);
    EXPECT_EQ(PathStandardizer::standardize(QStringLiteral("/private/var/folders/not/there")),
              QStringLiteral("/var/folders/not/there"));
    EXPECT_EQ(PathStandardizer::standardize(QStringLiteral("/private/Users/demo")), QStringLiteral("/private/Users/demo"));
    EXPECT_EQ(PhysicalPath::standardForm(QFile::encodeName(module)), QFile::encodeName(QStringLiteral("/private") + module));

    FakeAlertPresenter alerts;
    GetAuthorization* deleter = programDeleter();
    EXPECT_TRUE(deleterInside(deleter).isPathSafeToDelete(module));
    Error error;
    EXPECT_TRUE(deleterInside(deleter).deleteItemAtPath(module, &error)) << qPrintable(error.localizedDescription());
    EXPECT_FALSE(entryExists(module));
    EXPECT_TRUE(QFileInfo(caches + QStringLiteral("/clang/ModuleCache")).isDir());
    // The folder itself is no item of it.
    EXPECT_FALSE(deleterInside(deleter).isPathSafeToDelete(QStringLiteral("/var/folders")));
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST(GuardedDeletion, RemovesNothingBehindAFolderSwappedForALink)
{
    // Listed as an application's cache, then replaced by a link to a shared folder holding a file of
    // the same name: the rules would ask about it, and the user would say yes to the path shown.
    const QString cache = QStringLiteral("/Users/demo/Library/Caches/com.lumenworks.notes");
    ASSERT_TRUE(QDir(cache).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("/Users/Shared/Keep")));
    QFile kept(QStringLiteral("/Users/Shared/Keep/Cache.db"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    ASSERT_TRUE(QFile::link(QStringLiteral("/Users/Shared/Keep"), cache));
    // And a link into /Applications.
    ASSERT_TRUE(QFile::link(QStringLiteral("/Applications"), QStringLiteral("/Users/demo/Desktop/Apps")));

    FakeAlertPresenter alerts({0, 0, 0});
    GetAuthorization* deleter = programDeleter();
    Error error;
    EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(cache + QStringLiteral("/Cache.db"), &error));
    EXPECT_TRUE(error.is(Error::PosixDomain, ELOOP)) << qPrintable(error.localizedDescription());
    for (const QString& path : {QStringLiteral("/Users/demo/Desktop/Apps"), QStringLiteral("/Users/demo/Desktop/Apps/Lumen Notes.app")}) {
        EXPECT_FALSE(deleterInside(deleter).deleteItemAtPath(path, &error));
        EXPECT_TRUE(error.is(QStringLiteral("GetAuthorizationError"), 1002)) << qPrintable(path);
    }
    EXPECT_TRUE(alerts.requests().isEmpty());
    EXPECT_TRUE(entryExists(QStringLiteral("/Users/Shared/Keep/Cache.db")));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/Applications/Lumen Notes.app/Contents/Info.plist")).isFile());
}
