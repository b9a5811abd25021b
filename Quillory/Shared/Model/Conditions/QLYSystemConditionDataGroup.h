#pragma once
// System conditions ("system", at login): the device (its id, model and name), the system's name
// and version, the locale and the executable's build identity. The live group records nothing of
// its own, so it adds nothing to the handler's current conditions.

#include "Quillory/Shared/Model/Conditions/QLYAbstractConditionDataGroup.h"

#include <memory>

namespace qly {

class QLYSystemConditionDataGroup : public QLYAbstractConditionDataGroup {
public:
    using QLYAbstractConditionDataGroup::QLYAbstractConditionDataGroup;

    // {"system": {"device": {"id", "model", "name"}, "os": {"name", "version"}, "locale",
    //  "environment": {"uuid", "arch"}}}; "id" only when the keychain gives one.
    static std::optional<base::Value> initialConditionData();
    // {"system": the recorded conditions}; none before the first recording.
    std::optional<base::Value> dictionaryRepresentation() const override;
};

}  // namespace qly
