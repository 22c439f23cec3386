#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

// One volume row of the disk page. A plain value holder: a new record has every text empty and
// every number and flag 0.
class VolumeObj
{
public:
    const QString& volumeType() const { return m_volumeType; }
    void setVolumeType(const QString& value) { m_volumeType = value; }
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
    const QString& BusProtocol() const { return m_busProtocol; }
    void setBusProtocol(const QString& value) { m_busProtocol = value; }
    const QString& diskType() const { return m_diskType; }
    void setDiskType(const QString& value) { m_diskType = value; }
    const QString& diskId() const { return m_diskId; }
    void setDiskId(const QString& value) { m_diskId = value; }
    const QString& diskMediaName() const { return m_diskMediaName; }
    void setDiskMediaName(const QString& value) { m_diskMediaName = value; }
    const QString& diskSMARTStatus() const { return m_diskSMARTStatus; }
    void setDiskSMARTStatus(const QString& value) { m_diskSMARTStatus = value; }
    const QString& diskContent() const { return m_diskContent; }
    void setDiskContent(const QString& value) { m_diskContent = value; }
    const QString& diskEx() const { return m_diskEx; }
    void setDiskEx(const QString& value) { m_diskEx = value; }
    const QString& vORpStr() const { return m_vORpStr; }
    void setVORpStr(const QString& value) { m_vORpStr = value; }
    const QString& diskUUID() const { return m_diskUUID; }
    void setDiskUUID(const QString& value) { m_diskUUID = value; }
    const QString& volRootDir() const { return m_volRootDir; }
    void setVolRootDir(const QString& value) { m_volRootDir = value; }
    qint16 volumeNum() const { return m_volumeNum; }
    void setVolumeNum(qint16 value) { m_volumeNum = value; }
    const QString& parentWholeDisk() const { return m_parentWholeDisk; }
    void setParentWholeDisk(const QString& value) { m_parentWholeDisk = value; }
    bool isInter() const { return m_isInter; }
    void setIsInter(bool value) { m_isInter = value; }
    bool isSolidState() const { return m_isSolidState; }
    void setIsSolidState(bool value) { m_isSolidState = value; }
    bool isWritable() const { return m_isWritable; }
    void setIsWritable(bool value) { m_isWritable = value; }
    bool isDisk() const { return m_isDisk; }
    void setIsDisk(bool value) { m_isDisk = value; }
    bool isOeners() const { return m_isOeners; }
    void setIsOeners(bool value) { m_isOeners = value; }
    qint32 chrCount() const { return m_chrCount; }
    void setChrCount(qint32 value) { m_chrCount = value; }
    bool bCanEject() const { return m_bCanEject; }
    void setBCanEject(bool value) { m_bCanEject = value; }

private:
    QString m_volumeType;               // not filled by the scan
    QString m_volumeName;               // "Untitled" when the volume has no name
    QString m_volumePath;               // the device identifier ("disk2s1"): commands address it
    QString m_volumeMountPoint;         // "/" for the start volume; empty when not mounted
    QString m_volumeTotalSize;          // size texts (convertSize2String)
    QString m_volumeFreeSize;
    qint64 m_volumeTotalSizeNum = 0;    // byte counts
    qint64 m_volumeFreeSizeNum = 0;
    QString m_busProtocol;
    QString m_diskType;                 // the file system's name, e.g. "APFS", "MS-DOS FAT32"
    QString m_diskId;                   // not filled by the scan
    QString m_diskMediaName;            // not filled by the scan
    QString m_diskSMARTStatus;          // not filled by the scan
    QString m_diskContent;              // not filled by the scan
    QString m_diskEx;                   // not filled by the scan
    QString m_vORpStr;                  // not filled by the scan
    QString m_diskUUID;                 // the partition's UUID; empty when it has none
    QString m_volRootDir;               // the device node
    qint16 m_volumeNum = 0;             // not filled by the scan
    QString m_parentWholeDisk;
    bool m_isInter = false;             // not filled by the scan
    bool m_isSolidState = false;        // not filled by the scan
    bool m_isWritable = false;
    bool m_isDisk = false;              // not filled by the scan
    bool m_isOeners = false;            // not filled by the scan
    qint32 m_chrCount = 0;              // not filled by the scan
    bool m_bCanEject = false;           // false when the information does not say
};

// The record of one volume dictionary of the volume scan (CVolumeMgr::enumDiskVolumesInfo):
// volumeName, volumePath, volumeMountPoint ("MountPoint"), volumeTotalSize, volumeFreeSize,
// volumeTotalSizeNum and volumeFreeSizeNum ("TotalSize" and "FreeSpace" read as decimal integers),
// BusProtocol, diskType ("FilesystemName"), diskUUID ("DiskUUID"), volRootDir ("DeviceNode"),
// parentWholeDisk, isWritable ("Writable") and bCanEject ("Ejectable"); what the dictionary lacks
// stays empty, 0 or false.
VolumeObj volumeObjFromVolumeInfo(const QVariantMap& volume);
