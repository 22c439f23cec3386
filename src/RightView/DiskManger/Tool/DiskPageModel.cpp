/*
 * Turns a scan's volumes into table rows, and one volume's state into button states, display texts
 * and argument vectors. The row methods share one list in which a null pointer stands for a
 * header, so setVolumes must run before they have anything to answer. The free functions keep no
 * state: they take a volume or its identity and return values. Nothing is run here; an empty
 * argument vector tells the caller that there is no command to run.
 */
#include "RightView/DiskManger/Tool/DiskPageModel.h"

#include <algorithm>

const QString DiskPageModel::internalHeader = QStringLiteral("内部磁盘");
const QString DiskPageModel::externalHeader = QStringLiteral("外部磁盘");

const QString DiskRowButtons::renameTitle = QStringLiteral("重命名");
const QString DiskRowButtons::formatTitle = QStringLiteral("格式化");
const QString DiskRowButtons::ejectTitle = QStringLiteral("安全弹出");
const QString DiskRowButtons::openTitle = QStringLiteral("打开");
const QString DiskRowButtons::unmountTitle = QStringLiteral("卸载");
const QString DiskRowButtons::mountTitleText = QStringLiteral("装载");
const QString DiskRowButtons::firstAidTitle = QStringLiteral("急救");

void DiskPageModel::setVolumes(const VolumeList& volumes)
{
    m_rows.clear();
    m_rows.append(nullptr);
    VolumeList external;
    for (const auto& volume : volumes) {
        // A null entry in the list would read as a header row, so it is dropped here.
        if (!volume)
            continue;
        if (volume->bCanEject())
            external.append(volume);
        else
            m_rows.append(volume);
    }
    // Taken before the external rows are added; the 1 is the header. Internal A and B with
    // external C give the rows null, A, B, null, C and a count of 2.
    m_inDiskCout = int(m_rows.size()) - 1;
    if (!external.isEmpty()) {
        m_rows.append(nullptr);
        m_rows.append(external);
    }
}

void DiskPageModel::clear()
{
    // Leaves no header either, whereas setVolumes with an empty list leaves one row.
    m_rows.clear();
    m_inDiskCout = 0;
}

bool DiskPageModel::isHeader(int row) const
{
    return row >= 0 && row < rowCount() && !m_rows.at(row);
}

QString DiskPageModel::headerTitle(int row) const
{
    if (!isHeader(row))
        return {};
    // setVolumes adds two headers at most and the first is always row 0, so any other header is
    // the external one.
    return row == 0 ? internalHeader : externalHeader;
}

std::shared_ptr<VolumeObj> DiskPageModel::volumeAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return m_rows.at(row);
}

int DiskPageModel::firstVolumeRow() const
{
    for (int row = 0; row < rowCount(); ++row)
        if (m_rows.at(row))
            return row;
    return -1;
}

bool isVolumeMounted(const VolumeObj& volume)
{
    // An APFS free count may come from the container and so does not prove that the volume is
    // mounted; such a volume needs a mount point. The comparison is exact, including case.
    if (volume.volumeFreeSizeNum() != 0 && volume.diskType() != QLatin1String("APFS"))
        return true;
    return !volume.volumeMountPoint().isEmpty();
}

DiskRowButtons diskRowButtons(const VolumeObj& volume)
{
    DiskRowButtons buttons;
    const bool mounted = isVolumeMounted(volume);
    buttons.rename = mounted && !volume.diskType().toLower().contains(QLatin1String("ntfs"));
    // The volume mounted at "/" is the running system's root, so it is not offered for formatting.
    buttons.format = mounted && volume.volumeMountPoint() != QLatin1String("/");
    buttons.eject = volume.bCanEject();
    buttons.open = mounted;
    // Depends on ejectability, not on the mounted state: an unmounted external volume can still be
    // mounted, while an internal one never gets this button.
    buttons.mount = volume.bCanEject();
    buttons.firstAid = mounted;
    buttons.isMount = mounted;
    buttons.mountTitle = mounted ? DiskRowButtons::unmountTitle : DiskRowButtons::mountTitleText;
    return buttons;
}

QString diskCellText(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("Unknow") : value;
}

QString diskSizeText(const VolumeObj& volume)
{
    const QString text = QStringLiteral("%1 / %2").arg(volume.volumeFreeSize(), volume.volumeTotalSize());
    return text.isEmpty() || text == QLatin1String(" ") ? QStringLiteral("Unknow") : text;
}

QStringList mountArguments(const VolumeIdentity& volume, bool isMount)
{
    if (volume.deviceIdentifier.isEmpty())
        return {};
    // isMount is the present state, not the wanted one, so true gives "unmount".
    return {isMount ? QStringLiteral("unmount") : QStringLiteral("mount"), volume.deviceIdentifier};
}

QStringList ejectArguments(const VolumeIdentity& volume)
{
    if (volume.deviceIdentifier.isEmpty())
        return {};
    return {QStringLiteral("eject"), volume.deviceIdentifier};
}

