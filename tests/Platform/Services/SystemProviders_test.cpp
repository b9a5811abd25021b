// The machine's own providers: read from prepared /sys and /proc trees where the answer depends on
// the machine, and asked for real to show that they answer on this machine without failing.

#include "Platform/Services/Battery.h"
#include "Platform/Services/Location.h"
#include "Platform/Services/Machine.h"
#include "Platform/Services/Memory.h"
#include "Platform/Services/NetworkInterfaces.h"
#include "Platform/Services/Storage.h"
#include "Platform/Services/Telephony.h"
#include "Platform/Services/VendorIdentifier.h"
#include "Platform/Services/WiFi.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Each test describes a machine by writing small files under the temporary home, then gives a
// provider the folder to read in place of the real one.
class SysfsTree : public testsupport::TempHomeTest {
protected:
    // Parent folders come first because an output stream does not create them. The stream is a
    // temporary, so the text is flushed and the file closed before the next statement reads it.
    // Writing to the same path again replaces the old text, which the hardware model test relies
    // on.
    void write(const std::string& relative, const std::string& text) {
        fs::path path = home.pathFor(relative);
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    std::string root(const std::string& relative) { return home.pathFor(relative); }
};

TEST_F(SysfsTree, BatteryStateAndLevelFromTheFirstSystemBattery) {
    // A mouse's battery (scope Device) and the mains adapter are not the device's battery.
    write("ps/AC/type", "Mains\n");
    // The adapter is online while BAT0 is discharging, so the expected Unplugged can only come
    // from the battery's own status.
    write("ps/AC/online", "1\n");
    write("ps/BAT0/type", "Battery\n");
    write("ps/BAT0/status", "Discharging\n");
    write("ps/BAT0/capacity", "57\n");
    // BAT1 differs from BAT0 in both figures, so choosing it, or mixing the two, would show up as
    // Charging or as 0.10.
    write("ps/BAT1/type", "Battery\n");
    write("ps/BAT1/status", "Charging\n");
    write("ps/BAT1/capacity", "10\n");
    // This name sorts before BAT0 and its type is also Battery. Only the scope file tells it
    // apart; without that check the reading would be Full at 1.0.
    write("ps/0-mouse/type", "Battery\n");
    write("ps/0-mouse/scope", "Device\n");
    write("ps/0-mouse/status", "Full\n");
    write("ps/0-mouse/capacity", "100\n");

    auto reading = sys::SystemBatteryProvider(root("ps")).reading();
    EXPECT_EQ(reading.state, sys::BatteryState::Unplugged);
    // The capacity file holds a percentage and the level is a fraction: 57 becomes 0.57.
    EXPECT_FLOAT_EQ(reading.level, 0.57f);
}

TEST_F(SysfsTree, BatteryWithoutUsableFigures) {
    write("ps/BAT0/type", "Battery\n");
    write("ps/BAT0/status", "Unknown\n");
    write("ps/BAT0/capacity", "n/a\n");
    // A status of Unknown and a capacity that is no number leave the reading equal to a
    // default-constructed one, the same answer as for a missing folder.
    EXPECT_EQ(sys::SystemBatteryProvider(root("ps")).reading(), sys::BatteryReading{});
    // No supply folder at all, as on this machine.
    EXPECT_EQ(sys::SystemBatteryProvider(root("missing")).reading(), sys::BatteryReading{});
}

TEST(SystemBatteryProvider, StatusTexts) {
    struct Case {
        const char* status;
        sys::BatteryState state;
    } cases[] = {
        {"Charging", sys::BatteryState::Charging}, {"Discharging", sys::BatteryState::Unplugged},
        {"Full", sys::BatteryState::Full},         {"Not charging", sys::BatteryState::Full},
        {"Unknown", sys::BatteryState::Unknown},   {"", sys::BatteryState::Unknown},
    };
    // "Not charging" counts as Full, not as Unplugged. The status is added to the failure message
    // because the loop would not otherwise say which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(sys::SystemBatteryProvider::stateFromStatusText(c.status), c.state) << c.status;
}

TEST(SystemMemoryStatisticsProvider, ParsesMeminfo) {
    const char* meminfo =
        "MemTotal:        8000000 kB\n"
        "MemFree:         1000 kB\n"
        "Active:          2000 kB\n"
        "Inactive:        3000 kB\n"
        "Unevictable:     4 kB\n"
        "HugePages_Total:       0\n";
    // Figures in kB come back as bytes, so Active 2000 becomes 2048000. The result lists active,
    // inactive, wired and free, which is not the order of the lines, and wired is taken from
    // Unevictable. Other lines, including HugePages_Total with its missing unit, must be passed
    // over.
    auto stats = sys::SystemMemoryStatisticsProvider::parse(meminfo);
    ASSERT_TRUE(stats);
    EXPECT_EQ(*stats, (sys::MemoryStatistics{2000 * 1024, 3000 * 1024, 4 * 1024, 1000 * 1024}));

    // Wired pages are optional; the other three are not.
    auto noWired = sys::SystemMemoryStatisticsProvider::parse("MemFree: 1 kB\nActive: 2 kB\nInactive: 3 kB\n");
    ASSERT_TRUE(noWired);
    EXPECT_EQ(noWired->wiredBytes, 0u);
    // Here Inactive is absent. In the next case MemFree is present but not a number, and that
    // counts as absent too: there is no partial result.
    EXPECT_FALSE(sys::SystemMemoryStatisticsProvider::parse("MemFree: 1 kB\nActive: 2 kB\n"));
    EXPECT_FALSE(sys::SystemMemoryStatisticsProvider::parse("MemFree: lots\nActive: 2 kB\nInactive: 3 kB\n"));
    EXPECT_FALSE(sys::SystemMemoryStatisticsProvider::parse(""));
    // A file that cannot be opened also gives no result, so callers can tell it from a machine
    // with zero memory figures.
    EXPECT_FALSE(sys::SystemMemoryStatisticsProvider("/nonexistent/meminfo").statistics());
}

TEST_F(SysfsTree, HardwareModelFromTheFirmwareOrTheMachineType) {
    // Blanks are trimmed at both ends while those inside the name stay.
    write("dmi/product_name", "  Laptop 14 Gen 3 \n");
    EXPECT_EQ(sys::SystemMachineProvider(root("dmi")).hardwareModel(), "Laptop 14 Gen 3");
    // A name of blanks alone counts as no name. The fallback text depends on the machine running
    // the test, so it is only checked for being there and not empty.
    write("dmi/product_name", " \n");
    auto fallback = sys::SystemMachineProvider(root("dmi")).hardwareModel();
    ASSERT_TRUE(fallback);
    EXPECT_FALSE(fallback->empty());
}

TEST_F(SysfsTree, InterfaceKindsAndCounters) {
    // Each entry offers a different clue: wlp2s0 and wwp0s20 have a DEVTYPE, wlan1 has only a
    // phy80211 folder, and wwan0 has nothing but its name. eth0 and lo must land in neither list.
    write("net/eth0/uevent", "INTERFACE=eth0\nIFINDEX=2\n");
    write("net/wlp2s0/uevent", "DEVTYPE=wlan\nINTERFACE=wlp2s0\n");
    write("net/wlan1/phy80211/name", "phy1\n");
    write("net/wwp0s20/uevent", "DEVTYPE=wwan\n");
    write("net/wwan0/uevent", "INTERFACE=wwan0\n");
    write("net/lo/uevent", "INTERFACE=lo\n");
    // This is 615 below the largest unsigned 64-bit value, so a signed integer or a double on the
    // way would spoil it.
    write("net/eth0/statistics/tx_bytes", "18446744073709551000\n");
    write("net/eth0/statistics/rx_bytes", "1234\n");
    write("net/wlp2s0/statistics/tx_bytes", "garbage\n");
    write("net/wlp2s0/statistics/rx_bytes", "5\n");

    sys::SystemNetworkInterfaceProvider provider(root("net"));
    // The names come back sorted, although wlp2s0 was written first. Directory iteration promises
    // no order, so the provider has to settle one itself.
    EXPECT_EQ(provider.wirelessInterfaces(), (std::vector<std::string>{"wlan1", "wlp2s0"}));
    EXPECT_EQ(provider.wwanInterfaces(), (std::vector<std::string>{"wwan0", "wwp0s20"}));
    // 64-bit counters stay whole.
    EXPECT_EQ(sys::SystemNetworkInterfaceProvider::trafficFromSysfs(root("net"), "eth0"),
              (sys::InterfaceTraffic{18446744073709551000ull, 1234}));
    // One unreadable counter voids the pair, even though rx_bytes alone would read as 5.
    EXPECT_FALSE(sys::SystemNetworkInterfaceProvider::trafficFromSysfs(root("net"), "wlp2s0"));
    EXPECT_FALSE(sys::SystemNetworkInterfaceProvider::trafficFromSysfs(root("net"), "missing"));
}

TEST_F(SysfsTree, VendorIdentifierStaysInItsHome) {
    sys::SystemVendorIdentifierProvider provider;
    auto first = provider.identifierForVendor();
    ASSERT_TRUE(first);
    EXPECT_TRUE(sys::isUUIDText(*first)) << *first;
    EXPECT_EQ(provider.identifierForVendor(), first);
    // A fresh provider gives the same identifier, so it comes from the store and not from the
    // object that made it.
    EXPECT_EQ(sys::SystemVendorIdentifierProvider().identifierForVendor(), first);

    // Damaged from outside: replaced by a new one that then stays.
    std::ofstream(sys::SystemVendorIdentifierProvider::storePath()) << "not an identifier";
    // The same provider object has to notice the damage, so it must look at the store again on a
    // later call and not answer from memory.
    auto replaced = provider.identifierForVendor();
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced, first);
    EXPECT_EQ(provider.identifierForVendor(), replaced);

