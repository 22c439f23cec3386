#pragma once

#include "Public/KwVolumDetail.h"

#include <QList>

struct MountedVolume;

class MountedVolumes;

// The volume list: the mounted volumes as KwVolumDetail records, in the platform's order. One list
// is built by main over the platform's volumes and handed out in AppServices to every page that
// shows volumes and to the status item; each asks on its own thread and gets its own copy.
//
// Only one enumeration runs at a time in the whole process: a second one, from another thread,
// waits for the first to end and then enumerates itself, so every caller gets every volume.
// Nothing is enumerated until the first call.
class KwDiskVolums
{
public:
    explicit KwDiskVolums(MountedVolumes& mounts);

    // Enumerates again and answers the records.
    QList<KwVolumDetail> allDiskVolums();

    // The enumeration behind the records: every mounted volume as the platform reports it, those
    // whose values could not be read included. May block on a dead network mount.
    QList<MountedVolume> mountedVolumes();

    // Replaces volumesArr with one record per mounted volume whose values can be read; a volume
    // that cannot be read is left out. Reading the volumes may block on a dead network mount: keep
    // it off the main thread.
    void enumVolumesInfo();

    // The records of the last enumeration. By value (the list is shared, not copied).
    QList<KwVolumDetail> volumesArr() const;

    // Set by volCDorDVD.
    bool bVolIsCDorDVD() const { return m_bVolIsCDorDVD; }

    // Probes of one volume's kind; nothing in the program uses them to build the list.
    static bool isNetworkVolume(const MountedVolume& volume);
    static bool volIsRemovable(const MountedVolume& volume);
    static bool volIsEjectable(const MountedVolume& volume);
    static bool volIsExtendBus(const MountedVolume& volume); // on an external bus (USB, FireWire)
    // Whether the volume is on a CD or DVD; also stored in bVolIsCDorDVD.
    bool volCDorDVD(const MountedVolume& volume);
    // Network 4, CD or DVD 3, external bus 2, removable 5, anything else 1.
    quint64 getVolumeType(const MountedVolume& volume);
    // A network or external-bus volume can always be ejected; otherwise the volume's own flag.
    static bool getVolEjectFlag(const MountedVolume& volume);

private:
    MountedVolumes& m_mounts;
    QList<KwVolumDetail> m_volumesArr; // under the enumeration lock
    bool m_bVolIsCDorDVD = false;
};
