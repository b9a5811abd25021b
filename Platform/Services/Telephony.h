#pragma once
// The cellular radio: the subscriber's carrier and the radio access technology in use. Absent by
// default: this machine has no cellular service, so the machine's own provider says it is not
// available and knows nothing. A fake stands in for one in tests.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace sys {

// Posted on the default centre when the technology in use changes; the new technology text (such
// as "CTRadioAccessTechnologyLTE") is in the user info under RadioAccessTechnologyKey, absent
// when there is none.
inline constexpr const char* RadioAccessTechnologyDidChangeNotification =
    "CTRadioAccessTechnologyDidChangeNotification";
inline constexpr const char* RadioAccessTechnologyKey = "radioAccessTechnology";

class TelephonyProvider {
public:
    virtual ~TelephonyProvider() = default;
    virtual bool isAvailable() = 0;
    virtual std::optional<std::string> carrierName() = 0;
    virtual std::optional<std::string> currentRadioAccessTechnology() = 0;
};

class SystemTelephonyProvider : public TelephonyProvider {
public:
    bool isAvailable() override { return false; }
    std::optional<std::string> carrierName() override { return std::nullopt; }
    std::optional<std::string> currentRadioAccessTechnology() override { return std::nullopt; }
};

class FakeTelephonyProvider : public TelephonyProvider {
public:
    bool isAvailable() override;
    std::optional<std::string> carrierName() override;
    std::optional<std::string> currentRadioAccessTechnology() override;
    void setAvailable(bool available);
    void setCarrierName(std::optional<std::string> name);
    // Changes the technology and posts RadioAccessTechnologyDidChangeNotification.
    void setRadioAccessTechnology(std::optional<std::string> technology);

private:
    std::mutex mutex_;
    bool available_ = true;
    std::optional<std::string> carrierName_;
    std::optional<std::string> technology_;
};

std::shared_ptr<TelephonyProvider> telephonyProvider();
void setTelephonyProvider(std::shared_ptr<TelephonyProvider> provider);

}  // namespace sys
