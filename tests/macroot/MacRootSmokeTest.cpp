// The integration tests run on a Mac-shaped disk (tests/macroot/root.txt): these check that the
// disk is what the other tests take for granted.

#include "Platform/MountedVolumes.h"
#include "Platform/PlatformFolders.h"
#include "Platform/ProcessRunner.h"
#include "Platform/PropertyList.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tries to make a file; answers 0 when it could, else errno.
int makeFileError(const char* path)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(path);
    return 0;
}

} // namespace

TEST(MacRoot, RunsAsTheUserOfTheHomeUnderUsers)
{
    EXPECT_EQ(PlatformFolders::homeDirectory(), QStringLiteral("/Users/demo"));
    EXPECT_EQ(PlatformFolders::loginName(), QStringLiteral("demo"));
    EXPECT_EQ(qEnvironmentVariable("USER"), QStringLiteral("demo"));

    struct stat home {};
    ASSERT_EQ(::lstat("/Users/demo", &home), 0);
    EXPECT_EQ(home.st_uid, ::getuid());
    EXPECT_EQ(::getuid(), 501u);
    EXPECT_GT(home.st_ino, 99u); // a real file system, not a fresh tmpfs

    // The user's rights are a user's: the home is writable, the system's log folder is not.
    EXPECT_EQ(makeFileError("/Users/demo/Documents/note.txt"), 0);
    EXPECT_EQ(makeFileError("/private/var/log/note.txt"), EACCES);

    // Temporary files go to the user's own folder, as on a Mac.
    const QString tmp = qEnvironmentVariable("TMPDIR");
    EXPECT_TRUE(tmp.startsWith(QStringLiteral("/var/folders/")) && tmp.endsWith(QStringLiteral("/T/"))) << qPrintable(tmp);
    EXPECT_TRUE(QFileInfo(tmp).isWritable());
}

TEST(MacRoot, VarAndTmpLeadIntoPrivate)
{
    const struct {
        const char* path;
        const char* resolved;
    } cases[] = {
        {"/var", "/private/var"},
        {"/tmp", "/private/tmp"},
        {"/var/log", "/private/var/log"},
        {"/var/folders", "/private/var/folders"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo(QString::fromLatin1(c.path)).canonicalFilePath(), QString::fromLatin1(c.resolved)) << c.path;
}

TEST(MacRoot, BundlesAndSettingsAreRealPropertyLists)
{
    const std::optional<QVariantMap> info =
        PropertyList::readDictionary(QStringLiteral("/Applications/Lumen Notes.app/Contents/Info.plist"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("CFBundleIdentifier").toString(), QStringLiteral("com.lumenworks.notes"));
    EXPECT_EQ(info->value("CFBundleName").toString(), QStringLiteral("Lumen Notes"));
    EXPECT_EQ(info->value("CFBundleShortVersionString").toString(), QStringLiteral("3.2.1"));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/Applications/Lumen Notes.app/Contents/MacOS/Lumen Notes")).isExecutable());

    const QString preferences = QStringLiteral("/Users/demo/Library/Preferences/com.lumenworks.notes.plist");
    QFile file(preferences);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8) == "bplist00");
    const std::optional<QVariantMap> settings = PropertyList::readDictionary(preferences);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->value("LastNote").toString(), QStringLiteral("Shopping list"));
    EXPECT_EQ(settings->value("Launches").toLongLong(), 3);

    const std::optional<QVariantMap> version =
        PropertyList::readDictionary(QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->value("ProductVersion").toString(), QStringLiteral("10.15.7"));
}

TEST(MacRoot, SystemIsReadOnly)
{
    EXPECT_EQ(makeFileError("/System/Library/note.txt"), EROFS);
    // A link in the home into /System is kept as a link.
    EXPECT_EQ(QFileInfo(QStringLiteral("/Users/demo/Desktop/System")).symLinkTarget(), QStringLiteral("/System/Library"));
}

TEST(MacRoot, EachVolumeIsMountedWithTheUsersTrash)
{
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    ASSERT_TRUE(mountInfo.open(QIODevice::ReadOnly));
    bool mounted = false;
    for (const MountInfoEntry& entry : parseMountInfo(mountInfo.readAll()))
        mounted = mounted || entry.mountPoint == QLatin1String("/Volumes/Backup");
    EXPECT_TRUE(mounted);

    struct stat trash {};
    ASSERT_EQ(::lstat("/Volumes/Backup/.Trashes/501", &trash), 0);
    EXPECT_EQ(trash.st_uid, ::getuid());
    EXPECT_EQ(trash.st_mode & 07777, 0700u);
    EXPECT_EQ(QFileInfo(QStringLiteral("/Volumes/Backup/.Trashes/501/old-notes.zip")).size(), 64 * 1024);
}

TEST(MacRoot, StandInToolsReplaceOnlyTheirOwnPrograms)
{
    const ProcessResult diskutil = runProcess(QStringLiteral("/usr/sbin/diskutil"), {"list", "-plist"});
    ASSERT_TRUE(diskutil.started);
    EXPECT_EQ(diskutil.exitCode, 0);
    const std::optional<QVariant> disks = PropertyList::parse(diskutil.output);
    ASSERT_TRUE(disks);
    EXPECT_TRUE(disks->toMap().contains(QStringLiteral("AllDisks")));

    // The system's other programs in the same folder still run.
    const ProcessResult chroot = runProcess(QStringLiteral("/usr/sbin/chroot"), {"--version"});
    EXPECT_TRUE(chroot.started);
    EXPECT_EQ(chroot.exitCode, 0);
}