// Counts code points, with a surrogate pair as one, so the result may hold more than count UTF-16
// units. The case is left alone; callers upper-case first.
QString leftCharacters(const QString& text, int count)
{
    qsizetype index = 0;
    for (int taken = 0; taken < count && index < text.size(); ++taken) {
        const bool pair = text.at(index).isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate();
        index += pair ? 2 : 1;
    }
    return text.left(index);
}

QString renameName(const QString& diskType, const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(" "))
        return {};
    // Upper-casing comes before the cut because it can lengthen a text ("ß" becomes "SS"). "my usb
    // stick 1" ends as "MY USB STIC".
    if (diskType.toLower().contains(QLatin1String("fat32")))
        return leftCharacters(name.toUpper(), 11);
    return name;
}

QStringList renameArguments(const VolumeIdentity& volume, const QString& name)
{
    const QString newName = renameName(volume.type, name);
    if (newName.isEmpty() || volume.deviceIdentifier.isEmpty())
        return {};
    return {QStringLiteral("rename"), volume.deviceIdentifier, newName};
}

const QList<FormatType>& formatTypes()
{
    // The order matters: preselectedFormatType falls back to the first type that is offered.
    static const QList<FormatType> types{
        {QStringLiteral("ExFAT"), QStringLiteral("ExFAT")},
        {QStringLiteral("MS-DOS FAT32"), QStringLiteral("MS-DOS FAT32")},
        {QStringLiteral("Mac OS扩展"), QStringLiteral("Journaled HFS+")},
        {QStringLiteral("APFS"), QStringLiteral("APFS")},
    };
    return types;
}

QString shownFormatType(const QString& diskType)
{
    return diskType == QLatin1String("Journaled HFS+") ? QStringLiteral("Mac OS扩展") : diskType;
}

bool isApfsVolume(const QString& diskType)
{
    return diskType.toLower().contains(QLatin1String("apfs"));
}

QList<FormatType> makeableFormatTypes(const std::optional<QStringList>& personalities)
{
    QList<FormatType> offered;
    // No answer and an empty answer both offer nothing.
    if (!personalities)
        return offered;
    for (const FormatType& type : formatTypes())
        if (personalities->contains(type.argument))
            offered.append(type);
    return offered;
}

QString preselectedFormatType(const QString& diskType, const QList<FormatType>& offered)
{
    // The offered types are compared by shown name, so the volume's type is translated first. An
    // "NTFS" volume matches none and gets the first offered type.
    const QString own = shownFormatType(diskType);
    for (const FormatType& type : offered)
        if (type.shown == own)
            return own;
    return offered.isEmpty() ? QString() : offered.first().shown;
}

EraseCommands eraseCommands(const VolumeIdentity& volume, const QString& name, const QString& shownType)
{
    EraseCommands commands;
    // The volume's present type decides, not the chosen one: for an APFS volume shownType is
    // ignored.
    if (isApfsVolume(volume.type)) {
        if (!volume.deviceIdentifier.isEmpty() && !name.isEmpty())
            commands.rename = {QStringLiteral("rename"), volume.deviceIdentifier, name};
        if (!volume.deviceIdentifier.isEmpty())
            commands.erase = {QStringLiteral("reformat"), volume.deviceIdentifier};
        // Set even when erase stayed empty for lack of an identifier, so check erase before
        // starting anything.
        commands.detached = true;
        return commands;
    }
    // The default goes in before the FAT32 rule, so the name is never empty below. "backup disk
    // 2024" becomes "BACKUP DISK" for FAT32.
    QString newName = name.isEmpty() || name == QLatin1String(" ") ? QStringLiteral("NEW") : name;
    if (shownType == QLatin1String("MS-DOS FAT32"))
        newName = leftCharacters(newName.toUpper(), 11);
    const QString type = shownType == QStringLiteral("Mac OS扩展") ? QStringLiteral("Journaled HFS+") : shownType;
    // The type is empty when preselectedFormatType had nothing to offer; no command is built then.
    if (!volume.deviceIdentifier.isEmpty() && !type.isEmpty())
        commands.erase = {QStringLiteral("eraseVolume"), type, newName, volume.deviceIdentifier};
    return commands;
}

QStringList firstAidArguments(const VolumeIdentity& volume, bool repair)
{
    if (volume.deviceIdentifier.isEmpty())
        return {};
    return {repair ? QStringLiteral("repairvolume") : QStringLiteral("verifyvolume"), volume.deviceIdentifier};
}

float firstAidProgress(int notices)
{
    // 19 notices give 95; from the 20th on the bar stays at 99, so notices alone never fill it.
    return std::min(5.0f * float(notices), 99.0f);
}

QString firstAidRowText(const QString& chunk)
{
    return chunk.endsWith(QLatin1Char('\n')) ? chunk.chopped(1) : chunk;
}

double firstAidRowHeight(double measured)
{
    const double height = std::max(measured, 20.0);
    // Both bounds are exclusive: 12 gives 20, 30 stays 30, 32 gives 36 and 40 stays 40.
    return height > 30.0 && height < 36.0 ? 36.0 : height;
}