    // The home changes while the provider stays the same, so the store's place has to be worked
    // out at the call and not once at construction.
    testsupport::TempHome otherHome;
    EXPECT_NE(provider.identifierForVendor(), replaced);
}

// The accepted form is upper-case hexadecimal in groups of 8, 4, 4, 4 and 12. The rejected texts
// each break one rule: lower case, no hyphens, a last group of 11, and a G that is no hexadecimal
// digit.
TEST(UUIDText, Form) {
    EXPECT_TRUE(sys::isUUIDText("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_FALSE(sys::isUUIDText("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    EXPECT_FALSE(sys::isUUIDText("E621E1F8C36C495A93FC0C247A3E6E5F"));
    EXPECT_FALSE(sys::isUUIDText("E621E1F8-C36C-495A-93FC-0C247A3E6E5"));
    EXPECT_FALSE(sys::isUUIDText("E621E1F8-C36C-495A-93FC-0C247A3E6E5G"));
}

// On this machine: every real provider answers, and the ones the machine lacks say so.
TEST_F(SysfsTree, RealProvidersAnswerOnThisMachine) {
    auto memory = sys::SystemMemoryStatisticsProvider().statistics();
    ASSERT_TRUE(memory);
    // The amounts vary from machine to machine, so only their sum is held to be above zero.
    EXPECT_GT(memory->activeBytes + memory->inactiveBytes + memory->freeBytes, 0u);

    auto storage = sys::SystemStorageProvider().spaceForPath(home.path());
    ASSERT_TRUE(storage);
    EXPECT_GT(storage->totalBytes, 0u);
    EXPECT_LE(storage->freeBytes, storage->totalBytes);
    EXPECT_FALSE(sys::SystemStorageProvider().spaceForPath(home.pathFor("no/such/folder")));

    sys::SystemMachineProvider machine;
    EXPECT_TRUE(machine.hostName());
    EXPECT_TRUE(machine.hardwareModel());

    auto addresses = sys::SystemNetworkInterfaceProvider().interfaceAddresses();
    ASSERT_TRUE(addresses);
    // The entry is searched for by address because neither its position nor the interface's name
    // is relied on.
    auto loopback = std::find_if(addresses->begin(), addresses->end(), [](const sys::InterfaceAddress& a) {
        return a.family == sys::InterfaceAddressFamily::IPv4 && a.address == "127.0.0.1";
    });
    // This has to be an ASSERT: the lines below dereference the iterator, which is undefined at
    // the end of the list.
    ASSERT_NE(loopback, addresses->end());
    EXPECT_TRUE(loopback->isLoopback);
    EXPECT_EQ(loopback->netmask, "255.0.0.0");
    for (const auto& entry : *addresses) {
        if (entry.family != sys::InterfaceAddressFamily::Link) continue;
        // Linux's link-layer socket address has room for 8 bytes, so a longer hardware address
        // would mean a wrong length was read.
        EXPECT_LE(entry.hardwareAddress.size(), 8u);
    }

    // Wi-Fi may or may not be there; asking never fails, and an unknown interface has no network.
    sys::SystemWiFiProvider wifi;
    for (const auto& name : wifi.supportedInterfaces()) (void)wifi.currentNetwork(name);
    EXPECT_FALSE(wifi.currentNetwork("no-such-if0"));
    // Linux interface names hold at most 15 characters, so 40 cannot fit the kernel's request
    // structures and must yield no network.
    EXPECT_FALSE(wifi.currentNetwork(std::string(40, 'x')));

    sys::SystemBatteryProvider battery;
    auto reading = battery.reading();
    // The bounds have to suit machines with and without a battery, so they reach down to -1 and
    // the state is left open.
    EXPECT_GE(reading.level, -1.0f);
    EXPECT_LE(reading.level, 1.0f);

    EXPECT_FALSE(sys::SystemTelephonyProvider().isAvailable());
    EXPECT_FALSE(sys::SystemTelephonyProvider().carrierName());
    EXPECT_FALSE(sys::SystemLocationProvider().isAvailable());
}

}  // namespace
