#pragma once
// A condition group that carries the dictionary its creator hands it (the session's flush
// marker): made, turned into one record and dropped.

#include "Quillory/Shared/Model/Conditions/QLYAbstractConditionDataGroup.h"

namespace qly {

class QLYCustomConditionDataGroup : public QLYAbstractConditionDataGroup {
public:
    // initWithConditions:shouldSendPrivateData:
    QLYCustomConditionDataGroup(const base::Value& conditions, bool shouldSendPrivateData)
        : QLYAbstractConditionDataGroup(shouldSendPrivateData) {
        setConditionsDictionary(conditions);
    }

    // {"custom": the recorded conditions}.
    std::optional<base::Value> dictionaryRepresentation() const override {
        return base::Value{{"custom", conditionsDictionary()}};
    }
};

}  // namespace qly
