#pragma once

#include "Public/KwVolumDetail.h"

#include <QList>

struct MountedVolume;

// The mounted volumes as KwVolumDetail records, in the platform's order. A list is made where it is
// needed, on any thread, and enumerates when it is made and again at each allDiskVolums().
//
// Only one enumeration runs at a time in the whole process: a second one, from another list on
// another thread, waits for the first to end and then enumerates itself, so every list gets every
// volume.
class KwDiskVolums
{
public:
    KwDiskVolums(); // enumerates once

    // Enumerates again and answers the records.
    QList<KwVolumDetail> allDiskVolums();

    // Replaces volumesArr with one record per mounted volume whose values can be read; a volume
    // that cannot be read is left out. Reading the volumes may block on a dead network mount: keep
    // it off the main thread.
    void enumVolumesInfo();

    // By value (the list is shared, not copied), so it outlives a list made in the same expression.
    QList<KwVolumDetail> volumesArr() const { return m_volumesArr; }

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
    QList<KwVolumDetail> m_volumesArr;
    bool m_bVolIsCDorDVD = false;
};
