/*
 * Turns each request for a disk into blocking D-Bus calls to udisks2 and folds the answer into a
 * DiskServiceReply. Most methods derive the object path from the device name, send one message
 * through the shared call helper and let replyOf separate success from error. Ejecting first reads
 * properties to get from the block device to its drive, and the question about a file system's
 * tools goes to the manager object instead of a device. The bus connection is the only state, so
 * the methods can be called in any order.
 */
#include "diskutil/UDisks2Service.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

using DiskUtilCompat::DiskServiceReply;

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kManager = QStringLiteral("org.freedesktop.UDisks2.Manager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/UDisks2/Manager");
// Making a file system or checking one takes as long as the disk needs.
constexpr int kLongCallMs = 60 * 60 * 1000;

// Anything but a proper reply, a timeout included, counts as not done. The error's name stands in
// when it carries no text.
DiskServiceReply replyOf(const QDBusMessage& message)
{
    DiskServiceReply reply;
    reply.done = message.type() == QDBusMessage::ReplyMessage;
    if (!reply.done)
        reply.error = message.errorMessage().isEmpty() ? message.errorName() : message.errorMessage();
    return reply;
}

} // namespace

UDisks2Service::UDisks2Service(const QDBusConnection& bus) : m_bus(bus) {}

// A D-Bus path element allows only ASCII letters, digits and underscores, so every other character
// becomes "_" and two hex digits per UTF-8 byte: "dm-0" gives "dm_2d0". The underscore is escaped
// too ("_5f"), which keeps it apart from an escape. Pass the bare kernel name, since the slashes
// of "/dev/sdb1" would be escaped as well.
QString UDisks2Service::blockObjectPath(const QString& device)
{
    QString escaped;
    for (const QChar c : device) {
        const ushort u = c.unicode();
        // The ranges are spelled out because QChar's own letter test would also accept letters
        // such as "é", which a path may not hold.
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            escaped.append(c);
        else
            for (const char byte : QString(c).toUtf8())
                escaped.append(QStringLiteral("_%1").arg(uchar(byte), 2, 16, QLatin1Char('0')));
    }
    return QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + escaped;
}

QDBusMessage UDisks2Service::call(const QString& path, const QString& interface, const QString& method,
                                  const QVariantList& arguments, int timeoutMs)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    // Without this flag polkit may not ask the user for a password, and a call that needs one is
    // refused.
    message.setInteractiveAuthorizationAllowed(true);
    return m_bus.call(message, QDBus::Block, timeoutMs);
}

// On failure this sets *error and returns an invalid QVariant, which reads as false or as an empty
// path. On success *error keeps whatever an earlier read left there.
QVariant UDisks2Service::property(const QString& path, const QString& interface, const QString& name, QString* error)
{
    const QDBusMessage answer =
        call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) {
        *error = replyOf(answer).error;
        return {};
    }
    return answer.arguments().constFirst().value<QDBusVariant>().variant();
}

DiskServiceReply UDisks2Service::mount(const QString& device)
{
    const QDBusMessage answer = call(blockObjectPath(device), kFilesystem, QStringLiteral("Mount"), {QVariantMap()});
    DiskServiceReply reply = replyOf(answer);
    if (reply.done && !answer.arguments().isEmpty())
        reply.mountPoint = answer.arguments().constFirst().toString();
    return reply;
}

DiskServiceReply UDisks2Service::unmount(const QString& device)
{
    return replyOf(call(blockObjectPath(device), kFilesystem, QStringLiteral("Unmount"), {QVariantMap()}));
}

DiskServiceReply UDisks2Service::eject(const QString& device)
{
    DiskServiceReply reply;
    const QVariant drive = property(blockObjectPath(device), kBlock, QStringLiteral("Drive"), &reply.error);
    const QString drivePath = drive.value<QDBusObjectPath>().path();
    // D-Bus has no null object path, so udisks2 answers "/" for a block device without a drive.
    if (drivePath.isEmpty() || drivePath == QLatin1String("/")) {
        if (reply.error.isEmpty())
            reply.error = QStringLiteral("no drive holds %1").arg(device);
        return reply;
    }
    // A failed read counts as "no" and the next way is tried. Its error stays in reply and is
    // returned only if neither way applies.
    if (property(drivePath, kDrive, QStringLiteral("Ejectable"), &reply.error).toBool())
        return replyOf(call(drivePath, kDrive, QStringLiteral("Eject"), {QVariantMap()}));
    if (property(drivePath, kDrive, QStringLiteral("CanPowerOff"), &reply.error).toBool())
        return replyOf(call(drivePath, kDrive, QStringLiteral("PowerOff"), {QVariantMap()}));
    if (reply.error.isEmpty())
        reply.error = QStringLiteral("the drive can neither be ejected nor powered off");
    return reply;
}

DiskServiceReply UDisks2Service::setLabel(const QString& device, const QString& label)
{
    return replyOf(call(blockObjectPath(device), kFilesystem, QStringLiteral("SetLabel"), {label, QVariantMap()}));
}

DiskServiceReply UDisks2Service::format(const QString& device, const QString& fsType, const QString& label)
{
    // The second option makes the service set the partition's type to match the new file system.
    const QVariantMap options{{QStringLiteral("label"), label},
                              {QStringLiteral("update-partition-type"), true}};
    // Format belongs to the block interface because a blank device has no file system interface
    // yet. The timeout is 3,600,000 ms, one hour.
    return replyOf(call(blockObjectPath(device), kBlock, QStringLiteral("Format"), {fsType, options}, kLongCallMs));
}

DiskServiceReply UDisks2Service::check(const QString& device)
{
    // Done says that the check ran, verdict that it found the file system in order. A damaged
    // volume therefore gives done with a false verdict, and callers must look at both.
    const QDBusMessage answer =
        call(blockObjectPath(device), kFilesystem, QStringLiteral("Check"), {QVariantMap()}, kLongCallMs);
    DiskServiceReply reply = replyOf(answer);
    reply.verdict = reply.done && !answer.arguments().isEmpty() && answer.arguments().constFirst().toBool();
    return reply;
}

DiskServiceReply UDisks2Service::repair(const QString& device)
{
    const QDBusMessage answer =
        call(blockObjectPath(device), kFilesystem, QStringLiteral("Repair"), {QVariantMap()}, kLongCallMs);
    DiskServiceReply reply = replyOf(answer);
    reply.verdict = reply.done && !answer.arguments().isEmpty() && answer.arguments().constFirst().toBool();
    return reply;
}

DiskServiceReply UDisks2Service::canFormat(const QString& fsType)
{
    // The answer is a structure: whether the file system can be made, and the program it takes.
    const QDBusMessage answer = call(kManagerPath, kManager, QStringLiteral("CanFormat"), {fsType});
    DiskServiceReply reply = replyOf(answer);
    if (!reply.done || answer.arguments().isEmpty())
        return reply;
    bool available = false;
    QString program;
    // Qt hands over a structure it has no registered type for as a QDBusArgument, to be read in
    // the order of its signature: the boolean, then the string.
    const QDBusArgument structure = answer.arguments().constFirst().value<QDBusArgument>();
    structure.beginStructure();
    structure >> available >> program;
    structure.endStructure();
    reply.verdict = available;
    if (!available)
        reply.error = QStringLiteral("%1 is not installed").arg(program);
    return reply;
}
