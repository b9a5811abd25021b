/*
 * Keeps the process's telephony provider in a replaceable slot and implements the fake one. The
 * fake's getters and setters share one mutex, so its state can change on one thread while another
 * reads it; only a change of radio technology is announced.
 */
#include "Platform/Services/Telephony.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/ProviderSlot.h"

namespace sys {

namespace {

ProviderSlot<TelephonyProvider>& telephonySlot() {
    static auto& slot =
        *new ProviderSlot<TelephonyProvider>([] { return std::make_shared<SystemTelephonyProvider>(); });
    return slot;
}

}  // namespace

bool FakeTelephonyProvider::isAvailable() {
    std::lock_guard lock(mutex_);
    return available_;
}

std::optional<std::string> FakeTelephonyProvider::carrierName() {
    std::lock_guard lock(mutex_);
    return carrierName_;
}

std::optional<std::string> FakeTelephonyProvider::currentRadioAccessTechnology() {
    std::lock_guard lock(mutex_);
    return technology_;
}

void FakeTelephonyProvider::setAvailable(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
}

void FakeTelephonyProvider::setCarrierName(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    carrierName_ = std::move(name);
}

void FakeTelephonyProvider::setRadioAccessTechnology(std::optional<std::string> technology) {
    {
        // The lock ends before the post: an observer that reads this provider from inside the
        // notification would otherwise block on a mutex its own thread holds.
        std::lock_guard lock(mutex_);
        technology_ = technology;
    }
    base::Value userInfo = base::Value::object();
    // With no technology the key is left out. The post happens even when the value did not change.
    if (technology) userInfo[RadioAccessTechnologyKey] = *technology;
    base::NotificationCenter::defaultCenter().post(RadioAccessTechnologyDidChangeNotification, nullptr, userInfo);
}

std::shared_ptr<TelephonyProvider> telephonyProvider() { return telephonySlot().get(); }
void setTelephonyProvider(std::shared_ptr<TelephonyProvider> provider) { telephonySlot().set(std::move(provider)); }

}  // namespace sys
