/*
 * Reports the carrier and network type once at the start, then follows changes of the network type
 * through a notification. Both paths pass the technology through serverStringForAccessTechnology,
 * so a value has the same form whether it was read or announced.
 */
#include "Norvella/Model/Conditions/QRNTelephonyConditionDataGroup.h"

#include "Platform/Services/Telephony.h"

namespace qrn {

std::string QRNTelephonyConditionDataGroup::serverStringForAccessTechnology(const std::string& technology) {
    constexpr std::string_view prefix = "CTRadioAccessTechnology";
    std::string text = technology;
    // The search resumes at the place of the erased text, since the rest has moved down to it.
    // "CTRadioAccessTechnologyLTE" becomes "LTE", and text without the prefix comes back
    // unchanged.
    for (auto at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at))
        text.erase(at, prefix.size());
    return text;
}

std::optional<base::Value> QRNTelephonyConditionDataGroup::initialConditionDataWithSettings(
    const std::shared_ptr<QRNPrivateSetting>&) {
    base::Value result = base::Value::object();
    auto telephony = sys::telephonyProvider();
    if (!telephony->isAvailable()) return result;
    base::Value conditions = base::Value::object();
    if (auto carrier = telephony->carrierName(); carrier && !carrier->empty()) conditions["carrier"] = *carrier;
    if (auto technology = telephony->currentRadioAccessTechnology())
        conditions["network-type"] = serverStringForAccessTechnology(*technology);
    // With neither value known the "telephony" key is left out, so the result is an empty object,
    // not nullopt.
    if (!conditions.empty()) result["telephony"] = std::move(conditions);
    return result;
}

void QRNTelephonyConditionDataGroup::awakeFromInjection() {
    QRNAbstractConditionDataGroup::awakeFromInjection();
    if (!sys::telephonyProvider()->isAvailable()) return;
    center().addObserver(sharedAs<QRNTelephonyConditionDataGroup>(),
                         &QRNTelephonyConditionDataGroup::didChangeRadioAccessTechnology,
                         sys::RadioAccessTechnologyDidChangeNotification);
}

void QRNTelephonyConditionDataGroup::didChangeRadioAccessTechnology(const base::Notification& notification) {
    auto technology = base::stringFor(notification.userInfo(), sys::RadioAccessTechnologyKey);
    // A notification that names no technology changes nothing: the last network type stays.
    if (!technology) return;
    base::Value conditions = base::Value::object();
    // Only the network type is updated here; the carrier is read just for the initial conditions.
    conditions["network-type"] = serverStringForAccessTechnology(*technology);
    updateConditionsAndPostNotificationIfNeeded(conditions);
}

}  // namespace qrn
