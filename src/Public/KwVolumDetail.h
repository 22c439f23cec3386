#pragma once

#include <QString>
#include <QtGlobal>

// One mounted volume as the volume list saw it when it was made: a plain snapshot record that does
// not follow later changes of the volume.
//
// The icon is kept as the path whose workspace icon the volume shows: icons are images, which can
// only be made on the main thread, while the list is usually made on a worker. The interface turns
// the path into an icon on the main thread when it shows one.
class KwVolumDetail
{
public:
    // Volume types.
    static constexpr quint64 TypeNotRemovable = 1;
    static constexpr quint64 TypeRemovableExternal = 2;
    static constexpr quint64 TypeRemovableInternal = 3;
    static constexpr quint64 TypeAutomounted = 4;

    qint16 volRefNumber() const { return m_volRefNumber; }
    void setVolRefNumber(qint16 v) { m_volRefNumber = v; }

    quint64 volType() const { return m_volType; }
    void setVolType(quint64 v) { m_volType = v; }

    // The volume is mounted at "/".
    bool bIsDefaultVol() const { return m_bIsDefaultVol; }
    void setBIsDefaultVol(bool v) { m_bIsDefaultVol = v; }

    const QString& volumeName() const { return m_volumeName; }
    void setVolumeName(const QString& v) { m_volumeName = v; }

    // Free space and capacity as size texts.
    const QString& freeSpace() const { return m_freeSpace; }
    void setFreeSpace(const QString& v) { m_freeSpace = v; }
    const QString& totalSpace() const { return m_totalSpace; }
    void setTotalSpace(const QString& v) { m_totalSpace = v; }

    // Where the volume is mounted.
    const QString& volRootDir() const { return m_volRootDir; }
    void setVolRootDir(const QString& v) { m_volRootDir = v; }

    // The path whose icon stands for the volume; "" for none (an empty image).
    const QString& volIcon() const { return m_volIcon; }
    void setVolIcon(const QString& v) { m_volIcon = v; }

    bool bCanEject() const { return m_bCanEject; }
    void setBCanEject(bool v) { m_bCanEject = v; }

    // Capacity and available capacity in bytes.
    quint64 nTotalSize() const { return m_nTotalSize; }
    void setNTotalSize(quint64 v) { m_nTotalSize = v; }
    quint64 nFreeSize() const { return m_nFreeSize; }
    void setNFreeSize(quint64 v) { m_nFreeSize = v; }

private:
    qint16 m_volRefNumber = 0;
    quint64 m_volType = 0;
    bool m_bIsDefaultVol = false;
    QString m_volumeName;
    QString m_freeSpace;
    QString m_totalSpace;
    QString m_volRootDir;
    QString m_volIcon;
    bool m_bCanEject = false;
    quint64 m_nTotalSize = 0;
    quint64 m_nFreeSize = 0;
};
