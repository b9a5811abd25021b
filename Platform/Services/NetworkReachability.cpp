/*
 * Works out from the kernel's routing tables whether a default route leads out of the machine and
 * through which kind of interface, and tells the main thread when the answer changes.
 * currentReachabilityStatus() reads both tables and hands them to statusFromRoutes(), which asks
 * statusOfInterface() about each usable default route. startNotifier() runs watch() on a thread of
 * its own; each event or polling interval there leads to postIfChanged(), which compares a fresh
 * status with the last one. stopNotifier() ends the thread through a pipe. The mutex orders
 * starting and stopping, and the watcher thread does not take it.
 */
#include "Platform/Services/NetworkReachability.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Services/NetworkInterfaces.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace sys {

namespace {

constexpr unsigned RouteUp = 0x0001;      // RTF_UP
constexpr unsigned RouteReject = 0x0200;  // RTF_REJECT

// An unreadable file gives "", which the callers take as a table without routes or an interface
// without a known state.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string field; in >> field;) out.push_back(field);
    return out;
}

// Text that is no hexadecimal number gives 0; for a flags field that means a route that is not up.
unsigned hexValue(const std::string& text) {
    try {
        return static_cast<unsigned>(std::stoul(text, nullptr, 16));
    } catch (...) {
        return 0;
    }
}

// The better of two: Wi-Fi beats cellular, as the platform prefers it.
NetworkStatus better(NetworkStatus a, NetworkStatus b) {
    if (a == ReachableViaWiFi || b == ReachableViaWiFi) return ReachableViaWiFi;
    if (a == ReachableViaWWAN || b == ReachableViaWWAN) return ReachableViaWWAN;
    return NotReachable;
}

}  // namespace

NetworkReachability::NetworkReachability(std::string procNetRoot, std::string sysfsRoot)
    : procNetRoot_(std::move(procNetRoot)), sysfsRoot_(std::move(sysfsRoot)) {}

NetworkReachability::~NetworkReachability() {
    stopAtExit_.reset();  // waits for an exit that is stopping the watcher right now
    stopNotifier();
}

std::shared_ptr<NetworkReachability> NetworkReachability::reachabilityForInternetConnection() {
    return std::make_shared<NetworkReachability>();
}

// Takes texts and a function instead of files, so it can be run on any tables. Every usable
// default route is looked at and the best kind wins: one over cellular and one over Wi-Fi give
// Wi-Fi, whatever their metrics.
NetworkStatus NetworkReachability::statusFromRoutes(const std::string& ipv4Routes, const std::string& ipv6Routes,
                                                    const std::function<NetworkStatus(const std::string&)>& kindOf) {
    NetworkStatus status = NotReachable;
    std::istringstream v4(ipv4Routes);
    std::string line;
    std::getline(v4, line);  // the header
    while (std::getline(v4, line)) {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
        auto f = fields(line);
        // Fields up to the mask, at index 7, are read below, so a shorter line is skipped.
        if (f.size() < 8 || f[0] == "lo") continue;
        // A default route has destination and mask both 00000000. The local network's line, such
        // as 0001A8C0 with mask 00FFFFFF, is passed over.
        if (hexValue(f[1]) != 0 || hexValue(f[7]) != 0) continue;
        const unsigned flags = hexValue(f[3]);
        // Flags 0003 (up, through a gateway) pass; 0201 is up but rejects its traffic, so it leads
        // nowhere.
        if (!(flags & RouteUp) || (flags & RouteReject)) continue;
        status = better(status, kindOf(f[0]));
    }
    std::istringstream v6(ipv6Routes);
    while (std::getline(v6, line)) {
        // destination, its prefix length, source, its prefix length, next hop, metric, references,
        // use, flags, interface
        auto f = fields(line);
        if (f.size() < 10 || f[9] == "lo") continue;
        // The IPv6 default is 32 zero digits with prefix length 00. The digits are compared as
        // text because 128 bits do not fit hexValue().
        if (f[0] != std::string(32, '0') || hexValue(f[1]) != 0) continue;
        const unsigned flags = hexValue(f[8]);
        if (!(flags & RouteUp) || (flags & RouteReject)) continue;
        status = better(status, kindOf(f[9]));
    }
    return status;
}

