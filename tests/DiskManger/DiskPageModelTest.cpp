/*
 * Checks the table model behind the disk list and the free functions around it: which rows appear,
 * which buttons are enabled, how texts are cut and shown, and which argument lists are built for
 * the disk utility. Commands are compared as string lists. Expectations sit in local tables that a
 * loop walks through, and the loops over labelled cases stream the label, since every case fails
 * on the same source line. The tables are filled by position, so their values must follow the
 * order in which the struct declares its fields.
 */
#include "RightView/DiskManger/Tool/DiskPageModel.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Sets only the two properties the row tests depend on: the name that is displayed and the flag
// that puts a volume under the internal or the external header.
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
    // isHeader is asked first because volumeAt returns null for a header row, and the volume
    // branch dereferences the result without a check.
    for (int row = 0; row < model.rowCount(); ++row)
        rows.append(model.isHeader(row) ? "[" + model.headerTitle(row) + "]" : model.volumeAt(row)->volumeName());
    return rows;
}

// The free count is a qint64 because the cases pass values beyond 32 bits, such as 312345678848.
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
    // The first case hands over A, USB, B and expects B to move ahead of USB, while A and B keep
    // their order. That gives header 0, A 1, B 2, header 3, USB 4, so two internal volumes and a
    // first volume row of 1. With external volumes only, the internal header stays, rows 0 and 1
    // are both headers and the first volume is in row 2.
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
        // Each case gets a new model, so no rows of the case before can be mistaken for its own.
        DiskPageModel model;
        model.setVolumes(c.volumes);
        EXPECT_EQ(shown(model), c.rows);
        EXPECT_EQ(model.inDiskCout(), c.inDiskCout);
        EXPECT_EQ(model.firstVolumeRow(), c.firstVolumeRow);
    }
    DiskPageModel model;
    // One internal volume makes two rows, the header in row 0 and A in row 1, so row 2 is the
    // first one past the end.
    model.setVolumes({volume("A", false)});
    EXPECT_EQ(model.volumeAt(2), nullptr); // beyond the table
    EXPECT_EQ(model.volumeAt(0), nullptr); // a header
    // clear() removes the internal header as well, unlike setVolumes with an empty list, which
    // leaves that one row.
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    // The selected row is 88 points high (row 0 too while nothing was ever selected), others 44.
    EXPECT_EQ(DiskPageModel::heightOfRow(1, 1), 88);
    EXPECT_EQ(DiskPageModel::heightOfRow(3, 1), 44);
    EXPECT_EQ(DiskPageModel::heightOfRow(0, 0), 88);
}

TEST(DiskPageModelTest, ButtonsFollowTheMountedRuleTheTypeAndTheStartVolume)
{
    // In these cases eject and mount equal the record's ejectable flag, and open and firstAid are
    // true exactly when the volume counts as mounted. Rename and format also need a mounted
    // volume, but NTFS loses rename, and the start volume at "/" loses format. The title offers
    // the opposite of the current state: "卸载" (unmount) when mounted, "装载" (mount) when not.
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
    // Both sizes arrive as finished texts with their unit; they are joined unchanged, free space
    // before total.
    VolumeObj v;
    v.setVolumeFreeSize("12.00 GB");
    v.setVolumeTotalSize("14.65 GB");
    EXPECT_EQ(diskSizeText(v), "12.00 GB / 14.65 GB");
}

