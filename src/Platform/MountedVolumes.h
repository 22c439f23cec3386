#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One mounted file system as the platform reports it.
struct MountedVolume {
    QString path;         // where it is mounted
    QString device;       // mount source, e.g. "/dev/sdb1"
    QString fsType;       // e.g. "ext4", "vfat", "nfs", "autofs"
    QString options;      // mount options and super options, comma-separated
    QString label;        // the file-system label, "" when it has none (the localized name)
    bool valuesRead = false; // capacities and the device flags below could be read
    quint64 totalBytes = 0;
    quint64 availableBytes = 0;
    bool ejectable = false;
    bool removable = false;
    bool internal = true;
    bool automounted = false;
};

// The list of mounted volumes. The Linux backend reads /proc/self/mountinfo and statvfs; tests
// install a canned list.
class MountedVolumes
{
public:
    virtual ~MountedVolumes() = default;

    // The mount paths of the volumes, in the platform's order, without reading any capacity (never
    // blocks on a dead network mount).
    virtual QStringList mountedVolumePaths() = 0;

    // The volumes with their capacities and flags. May block on a dead network mount: keep it off
    // the main thread.
    virtual QList<MountedVolume> mountedVolumes() = 0;

    static MountedVolumes& shared();
    static void setShared(MountedVolumes* volumes); // nullptr restores the Linux backend
};

// A line of /proc/self/mountinfo, with its octal escapes ("\040" and kin) decoded.
struct MountInfoEntry {
    QString mountPoint;
    QString fsType;
    QString source;
    QString options; // per-mount options, then the super options
};

// Parses the text of /proc/self/mountinfo; malformed lines are skipped.
QList<MountInfoEntry> parseMountInfo(const QByteArray& text);

// Whether a file system of this type is a volume a user would see (block-device and network file
// systems), as `df -x` filters: not proc, sysfs, cgroup, tmpfs and the other virtual ones.
bool isUserVisibleFileSystem(const QString& fsType, const QString& source);
