/*
 * Takes snapshots of one network interface and of the joined Wi-Fi network. The interface fetcher
 * first maps the requested name to one of the machine's own, then gathers addresses and traffic
 * from the entries bearing that name. Its work is done in the constructor, so newer figures need a
 * new fetcher; QRNNetworkIdentifiers reads when told to.
 */
#include "Norvella/Model/Conditions/QRNInterfaceDataFetcher.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Services/NetworkInterfaces.h"
#include "Platform/Services/WiFi.h"

namespace qrn {

// If the machine's first wireless interface is "wlan0", "en0" gives "wlan0". A name that is
// neither of the two constants is returned unchanged, whether or not such an interface exists.
std::optional<std::string> QRNInterfaceDataFetcher::systemInterfaceName(const std::string& interfaceName) {
    auto provider = sys::networkInterfaceProvider();
    if (interfaceName == WiFiInterfaceName || interfaceName == CellularInterfaceName) {
        auto names = interfaceName == WiFiInterfaceName ? provider->wirelessInterfaces() : provider->wwanInterfaces();
        if (names.empty()) return std::nullopt;
        return names.front();
    }
    return interfaceName;
}

// An unknown interface or a failed listing leaves the addresses empty and the traffic at 0; the
// constructor reports no error.
QRNInterfaceDataFetcher::QRNInterfaceDataFetcher(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {
    auto systemName = systemInterfaceName(interfaceName_);
    if (!systemName) return;
    auto entries = sys::networkInterfaceProvider()->interfaceAddresses();
    if (!entries) return;
    // An interface can have several entries, one per address, so the loop does not stop at the
    // first match. Where a family occurs twice, the later entry wins.
    for (const auto& entry : *entries) {
        if (entry.name != *systemName) continue;
        switch (entry.family) {
            case sys::InterfaceAddressFamily::IPv4:
                // `continue` goes on to the next entry and so also skips the traffic sum below,
                // while the `break` of the other cases leaves just the switch and reaches it.
                if (entry.isLoopback) continue;
                localAddress_ = entry.address;
                netMask_ = entry.netmask;
                break;
            case sys::InterfaceAddressFamily::IPv6:
                if (entry.isLoopback) continue;
                localIpv6Address_ = entry.address;
                ipv6NetMask_ = entry.netmask;
                break;
            case sys::InterfaceAddressFamily::Link: {
                const auto& bytes = entry.hardwareAddress;
                // Only a six-byte address has the six-byte form; a shorter one is never read past its end.
                if (bytes.size() == 6)
                    macAddress_ = base::format("%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3],
                                               bytes[4], bytes[5]);
                break;
            }
        }
        // Sums over the entries that carry counters: 1500 and 500 bytes sent give 2.0.
        if (entry.traffic) {
            dataSent_ += static_cast<double>(entry.traffic->bytesSent) / 1000.0;
            dataReceived_ += static_cast<double>(entry.traffic->bytesReceived) / 1000.0;
        }
    }
}

std::shared_ptr<QRNInterfaceDataFetcher> QRNInterfaceDataFetcherFactory::createInterfaceDataFetcherForInterface(
    const std::string& name) {
    return std::make_shared<QRNInterfaceDataFetcher>(name);
}

// Asks the first Wi-Fi interface only. Without an interface or a joined network it returns early,
// and names from an earlier call stay as they were.
void QRNNetworkIdentifiers::fetchNetworkIndentifiers() {
    auto wifi = sys::wifiProvider();
    auto interfaces = wifi->supportedInterfaces();
    if (interfaces.empty()) return;
    auto network = wifi->currentNetwork(interfaces.front());
    if (!network) return;
    ssidName_ = network->ssid;
    bssidName_ = network->bssid;
}

}  // namespace qrn
