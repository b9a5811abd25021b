#pragma once
// The machine's network interfaces: their addresses (IPv4, IPv6 and link layer) and traffic
// counters, and which of them are wireless (Wi-Fi) or wireless-WAN (cellular) interfaces.
// The machine's own provider reads getifaddrs and /sys/class/net.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sys {

enum class InterfaceAddressFamily { IPv4, IPv6, Link };

struct InterfaceTraffic {
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;

    bool operator==(const InterfaceTraffic&) const = default;
};

// One entry of the interface list: an interface has one per address it carries, plus its link-layer entry.
struct InterfaceAddress {
    std::string name;
    InterfaceAddressFamily family = InterfaceAddressFamily::Link;
    bool isLoopback = false;
    // IPv4 and IPv6 entries: the address and netmask in their standard text forms ("" when absent).
    std::string address;
    std::string netmask;
    // Link-layer entries: the hardware address, exactly as many bytes as the system gave.
    std::vector<std::uint8_t> hardwareAddress;
    // Link-layer entries: the interface's counters, when the system keeps them.
    std::optional<InterfaceTraffic> traffic;

    bool operator==(const InterfaceAddress&) const = default;
};

class NetworkInterfaceProvider {
public:
    virtual ~NetworkInterfaceProvider() = default;
    // None when the system cannot list its interfaces.
    virtual std::optional<std::vector<InterfaceAddress>> interfaceAddresses() = 0;
    // Interface names by kind, sorted by name.
    virtual std::vector<std::string> wirelessInterfaces() = 0;
    virtual std::vector<std::string> wwanInterfaces() = 0;
};

class SystemNetworkInterfaceProvider : public NetworkInterfaceProvider {
public:
    explicit SystemNetworkInterfaceProvider(std::string sysfsRoot = "/sys/class/net") : root_(std::move(sysfsRoot)) {}
    std::optional<std::vector<InterfaceAddress>> interfaceAddresses() override;
    std::vector<std::string> wirelessInterfaces() override;
    std::vector<std::string> wwanInterfaces() override;

    // A wireless interface has a "wireless" or "phy80211" entry, or DEVTYPE=wlan in its uevent;
    // a wireless-WAN one has DEVTYPE=wwan, or a name beginning with "wwan".
    static bool isWireless(const std::string& sysfsRoot, const std::string& name);
    static bool isWWAN(const std::string& sysfsRoot, const std::string& name);
    // The 64-bit counters of <root>/<name>/statistics; none when they cannot be read.
    static std::optional<InterfaceTraffic> trafficFromSysfs(const std::string& sysfsRoot, const std::string& name);

private:
    std::vector<std::string> interfacesWhere(bool (*test)(const std::string&, const std::string&));
    std::string root_;
};

class FakeNetworkInterfaceProvider : public NetworkInterfaceProvider {
public:
    std::optional<std::vector<InterfaceAddress>> interfaceAddresses() override;
    std::vector<std::string> wirelessInterfaces() override;
    std::vector<std::string> wwanInterfaces() override;

    void setInterfaceAddresses(std::optional<std::vector<InterfaceAddress>> addresses);
    void setWirelessInterfaces(std::vector<std::string> names);
    void setWWANInterfaces(std::vector<std::string> names);
    // Sets the counters of the interface's link-layer entry, adding the entry when it has none.
    void setTraffic(const std::string& name, InterfaceTraffic traffic);

private:
    std::mutex mutex_;
    std::optional<std::vector<InterfaceAddress>> addresses_ = std::vector<InterfaceAddress>{};
    std::vector<std::string> wireless_;
    std::vector<std::string> wwan_;
};

std::shared_ptr<NetworkInterfaceProvider> networkInterfaceProvider();
void setNetworkInterfaceProvider(std::shared_ptr<NetworkInterfaceProvider> provider);

}  // namespace sys
