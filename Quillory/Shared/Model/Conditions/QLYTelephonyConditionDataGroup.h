#pragma once
// Telephony conditions ("telephony"): the subscriber's carrier, reported once, at login. The group
// watches nothing; without the platform's telephony service (or a carrier name) there is nothing.

#include "Quillory/Shared/Model/Conditions/QLYAbstractConditionDataGroup.h"

#include <memory>

namespace qly {

class QLYTelephonyConditionDataGroup : public QLYAbstractConditionDataGroup {
public:
    using QLYAbstractConditionDataGroup::QLYAbstractConditionDataGroup;

    // {"telephony": {"carrier": name}} when a non-empty name is known; else an empty dictionary.
    static std::optional<base::Value> initialConditionData();
    // {"telephony": the recorded conditions}; none while nothing is recorded.
    std::optional<base::Value> dictionaryRepresentation() const override;
};

}  // namespace qly
