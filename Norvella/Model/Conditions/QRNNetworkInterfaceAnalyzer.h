#pragma once
// One analysis of the Wi-Fi and cellular interfaces: their traffic totals and their JSON form,
// with addresses, the hardware address and the Wi-Fi network's names only when private data may
// be sent. Made anew for every analysis by its factory.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <optional>

namespace qrn {

class QRNInterfaceDataFetcher;
class QRNInterfaceDataFetcherFactory;
class QRNNetworkIdentifiers;

class QRNNetworkInterfaceAnalyzer : public base::Object {
public:
    QRNNetworkInterfaceAnalyzer();
    ~QRNNetworkInterfaceAnalyzer() override;

    bool shouldUsePrivateData = false;

    // Reads the Wi-Fi names and both interfaces now.
    virtual void analyzeInterfaces();
    // {"wifi": <interface>, "mobile": <interface>}
    virtual base::Value interfaceDictionaryRepresentation() const;
    base::Value wifiInterfaceDictionaryRepresentation() const;
    base::Value cellularInterfaceDictionaryRepresentation() const;
    // {"bssid", "ssid"} as far as known; none when nothing is known.
    std::optional<base::Value> mediumDictionaryRepresentation() const;
    // "data_sent" and "data_received" ("%.3f" kilobytes) unless both are 0.
    void insertDataInformationFromFetcher(const QRNInterfaceDataFetcher& fetcher, base::Value& dictionary) const;
    // "ip", "netmask" ("none" when unknown) and "mac" when known.
    void insertBasicInterfaceInformationFromFetcher(const QRNInterfaceDataFetcher& fetcher,
                                                    base::Value& dictionary) const;

    // Kilobytes sent + received.
    virtual double wifiDataSentReceived() const { return wifiDataSentReceived_; }
    virtual double cellularDataSentReceived() const { return cellularDataSentReceived_; }

    const std::shared_ptr<QRNInterfaceDataFetcher>& wifiInterfaceDataFetcher() const { return wifiFetcher_; }
    const std::shared_ptr<QRNInterfaceDataFetcher>& cellularInterfaceDataFetcher() const { return cellularFetcher_; }
    std::shared_ptr<QRNInterfaceDataFetcherFactory> interfaceDataFetcherFactory;
    std::shared_ptr<QRNNetworkIdentifiers> networkIdentifiers;

private:
    base::Value interfaceObject(const char* type, const std::shared_ptr<QRNInterfaceDataFetcher>& fetcher) const;

    std::shared_ptr<QRNInterfaceDataFetcher> wifiFetcher_;
    std::shared_ptr<QRNInterfaceDataFetcher> cellularFetcher_;
    double wifiDataSentReceived_ = 0;
    double cellularDataSentReceived_ = 0;
};

// Answers from a preset interface dictionary; its traffic totals stay 0.
class QRNNetworkInterfaceAnalyzerFake : public QRNNetworkInterfaceAnalyzer {
public:
    // initWithInterfaceDictionaryRepresentation:
    explicit QRNNetworkInterfaceAnalyzerFake(base::Value analyzedInterfaceDictionaryRepresentation);

    void analyzeInterfaces() override { dictionaryRepresentation_ = analyzed_; }
    base::Value interfaceDictionaryRepresentation() const override { return dictionaryRepresentation_; }
    double wifiDataSentReceived() const override { return 0.0; }
    double cellularDataSentReceived() const override { return 0.0; }

    const base::Value& analyzedInterfaceDictionaryRepresentation() const { return analyzed_; }

private:
    base::Value analyzed_;
    base::Value dictionaryRepresentation_ = base::Value::object();
};

class QRNNetworkInterfaceAnalyzerFactory : public base::Object {
public:
    virtual std::shared_ptr<QRNNetworkInterfaceAnalyzer> createNetworkInterfaceAnalyzerShouldUsePrivateData(
        bool privateData);
};

}  // namespace qrn
