/*
 * Checks that the home folder follows HOME with links resolved, while the login name ignores USER;
 * both tests change the process environment.
 */
#include "Platform/PlatformFolders.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(PlatformFolders, HomeIsTheRealPathOfHome)
{
    TempHome home;
    // The link lies beside the home it points to, and the process id keeps test processes running
    // at the same time from colliding.
    const QString link = QFileInfo(home.path()).absolutePath() + "/home-link-" + QString::number(getpid());
    ASSERT_TRUE(QFile::link(home.path(), link));
    qputenv("HOME", link.toLocal8Bit());
    EXPECT_EQ(PlatformFolders::homeDirectory(), home.path());
    EXPECT_EQ(PlatformFolders::applicationSupportDirectory(), home.path() + "/Library/Application Support");
    // This folder is machine-wide, so changing HOME must not move it.
    EXPECT_EQ(PlatformFolders::localLibraryDirectory(), "/Library");
    QFile::remove(link);
}

TEST(PlatformFolders, LoginNameComesFromThePasswordDatabaseNotTheEnvironment)
{
    const QByteArray saved = qgetenv("USER");
    qputenv("USER", "somebody-else");
    EXPECT_NE(PlatformFolders::loginName(), "somebody-else");
    EXPECT_FALSE(PlatformFolders::loginName().isEmpty());
    qputenv("USER", saved);
}

