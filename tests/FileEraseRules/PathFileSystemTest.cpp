// The file system of a path: the mount-table line chosen for an item, and udev's record of a disk.
#include "Platform/PathFileSystem.h"
#include "Platform/ScanFileSystem.h"
#include "support/SystemBackends.h"

#include <gtest/gtest.h>

TEST(PathFileSystem, TheMountIdChoosesTheLineAndTheDeviceIsTheFallback)
{
    const QList<MountInfoEntry> table = parseMountInfo(
        "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "40 21 8:17 / /media/usb rw - ntfs3 /dev/sdb1 rw\n"
        "41 21 8:17 /sub /srv/bind rw - ntfs3 /dev/sdb1 rw\n"
        "42 21 0:52 / /media/fuse rw - fuseblk /dev/sdc1 rw\n");
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table.at(1).mountId, 40u);

    FileSystemFacts byId = fileSystemInTable(table, 40, QStringLiteral("8:17"));
    EXPECT_TRUE(byId.found);
    EXPECT_EQ(byId.mountPoint, QStringLiteral("/media/usb"));
    EXPECT_EQ(byId.type, QStringLiteral("ntfs3"));

    // Without a mount id the last line of the device (the mount on top) answers.
    FileSystemFacts byDevice = fileSystemInTable(table, 0, QStringLiteral("8:17"));
    EXPECT_EQ(byDevice.mountPoint, QStringLiteral("/srv/bind"));
    EXPECT_EQ(fileSystemInTable(table, 0, QStringLiteral("0:52")).type, QStringLiteral("fuseblk"));
    EXPECT_FALSE(fileSystemInTable(table, 99, QStringLiteral("9:9")).found);
}

TEST(PathFileSystem, UdevRecordGivesTheDisksFileSystem)
{
    EXPECT_EQ(udevFileSystemType("S:disk/by-uuid/X\nE:ID_FS_TYPE=ntfs\nE:ID_FS_USAGE=filesystem\n"), QStringLiteral("ntfs"));
    EXPECT_EQ(udevFileSystemType("E:ID_FS_USAGE=filesystem\n"), QString());
}

TEST(PathFileSystem, TheRootFolderLiesOnTheMountAtRoot)
{
    const FileSystemFacts facts = systemPathFileSystem().fileSystemOfPath(QStringLiteral("/"));
    EXPECT_TRUE(facts.found);
    EXPECT_EQ(facts.mountPoint, QStringLiteral("/"));
    EXPECT_FALSE(facts.type.isEmpty());
}

TEST(PathFileSystem, TheScanFileSystemTellsAFoldersTypeFromTheMountTable)
{
    LinuxScanFileSystem scan;
    EXPECT_EQ(scan.fileSystemType("/proc"), QStringLiteral("proc"));
}
