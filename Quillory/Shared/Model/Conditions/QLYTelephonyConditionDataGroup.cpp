/*
 * Reports the carrier's name when the telephony service can supply one, and wraps recorded
 * conditions under the same key.
 */
#include "Quillory/Shared/Model/Conditions/QLYTelephonyConditionDataGroup.h"

#include "Platform/Services/Telephony.h"

namespace qly {

std::optional<base::Value> QLYTelephonyConditionDataGroup::initialConditionData() {
    auto telephony = sys::telephonyProvider();
    // The null test must come first. The result is an empty dictionary, not nullopt, so
    // has_value() is true even without a carrier.
    if (!telephony || !telephony->isAvailable()) return base::Value::object();
    auto carrier = telephony->carrierName();
    if (!carrier || carrier->empty()) return base::Value::object();
    return base::Value{{"telephony", {{"carrier", *carrier}}}};
}

std::optional<base::Value> QLYTelephonyConditionDataGroup::dictionaryRepresentation() const {
    if (conditionsDictionary().empty()) return std::nullopt;
    return base::Value{{"telephony", conditionsDictionary()}};
}

}  // namespace qly
