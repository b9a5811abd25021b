#pragma once
// One reading of a network interface by its device name: "en0" stands for the machine's first
// Wi-Fi interface and "pdp_ip0" for its first cellular one; any other name is the interface of that
// name. Addresses and masks are texts or none; the traffic counters are in thousands of bytes.

#include "Platform/Foundation/Object.h"

#include <optional>
#include <string>

namespace qly {

class QLYInterfaceDataFetcher : public base::Object {
public:
    static constexpr const char* WiFiInterfaceName = "en0";
    static constexpr const char* CellularInterfaceName = "pdp_ip0";

    // initWithInterfaceName: — reads the interface now.
    explicit QLYInterfaceDataFetcher(const std::string& interfaceName);

    const std::optional<std::string>& localAddress() const { return localAddress_; }
    const std::optional<std::string>& netMask() const { return netMask_; }
    const std::optional<std::string>& localIpv6Address() const { return localIpv6Address_; }
    const std::optional<std::string>& ipv6NetMask() const { return ipv6NetMask_; }
    // Six upper-case two-digit hex numbers joined by colons; none without a six-byte address.
    const std::optional<std::string>& macAddress() const { return macAddress_; }
    double dataSent() const { return dataSent_; }
    double dataReceived() const { return dataReceived_; }

private:
    std::optional<std::string> localAddress_;
    std::optional<std::string> netMask_;
    std::optional<std::string> localIpv6Address_;
    std::optional<std::string> ipv6NetMask_;
    std::optional<std::string> macAddress_;
    double dataSent_ = 0;
    double dataReceived_ = 0;
};

}  // namespace qly
