#pragma once
// Networking conditions ("networking"): the Wi-Fi and cellular interfaces (addresses only when
// private data may be sent), the joined Wi-Fi network and which interface carries the traffic.
// While the group lives it records on every change of the probe host's reachability and, probing
// every 1.0 s, whenever more than 100.0 thousand bytes have passed on either interface since its
// last recording. Main thread only.

#include "Platform/Foundation/NotificationCenter.h"
#include "Quillory/Shared/Model/Conditions/QLYAbstractConditionDataGroup.h"

#include <functional>
#include <memory>
#include <string>

namespace base {
class Timer;
}
namespace sys {
class Reachability;
}

namespace qly {

class QLYInterfaceDataFetcher;

class QLYNetworkInterfaceConditionGroup : public QLYAbstractConditionDataGroup {
    // Only make() builds one: it starts observing once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    static constexpr double ProbeInterval = 1.0;
    // Thousands of bytes.
    static constexpr double TrafficThreshold = 100.0;
    // The well-known public web host whose reachability is watched. The platform's monitor answers
    // for the route to the Internet, which every such host shares, so no traffic goes to it.
    static constexpr const char* ProbeHost = "www.example.com";

    using ReachabilityMaker = std::function<std::shared_ptr<sys::Reachability>(const std::string& host)>;
    // The maker of the probe host's monitors (the machine's own monitor unless a test sets another;
    // an empty maker restores it).
    static void setReachabilityMaker(ReachabilityMaker maker);
    static std::shared_ptr<sys::Reachability> reachabilityWithHostName(const std::string& host);

    static std::shared_ptr<QLYNetworkInterfaceConditionGroup> make(bool shouldSendPrivateData);
    QLYNetworkInterfaceConditionGroup(Private, bool shouldSendPrivateData)
        : QLYAbstractConditionDataGroup(shouldSendPrivateData) {}
    ~QLYNetworkInterfaceConditionGroup() override;

    // 1 "wifi", 2 "wwan", anything else "none".
    static std::string stringFromNetworkStatus(int status);
    static base::Value wifiDataWithIp(const QLYInterfaceDataFetcher& fetcher, bool retrievePrivateData);
    static base::Value wwamDataWithIp(const QLYInterfaceDataFetcher& fetcher, bool retrievePrivateData);
    // {"networking": the networking conditions of this moment}.
    static std::optional<base::Value> initialConditionData();

    void reachabilityDidChange(const base::Notification& notification);
    void probeNetworkActivity();
    // {"interfaces": {"wifi", "wwan"}, "active-interface" (only with a monitor)}; keeps the totals.
    base::Value getNetworkDataFromReachability(const sys::Reachability* reachability);
    // {"networking": the recorded conditions}; none before the first recording.
    std::optional<base::Value> dictionaryRepresentation() const override;

    const std::shared_ptr<sys::Reachability>& reachability() const { return reachability_; }
    double wifiDataSentReceived() const { return wifiDataSentReceived_; }
    double cellularDataSentReceived() const { return cellularDataSentReceived_; }

private:
    std::shared_ptr<sys::Reachability> reachability_;
    std::shared_ptr<base::Timer> probeTimer_;
    double wifiDataSentReceived_ = 0;
    double cellularDataSentReceived_ = 0;
};

}  // namespace qly
