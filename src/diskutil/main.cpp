// pomvex-diskutil: the disk utility's verbs on Linux, run by the program in place of
// /usr/sbin/diskutil where the system has none. It reads the machine itself and leaves every change
// to udisks2 on the system bus (DBUS_SYSTEM_BUS_ADDRESS names another bus); it is never given more
// rights than its user has.

#include "Platform/BlockDevices.h"
#include "Platform/Log.h"
#include "Platform/MountedVolumes.h"
#include "Platform/VolumeCapacity.h"
#include "diskutil/DiskUtilCompat.h"
#include "diskutil/UDisks2Service.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <optional>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    sendQtMessagesToLog();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    DiskUtilCompat::MachineSources sources;
    sources.devices = readBlockDevices();
    sources.fileSystems = readFileSystemDevices();
    QFile mountTable(QStringLiteral("/proc/self/mountinfo"));
    if (mountTable.open(QIODevice::ReadOnly))
        sources.mountTable = parseMountInfo(mountTable.readAll());
    // A volume's device may be named by a link ("/dev/mapper/...", "/dev/disk/by-uuid/..."): its
    // canonical path names the kernel's device.
    sources.canonicalSource = [](const QString& source) { return QFileInfo(source).canonicalFilePath(); };
    sources.capacityOf = &volumeCapacity;
    const DiskUtilCompat::Machine machine = DiskUtilCompat::readMachine(sources);

    const QString verb = arguments.value(0);
    const bool readsOnly = verb == QLatin1String("list") || verb == QLatin1String("info");
    std::optional<UDisks2Service> service;
    if (!readsOnly) {
        const QDBusConnection bus = QDBusConnection::systemBus();
        if (bus.isConnected())
            service.emplace(bus);
    }
    return DiskUtilCompat::run(arguments, machine, service ? &*service : nullptr, DiskUtilCompat::processOutput());
}
