#pragma once
// One network interface, read once when the fetcher is made: its IPv4 and IPv6 addresses and
// netmasks, its hardware address and its traffic in kilobytes. The names the SDK asks for stand
// for kinds of interface: "en0" is the machine's first wireless interface and "pdp_ip0" its first
// wireless-WAN (cellular) interface; without such an interface the fetcher finds nothing.

#include "Platform/Foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNInterfaceDataFetcher : public base::Object {
public:
    static constexpr const char* WiFiInterfaceName = "en0";
    static constexpr const char* CellularInterfaceName = "pdp_ip0";

    // initWithInterfaceName:
    explicit QRNInterfaceDataFetcher(std::string interfaceName);

    // The machine's interface that a name stands for; none when it has no such interface.
    static std::optional<std::string> systemInterfaceName(const std::string& interfaceName);

    const std::string& interfaceName() const { return interfaceName_; }
    const std::optional<std::string>& localAddress() const { return localAddress_; }
    const std::optional<std::string>& netMask() const { return netMask_; }
    const std::optional<std::string>& localIpv6Address() const { return localIpv6Address_; }
    const std::optional<std::string>& ipv6NetMask() const { return ipv6NetMask_; }
    // Six two-digit upper-case hex numbers joined by colons; none unless the interface has a
    // six-byte hardware address.
    const std::optional<std::string>& macAddress() const { return macAddress_; }
    // Kilobytes (bytes / 1000).
    double dataSent() const { return dataSent_; }
    double dataReceived() const { return dataReceived_; }

private:
    std::string interfaceName_;
    std::optional<std::string> localAddress_;
    std::optional<std::string> netMask_;
    std::optional<std::string> localIpv6Address_;
    std::optional<std::string> ipv6NetMask_;
    std::optional<std::string> macAddress_;
    double dataSent_ = 0;
    double dataReceived_ = 0;
};

class QRNInterfaceDataFetcherFactory : public base::Object {
public:
    virtual std::shared_ptr<QRNInterfaceDataFetcher> createInterfaceDataFetcherForInterface(const std::string& name);
};

// The Wi-Fi network the machine is joined to.
class QRNNetworkIdentifiers : public base::Object {
public:
    void fetchNetworkIndentifiers();
    const std::optional<std::string>& ssidName() const { return ssidName_; }
    const std::optional<std::string>& bssidName() const { return bssidName_; }

private:
    std::optional<std::string> ssidName_;
    std::optional<std::string> bssidName_;
};

}  // namespace qrn
