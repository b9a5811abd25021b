#include "Norvella/Model/Conditions/QRNNetworkInterfaceConditionGroup.h"

#include "Norvella/Model/Conditions/QRNNetworkInterfaceAnalyzer.h"
#include "Norvella/Utility/QRNWeakTimerFactory.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Services/Reachability.h"

namespace qrn {

QRNNetworkInterfaceConditionGroup::~QRNNetworkInterfaceConditionGroup() {
    if (probeNetworkTimer_) probeNetworkTimer_->invalidate();
}

di::Requirements QRNNetworkInterfaceConditionGroup::injectionRequires() {
    return di::Requirements::inherit<QRNAbstractConditionDataGroup>(
        {di::property("reachability", &QRNNetworkInterfaceConditionGroup::reachability),
         di::property("timerFactory", &QRNNetworkInterfaceConditionGroup::timerFactory),
         di::property("networkInterfaceAnalyzerFactory",
                      &QRNNetworkInterfaceConditionGroup::networkInterfaceAnalyzerFactory)});
}

std::string QRNNetworkInterfaceConditionGroup::stringFromNetworkStatus(int status) {
    switch (status) {
        case sys::ReachableViaWiFi: return "wifi";
        case sys::ReachableViaWWAN: return "mobile";
        default: return "none";
    }
}

std::optional<base::Value> QRNNetworkInterfaceConditionGroup::initialConditionDataWithSettings(
    const std::shared_ptr<QRNPrivateSetting>& settings) {
    std::shared_ptr<sys::Reachability> monitor;
    if (auto injector = di::defaultInjector()) monitor = injector->getObject<sys::Reachability>();
    return initialConditionDataWithSettings(settings, std::make_shared<QRNNetworkInterfaceAnalyzerFactory>(), monitor);
}

std::optional<base::Value> QRNNetworkInterfaceConditionGroup::initialConditionDataWithSettings(
    const std::shared_ptr<QRNPrivateSetting>& settings,
    const std::shared_ptr<QRNNetworkInterfaceAnalyzerFactory>& networkInterfaceAnalyzerFactory,
    const std::shared_ptr<sys::Reachability>& reachability) {
    auto factory = networkInterfaceAnalyzerFactory ? networkInterfaceAnalyzerFactory
                                                   : std::make_shared<QRNNetworkInterfaceAnalyzerFactory>();
    auto analyzer = factory->createNetworkInterfaceAnalyzerShouldUsePrivateData(
        settings && settings->sendPrivateDataInConditions());
    analyzer->analyzeInterfaces();
    base::Value networking = analyzer->interfaceDictionaryRepresentation();
    networking["active-interface"] =
        stringFromNetworkStatus(reachability ? reachability->currentReachabilityStatus() : sys::NotReachable);
    base::Value result = base::Value::object();
    result["networking"] = std::move(networking);
    return result;
}

void QRNNetworkInterfaceConditionGroup::awakeFromInjection() {
    QRNAbstractConditionDataGroup::awakeFromInjection();
    if (reachability) reachability->startNotifier();
    center().addObserver(sharedAs<QRNNetworkInterfaceConditionGroup>(),
                         &QRNNetworkInterfaceConditionGroup::reachabilityDidChange,
                         sys::ReachabilityChangedNotification);
    auto factoryForTimers = timerFactory ? timerFactory : std::make_shared<QRNWeakTimerFactory>();
    probeNetworkTimer_ = factoryForTimers->scheduledRepeatableTimerWithTimeInterval(
        ProbeInterval, shared_from_this(),
        QRNWeakTimerFactory::selector(&QRNNetworkInterfaceConditionGroup::probeNetworkActivity));
}

std::shared_ptr<QRNNetworkInterfaceAnalyzer> QRNNetworkInterfaceConditionGroup::newAnalysis() {
    auto factory = networkInterfaceAnalyzerFactory ? networkInterfaceAnalyzerFactory
                                                   : std::make_shared<QRNNetworkInterfaceAnalyzerFactory>();
    auto analyzer = factory->createNetworkInterfaceAnalyzerShouldUsePrivateData(shouldSendPrivateData());
    if (analyzer) analyzer->analyzeInterfaces();
    return analyzer;
}

void QRNNetworkInterfaceConditionGroup::reachabilityDidChange(const base::Notification& notification) {
    auto analyzer = newAnalysis();
    if (!analyzer) return;
    updateDataSentReceivedBasedOnAnalyzer(*analyzer);
    auto monitor = std::dynamic_pointer_cast<sys::Reachability>(notification.object());
    updateNetworkInterfaceConditionRepresentationBasedOnAnalyzer(*analyzer, monitor.get());
}

void QRNNetworkInterfaceConditionGroup::probeNetworkActivity() {
    auto analyzer = newAnalysis();
    if (!analyzer || !shouldUpdateNetworkConditionBasedOnAnalyzer(*analyzer)) return;
    updateDataSentReceivedBasedOnAnalyzer(*analyzer);
    updateNetworkInterfaceConditionRepresentationBasedOnAnalyzer(*analyzer, nullptr);
}

bool QRNNetworkInterfaceConditionGroup::shouldUpdateNetworkConditionBasedOnAnalyzer(
    const QRNNetworkInterfaceAnalyzer& analyzer) const {
    if (analyzer.wifiDataSentReceived() - wifiDataSentReceived_ > TrafficGrowthThreshold) return true;
    return analyzer.cellularDataSentReceived() - cellularDataSentReceived_ > TrafficGrowthThreshold;
}

void QRNNetworkInterfaceConditionGroup::updateDataSentReceivedBasedOnAnalyzer(
    const QRNNetworkInterfaceAnalyzer& analyzer) {
    wifiDataSentReceived_ = analyzer.wifiDataSentReceived();
    cellularDataSentReceived_ = analyzer.cellularDataSentReceived();
}

void QRNNetworkInterfaceConditionGroup::updateNetworkInterfaceConditionRepresentationBasedOnAnalyzer(
    const QRNNetworkInterfaceAnalyzer& analyzer, const sys::Reachability* monitor) {
    base::Value conditions = analyzer.interfaceDictionaryRepresentation();
    if (monitor) conditions["active-interface"] = stringFromNetworkStatus(monitor->currentReachabilityStatus());
    updateConditionsAndPostNotificationIfNeeded(conditions);
}

}  // namespace qrn
