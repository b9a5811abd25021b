// The network-interface group: the Wi-Fi and cellular entries with and without private data, the
// start-up conditions, and the two ways it records (reachability changes, the 1.0 s traffic probe).

#include "Quillory/Shared/Model/Conditions/QLYInterfaceDataFetcher.h"
#include "Quillory/Shared/Model/Conditions/QLYNetworkInterfaceConditionGroup.h"
#include "tests/Quillory/Shared/Model/Conditions/QLYConditionsTestSupport.h"

namespace {

using namespace qly;
using base::Value;
using qlyconditionstest::address;
using qlyconditionstest::link;
using Family = sys::InterfaceAddressFamily;

class NetworkInterfaceGroupTest : public qlyconditionstest::ConditionsTest {
protected:
    // Describes a machine with one Wi-Fi and one cellular interface. The tests ask for "en0" and
    // "pdp_ip0" although the entries here are called "wlan0" and "wwan0"; the wireless and WWAN
    // lists connect the two. The loopback entry is in neither list and must not turn up in a
    // result.
    NetworkInterfaceGroupTest() {
        interfaces->setWirelessInterfaces({"wlan0"});
        interfaces->setWWANInterfaces({"wwan0"});
        interfaces->setInterfaceAddresses(std::vector<sys::InterfaceAddress>{
            address("wlan0", Family::IPv4, "192.168.1.20", "255.255.255.0"),
            link("wlan0", {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}),
            address("wwan0", Family::IPv4, "10.64.0.7", "255.255.255.252"),
            address("wwan0", Family::IPv6, "fe80::2", "ffff:ffff:ffff:ffff::"),
            link("wwan0", {0x02, 0x00, 0x00, 0x00, 0x00, 0x01}),
            address("lo", Family::IPv4, "127.0.0.1", "255.0.0.0"),
        });
        // Gives the "1.500" sent and "0.500" received expected throughout: bytes divided by 1000,
        // as text with three decimals.
        wifiTraffic(1500, 500);
        wifi->setInterfaces({"wlan0"});
        wifi->setNetwork(sys::WiFiNetwork{std::string("Office"), std::string("00:11:22:33:44:55")});
    }
    // Bytes on the Wi-Fi interface since the machine started.
    void wifiTraffic(std::uint64_t sent, std::uint64_t received) { interfaces->setTraffic("wlan0", {sent, received}); }
    QLYInterfaceDataFetcher fetch(const char* name) const { return QLYInterfaceDataFetcher(name); }

