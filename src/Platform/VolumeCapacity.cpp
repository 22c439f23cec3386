/*
 * Multiplies the block counts of statvfs by the fragment size, widened to 64 bits first so large
 * volumes cannot overflow.
 */
#include "Platform/VolumeCapacity.h"

#include <QFile>
#include <sys/statvfs.h>

std::optional<VolumeCapacity> volumeCapacity(const QString& mountPoint)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(mountPoint).constData(), &fs) != 0)
        return std::nullopt;
    return VolumeCapacity{quint64(fs.f_blocks) * quint64(fs.f_frsize), quint64(fs.f_bavail) * quint64(fs.f_frsize)};
}
