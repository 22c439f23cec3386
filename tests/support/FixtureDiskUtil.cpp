// The program's own disk utility over a described machine: the disks, the mount table, the
// capacities and the sysfs folder of the mounted btrfs file systems written by
// tests/support/DiskMachine.h (FIXTURE_DISKUTIL_MACHINE), every capacity asked
// for recorded (FIXTURE_DISKUTIL_ASKED), and the system's disk service on the bus
// DBUS_SYSTEM_BUS_ADDRESS names (the stand-in udisks2 of tests/support/UDisksStandIn.h; without it,
// no disk service at all). The
// machine is read as the real one is, and every verb is answered by the same code.

#include "Platform/Log.h"
#include "diskutil/DiskUtilCompat.h"
#include "diskutil/UDisks2Service.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <cstdio>
#include <optional>

namespace {

BlockDevice deviceOf(const QJsonObject& o)
{
    BlockDevice d;
    d.name = o.value("name").toString();
    d.wholeDisk = o.value("wholeDisk").toString();
    d.isWholeDisk = d.name == d.wholeDisk;
    d.deviceNumber = o.value("deviceNumber").toString();
    d.sizeBytes = o.value("size").toString().toULongLong();
    d.bus = o.value("bus").toString();
    d.removable = o.value("removable").toBool();
    d.readOnly = o.value("readOnly").toBool();
    d.fsType = o.value("fsType").toString();
    d.fsVersion = o.value("fsVersion").toString();
    d.label = o.value("label").toString();
    d.fsUuid = o.value("fsUuid").toString();
    d.partUuid = o.value("partUuid").toString();
    d.partEntryType = o.value("partEntryType").toString();
    d.partTableType = o.value("partTableType").toString();
    for (const QJsonValue& holder : o.value("holders").toArray())
        d.holders.append(holder.toString());
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    sendQtMessagesToLog();
    QStringList arguments = application.arguments().mid(1);

    QFile file(qEnvironmentVariable("FIXTURE_DISKUTIL_MACHINE"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fixture-diskutil: no machine\n");
        return 2;
    }
    const QJsonObject machine = QJsonDocument::fromJson(file.readAll()).object();
    DiskUtilCompat::MachineSources sources;
    for (const QJsonValue& device : machine.value("devices").toArray())
        sources.devices.append(deviceOf(device.toObject()));
    sources.mountTable = parseMountInfo(machine.value("mountTable").toString().toUtf8());
    if (const QString sysRoot = machine.value("sysRoot").toString(); !sysRoot.isEmpty())
        sources.fileSystems = readFileSystemDevices(sysRoot);
    sources.canonicalSource = [](const QString& source) { return source; };
    const QJsonObject capacities = machine.value("capacities").toObject();
    const QJsonArray hanging = machine.value("hanging").toArray();
    sources.capacityOf = [&](const QString& mountPoint) -> std::optional<VolumeCapacity> {
        QFile asked(qEnvironmentVariable("FIXTURE_DISKUTIL_ASKED"));
        if (asked.open(QIODevice::WriteOnly | QIODevice::Append))
            asked.write(mountPoint.toUtf8() + '\n');
        asked.close();
        // A server that stopped answering: the question never comes back.
        while (hanging.contains(mountPoint))
            QThread::sleep(60);
        if (!capacities.contains(mountPoint))
            return std::nullopt;
        const QJsonArray values = capacities.value(mountPoint).toArray();
        return VolumeCapacity{values.at(0).toString().toULongLong(), values.at(1).toString().toULongLong()};
    };

    // Only the bus the test names: never this machine's own disk service.
    std::optional<UDisks2Service> service;
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    if (!address.isEmpty()) {
        const QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fixture-system-bus"));
        if (bus.isConnected())
            service.emplace(bus);
    }
    return DiskUtilCompat::run(arguments, DiskUtilCompat::readMachine(sources), service ? &*service : nullptr,
                               DiskUtilCompat::processOutput());
}
