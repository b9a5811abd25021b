/*
 * Lists the machine's interface addresses from getifaddrs, adds traffic counters from sysfs, and
 * sorts interfaces into wireless and wireless-WAN ones by what their sysfs folders hold. Callers
 * reach a provider through networkInterfaceProvider(), which reads a process-wide slot that starts
 * with the system's provider and can be given another. The system provider reads afresh at every
 * call and keeps nothing but its sysfs root. The fake one returns what its setters stored, under a
 * mutex, so one thread can change the answers while another asks.
 */
#include "Platform/Services/NetworkInterfaces.h"

#include "Platform/Services/ProviderSlot.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_link.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace sys {

namespace fs = std::filesystem;

namespace {

// Kept on the heap and not destroyed, so that code running during the process's exit can still ask
// for the provider.
ProviderSlot<NetworkInterfaceProvider>& networkInterfacesSlot() {
    static auto& slot =
        *new ProviderSlot<NetworkInterfaceProvider>([] { return std::make_shared<SystemNetworkInterfaceProvider>(); });
    return slot;
}

// Gives "" for a null address, as an entry without a netmask has, and for families other than the
// two IP ones. Just the address bytes are converted, so a link-local fe80::1 comes without its
// "%eth0" scope.
std::string textOf(const sockaddr* address) {
    if (!address) return {};
    char buffer[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        if (::inet_ntop(AF_INET, &in->sin_addr, buffer, sizeof buffer)) return buffer;
    } else if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (::inet_ntop(AF_INET6, &in6->sin6_addr, buffer, sizeof buffer)) return buffer;
    }
    return {};
}

// Parses the first line of a one-number file: "1234" gives 1234. An unreadable file, an empty
// line, a minus sign or a number beyond 64 bits gives none, so that a failed reading is not
// mistaken for a count of 0.
std::optional<std::uint64_t> readCounter(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::string text;
    std::getline(in, text);
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// Compares whole lines, so DEVTYPE=wlan does not match a longer value that begins the same way. A
// missing uevent file reads as no match.
bool ueventHasDevType(const fs::path& folder, const std::string& type) {
    std::ifstream in(folder / "uevent");
    std::string line;
    while (std::getline(in, line))
        if (line == "DEVTYPE=" + type) return true;
    return false;
}

}  // namespace

bool SystemNetworkInterfaceProvider::isWireless(const std::string& sysfsRoot, const std::string& name) {
    fs::path folder = fs::path(sysfsRoot) / name;
    std::error_code error;
    // The overloads with an error code do not throw: a folder that is gone, say of an adapter just
    // unplugged, counts as not wireless.
    return fs::exists(folder / "wireless", error) || fs::exists(folder / "phy80211", error) ||
           ueventHasDevType(folder, "wlan");
}

bool SystemNetworkInterfaceProvider::isWWAN(const std::string& sysfsRoot, const std::string& name) {
    // rfind with position 0 tests the prefix alone. A name such as wwan0 is accepted without
    // touching sysfs, even when it has no folder there.
    return name.rfind("wwan", 0) == 0 || ueventHasDevType(fs::path(sysfsRoot) / name, "wwan");
}

std::optional<InterfaceTraffic> SystemNetworkInterfaceProvider::trafficFromSysfs(const std::string& sysfsRoot,
                                                                                 const std::string& name) {
    fs::path statistics = fs::path(sysfsRoot) / name / "statistics";
    auto sent = readCounter(statistics / "tx_bytes");
    auto received = readCounter(statistics / "rx_bytes");
    // Both counters or none: half a reading would show the other direction as 0 bytes.
    if (!sent || !received) return std::nullopt;
    return InterfaceTraffic{*sent, *received};
}

