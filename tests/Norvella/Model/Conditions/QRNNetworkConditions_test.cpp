// The networking group: the interfaces' JSON in QA and market mode, reachability reports, the
// traffic probe's threshold, and the interface fetcher's reading of the system's list.

#include "ConditionsTestSupport.h"

#include "Norvella/Model/Conditions/QRNInterfaceDataFetcher.h"
#include "Norvella/Model/Conditions/QRNNetworkInterfaceAnalyzer.h"
#include "Norvella/Model/Conditions/QRNNetworkInterfaceConditionGroup.h"
#include "Platform/Foundation/Timer.h"

namespace {

using conditionstest::json;
using namespace qrn;

// Makes an entry with text addresses and no link data. Hardware address and traffic come from link
// entries, so an interface needs one entry per kind, all under the same name.
sys::InterfaceAddress address(const char* name, sys::InterfaceAddressFamily family, const char* text, const char* mask,
                              bool loopback = false) {
    sys::InterfaceAddress entry;
    entry.name = name;
    entry.family = family;
    entry.address = text;
    entry.netmask = mask;
    entry.isLoopback = loopback;
    return entry;
}

// Makes the link entry of an interface. The counters are in bytes, while the code under test
// answers in kilobytes of 1000: 1500 sent reads as 1.5.
sys::InterfaceAddress link(const char* name, std::vector<std::uint8_t> hardware, std::uint64_t sent,
                           std::uint64_t received) {
    sys::InterfaceAddress entry;
    entry.name = name;
    entry.family = sys::InterfaceAddressFamily::Link;
    entry.hardwareAddress = std::move(hardware);
    entry.traffic = sys::InterfaceTraffic{sent, received};
    return entry;
}

// Describes a machine with one Wi-Fi and one cellular interface, plus loopback and wired entries
// that must not turn up in the results. Tests change single parts of it before they build or
// trigger the group.
class NetworkConditionsTest : public conditionstest::ConditionsTest {
protected:
    NetworkConditionsTest() {
        interfaces->setWirelessInterfaces({"wlp2s0"});
        interfaces->setWWANInterfaces({"wwan0"});
        interfaces->setInterfaceAddresses(std::vector<sys::InterfaceAddress>{
            address("lo", sys::InterfaceAddressFamily::IPv4, "127.0.0.1", "255.0.0.0", true),
            address("eth0", sys::InterfaceAddressFamily::IPv4, "192.168.1.9", "255.255.255.0"),
            address("wlp2s0", sys::InterfaceAddressFamily::IPv4, "10.0.0.7", "255.255.255.0"),
            address("wlp2s0", sys::InterfaceAddressFamily::IPv6, "fe80::1", "ffff:ffff:ffff:ffff::"),
            link("wlp2s0", {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, 1500, 2500),
            link("wwan0", {}, 0, 0),
        });
        wifi->setInterfaces({"wlp2s0"});
        wifi->setNetwork(sys::WiFiNetwork{"Office", "00:11:22:33:44:55"});
    }
    // Switches off every known group except networking. After this call each record in the session
    // is a networking report, which is what lets the tests count records.
    void keepOnlyNetworking() {
        base::Value filters = base::Value::object();
        for (const auto& name : QRNConditionHandler::filterNames()) filters[name] = name == "networking";
        handler()->setConditionLogingRestrictions(filters);
    }
    // Puts the Wi-Fi bytes in the sent counter and the cellular bytes in the received one. The
    // probe looks at the sum of both directions, so either counter has to be enough to trigger a
    // report.
    void setTraffic(std::uint64_t wifiBytes, std::uint64_t cellularBytes) {
        interfaces->setTraffic("wlp2s0", {wifiBytes, 0});
        interfaces->setTraffic("wwan0", {0, cellularBytes});
    }
};

TEST_F(NetworkConditionsTest, QAModeInterfacesCarryAddressesAndTheNetwork) {
    reachability->setStatus(sys::ReachableViaWiFi);
    EXPECT_EQ(QRNNetworkInterfaceConditionGroup::initialConditionDataWithSettings(settings, nullptr, reachability),
              json(R"({"networking": {
                  "wifi": {"type": "wifi", "data_sent": "1.500", "data_received": "2.500", "ip": "10.0.0.7",
                           "netmask": "255.255.255.0", "mac": "00:1A:2B:3C:4D:5E", "ipv6": "fe80::1",
                           "netmask-ipv6": "ffff:ffff:ffff:ffff::",
                           "medium": {"bssid": "00:11:22:33:44:55", "ssid": "Office"}},
                  "mobile": {"type": "mobile", "ip": "none", "netmask": "none"},
                  "active-interface": "wifi"}})"));
}

TEST_F(NetworkConditionsTest, MarketModeInterfacesCarryOnlyTypeAndTraffic) {
    // With private data off, addresses, masks, the hardware address and the joined network
    // disappear, even the "none" texts. Traffic and the active interface stay.
    settings->setSendPrivateDataInConditions(false);
    reachability->setStatus(sys::ReachableViaWWAN);
    EXPECT_EQ(QRNNetworkInterfaceConditionGroup::initialConditionDataWithSettings(settings, nullptr, reachability),
              json(R"({"networking": {
                  "wifi": {"type": "wifi", "data_sent": "1.500", "data_received": "2.500"},
                  "mobile": {"type": "mobile"},
                  "active-interface": "mobile"}})"));
}

