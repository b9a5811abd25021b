#pragma once
// The Wi-Fi network the machine is joined to: its name (SSID) and its base station's identifier
// (BSSID). The machine's own provider lists the wireless interfaces of /sys/class/net and asks
// each through the wireless-extensions ioctls; a machine without Wi-Fi answers no interfaces.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sys {

struct WiFiNetwork {
    std::optional<std::string> ssid;
    // Six two-digit lower-case hex numbers joined by colons.
    std::optional<std::string> bssid;

    bool operator==(const WiFiNetwork&) const = default;
};

class WiFiProvider {
public:
    virtual ~WiFiProvider() = default;
    // The Wi-Fi interfaces the machine has, sorted by name.
    virtual std::vector<std::string> supportedInterfaces() = 0;
    // None when the interface is not joined to a network (or cannot be asked).
    virtual std::optional<WiFiNetwork> currentNetwork(const std::string& interfaceName) = 0;
};

class SystemWiFiProvider : public WiFiProvider {
public:
    explicit SystemWiFiProvider(std::string sysfsRoot = "/sys/class/net") : root_(std::move(sysfsRoot)) {}
    std::vector<std::string> supportedInterfaces() override;
    std::optional<WiFiNetwork> currentNetwork(const std::string& interfaceName) override;

private:
    std::string root_;
};

class FakeWiFiProvider : public WiFiProvider {
public:
    std::vector<std::string> supportedInterfaces() override;
    std::optional<WiFiNetwork> currentNetwork(const std::string& interfaceName) override;
    void setInterfaces(std::vector<std::string> names);
    // The network of every interface the fake has.
    void setNetwork(std::optional<WiFiNetwork> network);

private:
    std::mutex mutex_;
    std::vector<std::string> interfaces_;
    std::optional<WiFiNetwork> network_;
};

std::shared_ptr<WiFiProvider> wifiProvider();
void setWiFiProvider(std::shared_ptr<WiFiProvider> provider);

}  // namespace sys
