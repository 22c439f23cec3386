#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// One mounted file system as the platform reports it.
struct MountedVolume {
    QString path;         // where it is mounted
    QString device;       // mount source, e.g. "/dev/sdb1"
    QString deviceNumber; // "major:minor" of the mounted file system, as the mount table gives it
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
    bool network = false;      // a network file system (NFS, SMB, ...)
    bool externalBus = false;  // the disk hangs on an external bus (USB, FireWire)
    bool opticalMedia = false; // the disk is a CD or DVD drive
};

// The list of mounted volumes. The Linux backend reads /proc/self/mountinfo and statvfs; it keeps
// the parsed mount table and reads it again only when the kernel reports a mount or unmount, so
// every answer is current and asking often costs little. Tests hand in a canned list.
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
};

// The Linux backend (the mount table and statvfs). PlatformServices::system() makes the program's
// one; nothing else looks it up.
std::unique_ptr<MountedVolumes> makeLinuxMountedVolumes();

// A line of /proc/self/mountinfo, with its octal escapes ("\040" and kin) decoded.
struct MountInfoEntry {
    quint64 mountId = 0;  // the kernel's id of the mount (the line's first field)
    QString mountPoint;
    QString fsType;
    QString source;
    QString options;      // per-mount options, then the super options
    QString deviceNumber; // "major:minor" of the mounted file system
};

// Parses the text of /proc/self/mountinfo; malformed lines are skipped.
QList<MountInfoEntry> parseMountInfo(const QByteArray& text);

// Whether a file system of this type is a volume a user would see, as `df -x` would filter it:
// block-device file systems (a source under "/dev/", ZFS datasets), network file systems (NFS,
// SMB, sshfs and kin) and autofs mounts; never the memory-backed tmpfs, devtmpfs and ramfs, nor the
// kernel's virtual ones (proc, sysfs, cgroup, overlay and the like, whose source is no device).
bool isUserVisibleFileSystem(const QString& fsType, const QString& source);

// Whether a file system of this type is reached over the network.
bool isNetworkFileSystem(const QString& fsType);

// The user-visible volumes of a parsed mount table, in table order, with what the table alone tells:
// path, device, type, options, network and automounted. The start volume ("/") is always kept,
// whatever it is made of. A path mounted twice keeps its top mount (the later line), in the place
// of the first; a volume mounted over an autofs trigger is automounted, as is an autofs mount
// itself or one with the option "x-systemd.automount". Capacities and device flags are left unset.
QList<MountedVolume> userVisibleVolumes(const QList<MountInfoEntry>& entries);

// What sysfs tells about the disk behind a block device.
struct BlockDeviceFacts {
    bool found = false;        // sysfs knows the device
    QString diskName;          // the whole disk's kernel name ("sdb" for "sdb1")
    bool removable = false;    // the disk's "removable" attribute is 1
    bool externalBus = false;  // the disk's device path runs through a USB or FireWire bus
    bool diskImage = false;    // a loop device: a file attached as a disk
    bool opticalMedia = false; // a CD or DVD drive ("sr" disks)
};

// Reads the facts of the block device "major:minor" from the sysfs tree at sysRoot ("/sys" on a
// running system). Device-mapper disks (LVM, encryption) take the facts of the disk below them.
BlockDeviceFacts blockDeviceFacts(const QString& sysRoot, const QString& deviceNumber);

// A name of /dev/disk/by-label with udev's "\xHH" escapes decoded ("My\x20Disk" is "My Disk").
QString decodeUdevLabel(const QString& linkName);
