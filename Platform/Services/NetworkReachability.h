#pragma once
// The machine's own network-reachability monitor for the general Internet route: reachable when
// the routing tables hold a default route (IPv4 or IPv6) through an interface that is not down;
// through a wireless-WAN interface that is "cellular", through any other (Wi-Fi or wired) "Wi-Fi".
// Its notifier follows the kernel's routing and link events (netlink), or polls the tables every
// 2 s where netlink cannot be opened, and posts ReachabilityChangedNotification on the main thread
// whenever the status changes.

#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Services/Reachability.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace sys {

class NetworkReachability : public Reachability {
public:
    static constexpr int PollingIntervalMilliseconds = 2000;

    // The folders are the system's unless a test gives others.
    explicit NetworkReachability(std::string procNetRoot = "/proc/net", std::string sysfsRoot = "/sys/class/net");
    ~NetworkReachability() override;
    // reachabilityForInternetConnection
    static std::shared_ptr<NetworkReachability> reachabilityForInternetConnection();

    // Read from the tables at every call.
    NetworkStatus currentReachabilityStatus() const override;
    // Nothing here brings links up on demand: traffic never waits for a connection to be made.
    bool connectionRequired() const override { return false; }
    // Idempotent; false when no notifier thread could be started.
    bool startNotifier() override;
    void stopNotifier() override;
    bool isNotifierStarted() const { return running_.load(); }

    // The status of the two tables' texts (/proc/net/route, /proc/net/ipv6_route), asking
    // `kindOf` for the status an interface gives (NotReachable for one that is down).
    static NetworkStatus statusFromRoutes(const std::string& ipv4Routes, const std::string& ipv6Routes,
                                          const std::function<NetworkStatus(const std::string&)>& kindOf);

private:
    NetworkStatus statusOfInterface(const std::string& name) const;
    void watch(int netlinkSocket, int wakeReadEnd);
    void postIfChanged();

    std::string procNetRoot_;
    std::string sysfsRoot_;
    std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    int wakeWriteEnd_ = -1;
    NetworkStatus lastStatus_ = NotReachable;
    // The watcher stops at process exit too, with the other platform threads.
    std::unique_ptr<base::ExitStep> stopAtExit_;
};

}  // namespace sys
