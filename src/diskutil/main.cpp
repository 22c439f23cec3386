// pomvex-diskutil: the disk utility's verbs on Linux, run by the program in place of
// /usr/sbin/diskutil where the system has none. It reads the machine itself and leaves every change
// to udisks2 on the system bus (DBUS_SYSTEM_BUS_ADDRESS names another bus); it is never given more
// rights than its user has.

#include "Platform/BlockDevices.h"
#include "Platform/MountedVolumes.h"
#include "Platform/UDisks2Service.h"
#include "diskutil/DiskUtilCompat.h"

#include <QCoreApplication>

#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    DiskUtilCompat::Machine machine;
    machine.devices = readBlockDevices();
    machine.mounts = MountedVolumes::shared().mountedVolumes();
    // A volume's device may be named by a link ("/dev/mapper/...", "/dev/disk/by-uuid/..."): its
    // canonical path names the kernel's device.
    for (MountedVolume& mount : machine.mounts) {
        if (!mount.device.startsWith(QLatin1String("/dev/")))
            continue;
        const QString canonical = QFileInfo(mount.device).canonicalFilePath();
        if (!canonical.isEmpty())
            mount.device = canonical;
    }

    QByteArray output;
    QByteArray error;
    const bool readsOnly = arguments.value(0) == QLatin1String("list") || arguments.value(0) == QLatin1String("info");
    std::optional<UDisks2Service> service;
    if (!readsOnly) {
        const QDBusConnection bus = QDBusConnection::systemBus();
        if (bus.isConnected())
            service.emplace(bus);
    }
    const int status = DiskUtilCompat::run(arguments, machine, service ? &*service : nullptr, &output, &error);
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    std::fwrite(error.constData(), 1, size_t(error.size()), stderr);
    return status;
}