TEST_F(NetworkConditionsTest, AMachineWithoutWiFiOrCellular) {
    interfaces->setWirelessInterfaces({});
    interfaces->setWWANInterfaces({});
    wifi->setInterfaces({});
    // Neither an unknown interface list nor a missing monitor fails.
    interfaces->setInterfaceAddresses(std::nullopt);
    // The null reachability gives "none" as active interface. Wi-Fi also writes "none" for its two
    // IPv6 keys, which the cellular part does not have; traffic and "mac" are left out altogether.
    EXPECT_EQ(QRNNetworkInterfaceConditionGroup::initialConditionDataWithSettings(settings, nullptr, nullptr),
              json(R"({"networking": {
                  "wifi": {"type": "wifi", "ip": "none", "netmask": "none", "ipv6": "none", "netmask-ipv6": "none"},
                  "mobile": {"type": "mobile", "ip": "none", "netmask": "none"},
                  "active-interface": "none"}})"));
}

TEST(QRNNetworkInterfaceConditionGroup, StatusTexts) {
    EXPECT_EQ(QRNNetworkInterfaceConditionGroup::stringFromNetworkStatus(0), "none");
    EXPECT_EQ(QRNNetworkInterfaceConditionGroup::stringFromNetworkStatus(1), "wifi");
    EXPECT_EQ(QRNNetworkInterfaceConditionGroup::stringFromNetworkStatus(2), "mobile");
    // A status outside the known three reads as not reachable.
    EXPECT_EQ(QRNNetworkInterfaceConditionGroup::stringFromNetworkStatus(7), "none");
}

TEST_F(NetworkConditionsTest, ReachabilityChangesReportWithTheActiveInterface) {
    keepOnlyNetworking();
    EXPECT_TRUE(reachability->isNotifierStarted());
    // Two changes, two reports: the loss of the network is reported just like its return.
    reachability->setStatus(sys::ReachableViaWiFi);
    reachability->setStatus(sys::NotReachable);
    auto data = session->conditionData();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0]["active-interface"], "wifi");
    EXPECT_EQ(data[0]["wifi"]["ip"], "10.0.0.7");
    EXPECT_EQ(data[1]["active-interface"], "none");
    // Sent and received together: 1.5 + 2.5 kilobytes.
    EXPECT_DOUBLE_EQ(handler()->networkingInfo()->wifiDataSentReceived(), 4.0);
}

