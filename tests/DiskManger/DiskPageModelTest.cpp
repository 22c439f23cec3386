#include "RightView/DiskManger/Tool/DiskPageModel.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<VolumeObj> volume(const char* name, bool ejectable)
{
    auto record = std::make_shared<VolumeObj>();
    record->setVolumeName(QString::fromUtf8(name));
    record->setBCanEject(ejectable);
    return record;
}

// What the table shows, row by row: a header's title in brackets, a volume's name.
QStringList shown(const DiskPageModel& model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows.append(model.isHeader(row) ? "[" + model.headerTitle(row) + "]" : model.volumeAt(row)->volumeName());
    return rows;
}

VolumeObj record(const char* type, qint64 free, const char* mountPoint, bool ejectable)
{
    VolumeObj v;
    v.setDiskType(QString::fromUtf8(type));
    v.setVolumeFreeSizeNum(free);
    v.setVolumeMountPoint(QString::fromUtf8(mountPoint));
    v.setBCanEject(ejectable);
    return v;
}

} // namespace

TEST(DiskPageModelTest, RowsAreInternalVolumesThenExternalOnesUnderTheirHeaders)
{
    const struct {
        DiskPageModel::VolumeList volumes;
        QStringList rows;
        int inDiskCout;
        int firstVolumeRow;
    } cases[] = {
        {{volume("A", false), volume("USB", true), volume("B", false)},
         {"[内部磁盘]", "A", "B", "[外部磁盘]", "USB"}, 2, 1},
        {{volume("A", false)}, {"[内部磁盘]", "A"}, 1, 1},
        {{volume("USB", true), volume("Stick", true)}, {"[内部磁盘]", "[外部磁盘]", "USB", "Stick"}, 0, 2},
        // With no volume at all only the internal header shows, and nothing can be selected.
        {{}, {"[内部磁盘]"}, 0, -1},
    };
    for (const auto& c : cases) {
        DiskPageModel model;
        model.setVolumes(c.volumes);
        EXPECT_EQ(shown(model), c.rows);
        EXPECT_EQ(model.inDiskCout(), c.inDiskCout);
        EXPECT_EQ(model.firstVolumeRow(), c.firstVolumeRow);
    }
    DiskPageModel model;
    model.setVolumes({volume("A", false)});
    EXPECT_EQ(model.volumeAt(2), nullptr); // beyond the table
    EXPECT_EQ(model.volumeAt(0), nullptr); // a header
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    // The selected row is 88 points high (row 0 too while nothing was ever selected), others 44.
    EXPECT_EQ(DiskPageModel::heightOfRow(1, 1), 88);
    EXPECT_EQ(DiskPageModel::heightOfRow(3, 1), 44);
    EXPECT_EQ(DiskPageModel::heightOfRow(0, 0), 88);
}

TEST(DiskPageModelTest, ButtonsFollowTheMountedRuleTheTypeAndTheStartVolume)
{
    const struct {
        const char* what;
        VolumeObj volume;
        bool rename, format, eject, open, mount, firstAid;
        const char* mountTitle;
    } cases[] = {
        {"start volume", record("APFS", 312345678848, "/", false), true, false, false, true, false, true, "卸载"},
        {"NTFS", record("Windows NT File System (NTFS)", 1000, "/Volumes/WIN", true), false, true, true, true, true, true, "卸载"},
        // APFS counts as mounted only with a mount point, whatever its container's free space.
        {"unmounted APFS", record("APFS", 5000000000, "", false), false, false, false, false, false, false, "装载"},
        {"unmounted HFS+", record("Journaled HFS+", 0, "", true), false, false, true, false, true, false, "装载"},
        {"ejectable FAT32", record("MS-DOS FAT32", 12884901888, "/Volumes/STICK", true), true, true, true, true, true, true, "卸载"},
        // A free count on anything but "APFS" counts as mounted even without a mount point.
        {"free count, no mount point", record("ExFAT", 10, "", false), true, true, false, true, false, true, "卸载"},
    };
    for (const auto& c : cases) {
        const DiskRowButtons b = diskRowButtons(c.volume);
        EXPECT_EQ(b.rename, c.rename) << c.what;
        EXPECT_EQ(b.format, c.format) << c.what;
        EXPECT_EQ(b.eject, c.eject) << c.what;
        EXPECT_EQ(b.open, c.open) << c.what;
        EXPECT_EQ(b.mount, c.mount) << c.what;
        EXPECT_EQ(b.firstAid, c.firstAid) << c.what;
        EXPECT_EQ(b.mountTitle, QString::fromUtf8(c.mountTitle)) << c.what;
    }
}

TEST(DiskPageModelTest, CellTextsShowUnknowForWhatIsMissing)
{
    EXPECT_EQ(diskCellText(""), "Unknow");
    EXPECT_EQ(diskCellText("STICK"), "STICK");
    VolumeObj v;
    v.setVolumeFreeSize("12.00 GB");
    v.setVolumeTotalSize("14.65 GB");
    EXPECT_EQ(diskSizeText(v), "12.00 GB / 14.65 GB");
}