    qlyconditionstest::Announcements announced;
};

TEST(QLYNetworkInterfaceConditionGroupWords, StatusWords) {
    EXPECT_EQ(QLYNetworkInterfaceConditionGroup::stringFromNetworkStatus(sys::ReachableViaWiFi), "wifi");
    EXPECT_EQ(QLYNetworkInterfaceConditionGroup::stringFromNetworkStatus(sys::ReachableViaWWAN), "wwan");
    EXPECT_EQ(QLYNetworkInterfaceConditionGroup::stringFromNetworkStatus(sys::NotReachable), "none");
    // A status outside the known ones must read as no connection, not as one of the two real ones.
    EXPECT_EQ(QLYNetworkInterfaceConditionGroup::stringFromNetworkStatus(7), "none");
}

TEST_F(NetworkInterfaceGroupTest, EntriesWithPrivateData) {
    // The hardware address is built from the six bytes as two-digit upper-case hex, so 0x1a
    // becomes "1A" and 0x00 keeps its leading zero. Wi-Fi writes "none" for a missing IPv6
    // address, whereas the cellular entry has no IPv6 keys even though the fixture lists fe80::2
    // for it.
    EXPECT_EQ(QLYNetworkInterfaceConditionGroup::wifiDataWithIp(fetch("en0"), true),
              (Value{{"data_received", "0.500"},
                     {"data_sent", "1.500"},
                     {"type", "wifi"},
                     {"ip", "192.168.1.20"},
                     {"netmask", "255.255.255.0"},
                     // No IPv6 address on Wi-Fi.
                     {"ipv6", "none"},
                     {"netmask-ipv6", "none"},
                     {"mac", "00:1A:2B:3C:4D:5E"},
                     {"medium", {{"ssid", "Office"}, {"bssid", "00:11:22:33:44:55"}}}}));
    // Cellular: no IPv6 and no network; counters both 0 give no traffic keys.
    EXPECT_EQ(
        QLYNetworkInterfaceConditionGroup::wwamDataWithIp(fetch("pdp_ip0"), true),
        (Value{{"type", "wwan"}, {"ip", "10.64.0.7"}, {"netmask", "255.255.255.252"}, {"mac", "02:00:00:00:00:01"}}));
}

TEST_F(NetworkInterfaceGroupTest, EntriesWithoutPrivateDataCarryOnlyTypeAndTraffic) {
    // Addresses, hardware address and network name are left out entirely rather than blanked, and
    // comparing the whole value makes an extra key fail the test. The traffic counters are not
    // treated as private.
    EXPECT_EQ(QLYNetworkInterfaceConditionGroup::wifiDataWithIp(fetch("en0"), false),
              (Value{{"data_received", "0.500"}, {"data_sent", "1.500"}, {"type", "wifi"}}));
    EXPECT_EQ(QLYNetworkInterfaceConditionGroup::wwamDataWithIp(fetch("pdp_ip0"), false), (Value{{"type", "wwan"}}));
}

TEST_F(NetworkInterfaceGroupTest, MissingValuesReadNoneOrLeaveTheirKeysOut) {
    // The medium holds whichever of its two parts is known and disappears when neither is, so a
    // consumer may find a "bssid" without an "ssid". The last case also shortens the hardware
    // address to three bytes.
    struct Case {
        const char* what;
        std::optional<sys::WiFiNetwork> network;
        std::vector<std::uint8_t> hardware;
        std::optional<Value> medium;
    } cases[] = {
        {"no network joined", std::nullopt, {1, 2, 3, 4, 5, 6}, std::nullopt},
        {"a network without a name",
         sys::WiFiNetwork{std::nullopt, std::string("00:11:22:33:44:55")},
         {1, 2, 3, 4, 5, 6},
         Value{{"bssid", "00:11:22:33:44:55"}}},
        {"nothing known of the network", sys::WiFiNetwork{}, {1, 2, 3}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wifi->setNetwork(c.network);
        // Replaces the whole list, so "wlan0" keeps a link entry and loses its IPv4 address. The
        // entry then reads "none" for the address and has no traffic keys, although the fixture
        // set counters for this interface earlier.
        interfaces->setInterfaceAddresses(std::vector<sys::InterfaceAddress>{link("wlan0", c.hardware)});
        Value entry = QLYNetworkInterfaceConditionGroup::wifiDataWithIp(fetch("en0"), true);
        EXPECT_EQ(entry["ip"], "none");
        // Six bytes are required for the "mac" key; with three the key is left out and no partial
        // address is written.
        EXPECT_EQ(entry.contains("mac"), c.hardware.size() == 6);
        EXPECT_FALSE(entry.contains("data_sent"));
        EXPECT_EQ(entry.contains("medium"), c.medium.has_value());
        if (c.medium) {
            EXPECT_EQ(entry["medium"], *c.medium);
        }
    }
    // A machine without Wi-Fi reads nothing for "en0".
    interfaces->setWirelessInterfaces({});
    EXPECT_FALSE(fetch("en0").macAddress());
}

TEST_F(NetworkInterfaceGroupTest, StartUpConditionsCarryTheActiveInterface) {
    // Set in advance because no group exists here: the static function asks the monitor from the
    // fixture's maker for its current status.
    reachability->setStatus(sys::ReachableViaWiFi);
    auto conditions = QLYNetworkInterfaceConditionGroup::initialConditionData();
    ASSERT_TRUE(conditions);
    EXPECT_EQ((*conditions)["networking"]["active-interface"], "wifi");
    // The start-up data takes no flag and includes the IP address, unlike the recordings of a
    // group made with false.
    EXPECT_EQ((*conditions)["networking"]["interfaces"]["wifi"]["ip"], "192.168.1.20");
    EXPECT_EQ((*conditions)["networking"]["interfaces"]["wwan"]["type"], "wwan");
}

TEST_F(NetworkInterfaceGroupTest, ReachabilityChangesRecordTheActiveInterface) {
    auto group = QLYNetworkInterfaceConditionGroup::make(false);
    // Making the group is what starts the monitor, so status changes reach it from here on;
    // dropping it at the end must stop the monitor again.
    EXPECT_TRUE(reachability->isNotifierStarted());
    reachability->setStatus(sys::ReachableViaWiFi);
    reachability->setStatus(sys::ReachableViaWWAN);
    // The clock was not advanced, so both recordings come straight from the status changes and not
    // from the probe.
    ASSERT_EQ(announced.items.size(), 2u);
    EXPECT_EQ(announced.items[0],
              (Value{{"networking",
                      {{"interfaces",
                        {{"wifi", {{"data_received", "0.500"}, {"data_sent", "1.500"}, {"type", "wifi"}}},
                         {"wwan", {{"type", "wwan"}}}}},
                       {"active-interface", "wifi"}}}}));
    EXPECT_EQ(announced.items[1]["networking"]["active-interface"], "wwan");
    // The total as of the last recording, both directions together: (1500 + 500) / 1000 = 2.0. The
    // probe measures later growth against it.
    EXPECT_EQ(group->wifiDataSentReceived(), 2.0);
    group.reset();
    EXPECT_FALSE(reachability->isNotifierStarted());
}

TEST_F(NetworkInterfaceGroupTest, TheProbeRecordsAfterMoreThan100ThousandBytesSinceTheLastRecording) {
    auto group = QLYNetworkInterfaceConditionGroup::make(false);
    // The totals start at 0; the 2.0 thousand bytes the machine has moved are below the threshold.
    clock.advance(QLYNetworkInterfaceConditionGroup::ProbeInterval);
    EXPECT_TRUE(announced.items.empty());
    // Worked through in thousands of bytes, with the 1.5 sent included: 62.0 is below the limit,
    // and 112.0 is above it, is recorded and becomes the new base. 162.0 is 50.0 past that base,
    // 212.0 exactly 100.0 past it and still not enough, and 212.001 finally exceeds it. The steps
    // must stay in order, since each builds on the last recorded total.
    struct Step {
        const char* what;
        std::uint64_t received;
        // Announcements since the start of the test, not those of this step.
        size_t announcements;
    } steps[] = {
        {"60.0 more", 60'500, 0},
        {"50.0 more: past 100.0 since the last recording", 110'500, 1},
        {"50.0 more since that recording", 160'500, 1},
        {"exactly 100.0 since that recording", 210'500, 1},
        {"a byte more", 210'501, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        wifiTraffic(1500, step.received);
        // The probe reads the counters only when its interval elapses, so the traffic must be set
        // before the clock moves.
        clock.advance(QLYNetworkInterfaceConditionGroup::ProbeInterval);
        EXPECT_EQ(announced.items.size(), step.announcements);
    }
    // A probe recording knows no monitor, so it has no "active-interface".
    EXPECT_FALSE(announced.items.back()["networking"].contains("active-interface"));
    EXPECT_EQ(announced.items.back()["networking"]["interfaces"]["wifi"]["data_received"], "210.501");
}

TEST_F(NetworkInterfaceGroupTest, AProbeAfterAReachabilityRecordingDiffersByItsMissingActiveInterface) {
    auto group = QLYNetworkInterfaceConditionGroup::make(false);
    reachability->setStatus(sys::ReachableViaWiFi);
    ASSERT_EQ(announced.items.size(), 1u);
    // The same interfaces, only more traffic than the threshold on cellular.
    interfaces->setTraffic("wwan0", {100'001, 0});
    clock.advance(QLYNetworkInterfaceConditionGroup::ProbeInterval);
    ASSERT_EQ(announced.items.size(), 2u);
    EXPECT_FALSE(announced.items[1]["networking"].contains("active-interface"));
    EXPECT_EQ(group->cellularDataSentReceived(), 100.001);
}

TEST_F(NetworkInterfaceGroupTest, ADroppedGroupStopsProbing) {
    auto group = QLYNetworkInterfaceConditionGroup::make(false);
    // The group goes first and the traffic comes afterwards. One million bytes is 1000.0 thousand,
    // ten times the limit, so a probe still running in the ten intervals would be certain to
    // record.
    group.reset();
    wifiTraffic(500'000, 500'000);
    clock.advance(10 * QLYNetworkInterfaceConditionGroup::ProbeInterval);
    EXPECT_TRUE(announced.items.empty());
}

}  // namespace
