/*
 * Feeds handwritten copies of the kernel's IPv4 and IPv6 route tables to the two default-route
 * checks and compares the answers, so no result depends on the machine's own network.
 */
#include "Platform/NetworkReachability.h"

#include <gtest/gtest.h>

TEST(NetworkReachability, DefaultRoutesInTheKernelTables)
{
    const QByteArray header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    // The rows vary destination, mask and hexadecimal flags: 0003 is up with a gateway and passes,
    // 0002 lacks the up bit, and 0201 is up but also has the reject bit 0200.
    const struct {
        QByteArray text;
        bool reachable;
    } ipv4[] = {
        {header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", true},
        {header + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", false}, // only the local net
        {header + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", false}, // not up
        {header + "lo\t00000000\t00000000\t0201\t0\t0\t0\t00000000\t0\t0\t0\n", false},   // a reject route
        {header, false},
        {"eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", false}, // the first line is the header
    };
    for (const auto& c : ipv4)
        EXPECT_EQ(NetworkReachability::hasIpv4DefaultRoute(c.text), c.reachable) << c.text.constData();

    const QByteArray zero(32, '0');
    // Unlike the IPv4 table this one has no header, so the first row already counts. The prefix
    // length after the destination is hexadecimal: 00 is a default route, 40 means /64.
    const struct {
        QByteArray text;
        bool reachable;
    } ipv6[] = {
        {zero + " 00 " + zero + " 00 fd000000000000000000000000000001 00000400 00000002 00000000 00000003     eth0\n",
         true},
        // the kernel's own unreachable route on lo
        {zero + " 00 " + zero + " 00 " + zero + " ffffffff 00000001 00000000 00200200       lo\n", false},
        {"fe800000000000000000000000000000 40 " + zero + " 00 " + zero + " 00000100 00000002 00000000 00000001 eth0\n",
         false},
        {"", false},
    };
    for (const auto& c : ipv6)
        EXPECT_EQ(NetworkReachability::hasIpv6DefaultRoute(c.text), c.reachable) << c.text.constData();
}
