/*
 * Builds the dictionary of Wi-Fi and cellular conditions and records it again when the network
 * changes. make() gives a group two triggers: a reachability notification, and a repeating timer
 * that compares the traffic counters with the totals kept at the last recording. Both lead to
 * getNetworkDataFromReachability(), which stores fresh totals, and its result goes to the base
 * class's check. initialConditionData() builds the same shape without a group, so it keeps no
 * totals. The monitor's maker is process-wide state behind a mutex.
 */
#include "Quillory/Shared/Model/Conditions/QLYNetworkInterfaceConditionGroup.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Services/NetworkReachability.h"
#include "Platform/Services/WiFi.h"
#include "Quillory/Shared/Model/Conditions/QLYInterfaceDataFetcher.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Services/Condition/QLYConditionHandler.h"

#include <mutex>

namespace qly {

namespace {

// A function-local static is built on first use, so the lock is ready even for a caller that runs
// during static initialisation.
std::mutex& qlyReachabilityMakerMutex() {
    static std::mutex mutex;
    return mutex;
}

// Starts out empty, which reachabilityWithHostName() takes as the request for the platform
// monitor. Hold the mutex above while reading or writing through the returned reference.
QLYNetworkInterfaceConditionGroup::ReachabilityMaker& qlyReachabilityMaker() {
    static QLYNetworkInterfaceConditionGroup::ReachabilityMaker maker;
    return maker;
}

// "data_received" and "data_sent" unless both counters are 0.
void qlyAddTraffic(const QLYInterfaceDataFetcher& fetcher, base::Value& entry) {
    // One non-zero counter is enough to write both: 0 received and 12.5 sent give "0.000" and
    // "12.500".
    if (fetcher.dataReceived() == 0 && fetcher.dataSent() == 0) return;
    entry["data_received"] = base::format("%.3f", fetcher.dataReceived());
    entry["data_sent"] = base::format("%.3f", fetcher.dataSent());
}

std::optional<base::Value> qlyJoinedWiFiNetwork() {
    auto wifi = sys::wifiProvider();
    const auto interfaces = wifi->supportedInterfaces();
    // front() on an empty list is undefined, so this test has to come before the lookup, which
    // asks about the first interface only.
    if (interfaces.empty()) return std::nullopt;
    const auto network = wifi->currentNetwork(interfaces.front());
    if (!network) return std::nullopt;
    base::Value medium = base::Value::object();
    if (network->ssid) medium["ssid"] = *network->ssid;
    if (network->bssid) medium["bssid"] = *network->bssid;
    // A network with neither name yields nothing, so the Wi-Fi entry never gets an empty "medium".
    if (medium.empty()) return std::nullopt;
    return medium;
}

double qlyTrafficTotal(const QLYInterfaceDataFetcher& fetcher) { return fetcher.dataReceived() + fetcher.dataSent(); }

base::Value qlyNetworkingConditions(const QLYInterfaceDataFetcher& wifi, const QLYInterfaceDataFetcher& cellular,
                                    bool privateData) {
    return base::Value{{"interfaces",
                        {{"wifi", QLYNetworkInterfaceConditionGroup::wifiDataWithIp(wifi, privateData)},
                         {"wwan", QLYNetworkInterfaceConditionGroup::wwamDataWithIp(cellular, privateData)}}}};
}

}  // namespace

// Affects later calls only; a group that already exists keeps the monitor it got in make().
void QLYNetworkInterfaceConditionGroup::setReachabilityMaker(ReachabilityMaker maker) {
    base::assertMainThread();
    std::lock_guard lock(qlyReachabilityMakerMutex());
    qlyReachabilityMaker() = std::move(maker);
}

std::shared_ptr<sys::Reachability> QLYNetworkInterfaceConditionGroup::reachabilityWithHostName(
    const std::string& host) {
    base::assertMainThread();
    ReachabilityMaker maker;
    {
        // The maker is copied under the lock and called after its release. The mutex is not
        // recursive, so a maker that called setReachabilityMaker() while it was held would
        // deadlock.
        std::lock_guard lock(qlyReachabilityMakerMutex());
        maker = qlyReachabilityMaker();
    }
    // A maker may return null; make() and initialConditionData() both test for that. The default
    // monitor below takes no host.
    if (maker) return maker(host);
    return std::make_shared<sys::NetworkReachability>();
}

std::string QLYNetworkInterfaceConditionGroup::stringFromNetworkStatus(int status) {
    base::assertMainThread();
    switch (status) {
        case 1: return "wifi";
        case 2: return "wwan";
        default: return "none";
    }
}

base::Value QLYNetworkInterfaceConditionGroup::wifiDataWithIp(const QLYInterfaceDataFetcher& fetcher,
                                                              bool retrievePrivateData) {
    base::assertMainThread();
    base::Value entry = base::Value::object();
    qlyAddTraffic(fetcher, entry);
    entry["type"] = "wifi";
    // The privacy gate: without permission the entry ends here with its type and any traffic
    // figures. Addresses, the hardware address and the joined network's names must stay below this
    // line.
    if (!retrievePrivateData) return entry;
    entry["ip"] = QLYConditionHandler::stringOrNoneWhenNil(fetcher.localAddress());
    entry["netmask"] = QLYConditionHandler::stringOrNoneWhenNil(fetcher.netMask());
    entry["ipv6"] = QLYConditionHandler::stringOrNoneWhenNil(fetcher.localIpv6Address());
    entry["netmask-ipv6"] = QLYConditionHandler::stringOrNoneWhenNil(fetcher.ipv6NetMask());
    // A missing hardware address leaves the key out, whereas the four addresses above always get
    // an entry through stringOrNoneWhenNil().
    if (fetcher.macAddress()) entry["mac"] = *fetcher.macAddress();
    if (auto medium = qlyJoinedWiFiNetwork()) entry["medium"] = std::move(*medium);
    return entry;
}

// Same order and same privacy gate as wifiDataWithIp(), but with no IPv6 pair and no "medium".
base::Value QLYNetworkInterfaceConditionGroup::wwamDataWithIp(const QLYInterfaceDataFetcher& fetcher,
                                                              bool retrievePrivateData) {
    base::assertMainThread();
    base::Value entry = base::Value::object();
    qlyAddTraffic(fetcher, entry);
    entry["type"] = "wwan";
    if (!retrievePrivateData) return entry;
    entry["ip"] = QLYConditionHandler::stringOrNoneWhenNil(fetcher.localAddress());
    entry["netmask"] = QLYConditionHandler::stringOrNoneWhenNil(fetcher.netMask());
    if (fetcher.macAddress()) entry["mac"] = *fetcher.macAddress();
    return entry;
}

std::optional<base::Value> QLYNetworkInterfaceConditionGroup::initialConditionData() {
    base::assertMainThread();
    const QLYInterfaceDataFetcher wifi(QLYInterfaceDataFetcher::WiFiInterfaceName);
    const QLYInterfaceDataFetcher cellular(QLYInterfaceDataFetcher::CellularInterfaceName);
    // With no group to ask, the privacy choice is read from the settings at the moment of the
    // call; a live group uses its own shouldSendPrivateData().
    base::Value networking = qlyNetworkingConditions(wifi, cellular, QLYSettings::sendPrivateDataInConditions());
    // This monitor answers one status query and is released at the end of the statement; its
    // notifier is never started.
    if (auto monitor = reachabilityWithHostName(ProbeHost))
        networking["active-interface"] = stringFromNetworkStatus(monitor->currentReachabilityStatus());
    return base::Value{{"networking", networking}};
}

std::shared_ptr<QLYNetworkInterfaceConditionGroup> QLYNetworkInterfaceConditionGroup::make(bool shouldSendPrivateData) {
    auto group = std::make_shared<QLYNetworkInterfaceConditionGroup>(Private{}, shouldSendPrivateData);
    group->reachability_ = reachabilityWithHostName(ProbeHost);
    // The observer captures the group weakly. A strong capture would keep the group alive through
    // its own registration, and the destructor that removes the observer would not run.
    std::weak_ptr<QLYNetworkInterfaceConditionGroup> weak = group;
    // Without a monitor the group still works, driven by the timer alone.
    if (group->reachability_) {
        group->reachability_->startNotifier();
        base::NotificationCenter::defaultCenter().addObserver(
            group,
            [weak](const base::Notification& notification) {
                if (auto self = weak.lock()) self->reachabilityDidChange(notification);
            },
            sys::ReachabilityChangedNotification, group->reachability_);
    }
    // The timer holds the group weakly, so dropping the group also ends the probe.
    group->probeTimer_ = base::Timer::scheduledWithWeakTarget(
        ProbeInterval, true, group,
        [](QLYNetworkInterfaceConditionGroup& self, base::Timer&) { self.probeNetworkActivity(); });
    return group;
}

// By now the weak pointer held by the observer has expired, so a notification that still arrives
// finds no group and does nothing.
QLYNetworkInterfaceConditionGroup::~QLYNetworkInterfaceConditionGroup() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    if (probeTimer_) probeTimer_->invalidate();
    if (reachability_) reachability_->stopNotifier();
}

