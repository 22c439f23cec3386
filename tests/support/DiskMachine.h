#pragma once

#include "Platform/BlockDevices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

// A machine for the fixture disk utility (tests/support/FixtureDiskUtil.cpp, the program's own
// disk utility over a described machine instead of this one): its disks, its mount table, its
// mounts' capacities and its mounted btrfs file systems, written where the program reads them at
// every run; and the mount points the program asked the capacity of. Sets the program's environment
// while it lives; the program under test inherits it.
class DiskMachine
{
public:
    DiskMachine()
    {
        qputenv("FIXTURE_DISKUTIL_MACHINE", machinePath().toLocal8Bit());
        qputenv("FIXTURE_DISKUTIL_ASKED", askedPath().toLocal8Bit());
    }
    ~DiskMachine()
    {
        qunsetenv("FIXTURE_DISKUTIL_MACHINE");
        qunsetenv("FIXTURE_DISKUTIL_ASKED");
    }
    DiskMachine(const DiskMachine&) = delete;
    DiskMachine& operator=(const DiskMachine&) = delete;

    static QString program() { return QStringLiteral(POMVEX_FIXTURE_DISKUTIL); }

    // A disk or partition: the kernel name, its disk, its device number and size; the rest as the
    // test sets it.
    static BlockDevice device(const char* name, const char* wholeDisk, const char* number, quint64 size,
                              const char* bus = "SATA")
    {
        BlockDevice d;
        d.name = QLatin1String(name);
        d.wholeDisk = QLatin1String(wholeDisk);
        d.isWholeDisk = d.name == d.wholeDisk;
        d.deviceNumber = QLatin1String(number);
        d.sizeBytes = size;
        d.bus = QLatin1String(bus);
        d.removable = d.bus == QLatin1String("USB");
        return d;
    }

    QList<BlockDevice> devices;
    QByteArray mountTable;                     // as /proc/self/mountinfo
    QMap<QString, QList<quint64>> capacities;  // mount point: total, available
    QStringList hanging;                       // mount points whose file system never answers
    // The mounted btrfs file systems, by UUID: the devices sysfs lists as carrying each.
    QMap<QString, QStringList> btrfs;

    void write() const
    {
        QJsonArray list;
        for (const BlockDevice& d : devices)
            list.append(QJsonObject{{"name", d.name},
                                    {"wholeDisk", d.wholeDisk},
                                    {"deviceNumber", d.deviceNumber},
                                    {"size", QString::number(d.sizeBytes)},
                                    {"bus", d.bus},
                                    {"removable", d.removable},
                                    {"readOnly", d.readOnly},
                                    {"fsType", d.fsType},
                                    {"fsVersion", d.fsVersion},
                                    {"label", d.label},
                                    {"fsUuid", d.fsUuid},
                                    {"partUuid", d.partUuid},
                                    {"partEntryType", d.partEntryType},
                                    {"partTableType", d.partTableType},
                                    {"holders", QJsonArray::fromStringList(d.holders)}});
        QJsonObject capacity;
        for (auto it = capacities.begin(); it != capacities.end(); ++it)
            capacity.insert(it.key(), QJsonArray{QString::number(it->value(0)), QString::number(it->value(1))});
        writeSysfs();
        const QJsonObject machine{{"devices", list},
                                  {"mountTable", QString::fromUtf8(mountTable)},
                                  {"capacities", capacity},
                                  {"hanging", QJsonArray::fromStringList(hanging)},
                                  {"sysRoot", sysRoot()}};
        QFile file(machinePath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(machine).toJson());
    }

    // The mount points asked for their capacity so far, in order.
    QStringList asked() const
    {
        QFile file(askedPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList points = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return points;
    }

private:
    // sys/fs/btrfs as the kernel lays it out: a folder per mounted file system, its "devices" holding
    // a link named after each device to the device's folder.
    void writeSysfs() const
    {
        QDir(sysRoot()).removeRecursively();
        const QString folder = sysRoot() + QStringLiteral("/fs/btrfs");
        QDir().mkpath(folder + QStringLiteral("/features"));
        for (auto it = btrfs.begin(); it != btrfs.end(); ++it) {
            const QString members = folder + QLatin1Char('/') + it.key() + QStringLiteral("/devices");
            QDir().mkpath(members);
            for (const QString& name : *it)
                QFile::link(QStringLiteral("../../../../block/") + name, members + QLatin1Char('/') + name);
        }
    }
    QString sysRoot() const { return m_dir.filePath(QStringLiteral("sys")); }
    QString machinePath() const { return m_dir.filePath(QStringLiteral("machine.json")); }
    QString askedPath() const { return m_dir.filePath(QStringLiteral("asked.log")); }

    QTemporaryDir m_dir;
};