TEST(DiskPageModelTest, NamesAreCutToElevenCharactersInUpperCaseForFat32Only)
{
    const struct {
        const char* type;
        const char* name;
        const char* sent;
    } renames[] = {
        {"MS-DOS FAT32", "twelve chars", "TWELVE CHAR"},
        {"MS-DOS FAT32", "short", "SHORT"},
        {"ExFAT", "twelve chars", "twelve chars"},
        {"APFS", "Mixed Case Long Name", "Mixed Case Long Name"},
        {"MS-DOS FAT32", " ", ""},   // one blank: nothing is renamed
        {"MS-DOS FAT32", "  ", "  "}, // two blanks are sent as typed
        {"MS-DOS FAT32", "", ""},
        // Eleven characters, never half of one.
        {"MS-DOS FAT32", "abcdefghij\xF0\x9F\x98\x80xyz", "ABCDEFGHIJ\xF0\x9F\x98\x80"},
    };
    for (const auto& c : renames)
        EXPECT_EQ(renameName(QString::fromUtf8(c.type), QString::fromUtf8(c.name)), QString::fromUtf8(c.sent)) << c.name;
}

TEST(DiskPageModelTest, EveryActionAddressesTheVolumeByItsIdentifierOrUuid)
{
    VolumeObj stick = record("MS-DOS FAT32", 1, "/Volumes/STICK", true);
    stick.setVolumePath("disk2s1");
    stick.setVolumeName("STICK");
    VolumeObj backup = record("Journaled HFS+", 1, "/Volumes/Backup", true);
    backup.setVolumePath("disk3s2");
    backup.setDiskUUID("3C1D2E4F");
    backup.setVolumeName("Backup");
    VolumeObj apfs = record("APFS", 1, "/Volumes/Data", false);
    apfs.setVolumePath("disk6s1");
    apfs.setDiskUUID("AAAA-1");

    EXPECT_EQ(mountArguments(stick, true), QStringList({"unmount", "disk2s1"}));
    EXPECT_EQ(mountArguments(stick, false), QStringList({"mount", "disk2s1"}));
    EXPECT_EQ(mountArguments(VolumeObj(), true), QStringList());
    EXPECT_EQ(ejectArguments(backup), QStringList({"eject", "3C1D2E4F"}));
    // A partition without a UUID is ejected by its identifier instead of not at all.
    EXPECT_EQ(ejectArguments(stick), QStringList({"eject", "disk2s1"}));
    EXPECT_EQ(ejectArguments(VolumeObj()), QStringList());

    EXPECT_EQ(renameArguments(VolumeIdentity::of(backup), "Old Disk"), QStringList({"rename", "3C1D2E4F", "Old Disk"}));
    EXPECT_EQ(renameArguments(VolumeIdentity::of(stick), "new stick"), QStringList({"rename", "disk2s1", "NEW STICK"}));
    EXPECT_EQ(renameArguments(VolumeIdentity::of(stick), " "), QStringList());

    // First aid by identifier, never "/Volumes/<name>/".
    EXPECT_EQ(firstAidArguments(VolumeIdentity::of(stick), false), QStringList({"verifyvolume", "disk2s1"}));
    EXPECT_EQ(firstAidArguments(VolumeIdentity::of(backup), true), QStringList({"repairvolume", "disk3s2"}));

    const struct {
        const VolumeObj* volume;
        const char* name;
        const char* type;
        QStringList rename;
        QStringList erase;
        bool detached;
    } erases[] = {
        {&stick, "fourteen chars", "MS-DOS FAT32", {}, {"eraseVolume", "MS-DOS FAT32", "FOURTEEN CH", "disk2s1"}, false},
        {&stick, "", "MS-DOS FAT32", {}, {"eraseVolume", "MS-DOS FAT32", "NEW", "disk2s1"}, false},
        {&stick, " ", "ExFAT", {}, {"eraseVolume", "ExFAT", "NEW", "disk2s1"}, false},
        {&backup, "Backup", "Mac OS扩展", {}, {"eraseVolume", "Journaled HFS+", "Backup", "disk3s2"}, false},
        // APFS keeps its type, whatever is chosen: renamed (with a name), then reformatted.
        {&apfs, "Data 2", "ExFAT", {"rename", "AAAA-1", "Data 2"}, {"reformat", "disk6s1"}, true},
        {&apfs, "", "APFS", {}, {"reformat", "disk6s1"}, true},
    };
    for (const auto& c : erases) {
        const EraseCommands commands = eraseCommands(VolumeIdentity::of(*c.volume), QString::fromUtf8(c.name), QString::fromUtf8(c.type));
        EXPECT_EQ(commands.rename, c.rename) << c.name;
        EXPECT_EQ(commands.erase, c.erase) << c.name;
        EXPECT_EQ(commands.detached, c.detached) << c.name;
    }
    EXPECT_EQ(shownFormatType("Journaled HFS+"), "Mac OS扩展");
    EXPECT_EQ(shownFormatType("ExFAT"), "ExFAT");
}

TEST(DiskPageModelTest, FirstAidRowsBarAndHeights)
{
    EXPECT_EQ(firstAidProgress(1), 5.0f);
    EXPECT_EQ(firstAidProgress(10), 50.0f);
    EXPECT_EQ(firstAidProgress(20), 99.0f);
    EXPECT_EQ(firstAidRowText("checking\n"), "checking");
    EXPECT_EQ(firstAidRowText("one\ntwo\n"), "one\ntwo");
    EXPECT_EQ(firstAidRowText("no newline"), "no newline");
    EXPECT_EQ(firstAidRowText("two\n\n"), "two\n");
    const struct {
        double measured, height;
    } heights[] = {{12, 20}, {30, 30}, {31, 36}, {35.9, 36}, {36, 36}, {40, 40}};
    for (const auto& c : heights)
        EXPECT_EQ(firstAidRowHeight(c.measured), c.height) << c.measured;
}
