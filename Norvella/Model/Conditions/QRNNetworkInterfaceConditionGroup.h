#pragma once
// Networking conditions ("networking"): the Wi-Fi and cellular interfaces and which of them the
// route to the Internet uses. While live, the group reports every reachability change and, probing
// every 1.0 s, traffic growth of more than 100 kilobytes on either interface since its last report.

#include "Norvella/Model/Conditions/QRNAbstractConditionDataGroup.h"

namespace base {
class Timer;
}

namespace sys {
class Reachability;
}

namespace qrn {

class QRNNetworkInterfaceAnalyzer;
class QRNNetworkInterfaceAnalyzerFactory;
class QRNWeakTimerFactory;

class QRNNetworkInterfaceConditionGroup : public QRNAbstractConditionDataGroup {
public:
    static constexpr double ProbeInterval = 1.0;
    // Kilobytes.
    static constexpr double TrafficGrowthThreshold = 100.0;

    ~QRNNetworkInterfaceConditionGroup() override;

    static di::Requirements injectionRequires();
    // With a new analyzer factory and the default injector's reachability monitor.
    static std::optional<base::Value> initialConditionDataWithSettings(
        const std::shared_ptr<QRNPrivateSetting>& settings);
    static std::optional<base::Value> initialConditionDataWithSettings(
        const std::shared_ptr<QRNPrivateSetting>& settings,
        const std::shared_ptr<QRNNetworkInterfaceAnalyzerFactory>& networkInterfaceAnalyzerFactory,
        const std::shared_ptr<sys::Reachability>& reachability);
    // 1 "wifi", 2 "mobile", anything else "none".
    static std::string stringFromNetworkStatus(int status);

    std::string groupName() const override { return "networking"; }
    void awakeFromInjection() override;

    void reachabilityDidChange(const base::Notification& notification);
    void probeNetworkActivity();
    bool shouldUpdateNetworkConditionBasedOnAnalyzer(const QRNNetworkInterfaceAnalyzer& analyzer) const;
    void updateDataSentReceivedBasedOnAnalyzer(const QRNNetworkInterfaceAnalyzer& analyzer);
    void updateNetworkInterfaceConditionRepresentationBasedOnAnalyzer(const QRNNetworkInterfaceAnalyzer& analyzer,
                                                                      const sys::Reachability* reachability);

    std::shared_ptr<sys::Reachability> reachability;
    std::shared_ptr<QRNWeakTimerFactory> timerFactory;
    std::shared_ptr<QRNNetworkInterfaceAnalyzerFactory> networkInterfaceAnalyzerFactory;

    const std::shared_ptr<base::Timer>& probeNetworkTimer() const { return probeNetworkTimer_; }
    double wifiDataSentReceived() const { return wifiDataSentReceived_; }
    double cellularDataSentReceived() const { return cellularDataSentReceived_; }

private:
    std::shared_ptr<QRNNetworkInterfaceAnalyzer> newAnalysis();

    std::shared_ptr<base::Timer> probeNetworkTimer_;
    double wifiDataSentReceived_ = 0;
    double cellularDataSentReceived_ = 0;
};

}  // namespace qrn
