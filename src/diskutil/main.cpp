// pomvex-diskutil: the disk utility's read-only verbs on Linux, run by the program in place of
// /usr/sbin/diskutil where the system has none.

#include "Platform/BlockDevices.h"
#include "Platform/MountedVolumes.h"
#include "diskutil/DiskUtilCompat.h"

#include <QFileInfo>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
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
    const int status = DiskUtilCompat::run(arguments, machine, &output, &error);
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    std::fwrite(error.constData(), 1, size_t(error.size()), stderr);
    return status;
}