TEST_F(NetworkConditionsTest, TheProbeReportsTrafficGrowthOfMoreThan100Kilobytes) {
    // The growth has to be counted from zero. Measured from the fixture's 4.0 kilobytes, the third
    // step's 100.001 would be a growth of 96.001 and would not report.
    setTraffic(0, 0);
    keepOnlyNetworking();
    auto group = handler()->networkingInfo();

    // The steps build on each other, because the amounts compared against move when a report is
    // made and not at every probe. The first two probes leave them at zero, so the third sees
    // 100.001 on Wi-Fi. That report sets Wi-Fi to 100.001 and cellular to 0, which is why step
    // four is 200.001 - 100.001 = 100.0 and 100.0 - 0. The interfaces are judged apart: 100.0 on
    // both is 200.0 together and still no report.
    struct Step {
        std::uint64_t wifiBytes, cellularBytes;
        bool reports;
    } steps[] = {
        {100000, 0, false},       // exactly 100.0 kilobytes: not more
        {100000, 100000, false},  // both exactly 100.0
        {100001, 0, true},        // 100.001 on Wi-Fi
        {200001, 100000, false},  // 100.0 more on each since that report
        {200001, 100001, true},   // 100.001 on cellular
    };
    size_t reports = 0;
    for (const auto& step : steps) {
        setTraffic(step.wifiBytes, step.cellularBytes);
        // The counters are set before time moves on, as the probe reads them when its interval has
        // passed.
        clock.advance(QRNNetworkInterfaceConditionGroup::ProbeInterval);
        if (step.reports) ++reports;
        // Stops at the first mismatch, since later steps mean nothing once the compared amounts
        // are off.
        ASSERT_EQ(session->conditionData().size(), reports) << step.wifiBytes << " " << step.cellularBytes;
    }
    // Probe reports carry no active interface.
    EXPECT_FALSE(session->conditionData().back().contains("active-interface"));
    EXPECT_DOUBLE_EQ(group->cellularDataSentReceived(), 100.001);
}

TEST_F(NetworkConditionsTest, AReachabilityChangeReportsAlsoWithoutTrafficGrowth) {
    setTraffic(0, 0);
    keepOnlyNetworking();
    // No probe interval passes in this test, so the one record can only come from the status
    // change.
    reachability->setStatus(sys::ReachableViaWWAN);
    ASSERT_EQ(session->conditionData().size(), 1u);
    EXPECT_EQ(session->conditionData()[0]["mobile"], json(R"({"type": "mobile", "ip": "none", "netmask": "none"})"));
}

TEST_F(NetworkConditionsTest, ADroppedGroupStopsProbing) {
    keepOnlyNetworking();
    // Held weakly so that the test itself does not keep the timer alive after the group is gone.
    std::weak_ptr<base::Timer> timer = handler()->networkingInfo()->probeNetworkTimer();
    ASSERT_FALSE(timer.expired());
    handler()->setConditionLogingRestrictions(json(R"({"networking": false})"));
    auto live = timer.lock();
    // Either outcome will do: the timer is destroyed, or something still holds it but it has been
    // invalidated.
    EXPECT_TRUE(!live || !live->isValid());
    // Ten times the threshold on both interfaces, then five intervals and a status change: both
    // ways to a report are tried, and neither may produce one.
    setTraffic(1000000, 1000000);
    clock.advance(5 * QRNNetworkInterfaceConditionGroup::ProbeInterval);
    reachability->setStatus(sys::ReachableViaWiFi);
    EXPECT_TRUE(session->conditionData().empty());
}