std::optional<std::vector<InterfaceAddress>> SystemNetworkInterfaceProvider::interfaceAddresses() {
    ifaddrs* list = nullptr;
    // On success the list belongs to this function. Its strings and addresses are copied into the
    // entries, so nothing returned points into the list once it is freed.
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::vector<InterfaceAddress> entries;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || !entry->ifa_name) continue;
        InterfaceAddress address;
        address.name = entry->ifa_name;
        address.isLoopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        switch (entry->ifa_addr->sa_family) {
            case AF_INET:
            case AF_INET6:
                address.family =
                    entry->ifa_addr->sa_family == AF_INET ? InterfaceAddressFamily::IPv4 : InterfaceAddressFamily::IPv6;
                address.address = textOf(entry->ifa_addr);
                // The system may give no netmask; textOf() then leaves the text empty.
                address.netmask = textOf(entry->ifa_netmask);
                break;
            case AF_PACKET: {
                address.family = InterfaceAddressFamily::Link;
                const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
                // Never more than the address field holds, whatever length the entry claims.
                size_t length = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
                // An Ethernet address is copied with its 6 bytes; a claimed length of 20 is cut to
                // the 8 that sll_addr has.
                address.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
                address.traffic = trafficFromSysfs(root_, address.name);
                if (!address.traffic && entry->ifa_data) {
                    // The 32-bit counters that come with the entry, where sysfs has none.
                    const auto* stats = static_cast<const rtnl_link_stats*>(entry->ifa_data);
                    // These counters wrap at 4294967296 bytes (4 GiB), so sysfs, with its 64 bits,
                    // is asked first.
                    address.traffic = InterfaceTraffic{stats->tx_bytes, stats->rx_bytes};
                }
                break;
            }
            // Continues the loop over the list, not just the switch, so an entry of another family
            // is not added.
            default: continue;
        }
        entries.push_back(std::move(address));
    }
    ::freeifaddrs(list);
    return entries;
}

std::vector<std::string> SystemNetworkInterfaceProvider::interfacesWhere(bool (*test)(const std::string&,
                                                                                      const std::string&)) {
    std::vector<std::string> names;
    std::error_code error;
    // The increment with an error code ends the loop on a failure instead of throwing; the names
    // found so far are still returned. A root that cannot be opened gives an empty list.
    for (fs::directory_iterator it(root_, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (test(root_, name)) names.push_back(name);
    }
    // A directory is read in no set order, and the interface promises names sorted.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> SystemNetworkInterfaceProvider::wirelessInterfaces() { return interfacesWhere(&isWireless); }
std::vector<std::string> SystemNetworkInterfaceProvider::wwanInterfaces() { return interfacesWhere(&isWWAN); }

std::optional<std::vector<InterfaceAddress>> FakeNetworkInterfaceProvider::interfaceAddresses() {
    std::lock_guard lock(mutex_);
    return addresses_;
}

std::vector<std::string> FakeNetworkInterfaceProvider::wirelessInterfaces() {
    std::lock_guard lock(mutex_);
    return wireless_;
}

std::vector<std::string> FakeNetworkInterfaceProvider::wwanInterfaces() {
    std::lock_guard lock(mutex_);
    return wwan_;
}

void FakeNetworkInterfaceProvider::setInterfaceAddresses(std::optional<std::vector<InterfaceAddress>> addresses) {
    std::lock_guard lock(mutex_);
    addresses_ = std::move(addresses);
}

void FakeNetworkInterfaceProvider::setWirelessInterfaces(std::vector<std::string> names) {
    std::lock_guard lock(mutex_);
    wireless_ = std::move(names);
}

void FakeNetworkInterfaceProvider::setWWANInterfaces(std::vector<std::string> names) {
    std::lock_guard lock(mutex_);
    wwan_ = std::move(names);
}

void FakeNetworkInterfaceProvider::setTraffic(const std::string& name, InterfaceTraffic traffic) {
    std::lock_guard lock(mutex_);
    // A fake set to "cannot list" (no value) becomes able to list here, since the counters need an
    // entry to live in.
    if (!addresses_) addresses_.emplace();
    for (auto& entry : *addresses_) {
        if (entry.name == name && entry.family == InterfaceAddressFamily::Link) {
            entry.traffic = traffic;
            return;
        }
    }
    // The family is left at its default, Link, which is what the search above looks for, so the
    // next call for this name updates this entry.
    InterfaceAddress link;
    link.name = name;
    link.traffic = traffic;
    addresses_->push_back(std::move(link));
}

std::shared_ptr<NetworkInterfaceProvider> networkInterfaceProvider() { return networkInterfacesSlot().get(); }
void setNetworkInterfaceProvider(std::shared_ptr<NetworkInterfaceProvider> provider) {
    networkInterfacesSlot().set(std::move(provider));
}

}  // namespace sys
