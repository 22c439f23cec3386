#pragma once

#include "RightView/DiskManger/Tool/VolumeIdentity.h"
#include "RightView/DiskManger/Tool/VolumeObj.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The disk page's rows and the decisions it takes from a volume record alone: which buttons work,
// what their titles are and which argument vector each action gives the disk utility. No widget.
//
// Rows: the header "内部磁盘", the internal volumes (not ejectable) in scan order, then, only when
// there is an external volume, the header "外部磁盘" and the external (ejectable) volumes.
class DiskPageModel
{
public:
    using VolumeList = QList<std::shared_ptr<VolumeObj>>;

    static const QString internalHeader; // "内部磁盘"
    static const QString externalHeader; // "外部磁盘"
    static constexpr int selectedRowHeight = 88;
    static constexpr int rowHeight = 44;

    // Builds the rows from a scan's volumes; an empty list leaves the internal header alone.
    void setVolumes(const VolumeList& volumes);
    // No rows at all.
    void clear();

    int rowCount() const { return int(m_rows.size()); }
    int inDiskCout() const { return m_inDiskCout; }
    bool isHeader(int row) const;
    // "内部磁盘" for row 0, "外部磁盘" for the second header; empty for a volume row.
    QString headerTitle(int row) const;
    // The volume of a volume row; nullptr for a header or a row beyond the table.
    std::shared_ptr<VolumeObj> volumeAt(int row) const;
    // The first volume row (1 with an internal volume, else the first external one); -1 for none.
    int firstVolumeRow() const;

    // 88 points for the selected row (row 0 too before anything was selected), 44 for the others.
    static int heightOfRow(int row, int selectIndex) { return row == selectIndex ? selectedRowHeight : rowHeight; }

private:
    VolumeList m_rows; // nullptr marks a header
    int m_inDiskCout = 0;
};

// Whether a volume counts as mounted: a non-zero free count on anything but "APFS"; otherwise a
// mount point.
bool isVolumeMounted(const VolumeObj& volume);

// The selected row's six buttons: whether each works, and the mount button's title.
struct DiskRowButtons {
    bool rename = false;
    bool format = false;
    bool eject = false;
    bool open = false;
    bool mount = false;
    bool firstAid = false;
    bool isMount = false;   // the volume counted as mounted: the mount button unmounts
    QString mountTitle;     // "卸载" or "装载"

    static const QString renameTitle;   // "重命名"
    static const QString formatTitle;   // "格式化"
    static const QString ejectTitle;    // "安全弹出"
    static const QString openTitle;     // "打开"
    static const QString unmountTitle;  // "卸载"
    static const QString mountTitleText; // "装载"
    static const QString firstAidTitle; // "急救"
};
DiskRowButtons diskRowButtons(const VolumeObj& volume);

// The texts of a volume row: a name or type shows "Unknow" when empty; the size is "free / total"
// ("Unknow" when that is empty or one blank).
QString diskCellText(const QString& value);
QString diskSizeText(const VolumeObj& volume);

// Mount or unmount ("unmount" when the volume counted as mounted), and eject (the whole drive that
// holds the volume): all by the volume's device identifier; nothing without one.
QStringList mountArguments(const VolumeIdentity& volume, bool isMount);
QStringList ejectArguments(const VolumeIdentity& volume);

// The name a rename sends: FAT32 volumes get it in upper case, at most 11 characters. Empty when
// nothing is to be renamed (no name, or one blank).
QString renameName(const QString& diskType, const QString& name);
// "rename" with the device identifier and the name; nothing for a name renameName refuses.
QStringList renameArguments(const VolumeIdentity& volume, const QString& name);

// The format types: shown name and the type the disk utility is given.
struct FormatType {
    QString shown;
    QString argument;
};
const QList<FormatType>& formatTypes(); // "ExFAT", "MS-DOS FAT32", "Mac OS扩展" ("Journaled HFS+"), "APFS"
// "Journaled HFS+" shows as "Mac OS扩展"; any other type as it is.
QString shownFormatType(const QString& diskType);
// Whether the volume is reformatted in place (its type contains "apfs", any case).
bool isApfsVolume(const QString& diskType);
// The types this machine can make, in the table's order: those whose argument is among the
// personalities the disk utility lists; none where it did not answer (nothing is known to be
// makeable then).
QList<FormatType> makeableFormatTypes(const std::optional<QStringList>& personalities);
// The shown type a format dialog starts with: the volume's own where it can be made, else the first
// that can; empty where none can.
QString preselectedFormatType(const QString& diskType, const QList<FormatType>& offered);

// The commands of one erase. Not APFS: one "eraseVolume" type name device (the name "NEW" when
// empty or one blank; for "MS-DOS FAT32" in upper case, at most 11 characters). APFS: an optional
// "rename" device name (only with a name), then "reformat" device, started and not waited for.
struct EraseCommands {
    QStringList rename;
    QStringList erase;     // "eraseVolume ..." or "reformat ..."
    bool detached = false; // the reformat is not waited for
};
EraseCommands eraseCommands(const VolumeIdentity& volume, const QString& name, const QString& shownType);

// First aid: "verifyvolume" or "repairvolume" with the device identifier, never a path made from
// the volume's name; nothing without an identifier.
QStringList firstAidArguments(const VolumeIdentity& volume, bool repair);

// The first-aid window's rules: the bar after the n-th output notice (5 per notice, 99 at most);
// a row's text (one final newline dropped); a row's height from its measured height (20 at least,
// a height between 30 and 36 becomes 36).
float firstAidProgress(int notices);
QString firstAidRowText(const QString& chunk);
double firstAidRowHeight(double measured);

// Upper case and at most count characters, never splitting a character.
QString leftCharacters(const QString& text, int count);