base::Value QLYNetworkInterfaceConditionGroup::getNetworkDataFromReachability(const sys::Reachability* reachability) {
    base::assertMainThread();
    const QLYInterfaceDataFetcher wifi(QLYInterfaceDataFetcher::WiFiInterfaceName);
    // The total comes from the same fetcher that fills the entry below, so the baseline for the
    // next probe matches the figures handed on.
    wifiDataSentReceived_ = qlyTrafficTotal(wifi);
    const QLYInterfaceDataFetcher cellular(QLYInterfaceDataFetcher::CellularInterfaceName);
    cellularDataSentReceived_ = qlyTrafficTotal(cellular);
    base::Value networking = qlyNetworkingConditions(wifi, cellular, shouldSendPrivateData());
    // Timer recordings pass null here and so carry no "active-interface".
    if (reachability)
        networking["active-interface"] = stringFromNetworkStatus(reachability->currentReachabilityStatus());
    return networking;
}

void QLYNetworkInterfaceConditionGroup::reachabilityDidChange(const base::Notification& notification) {
    base::assertMainThread();
    // Gives null when the notification has no object or one of another kind; the conditions are
    // then built without "active-interface".
    auto monitor = std::dynamic_pointer_cast<sys::Reachability>(notification.object());
    checkIfShouldPostNotificationAfterConditionsUpdate(getNetworkDataFromReachability(monitor.get()));
}

// Totals start at 0, so the first probe measures the whole counters. Below the threshold the
// baseline stays put and slow traffic adds up: from a baseline of 250, a reading of 310 does
// nothing, but 370 is 120 more and records, moving the baseline to the newly read total.
void QLYNetworkInterfaceConditionGroup::probeNetworkActivity() {
    base::assertMainThread();
    const double wifi = qlyTrafficTotal(QLYInterfaceDataFetcher(QLYInterfaceDataFetcher::WiFiInterfaceName));
    const double cellular = qlyTrafficTotal(QLYInterfaceDataFetcher(QLYInterfaceDataFetcher::CellularInterfaceName));
    if (wifi - wifiDataSentReceived_ > TrafficThreshold || cellular - cellularDataSentReceived_ > TrafficThreshold)
        checkIfShouldPostNotificationAfterConditionsUpdate(getNetworkDataFromReachability(nullptr));
}

std::optional<base::Value> QLYNetworkInterfaceConditionGroup::dictionaryRepresentation() const {
    base::assertMainThread();
    if (conditionsDictionary().empty()) return std::nullopt;
    return base::Value{{"networking", conditionsDictionary()}};
}

}  // namespace qly
