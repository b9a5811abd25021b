/*
 * Resolves the requested name to a system interface, then walks the system's address list once and
 * gathers everything listed under that interface. All the work happens in the constructor, so an
 * object is a snapshot; when the interface or the list is missing, the texts stay empty and the
 * counters 0.
 */
#include "Quillory/Shared/Model/Conditions/QLYInterfaceDataFetcher.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Services/NetworkInterfaces.h"

namespace qly {

QLYInterfaceDataFetcher::QLYInterfaceDataFetcher(const std::string& interfaceName) {
    auto provider = sys::networkInterfaceProvider();
    std::string systemName = interfaceName;
    if (interfaceName == WiFiInterfaceName || interfaceName == CellularInterfaceName) {
        const auto kind =
            interfaceName == WiFiInterfaceName ? provider->wirelessInterfaces() : provider->wwanInterfaces();
        if (kind.empty()) return;
        systemName = kind.front();
    }
    const auto entries = provider->interfaceAddresses();
    if (!entries) return;
    for (const auto& entry : *entries) {
        // An interface can have several entries, one per address, so the loop goes on after a
        // match; for two addresses of one family the later one stays.
        if (entry.name != systemName) continue;
        if (entry.family == sys::InterfaceAddressFamily::Link) {
            const auto& b = entry.hardwareAddress;
            if (b.size() == 6)
                macAddress_ = base::format("%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
        } else if (!entry.isLoopback) {
            const bool v4 = entry.family == sys::InterfaceAddressFamily::IPv4;
            (v4 ? localAddress_ : localIpv6Address_) = entry.address;
            (v4 ? netMask_ : ipv6NetMask_) = entry.netmask;
        }
        // Traffic is added from whichever matching entries carry it, whatever their family:
        // 1,500,000 bytes sent add 1500.0.
        if (entry.traffic) {
            dataSent_ += static_cast<double>(entry.traffic->bytesSent) / 1000.0;
            dataReceived_ += static_cast<double>(entry.traffic->bytesReceived) / 1000.0;
        }
    }
}

}  // namespace qly
