// The guarded deleter on a Mac-shaped disk, as the user "demo": what it removes without asking,
// and what it refuses whatever the user's own rights would allow.

#include "Public/GetAuthorization.h"
#include "support/FakeAlertPresenter.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

TEST(GuardedDeletion, RemovesTheUsersJunkWithoutAsking)
{
    FakeAlertPresenter alerts;
    GetAuthorization* deleter = GetAuthorization::sharedAuthorization();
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
        EXPECT_TRUE(deleter->deleteItemAtPath(path, &error)) << qPrintable(error.localizedDescription());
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
    GetAuthorization* deleter = GetAuthorization::sharedAuthorization();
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
        EXPECT_FALSE(deleter->deleteItemAtPath(path, &error));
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
    GetAuthorization* deleter = GetAuthorization::sharedAuthorization();
    const QString path = QStringLiteral("/Users/Shared/readme.txt");
    {
        FakeAlertPresenter alerts({1}); // "取消"
        EXPECT_FALSE(deleter->deleteItemAtPath(path, nullptr));
        ASSERT_EQ(alerts.requests().size(), 1);
        EXPECT_EQ(alerts.requests().first().messageText, QStringLiteral("确认删除文件"));
        EXPECT_TRUE(entryExists(path));
    }
    {
        FakeAlertPresenter alerts({0}); // "删除"
        EXPECT_TRUE(deleter->deleteItemAtPath(path, nullptr));
        EXPECT_EQ(alerts.requests().size(), 1);
        EXPECT_FALSE(entryExists(path));
    }
}
