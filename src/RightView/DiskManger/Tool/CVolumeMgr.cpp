/*
 * Runs the disk utility and turns its dictionaries into one flat map for each volume worth
 * listing. enumDiskVolumesInfo() reads the list of disks; keptVolume() checks each entry, fetches
 * its details through EUGetDiskInfo() and checks those too, and MakeVolumeInfo() shapes what is
 * left. A flag shared through the services turns away an enumeration that starts too soon after
 * another. Throughout, an empty optional means no usable answer or a dropped volume, which is
 * different from an empty list.
 */
#include "RightView/DiskManger/Tool/CVolumeMgr.h"

#include "Platform/Dispatch.h"
#include "Platform/Log.h"
#include "Platform/StreamingProcess.h"
#include "Public/AppServices.h"

namespace {

const QString kDiskUtility = QStringLiteral("/usr/sbin/diskutil");

// Reading the disk utility's dictionaries: a missing key, or a value of another type, reads as the
// null text, 0 or false; a missing array has no elements.
bool hasText(const QVariantMap& map, const QString& key)
{
    const auto it = map.constFind(key);
    return it != map.constEnd() && it->typeId() == QMetaType::QString;
}

QString text(const QVariantMap& map, const QString& key)
{
    return hasText(map, key) ? map.value(key).toString() : QString();
}

quint64 number(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    switch (value.typeId()) {
    // For example, a stored -1 reads as 18446744073709551615.
    case QMetaType::LongLong:
        // The reader gives unsigned integers in a signed 64-bit value: take its bits back.
        return quint64(value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
        return value.toULongLong();
    default:
        return 0;
    }
}

bool flag(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QVariantList array(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

bool oneOf(const QString& value, std::initializer_list<const char*> texts)
{
    // Qt treats a null text as equal to an empty one, so without this a missing key would match an
    // empty candidate.
    if (value.isNull())
        return false;
    for (const char* candidate : texts)
        if (value == QLatin1String(candidate))
            return true;
    return false;
}

} // namespace

// Units are powers of 1024 and the limits are the last byte count of each unit: 1023 gives "1023
// byte", 1536 gives "1.50 KB" and 1048576 gives "1.00 MB". GB is the largest unit, so
// 1099511627776 gives "1024.00 GB".
QString convertSize2String(quint64 bytes)
{
    if (bytes <= 1023)
        return QString::asprintf("%llu byte", static_cast<unsigned long long>(bytes));
    const float count = static_cast<float>(bytes);
    if (bytes <= 1048575) {
        const float kb = count * (1.0f / 1024.0f);
        return QString::asprintf("%0.2f KB", static_cast<double>(kb));
    }
    if (bytes <= 1073741823) {
        const float mb = count * (1.0f / 1048576.0f);
        return QString::asprintf("%0.2f MB", static_cast<double>(mb));
    }
    const float gb = count * (1.0f / 1073741824.0f);
    return QString::asprintf("%0.2f GB", static_cast<double>(gb));
}

CVolumeMgr::Services CVolumeMgr::Services::from(const AppServices& app)
{
    Services services;
    services.diskUtility = kDiskUtility;
    services.reentryFlag = app.diskListReentry;
    services.scheduleAfter = dispatchAfter;
    services.queryTimeoutMs = CVolumeMgr::queryTimeLimitMs;
    return services;
}

CVolumeMgr::CVolumeMgr(Services services) : m_services(std::move(services)) {}

// Lifts the block at once, so the next enumeration need not wait for the delayed reset.
void CVolumeMgr::changeIValue()
{
    if (m_services.reentryFlag)
        m_services.reentryFlag->store(false);
}

CVolumeMgr::Result CVolumeMgr::run(const QStringList& arguments,
                                   const std::function<void(const QByteArray& chunk)>& output,
                                   const std::atomic<bool>* stop) const
{
    // Streaming needs both a receiver and arguments; otherwise the plain call is used, and the
    // stop flag plays no part in it.
    if (!output || arguments.isEmpty())
        return runDiskUtil(m_services.diskUtility, arguments);
    const ProcessResult run = runStreamingProcess(m_services.diskUtility, arguments, output, stop);
    Result result;
    result.started = run.started;
    result.crashed = run.crashed;
    result.exitStatus = run.exitCode;
    result.standardError = run.errorOutput;
    // Error text is logged whatever the exit status. Both parts are filled in by one arg() call,
    // so a "%2" inside the arguments is not taken for a placeholder.
    if (!result.standardError.isEmpty())
        writeLog(QStringLiteral("diskutil %1: %2")
                     .arg(arguments.join(QLatin1Char(' ')), QString::fromUtf8(result.standardError).trimmed()));
    return result;
}

// An empty result can mean an empty identifier, a failed run, an answer that is not a dictionary
// or a timeout. Only timedOut singles out the last, so a caller that must stop on a hang has to
// check it.
std::optional<QVariantMap> CVolumeMgr::EUGetDiskInfo(const QString& deviceIdentifier, bool* timedOut) const
{
    // Cleared first, because the early return below would otherwise leave a value from an earlier
    // call.
    if (timedOut)
        *timedOut = false;
    if (deviceIdentifier.isEmpty())
        return std::nullopt;
    const std::optional<QVariant> info = ExecDiskUtilCommandWithArgs(
        m_services.diskUtility, {QStringLiteral("info"), QStringLiteral("-plist"), QStringLiteral("/dev/") + deviceIdentifier},
        m_services.queryTimeoutMs, timedOut);
    if (!info || info->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return info->toMap();
}

std::optional<QStringList> CVolumeMgr::listFilesystems() const
{
    const std::optional<QVariant> answer = ExecDiskUtilCommandWithArgs(
        m_services.diskUtility, {QStringLiteral("listFilesystems"), QStringLiteral("-plist")}, m_services.queryTimeoutMs);
    // No answer is reported apart from an empty list, so the caller can tell "unknown" from
    // "none".
    if (!answer || answer->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList personalities;
    for (const QVariant& entry : answer->toList()) {
        // An entry that is not a dictionary turns into an empty map, so it has no name and is
        // skipped.
        const QString personality = text(entry.toMap(), QStringLiteral("Personality"));
        if (!personality.isEmpty())
            personalities.append(personality);
    }
    return personalities;
}

QVariantMap CVolumeMgr::MakeVolumeInfo(const QVariantMap& info)
{
    quint64 freeSpace = number(info, QStringLiteral("FreeSpace"));
    // The container's free space stands in when FreeSpace is 0, which is also how a missing key
    // reads.
    if (freeSpace == 0)
        freeSpace = number(info, QStringLiteral("APFSContainerFree"));
    const quint64 totalSize = number(info, QStringLiteral("TotalSize"));

    QVariantMap volume;
    volume.insert(QStringLiteral("FreeSpace"), QString::number(freeSpace));
    volume.insert(QStringLiteral("TotalSize"), QString::number(totalSize));
    const QString name = text(info, QStringLiteral("VolumeName"));
    // A missing and an empty name both become "Untitled", so code that must tell them apart has to
    // look at the original dictionary, as keptVolume() does.
    volume.insert(QStringLiteral("volumeName"), name.isEmpty() ? QStringLiteral("Untitled") : name);
    // Despite its key, volumePath holds the device identifier; the place where the volume is
    // mounted is under MountPoint.
    if (info.contains(QStringLiteral("DeviceIdentifier")))
        volume.insert(QStringLiteral("volumePath"), info.value(QStringLiteral("DeviceIdentifier")));
    volume.insert(QStringLiteral("volumeTotalSize"), convertSize2String(totalSize));
    volume.insert(QStringLiteral("volumeFreeSize"), convertSize2String(freeSpace));
    // These keep their names and value types and are left out when missing, unlike the sizes
    // above, which are always present as decimal text.
    for (const char* key : {"Writable", "BusProtocol", "Ejectable", "FilesystemName", "DeviceNode", "MountPoint",
                            "ParentWholeDisk", "DiskUUID", "VolumeUUID"}) {
        const QString name = QLatin1String(key);
        if (info.contains(name))
            volume.insert(name, info.value(name));
    }
    const QVariant ejectable = info.value(QStringLiteral("Ejectable"));
    writeLog(QStringLiteral("strEjectable : %1")
                 .arg(ejectable.isValid() ? (ejectable.toBool() ? QStringLiteral("1") : QStringLiteral("0"))
                                          : QStringLiteral("(null)")));
    return volume;
}

// What a list remembers from its first Preboot, Recovery or VM volume (rule 15): reset for every
// whole disk.
struct CVolumeMgr::ListMemory {
    // A flag of its own, because the remembered identifiers may be empty and could not show that
    // the first volume has been seen.
    bool remembered = false;
    QString recoveryIdentifier;
    QString booterIdentifier;
};

std::optional<QList<QVariantMap>> CVolumeMgr::enumDiskVolumesInfo()
{
    std::atomic<bool>* const reentryFlag = m_services.reentryFlag;
    if (reentryFlag) {
        // exchange() tests and sets in one step, so of two threads arriving together only one goes
        // on. The other gets an empty optional, as it would for a failed listing.
        if (reentryFlag->exchange(true))
            return std::nullopt;
        // The block lasts for the delay, not for the length of the enumeration. The callback
        // captures only the flag's address, so it may run after this object is gone, but the flag
        // must still exist.
        if (m_services.scheduleAfter)
            m_services.scheduleAfter(reentryDelayMs, [reentryFlag] { reentryFlag->store(false); });
    }
    // Without a scheduler nothing would reset the flag later, so this guard clears it on every
    // return from here on. With a scheduler, or without a flag, it holds null and does nothing.
    struct ClearWithoutScheduler {
        std::atomic<bool>* flag;
        ~ClearWithoutScheduler()
        {
            if (flag)
                flag->store(false);
        }
    } clearAtEnd{reentryFlag && !m_services.scheduleAfter ? reentryFlag : nullptr};

    const std::optional<QVariant> list = ExecDiskUtilCommandWithArgs(
        m_services.diskUtility, {QStringLiteral("list"), QStringLiteral("-plist")}, m_services.queryTimeoutMs);
    if (!list || list->typeId() != QMetaType::QVariantMap) {
        writeLog(QStringLiteral("diskutil list error"));
        return std::nullopt;
    }

    // A run that got no answer in its time gives the whole enumeration up: the disk utility hangs,
    // and every further run would wait as long.
    bool timedOut = false;
    QList<QVariantMap> result;
    const QVariantList disks = array(list->toMap(), QStringLiteral("AllDisksAndPartitions"));
    for (const QVariant& diskValue : disks) {
        const QVariantMap disk = diskValue.toMap();
        QVariantList entries = array(disk, QStringLiteral("Partitions"));
        // Partitions take precedence; APFS volumes are read only when there are none. A disk with
        // neither is skipped if it names a Content, otherwise the disk itself is queried. A
        // container with APFS volumes is queried too, before its volumes.
        if (entries.isEmpty()) {
            entries = array(disk, QStringLiteral("APFSVolumes"));
            if (entries.isEmpty() && !text(disk, QStringLiteral("Content")).isEmpty())
                continue;
            // The whole disk itself, when it holds a file system: no rule applies to it.
            const std::optional<QVariantMap> info =
                EUGetDiskInfo(text(disk, QStringLiteral("DeviceIdentifier")), &timedOut);
            if (timedOut)
                return std::nullopt;
            // The name only has to be present as text; it is not compared with anything.
            if (info && hasText(*info, QStringLiteral("FilesystemName")))
                result.append(MakeVolumeInfo(*info));
        }
        // Created for each disk and outside the inner loop, so that the disk's volumes share it
        // and identifiers from one disk do not affect the next.
        ListMemory memory;
        for (const QVariant& entry : entries) {
            std::optional<QVariantMap> volume = keptVolume(entry.toMap(), memory, &timedOut);
            // Checked before the volume, since a timeout also gives an empty optional and would
            // pass for a dropped entry. What was collected so far is discarded.
            if (timedOut)
                return std::nullopt;
            if (volume)
                result.append(std::move(*volume));
        }
    }
    return result;
}

// Returns the finished map, or nothing when a rule drops the entry or its details cannot be read.
// The checks run in order and the first match ends them; memory carries identifiers between
// entries of the same disk.
std::optional<QVariantMap> CVolumeMgr::keptVolume(const QVariantMap& entry, ListMemory& memory, bool* timedOut) const
{
    // Rules 1 to 3 read the list entry alone, so a dropped entry costs no "info" run.
    if (oneOf(text(entry, QStringLiteral("Content")), {"Apple_Boot", "EFI", "Apple_CoreStorage", "Apple_APFS"}))
        return std::nullopt;
    if (text(entry, QStringLiteral("FilesystemName")) == QLatin1String("Case-sensitive APFS"))
        return std::nullopt;
    if (oneOf(text(entry, QStringLiteral("MountPoint")), {"/System/Volumes/Update/mnt1", "/System/Volumes/Data"}))
        return std::nullopt;

    const QString identifier = text(entry, QStringLiteral("DeviceIdentifier"));
    const std::optional<QVariantMap> found = EUGetDiskInfo(identifier, timedOut);
    if (!found)
        return std::nullopt;
    const QVariantMap& info = *found;

    if (text(info, QStringLiteral("BusProtocol")) == QLatin1String("Disk Image"))
        return std::nullopt;
    // A shorter list than the one for the entry: "Apple_APFS" as the Content of the details does
    // not drop a volume.
    if (oneOf(text(info, QStringLiteral("Content")), {"Apple_Boot", "EFI", "Apple_CoreStorage"}))
        return std::nullopt;
    const QString mountPoint = text(info, QStringLiteral("MountPoint"));
    const bool ejectable = flag(info, QStringLiteral("Ejectable"));
    const quint64 totalSize = number(info, QStringLiteral("TotalSize"));
    // An unmounted volume stays only if it is ejectable.
    if (mountPoint.isEmpty() && !ejectable)
        return std::nullopt;
    // An empty name counts here, a missing one does not.
    if (hasText(info, QStringLiteral("VolumeName")) && text(info, QStringLiteral("VolumeName")).isEmpty()
        && totalSize != 0 && !ejectable)
        return std::nullopt;
    if (mountPoint == QLatin1String("/System/Volumes/Update/mnt1"))
        return std::nullopt;
    // Ejectable volumes are exempt from this group of mount points, but not from the checks just
    // before and after it.
    if (!ejectable
        && oneOf(mountPoint, {"/System/Volumes/Update", "/System/Volumes/iSCPreboot", "/System/Volumes/xarts",
                              "/System/Volumes/Hardware"}))
        return std::nullopt;
    if (oneOf(mountPoint, {"/System/Volumes/Data", "/System/Volumes/VM"}))
        return std::nullopt;
    writeLog(QStringLiteral("TotalSize : %1").arg(totalSize));
    // Drops sizes below 30 MB, that is 30 * 1048576 = 31457280 bytes: 31457279 goes, 31457280
    // stays. A size of 0 passes, which is also what a missing TotalSize reads as.
    if (totalSize >= 1 && totalSize <= 31457279)
        return std::nullopt;

    QVariantMap volume = MakeVolumeInfo(info);
    const QString name = volume.value(QStringLiteral("volumeName")).toString();
    if (!ejectable && oneOf(name, {"iSCPreboot", "xART", "Hardware"}))
        return std::nullopt;
    // These three must be mounted to stay, even when ejectable, which is stricter than the mount
    // check above.
    if (oneOf(name, {"Preboot", "Recovery", "VM"})) {
        if (mountPoint.isEmpty())
            return std::nullopt;
        // Only the first such volume to get this far sets the identifiers, even if it lacks them.
        // If a mounted "VM" names disk1s3 as its recovery device, a later "Recovery" volume on
        // disk1s3 is dropped.
        if (!memory.remembered) {
            memory.remembered = true;
            memory.recoveryIdentifier = text(info, QStringLiteral("RecoveryDeviceIdentifier"));
            memory.booterIdentifier = text(info, QStringLiteral("BooterDeviceIdentifier"));
        }
        // The first volume is compared with its own identifiers as well. A missing one matches
        // nothing, because an entry without a device identifier has already been dropped.
        if (name == QLatin1String("Recovery") && identifier == memory.recoveryIdentifier)
            return std::nullopt;
        if (name == QLatin1String("Preboot") && identifier == memory.booterIdentifier)
            return std::nullopt;
    }
    return volume;
}