TEST_F(NetworkConditionsTest, GroupWithAFakeAnalyzer) {
    class FakeFactory : public QRNNetworkInterfaceAnalyzerFactory {
    public:
        // The private-data flag is ignored, so the group's result below is the same in either
        // mode.
        std::shared_ptr<QRNNetworkInterfaceAnalyzer> createNetworkInterfaceAnalyzerShouldUsePrivateData(bool) override {
            return std::make_shared<QRNNetworkInterfaceAnalyzerFake>(json(R"({"wifi": {"type": "wifi"}})"));
        }
    };
    auto fake = std::make_shared<QRNNetworkInterfaceAnalyzerFake>(json(R"({"x": 1})"));
    // The fake shows its dictionary only after it has been told to analyze. The group's result
    // further down therefore also proves that the group makes that call before it reads.
    EXPECT_EQ(fake->interfaceDictionaryRepresentation(), base::Value::object());
    fake->analyzeInterfaces();
    EXPECT_EQ(fake->interfaceDictionaryRepresentation(), json(R"({"x": 1})"));
    EXPECT_EQ(fake->wifiDataSentReceived(), 0.0);

    reachability->setStatus(sys::ReachableViaWiFi);
    // The analyzer supplies the "wifi" part and the group adds the active interface itself.
    EXPECT_EQ(QRNNetworkInterfaceConditionGroup::initialConditionDataWithSettings(
                  settings, std::make_shared<FakeFactory>(), reachability),
              json(R"({"networking": {"wifi": {"type": "wifi"}, "active-interface": "wifi"}})"));
}

TEST_F(NetworkConditionsTest, FetcherReadsTheInterfaceItStandsFor) {
    // Fetchers are made with the device's names. "en0" stands for the system's wireless interface
    // and "pdp_ip0" for its cellular one, so the readings come from wlp2s0 and wwan0, though the
    // fetcher still answers with the name it was given.
    QRNInterfaceDataFetcher wifiFetcher("en0");
    EXPECT_EQ(wifiFetcher.interfaceName(), "en0");
    EXPECT_EQ(wifiFetcher.localAddress(), "10.0.0.7");
    EXPECT_EQ(wifiFetcher.netMask(), "255.255.255.0");
    EXPECT_EQ(wifiFetcher.localIpv6Address(), "fe80::1");
    EXPECT_EQ(wifiFetcher.macAddress(), "00:1A:2B:3C:4D:5E");
    EXPECT_DOUBLE_EQ(wifiFetcher.dataSent(), 1.5);
    EXPECT_DOUBLE_EQ(wifiFetcher.dataReceived(), 2.5);

    QRNInterfaceDataFetcher cellular("pdp_ip0");
    EXPECT_EQ(cellular.localAddress(), std::nullopt);
    EXPECT_EQ(cellular.macAddress(), std::nullopt);  // no hardware address at all
    EXPECT_EQ(QRNInterfaceDataFetcher::systemInterfaceName("pdp_ip0"), "wwan0");
    // A name that stands for nothing else is passed through unchanged.
    EXPECT_EQ(QRNInterfaceDataFetcher::systemInterfaceName("eth0"), "eth0");

    QRNInterfaceDataFetcher loopback("lo");
    EXPECT_EQ(loopback.localAddress(), std::nullopt);  // loopback addresses are skipped
}

TEST_F(NetworkConditionsTest, HardwareAddressesOfOtherLengthsHaveNoSixByteForm) {
    // One length below six bytes and one above: both must give no address, not a shortened or
    // padded one.
    for (std::vector<std::uint8_t> bytes :
         {std::vector<std::uint8_t>{1, 2, 3, 4}, std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}}) {
        interfaces->setInterfaceAddresses(std::vector<sys::InterfaceAddress>{link("wlp2s0", bytes, 0, 0)});
        EXPECT_EQ(QRNInterfaceDataFetcher("en0").macAddress(), std::nullopt) << bytes.size();
    }
    // Several entries of one kind: the last one's texts stay.
    interfaces->setInterfaceAddresses(std::vector<sys::InterfaceAddress>{
        address("wlp2s0", sys::InterfaceAddressFamily::IPv4, "10.0.0.7", "255.0.0.0"),
        address("wlp2s0", sys::InterfaceAddressFamily::IPv4, "10.0.0.8", "255.255.0.0")});
    QRNInterfaceDataFetcher fetcher("en0");
    EXPECT_EQ(fetcher.localAddress(), "10.0.0.8");
    EXPECT_EQ(fetcher.netMask(), "255.255.0.0");
}

}  // namespace