NetworkStatus NetworkReachability::statusOfInterface(const std::string& name) const {
    std::string state = readFile(sysfsRoot_ + "/" + name + "/operstate");
    while (!state.empty() && (state.back() == '\n' || state.back() == ' ')) state.pop_back();
    // Only states that clearly mean "no link" count against the interface. "unknown", which some
    // drivers report while working, and a missing file pass as up.
    if (state == "down" || state == "lowerlayerdown" || state == "notpresent") return NotReachable;
    return SystemNetworkInterfaceProvider::isWWAN(sysfsRoot_, name) ? ReachableViaWWAN : ReachableViaWiFi;
}

NetworkStatus NetworkReachability::currentReachabilityStatus() const {
    return statusFromRoutes(readFile(procNetRoot_ + "/route"), readFile(procNetRoot_ + "/ipv6_route"),
                            [this](const std::string& name) { return statusOfInterface(name); });
}

bool NetworkReachability::startNotifier() {
    std::lock_guard lock(mutex_);
    // A running notifier is left as it is, and the call still counts as a success.
    if (running_.load()) return true;
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) return false;
    int netlink = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (netlink >= 0) {
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups =
            RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
        if (::bind(netlink, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(netlink);
            // Without a bound socket, -1 makes watch() fall back to polling; starting does not
            // fail for it.
            netlink = -1;
        }
    }
    // Read after the socket is bound, so a change that comes after this reading still raises an
    // event, and before the thread starts, which from then on is the one to touch lastStatus_.
    lastStatus_ = currentReachabilityStatus();
    wakeWriteEnd_ = wake[1];
    running_.store(true);
    thread_ = std::thread([this, netlink, readEnd = wake[0]] {
        base::useCLocaleOnCurrentThread();
        base::useAlternateSignalStackOnCurrentThread();
        watch(netlink, readEnd);
    });
    if (!stopAtExit_)
        stopAtExit_ = std::make_unique<base::ExitStep>(base::ExitStage::Signal, [this] { stopNotifier(); });
    return true;
}

void NetworkReachability::stopNotifier() {
    std::lock_guard lock(mutex_);
    if (!running_.load()) return;
    // Cleared before the byte is written, so that the woken watcher sees it. The join under the
    // mutex cannot deadlock, as the watcher does not lock it; the write end is closed once the
    // thread is gone.
    running_.store(false);
    const char byte = 0;
    [[maybe_unused]] auto written = ::write(wakeWriteEnd_, &byte, 1);
    if (thread_.joinable()) thread_.join();
    ::close(wakeWriteEnd_);
    wakeWriteEnd_ = -1;
}

void NetworkReachability::watch(int netlinkSocket, int wakeReadEnd) {
    std::vector<char> buffer(8192);
    while (running_.load()) {
        pollfd waits[2] = {{wakeReadEnd, POLLIN, 0}, {netlinkSocket, POLLIN, 0}};
        const int count = netlinkSocket >= 0 ? 2 : 1;
        // With netlink it sleeps until an event or the wake byte comes; without it, it returns
        // after 2000 ms to look at the tables again.
        const int ready = ::poll(waits, count, netlinkSocket >= 0 ? -1 : PollingIntervalMilliseconds);
        if (!running_.load() || (waits[0].revents & POLLIN)) break;
        if (ready > 0 && count == 2 && (waits[1].revents & POLLIN)) {
            // The events only say that something changed; the tables say what.
            [[maybe_unused]] auto read = ::recv(netlinkSocket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        }
        postIfChanged();
    }
    // The watcher owns the socket and the pipe's read end and closes them itself.
    if (netlinkSocket >= 0) ::close(netlinkSocket);
    ::close(wakeReadEnd);
}

void NetworkReachability::postIfChanged() {
    const NetworkStatus status = currentReachabilityStatus();
    if (status == lastStatus_) return;
    lastStatus_ = status;
    // A weak pointer, so a post waiting for the main thread does not keep the monitor alive; if it
    // is gone by then, nothing is posted.
    std::weak_ptr<base::Object> weak = weak_from_this();
    base::performOnMainThread([weak] {
        if (auto self = weak.lock())
            base::NotificationCenter::defaultCenter().post(ReachabilityChangedNotification, self);
    });
}

}  // namespace sys
