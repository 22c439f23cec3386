#pragma once

#include <QString>

namespace DiskUtilCompat {

// What the disk service answered: whether the call was done, its error text when it was not, and
// the value some calls return (the mount point of a mount; the verdict of a check or a repair; for
// canFormat, whether the file system can be made).
struct DiskServiceReply {
    bool done = false;
    QString error;
    QString mountPoint;
    bool verdict = false;
};

// The system's disk service, which changes disks for the disk utility's verbs. Each call names a
// disk or partition by its kernel name ("sdb1"); the service asks for the administrator where the
// system wants it.
class DiskService {
public:
    virtual ~DiskService() = default;
    virtual DiskServiceReply mount(const QString& device) = 0;
    virtual DiskServiceReply unmount(const QString& device) = 0;
    // Ejects the drive that holds the device, or powers it off where it has no medium to eject.
    virtual DiskServiceReply eject(const QString& device) = 0;
    virtual DiskServiceReply setLabel(const QString& device, const QString& label) = 0;
    // Makes a new file system of the given kind ("exfat", "vfat") with the given label.
    virtual DiskServiceReply format(const QString& device, const QString& fsType, const QString& label) = 0;
    virtual DiskServiceReply check(const QString& device) = 0;
    virtual DiskServiceReply repair(const QString& device) = 0;
    // Whether the service can make a file system of the kind: the program that makes it is installed.
    virtual DiskServiceReply canFormat(const QString& fsType) = 0;
};

} // namespace DiskUtilCompat
