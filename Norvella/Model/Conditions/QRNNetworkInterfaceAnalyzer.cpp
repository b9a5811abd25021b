#include "Norvella/Model/Conditions/QRNNetworkInterfaceAnalyzer.h"

#include "Norvella/Model/Conditions/QRNConditionsGroupDelegate.h"
#include "Norvella/Model/Conditions/QRNInterfaceDataFetcher.h"
#include "Platform/Foundation/Format.h"

namespace qrn {

QRNNetworkInterfaceAnalyzer::QRNNetworkInterfaceAnalyzer()
    : interfaceDataFetcherFactory(std::make_shared<QRNInterfaceDataFetcherFactory>()),
      networkIdentifiers(std::make_shared<QRNNetworkIdentifiers>()) {}

QRNNetworkInterfaceAnalyzer::~QRNNetworkInterfaceAnalyzer() = default;

void QRNNetworkInterfaceAnalyzer::analyzeInterfaces() {
    networkIdentifiers->fetchNetworkIndentifiers();
    wifiFetcher_ =
        interfaceDataFetcherFactory->createInterfaceDataFetcherForInterface(QRNInterfaceDataFetcher::WiFiInterfaceName);
    cellularFetcher_ = interfaceDataFetcherFactory->createInterfaceDataFetcherForInterface(
        QRNInterfaceDataFetcher::CellularInterfaceName);
    wifiDataSentReceived_ = wifiFetcher_ ? wifiFetcher_->dataSent() + wifiFetcher_->dataReceived() : 0;
    cellularDataSentReceived_ = cellularFetcher_ ? cellularFetcher_->dataSent() + cellularFetcher_->dataReceived() : 0;
}

void QRNNetworkInterfaceAnalyzer::insertDataInformationFromFetcher(const QRNInterfaceDataFetcher& fetcher,
                                                                   base::Value& dictionary) const {
    if (fetcher.dataSent() == 0 && fetcher.dataReceived() == 0) return;
    dictionary["data_sent"] = base::format("%.3f", fetcher.dataSent());
    dictionary["data_received"] = base::format("%.3f", fetcher.dataReceived());
}

void QRNNetworkInterfaceAnalyzer::insertBasicInterfaceInformationFromFetcher(const QRNInterfaceDataFetcher& fetcher,
                                                                             base::Value& dictionary) const {
    dictionary["ip"] = QRNConditionsGroupDelegate::stringOrNoneWhenNil(fetcher.localAddress());
    dictionary["netmask"] = QRNConditionsGroupDelegate::stringOrNoneWhenNil(fetcher.netMask());
    if (fetcher.macAddress()) dictionary["mac"] = *fetcher.macAddress();
}

base::Value QRNNetworkInterfaceAnalyzer::interfaceObject(
    const char* type, const std::shared_ptr<QRNInterfaceDataFetcher>& fetcher) const {
    base::Value dictionary = base::Value::object();
    dictionary["type"] = type;
    if (fetcher) insertDataInformationFromFetcher(*fetcher, dictionary);
    if (shouldUsePrivateData) {
        if (fetcher) {
            insertBasicInterfaceInformationFromFetcher(*fetcher, dictionary);
        } else {
            dictionary["ip"] = "none";
            dictionary["netmask"] = "none";
        }
    }
    return dictionary;
}

base::Value QRNNetworkInterfaceAnalyzer::wifiInterfaceDictionaryRepresentation() const {
    base::Value dictionary = interfaceObject("wifi", wifiFetcher_);
    if (!shouldUsePrivateData) return dictionary;
    dictionary["ipv6"] =
        QRNConditionsGroupDelegate::stringOrNoneWhenNil(wifiFetcher_ ? wifiFetcher_->localIpv6Address() : std::nullopt);
    dictionary["netmask-ipv6"] =
        QRNConditionsGroupDelegate::stringOrNoneWhenNil(wifiFetcher_ ? wifiFetcher_->ipv6NetMask() : std::nullopt);
    if (auto medium = mediumDictionaryRepresentation()) dictionary["medium"] = std::move(*medium);
    return dictionary;
}

base::Value QRNNetworkInterfaceAnalyzer::cellularInterfaceDictionaryRepresentation() const {
    return interfaceObject("mobile", cellularFetcher_);
}

std::optional<base::Value> QRNNetworkInterfaceAnalyzer::mediumDictionaryRepresentation() const {
    if (!networkIdentifiers) return std::nullopt;
    const auto& ssid = networkIdentifiers->ssidName();
    const auto& bssid = networkIdentifiers->bssidName();
    if (!ssid && !bssid) return std::nullopt;
    base::Value medium = base::Value::object();
    if (bssid) medium["bssid"] = *bssid;
    if (ssid) medium["ssid"] = *ssid;
    return medium;
}

base::Value QRNNetworkInterfaceAnalyzer::interfaceDictionaryRepresentation() const {
    base::Value dictionary = base::Value::object();
    dictionary["wifi"] = wifiInterfaceDictionaryRepresentation();
    dictionary["mobile"] = cellularInterfaceDictionaryRepresentation();
    return dictionary;
}

QRNNetworkInterfaceAnalyzerFake::QRNNetworkInterfaceAnalyzerFake(base::Value analyzedInterfaceDictionaryRepresentation)
    : analyzed_(std::move(analyzedInterfaceDictionaryRepresentation)) {}

std::shared_ptr<QRNNetworkInterfaceAnalyzer>
QRNNetworkInterfaceAnalyzerFactory::createNetworkInterfaceAnalyzerShouldUsePrivateData(bool privateData) {
    auto analyzer = std::make_shared<QRNNetworkInterfaceAnalyzer>();
    analyzer->shouldUsePrivateData = privateData;
    return analyzer;
}

}  // namespace qrn