TEST(DiskPageModelTest, NamesAreCutToElevenCharactersInUpperCaseForFat32Only)
{
    // For FAT32 "twelve chars" has 12 characters, so the last one goes and the rest is put in
    // upper case. The four escaped bytes are one character in UTF-8 but two UTF-16 units in a
    // QString, so a cut after 11 units would split it. In such literals the letter after an escape
    // must not be a hex digit, or the compiler reads it as part of the escape; the x of "xyz" ends
    // it.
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

TEST(DiskPageModelTest, EveryActionNamesTheVolumeByItsDeviceIdentifier)
{
    // A partition UUID may be carried by two disks (one copied from the other): never a target.
    const VolumeIdentity stick{"disk2s1", "", "1234-ABCD", "STICK", "/Volumes/STICK", "MS-DOS FAT32", 15728640000};
    // This identity has its second field filled and the stick has it empty, yet the commands for
    // both must name the device identifier.
    const VolumeIdentity backup{"disk3s2", "3C1D2E4F", "", "Backup", "/Volumes/Backup", "Journaled HFS+", 999995129856};
    const VolumeIdentity apfs{"disk6s1", "AAAA-1", "", "Data", "/Volumes/Data", "APFS", 5000000000};

    // The flag tells whether the volume is mounted now, so true gives "unmount". An identity
    // without a device identifier gives an empty list, which stands for no command.
    EXPECT_EQ(mountArguments(stick, true), QStringList({"unmount", "disk2s1"}));
    EXPECT_EQ(mountArguments(stick, false), QStringList({"mount", "disk2s1"}));
    EXPECT_EQ(mountArguments(VolumeIdentity(), true), QStringList());
    EXPECT_EQ(ejectArguments(backup), QStringList({"eject", "disk3s2"}));
    EXPECT_EQ(ejectArguments(stick), QStringList({"eject", "disk2s1"}));
    EXPECT_EQ(ejectArguments(VolumeIdentity()), QStringList());

    // The name passes through the same rule as renameName: unchanged for HFS+, upper case for
    // FAT32, and no command at all for a single blank.
    EXPECT_EQ(renameArguments(backup, "Old Disk"), QStringList({"rename", "disk3s2", "Old Disk"}));
    EXPECT_EQ(renameArguments(stick, "new stick"), QStringList({"rename", "disk2s1", "NEW STICK"}));
    EXPECT_EQ(renameArguments(stick, " "), QStringList());

    // First aid by identifier, never "/Volumes/<name>/".
    EXPECT_EQ(firstAidArguments(stick, false), QStringList({"verifyvolume", "disk2s1"}));
    EXPECT_EQ(firstAidArguments(backup, true), QStringList({"repairvolume", "disk3s2"}));

    // An empty rename list means there is no separate rename step, because eraseVolume carries the
    // new name itself. "fourteen chars" is cut after 11 characters to "FOURTEEN CH", and an empty
    // or single-blank name becomes "NEW". The type arrives as the dialog shows it, so "Mac OS扩展"
    // has to be turned back into "Journaled HFS+".
    const struct {
        const VolumeIdentity* volume;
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
        {&apfs, "Data 2", "ExFAT", {"rename", "disk6s1", "Data 2"}, {"reformat", "disk6s1"}, true},
        {&apfs, "", "APFS", {}, {"reformat", "disk6s1"}, true},
    };
    for (const auto& c : erases) {
        const EraseCommands commands = eraseCommands(*c.volume, QString::fromUtf8(c.name), QString::fromUtf8(c.type));
        EXPECT_EQ(commands.rename, c.rename) << c.name;
        EXPECT_EQ(commands.erase, c.erase) << c.name;
        EXPECT_EQ(commands.detached, c.detached) << c.name;
    }
    EXPECT_EQ(shownFormatType("Journaled HFS+"), "Mac OS扩展");
    EXPECT_EQ(shownFormatType("ExFAT"), "ExFAT");
}

TEST(DiskPageModelTest, TheFormatDialogOffersWhatTheMachineCanMakeAndStartsWithOneOfThose)
{
    // Inside this test the lambda hides the function of the same name that lists a model's rows.
    const auto shown = [](const QList<FormatType>& types) {
        QStringList names;
        for (const FormatType& type : types)
            names.append(type.shown);
        return names;
    };
    // The offered order does not follow the argument: FAT32 is passed first here, and ExFAT still
    // comes out first.
    const QList<FormatType> linux = makeableFormatTypes(QStringList{"MS-DOS FAT32", "ExFAT"});
    EXPECT_EQ(shown(linux), QStringList({"ExFAT", "MS-DOS FAT32"}));
    EXPECT_EQ(shown(makeableFormatTypes(QStringList{"MS-DOS FAT32"})), QStringList({"MS-DOS FAT32"}));
    // A Mac's disk utility makes every type; one that does not answer, none (nothing is known).
    const QList<FormatType> mac = makeableFormatTypes(QStringList{"APFS", "Journaled HFS+", "ExFAT", "MS-DOS FAT32"});
    EXPECT_EQ(shown(mac), QStringList({"ExFAT", "MS-DOS FAT32", "Mac OS扩展", "APFS"}));
    EXPECT_EQ(shown(makeableFormatTypes(std::nullopt)), QStringList());

    // The disk's own type is chosen when it is offered, under its shown name; otherwise the first
    // offered type, which is ExFAT in both lists. With nothing offered the result is empty.
    const struct {
        const char* diskType;
        QList<FormatType> offered;
        const char* preselected;
    } cases[] = {
        {"MS-DOS FAT32", linux, "MS-DOS FAT32"},
        {"Journaled HFS+", linux, "ExFAT"}, // a Mac's disk: its own type cannot be made here
        {"ext4", linux, "ExFAT"},
        {"Journaled HFS+", mac, "Mac OS扩展"},
        {"ExFAT", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preselectedFormatType(c.diskType, c.offered), QString::fromUtf8(c.preselected)) << c.diskType;
}

TEST(DiskPageModelTest, FirstAidRowsBarAndHeights)
{
    // Each step adds 5, so 10 gives 50, but step 20 would reach 100 and is held at 99.
    EXPECT_EQ(firstAidProgress(1), 5.0f);
    EXPECT_EQ(firstAidProgress(10), 50.0f);
    EXPECT_EQ(firstAidProgress(20), 99.0f);
    EXPECT_EQ(firstAidRowText("checking\n"), "checking");
    EXPECT_EQ(firstAidRowText("one\ntwo\n"), "one\ntwo");
    EXPECT_EQ(firstAidRowText("no newline"), "no newline");
    // Just one trailing newline is removed, so a deliberate blank line at the end survives.
    EXPECT_EQ(firstAidRowText("two\n\n"), "two\n");
    // Heights below 20 are raised to 20, and those above 30 but below 36 are raised to 36. Exactly
    // 30 stays, as does anything from 36 up.
    const struct {
        double measured, height;
    } heights[] = {{12, 20}, {30, 30}, {31, 36}, {35.9, 36}, {36, 36}, {40, 40}};
    for (const auto& c : heights)
        EXPECT_EQ(firstAidRowHeight(c.measured), c.height) << c.measured;
}
