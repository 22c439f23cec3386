#pragma once

#include "diskutil/DiskService.h"

#include <QDBusConnection>
#include <QVariantMap>

class QDBusMessage;

// The disk service of a Linux system: udisks2 ("org.freedesktop.UDisks2") on the given bus, normally
// the system bus (DBUS_SYSTEM_BUS_ADDRESS names another). Each device is its block object; polkit
// asks for the administrator where the system's rules want it. Built into the disk utility only, the
// one program that talks to the bus.
class UDisks2Service final : public DiskUtilCompat::DiskService {
public:
    explicit UDisks2Service(const QDBusConnection& bus);

    DiskUtilCompat::DiskServiceReply mount(const QString& device) override;
    DiskUtilCompat::DiskServiceReply unmount(const QString& device) override;
    DiskUtilCompat::DiskServiceReply eject(const QString& device) override;
    DiskUtilCompat::DiskServiceReply setLabel(const QString& device, const QString& label) override;
    DiskUtilCompat::DiskServiceReply format(const QString& device, const QString& fsType, const QString& label) override;
    DiskUtilCompat::DiskServiceReply check(const QString& device) override;
    DiskUtilCompat::DiskServiceReply repair(const QString& device) override;
    DiskUtilCompat::DiskServiceReply canFormat(const QString& fsType) override;

    // The block object of a kernel device name, escaped as the service names its objects.
    static QString blockObjectPath(const QString& device);

private:
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments, int timeoutMs = -1);
    QVariant property(const QString& path, const QString& interface, const QString& name, QString* error);

    QDBusConnection m_bus;
};
