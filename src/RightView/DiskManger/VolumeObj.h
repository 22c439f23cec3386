#pragma once

#include <QString>

// One volume row of the disk page. A plain value holder: a new record has every text empty and
// every number and flag 0.
class VolumeObj
{
public:
    const QString& volumeName() const { return m_volumeName; }
    void setVolumeName(const QString& value) { m_volumeName = value; }
    const QString& volumePath() const { return m_volumePath; }
    void setVolumePath(const QString& value) { m_volumePath = value; }
    const QString& volumeMountPoint() const { return m_volumeMountPoint; }
    void setVolumeMountPoint(const QString& value) { m_volumeMountPoint = value; }
    const QString& volumeTotalSize() const { return m_volumeTotalSize; }
    void setVolumeTotalSize(const QString& value) { m_volumeTotalSize = value; }
    const QString& volumeFreeSize() const { return m_volumeFreeSize; }
    void setVolumeFreeSize(const QString& value) { m_volumeFreeSize = value; }
    qint64 volumeTotalSizeNum() const { return m_volumeTotalSizeNum; }
    void setVolumeTotalSizeNum(qint64 value) { m_volumeTotalSizeNum = value; }
    qint64 volumeFreeSizeNum() const { return m_volumeFreeSizeNum; }
    void setVolumeFreeSizeNum(qint64 value) { m_volumeFreeSizeNum = value; }
    const QString& diskType() const { return m_diskType; }
    void setDiskType(const QString& value) { m_diskType = value; }
    const QString& volRootDir() const { return m_volRootDir; }
    void setVolRootDir(const QString& value) { m_volRootDir = value; }
    bool isWritable() const { return m_isWritable; }
    void setIsWritable(bool value) { m_isWritable = value; }
    bool bCanEject() const { return m_bCanEject; }
    void setBCanEject(bool value) { m_bCanEject = value; }

private:
    QString m_volumeName;       // "Untitled" when the volume has no name
    QString m_volumePath;       // the device that holds the volume
    QString m_volumeMountPoint; // "/" for the start volume; empty when not mounted
    QString m_volumeTotalSize;  // size texts, 1024-based
    QString m_volumeFreeSize;
    qint64 m_volumeTotalSizeNum = 0;
    qint64 m_volumeFreeSizeNum = 0;
    QString m_diskType;         // the file system's name
    QString m_volRootDir;       // the device node
    bool m_isWritable = false;
    bool m_bCanEject = false;
};
