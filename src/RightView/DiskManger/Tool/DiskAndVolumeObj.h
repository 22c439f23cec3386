/*
 * Adds disk-level texts, flags and a list to the record it inherits from KwVolumDetail. Each
 * getter and setter pair touches one member alone: nothing is checked, derived from another field
 * or announced to a listener, so the code that fills a record must set related fields itself.
 * There is no locking, so a record shared between threads needs protection from outside.
 */
#pragma once

#include "Public/KwVolumDetail.h"

#include <QString>
#include <QVariantList>
#include <QtGlobal>

// A disk-and-volume record: a mounted volume with what is known of its disk. A plain value holder
// beside VolumeObj; a new record has every text empty and every number and flag 0.
class DiskAndVolumeObj : public KwVolumDetail
{
public:
    // The text getters hand out a reference to the member, not a copy. It is valid only as long as
    // this record lives, and a later setter call changes what it shows; copy the QString to keep a
    // value.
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
    const QString& diskMount() const { return m_diskMount; }
    void setDiskMount(const QString& value) { m_diskMount = value; }
    const QString& vORpStr() const { return m_vORpStr; }
    void setVORpStr(const QString& value) { m_vORpStr = value; }
    const QString& diskUUID() const { return m_diskUUID; }
    void setDiskUUID(const QString& value) { m_diskUUID = value; }
    qint16 volumeNum() const { return m_volumeNum; }
    void setVolumeNum(qint16 value) { m_volumeNum = value; }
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
    // Stored as given: setChrArr does not update this count and this does not resize the list, so
    // set both together.
    void setChrCount(qint32 value) { m_chrCount = value; }
    const QVariantList& chrArr() const { return m_chrArr; }
    void setChrArr(const QVariantList& value) { m_chrArr = value; }

private:
    QString m_diskType;
    QString m_diskId;
    QString m_diskMediaName;
    QString m_diskSMARTStatus;
    QString m_diskContent;
    QString m_diskEx;
    QString m_diskMount;
    QString m_vORpStr;
    QString m_diskUUID;
    // Built-in types need these initializers, or a new record could hold indeterminate values;
    // QString and QVariantList start empty by themselves.
    qint16 m_volumeNum = 0;
    bool m_isInter = false;
    bool m_isSolidState = false;
    bool m_isWritable = false;
    bool m_isDisk = false;
    bool m_isOeners = false;
    qint32 m_chrCount = 0;
    QVariantList m_chrArr;
};
