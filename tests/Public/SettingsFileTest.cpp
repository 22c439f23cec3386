/*
 * Checks how the program's settings file is found and first filled. stringMessagePlistPath returns
 * the path and, as a side effect, creates a missing file from the bundled resource, or as an empty
 * dictionary without one; userStringMessagePlistPath makes just the folder. Each test builds its
 * starting state in a temporary home, calls one of them and reads the file back from disk.
 */
#include "Platform/PlatformFolders.h"
#include "Platform/PropertyList.h"
#include "Public/CommUti.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fixture home and a fixture resources folder that may hold the link-table resource.
class SettingsFile : public ::testing::Test
{
protected:
    // The resources folder starts empty, so a test that needs the resource calls installResource
    // first. The directory is set through a static call and would outlast this fixture, so
    // TearDown replaces it.
    void SetUp() override
    {
        resources = home.makeDir("Resources");
        PlatformFolders::setResourcesDirectory(resources);
        settingsPath = home.path() + "/Library/Application Support/Pomvex/StringMessage.plist";
    }
    void TearDown() override { PlatformFolders::setResourcesDirectory(QString()); }

    void installResource()
    {
        ASSERT_TRUE(PropertyList::writeFile(resources + "/StringMessage.plist", resource));
        // Mode 0444 gives nobody write access. A plain file copy would carry that over, which is
        // what the writable check in the first-run test catches.
        ASSERT_EQ(::chmod((resources + "/StringMessage.plist").toLocal8Bit().constData(), 0444), 0);
    }

    TempHome home;
    QString resources;
    QString settingsPath;
    const QVariantMap resource{
        {"IsFristTime", QStringLiteral("0")},
        {"VersionCheck", qint64(100)},
        {"en", QVariantMap{{"AboutURL", QStringLiteral("https://www.velmora.com/en/")}}},
    };
};

} // namespace

TEST_F(SettingsFile, FirstRunCopiesTheResource)
{
    installResource();
    EXPECT_EQ(CommUti::stringMessagePlistPath(systemFiles()), settingsPath);
    const std::optional<QVariantMap> settings = PropertyList::readDictionary(settingsPath);
    ASSERT_TRUE(settings);
    EXPECT_EQ(*settings, resource);
    EXPECT_EQ(settings->value("IsFristTime").toString(), QStringLiteral("0"));
    // The copy stays writable for the settings' writers, though the resource itself is read-only.
    EXPECT_TRUE(QFileInfo(settingsPath).permissions() & QFile::WriteOwner);
}

TEST_F(SettingsFile, FirstRunWithoutResourceWritesAnEmptyDictionary)
{
    EXPECT_EQ(CommUti::stringMessagePlistPath(systemFiles()), settingsPath);
    const std::optional<QVariantMap> settings = PropertyList::readDictionary(settingsPath);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isEmpty());
}

TEST_F(SettingsFile, ExistingSettingsAreKeptAndADeletedFolderComesBack)
{
    installResource();
    const QString path = CommUti::stringMessagePlistPath(systemFiles());
    // Differs from the resource in both keys and values, so a second seeding would show:
    // "IsFristTime" would fall back from "1" to "0".
    const QVariantMap changed{{"IsFristTime", QStringLiteral("1")}, {"openNight", true}};
    ASSERT_TRUE(PropertyList::writeFile(path, changed));
    EXPECT_EQ(CommUti::stringMessagePlistPath(systemFiles()), path);
    EXPECT_EQ(PropertyList::readDictionary(path).value_or(QVariantMap()), changed);

    ASSERT_TRUE(QDir(QFileInfo(path).absolutePath()).removeRecursively());
    EXPECT_EQ(CommUti::userStringMessagePlistPath(), path);
    EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath()).isDir());
    EXPECT_FALSE(QFile::exists(path)); // only the folder: seeding is the other operation's job
    // The file is gone, so this seeds afresh: the result is the resource, not the changed values
    // from before.
    CommUti::stringMessagePlistPath(systemFiles());
    EXPECT_EQ(PropertyList::readDictionary(path).value_or(QVariantMap()), resource);
}

TEST_F(SettingsFile, ALinkInPlaceOfTheFileIsNotWrittenThrough)
{
    installResource();
    const QString target = home.file("elsewhere.plist");
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    // The link dangles, as its target was never created. QFile::exists follows links and reports
    // such a path as missing, so existence alone would lead to seeding, and a write through the
    // link would create the target.
    ASSERT_EQ(::symlink(target.toLocal8Bit().constData(), settingsPath.toLocal8Bit().constData()), 0);
    EXPECT_EQ(CommUti::stringMessagePlistPath(systemFiles()), settingsPath);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(QFileInfo(settingsPath).isSymLink());
}

TEST_F(SettingsFile, AFolderThatCannotBeMadeStillAnswersThePath)
{
    installResource();
    // "Application Support" is a file, so no folder can be made below it.
    home.writeFile("Library/Application Support", "not a folder");
    // The returned path is no proof that a file exists there; callers must still cope with a
    // failed read.
    EXPECT_EQ(CommUti::stringMessagePlistPath(systemFiles()), settingsPath);
    EXPECT_FALSE(PropertyList::readDictionary(settingsPath));
}
