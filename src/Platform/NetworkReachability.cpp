#include "Platform/NetworkReachability.h"

#include <QFile>
#include <QList>
#include <mutex>

namespace {

// Route flags of the kernel's tables (linux/route.h, linux/ipv6_route.h).
constexpr quint32 RouteUp = 0x0001;
constexpr quint32 RouteReject = 0x0200;

std::mutex overrideMutex;
std::optional<bool>& overrideValue()
{
    static std::optional<bool> value;
    return value;
}

QByteArray readProcFile(const char* path)
{
    // /proc files report a size of 0, so read until the end rather than by size.
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool isZeroHex(const QByteArray& field)
{
    bool ok = false;
    for (char c : field) {
        if (c != '0')
            return false;
        ok = true;
    }
    return ok;
}

bool usableRouteFlags(const QByteArray& field)
{
    bool ok = false;
    const quint32 flags = field.toUInt(&ok, 16);
    return ok && (flags & RouteUp) && !(flags & RouteReject);
}

} // namespace

namespace NetworkReachability {

bool isDefaultRouteReachable()
{
    {
        std::lock_guard lock(overrideMutex);
        if (overrideValue())
            return *overrideValue();
    }
    return hasIpv4DefaultRoute(readProcFile("/proc/net/route"))
        || hasIpv6DefaultRoute(readProcFile("/proc/net/ipv6_route"));
}

void setOverride(std::optional<bool> reachable)
{
    std::lock_guard lock(overrideMutex);
    overrideValue() = reachable;
}

bool hasIpv4DefaultRoute(const QByteArray& procNetRoute)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT; the first line is
    // the header.
    const QList<QByteArray> lines = procNetRoute.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 8)
            continue;
        if (isZeroHex(fields.at(1)) && isZeroHex(fields.at(7)) && usableRouteFlags(fields.at(3)))
            return true;
    }
    return false;
}

bool hasIpv6DefaultRoute(const QByteArray& procNetIpv6Route)
{
    // destination, prefix length, source, source prefix length, next hop, metric, reference count,
    // use count, flags, interface; no header.
    for (const QByteArray& line : procNetIpv6Route.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 10)
            continue;
        if (isZeroHex(fields.at(0)) && isZeroHex(fields.at(1)) && usableRouteFlags(fields.at(8)))
            return true;
    }
    return false;
}

} // namespace NetworkReachability
