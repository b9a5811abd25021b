/*
 * Finds the name and base station of the network a wireless interface is joined to, using two
 * wireless-extensions ioctls on a short-lived socket. Either answer alone is enough for a result.
 * The fake gives one configured network to every interface in its list, and both kinds sit behind
 * a replaceable process-wide provider.
 */
#include "Platform/Services/WiFi.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Services/NetworkInterfaces.h"
#include "Platform/Services/ProviderSlot.h"

#include <linux/wireless.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace sys {

namespace {

ProviderSlot<WiFiProvider>& wiFiSlot() {
    static auto& slot = *new ProviderSlot<WiFiProvider>([] { return std::make_shared<SystemWiFiProvider>(); });
    return slot;
}

// Owns the descriptor that the ioctls need as a handle, and closes it on every return path. No
// traffic is sent through it.
class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::vector<std::string> SystemWiFiProvider::supportedInterfaces() {
    return SystemNetworkInterfaceProvider(root_).wirelessInterfaces();
}

std::optional<WiFiNetwork> SystemWiFiProvider::currentNetwork(const std::string& interfaceName) {
    // IFNAMSIZ counts the terminating zero, so a name has at most IFNAMSIZ - 1 characters. The
    // copies below leave out the terminator and rely on the zeroed request for it.
    if (interfaceName.empty() || interfaceName.size() >= IFNAMSIZ) return std::nullopt;
    Socket socket;
    if (socket.fd() < 0) return std::nullopt;

    WiFiNetwork network;
    char essid[IW_ESSID_MAX_SIZE + 1] = {};
    iwreq request{};
    std::memcpy(request.ifr_name, interfaceName.data(), interfaceName.size());
    request.u.essid.pointer = essid;
    request.u.essid.length = IW_ESSID_MAX_SIZE;
    if (::ioctl(socket.fd(), SIOCGIWESSID, &request) == 0) {
        // The kernel writes the actual length back into the request; the clamp keeps the read
        // within the buffer. The string is built by length because an SSID may contain zero bytes.
        size_t length = std::min<size_t>(request.u.essid.length, IW_ESSID_MAX_SIZE);
        if (length > 0) network.ssid = std::string(essid, length);
    }

    // A fresh request, because the first answer was written into the same union that holds the
    // address.
    iwreq apRequest{};
    std::memcpy(apRequest.ifr_name, interfaceName.data(), interfaceName.size());
    if (::ioctl(socket.fd(), SIOCGIWAP, &apRequest) == 0) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(apRequest.u.ap_addr.sa_data);
        // An address of six zero bytes means that there is no access point, so bssid stays empty.
        bool any = std::any_of(bytes, bytes + 6, [](unsigned char b) { return b != 0; });
        if (any)
            network.bssid = base::format("%02x:%02x:%02x:%02x:%02x:%02x", bytes[0], bytes[1], bytes[2], bytes[3],
                                         bytes[4], bytes[5]);
    }
    if (!network.ssid && !network.bssid) return std::nullopt;
    return network;
}

std::vector<std::string> FakeWiFiProvider::supportedInterfaces() {
    std::lock_guard lock(mutex_);
    return interfaces_;
}

std::optional<WiFiNetwork> FakeWiFiProvider::currentNetwork(const std::string& interfaceName) {
    std::lock_guard lock(mutex_);
    // An interface that is not in the list has no network, even when one is set.
    if (std::find(interfaces_.begin(), interfaces_.end(), interfaceName) == interfaces_.end()) return std::nullopt;
    return network_;
}

void FakeWiFiProvider::setInterfaces(std::vector<std::string> names) {
    std::lock_guard lock(mutex_);
    interfaces_ = std::move(names);
}

void FakeWiFiProvider::setNetwork(std::optional<WiFiNetwork> network) {
    std::lock_guard lock(mutex_);
    network_ = std::move(network);
}

std::shared_ptr<WiFiProvider> wifiProvider() { return wiFiSlot().get(); }
void setWiFiProvider(std::shared_ptr<WiFiProvider> provider) { wiFiSlot().set(std::move(provider)); }

}  // namespace sys
