/*
 * Fills a volume record from a scan dictionary through three typed readers. Each reader falls back
 * to empty, 0 or false when its key is missing or holds another type, so one odd entry leaves the
 * other fields intact.
 */
#include "RightView/DiskManger/Tool/VolumeObj.h"

namespace {

QString text(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QLatin1String(key));
    // No conversion: a number 42 under the key gives an empty text, not "42".
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

qint64 decimal(const QVariantMap& map, const char* key)
{
    bool ok = false;
    const qint64 value = text(map, key).toLongLong(&ok);
    // Text such as "12 GB" or a number beyond the qint64 range fails to parse and gives 0.
    return ok ? value : 0;
}

bool flag(const QVariantMap& map, const char* key)
{
    const QVariant value = map.value(QLatin1String(key));
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

VolumeObj volumeObjFromVolumeInfo(const QVariantMap& volume)
{
    VolumeObj record;
    record.setVolumeName(text(volume, "volumeName"));
    record.setBusProtocol(text(volume, "BusProtocol"));
    record.setBCanEject(flag(volume, "Ejectable"));
    record.setVolumeTotalSize(text(volume, "volumeTotalSize"));
    record.setDiskType(text(volume, "FilesystemName"));
    record.setVolumeFreeSize(text(volume, "volumeFreeSize"));
    record.setVolRootDir(text(volume, "DeviceNode"));
    record.setVolumePath(text(volume, "volumePath"));
    record.setParentWholeDisk(text(volume, "ParentWholeDisk"));
    record.setVolumeMountPoint(text(volume, "MountPoint"));
    record.setDiskUUID(text(volume, "DiskUUID"));
    record.setVolumeTotalSizeNum(decimal(volume, "TotalSize"));
    record.setVolumeFreeSizeNum(decimal(volume, "FreeSpace"));
    record.setIsWritable(flag(volume, "Writable"));
    return record;
}
