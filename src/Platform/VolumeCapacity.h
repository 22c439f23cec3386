#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The size and the free space of a mounted file system.
struct VolumeCapacity {
    quint64 totalBytes = 0;
    quint64 availableBytes = 0; // what an ordinary user may still write
};

// Asks the file system mounted at mountPoint for its capacity (statvfs); nothing when it cannot
// tell. Waits for the file system's answer: a network share or a FUSE file system whose server
// stopped answering never answers, so ask only about file systems on the machine's own disks.
std::optional<VolumeCapacity> volumeCapacity(const QString& mountPoint);
