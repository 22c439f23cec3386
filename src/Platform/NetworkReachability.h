#pragma once

#include <QByteArray>
#include <optional>

// Whether the network can be used at all: the zero address (the default route) is reachable
// without a connection having to be set up first. On Linux that is a default route that is up and
// not a reject route, in the IPv4 table (/proc/net/route) or the IPv6 one (/proc/net/ipv6_route).
namespace NetworkReachability {

bool isDefaultRouteReachable();

// Tests fix the answer; std::nullopt restores the real one.
void setOverride(std::optional<bool> reachable);

// Whether the text of /proc/net/route holds a default route (destination and mask 0) that is up.
bool hasIpv4DefaultRoute(const QByteArray& procNetRoute);

// Whether the text of /proc/net/ipv6_route holds a default route (::/0) that is up.
bool hasIpv6DefaultRoute(const QByteArray& procNetIpv6Route);

} // namespace NetworkReachability
