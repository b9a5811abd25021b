/*
 * Checks how the reachability status is derived from the kernel's IPv4 and IPv6 route tables. The
 * first test passes table text and an interface lookup straight to statusFromRoutes, so no real
 * network is involved. The second builds the same files in a temporary folder, lets a monitor read
 * them, and then starts and stops its notifier.
 */
#include "Platform/Services/NetworkReachability.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string IPv4Header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
const std::string IPv6Default = std::string(32, '0') + " 00 " + std::string(32, '0') + " 00 ";

// Fills one row in the order of the header above; a default route has both destination and mask
// zero.
std::string ipv4(const std::string& iface, const std::string& destination, const std::string& flags,
                 const std::string& mask) {
    return iface + "\t" + destination + "\t010200C0\t" + flags + "\t0\t0\t100\t" + mask + "\t0\t0\t0\n";
}
// The IPv6 table has no header line, and its interface comes last, not first.
std::string ipv6(const std::string& destination, const std::string& prefix, const std::string& flags,
                 const std::string& iface) {
    return destination + " " + prefix + " " + std::string(32, '0') +
           " 00 fe800000000000000000000000000001 00000400 "
           "00000001 00000000 " +
           flags + " " + iface + "\n";
}

// Every name but wwan... and down0 counts as Wi-Fi, even lo, so the loopback case has to be turned
// down by statusFromRoutes itself and not by this lookup.
sys::NetworkStatus kindByName(const std::string& name) {
    if (name.rfind("wwan", 0) == 0) return sys::ReachableViaWWAN;
    if (name == "down0") return sys::NotReachable;
    return sys::ReachableViaWiFi;
}

TEST(NetworkReachability, TheDefaultRouteDecidesTheStatus) {
    // The flags are hexadecimal bit sets. 0003 and 0002 differ only in the lowest bit, which marks
    // a route as up; 00000201 has that bit but also the reject bit, so it does not count.
    struct Case {
        const char* label;
        std::string v4;
        std::string v6;
        sys::NetworkStatus expected;
    } cases[] = {
        {"no tables", "", "", sys::NotReachable},
        {"only a local network route", ipv4("eth0", "000200C0", "0001", "00FFFFFF"), "", sys::NotReachable},
        {"IPv4 default route", ipv4("eth0", "00000000", "0003", "00000000"), "", sys::ReachableViaWiFi},
        {"default route through a wireless WAN", ipv4("wwan0", "00000000", "0003", "00000000"), "",
         sys::ReachableViaWWAN},
        {"Wi-Fi is preferred over cellular",
         ipv4("wwan0", "00000000", "0003", "00000000") + ipv4("wlan0", "00000000", "0003", "00000000"), "",
         sys::ReachableViaWiFi},
        {"a default route that is not up", ipv4("eth0", "00000000", "0002", "00000000"), "", sys::NotReachable},
        {"a default route through an interface that is down", ipv4("down0", "00000000", "0003", "00000000"), "",
         sys::NotReachable},
        {"IPv6 default route", "", ipv6(std::string(32, '0'), "00", "00000003", "eth0"), sys::ReachableViaWiFi},
        {"the kernel's unreachable IPv6 default on the loopback", "",
         ipv6(std::string(32, '0'), "00", "00200200", "lo"), sys::NotReachable},
        {"an IPv6 reject route", "", ipv6(std::string(32, '0'), "00", "00000201", "eth0"), sys::NotReachable},
        {"an IPv6 prefix route", "", ipv6("fd000000000000000000000000000000", "40", "00000001", "eth0"),
         sys::NotReachable},
        {"garbage lines", "x\ny z\n", "short line\n", sys::NotReachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The header is there even when a case has no IPv4 rows, so it must not be taken for a
        // route.
        EXPECT_EQ(sys::NetworkReachability::statusFromRoutes(IPv4Header + c.v4, c.v6, kindByName), c.expected);
    }
}

TEST(NetworkReachability, ReadsTheTablesAndInterfacesOfItsFolders) {
    std::string pattern = (std::filesystem::temp_directory_path() / "reachability-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs the string's own buffer,
    // and pattern then holds the folder's path.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root = pattern;
    std::filesystem::create_directories(root / "net");
    std::filesystem::create_directories(root / "sys" / "wwan0");
    // Each stream is a temporary, closed at the end of its statement, so the text is on disk
    // before the monitor reads it.
    std::ofstream(root / "net" / "route") << IPv4Header << ipv4("wwan0", "00000000", "0003", "00000000");
    std::ofstream(root / "sys" / "wwan0" / "operstate") << "up\n";

    auto monitor = std::make_shared<sys::NetworkReachability>((root / "net").string(), (root / "sys").string());
    EXPECT_EQ(monitor->currentReachabilityStatus(), sys::ReachableViaWWAN);
    EXPECT_FALSE(monitor->connectionRequired());
    // Only the interface's state changes, not the route. The next call must notice it with no
    // notifier running, so the status is worked out from the files at each call.
    std::ofstream(root / "sys" / "wwan0" / "operstate") << "down\n";
    EXPECT_EQ(monitor->currentReachabilityStatus(), sys::NotReachable);

    // The notifier starts once and stops at once, whether it follows netlink or polls.
    EXPECT_TRUE(monitor->startNotifier());
    // Starting again while started is no error and also answers true; a single stop then ends it.
    EXPECT_TRUE(monitor->startNotifier());
    EXPECT_TRUE(monitor->isNotifierStarted());
    monitor->stopNotifier();
    EXPECT_FALSE(monitor->isNotifierStarted());
    std::filesystem::remove_all(root);
}

}  // namespace
