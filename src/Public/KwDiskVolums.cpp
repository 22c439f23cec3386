/*
 * Turns the platform's mounted volumes into display records and answers questions about one
 * volume's kind. An enumeration skips volumes whose values could not be read, builds a record from
 * each of the others and keeps the result as the last list. One process-wide mutex covers both the
 * enumeration and that stored list, so reading the list also waits while an enumeration runs. The
 * kind probes look only at the flags of the volume passed in and need no earlier enumeration.
 */
#include "Public/KwDiskVolums.h"

#include "Platform/MountedVolumes.h"
#include "Public/CommUti.h"

#include <mutex>

namespace {

// One enumeration at a time in the whole process.
std::mutex enumerationMutex;

// The last component of a path; "/" for the root itself.
QString lastPathComponent(const QString& path)
{
    QString trimmed = path;
    // "/Volumes/Data/" loses its trailing slash and gives "Data"; the size check keeps "/" from
    // being trimmed to nothing.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

KwVolumDetail recordFor(const MountedVolume& volume)
{
    KwVolumDetail record;
    record.setVolRootDir(volume.path);
    record.setVolumeName(volume.label.isEmpty() ? lastPathComponent(volume.path) : volume.label);
    record.setNTotalSize(volume.totalBytes);
    record.setNFreeSize(volume.availableBytes);
    // The texts are made from the byte counts read back from the record, so both sizes must be set
    // before this.
    record.setFreeSpace(CommUti::convertVolSpace(record.nFreeSize()));
    record.setTotalSpace(CommUti::convertVolSpace(record.nTotalSize()));
    record.setBCanEject(volume.ejectable);
    record.setVolIcon(volume.path);
    record.setBIsDefaultVol(volume.path == QLatin1String("/"));
    // Automounted wins over removable: a volume with both flags is recorded as TypeAutomounted.
    if (volume.automounted)
        record.setVolType(KwVolumDetail::TypeAutomounted);
    else if (volume.removable)
        record.setVolType(volume.internal ? KwVolumDetail::TypeRemovableInternal : KwVolumDetail::TypeRemovableExternal);
    else
        record.setVolType(KwVolumDetail::TypeNotRemovable);
    return record;
}

} // namespace

KwDiskVolums::KwDiskVolums(MountedVolumes& mounts) : m_mounts(mounts) {}

QList<KwVolumDetail> KwDiskVolums::allDiskVolums()
{
    std::lock_guard lock(enumerationMutex);
    QList<KwVolumDetail> records;
    for (const MountedVolume& volume : m_mounts.mountedVolumes()) {
        if (!volume.valuesRead)
            continue;
        records.append(recordFor(volume));
    }
    m_volumesArr = records;
    return records;
}

// Takes no lock here, since allDiskVolums locks the same non-recursive mutex and a second lock on
// this thread would deadlock.
void KwDiskVolums::enumVolumesInfo() { allDiskVolums(); }

QList<MountedVolume> KwDiskVolums::mountedVolumes()
{
    std::lock_guard lock(enumerationMutex);
    return m_mounts.mountedVolumes();
}

QList<KwVolumDetail> KwDiskVolums::volumesArr() const
{
    std::lock_guard lock(enumerationMutex);
    return m_volumesArr;
}

bool KwDiskVolums::isNetworkVolume(const MountedVolume& volume) { return volume.network; }

bool KwDiskVolums::volIsRemovable(const MountedVolume& volume) { return volume.removable; }

bool KwDiskVolums::volIsEjectable(const MountedVolume& volume) { return volume.ejectable; }

bool KwDiskVolums::volIsExtendBus(const MountedVolume& volume) { return volume.externalBus; }

bool KwDiskVolums::volCDorDVD(const MountedVolume& volume)
{
    m_bVolIsCDorDVD = volume.opticalMedia;
    return m_bVolIsCDorDVD;
}

// The first matching kind wins, so a removable disk on an external bus answers 2, not 5. These
// numbers are a scale of their own, apart from the KwVolumDetail types: 3 means a disc here but
// TypeRemovableInternal there. A network volume returns before the disc probe, leaving
// bVolIsCDorDVD as it was.
quint64 KwDiskVolums::getVolumeType(const MountedVolume& volume)
{
    if (isNetworkVolume(volume))
        return 4;
    if (volCDorDVD(volume))
        return 3;
    if (volIsExtendBus(volume))
        return 2;
    if (volIsRemovable(volume))
        return 5;
    return 1;
}

bool KwDiskVolums::getVolEjectFlag(const MountedVolume& volume)
{
    if (isNetworkVolume(volume) || volIsExtendBus(volume))
        return true;
    return volIsEjectable(volume);
}
