/*
 * Picks the identifying fields out of a scan dictionary, so that descriptions taken at different
 * times can be compared member by member.
 */
#include "RightView/DiskManger/Tool/VolumeIdentity.h"

VolumeIdentity VolumeIdentity::of(const QVariantMap& volume)
{
    VolumeIdentity identity;
    identity.deviceIdentifier = volume.value(QStringLiteral("volumePath")).toString();
    identity.partitionUuid = volume.value(QStringLiteral("DiskUUID")).toString();
    identity.fileSystemUuid = volume.value(QStringLiteral("VolumeUUID")).toString();
    identity.name = volume.value(QStringLiteral("volumeName")).toString();
    identity.mountPoint = volume.value(QStringLiteral("MountPoint")).toString();
    identity.type = volume.value(QStringLiteral("FilesystemName")).toString();
    // The size is read from decimal text; a missing or unreadable one gives 0.
    identity.totalSize = volume.value(QStringLiteral("TotalSize")).toString().toULongLong();
    return identity;
}
