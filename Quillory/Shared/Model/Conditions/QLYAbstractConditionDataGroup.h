#pragma once
// The base of the older edition's condition groups: each group holds its last recorded
// conditions and announces a change (QLYConditionDidChangeNotification, the group as sender) only
// when a new recording differs from them. Main thread only.
//
// There is no plain construction: a group always knows whether it may report private values.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <optional>

namespace qly {

class QLYAbstractConditionDataGroup : public base::Object {
public:
    // initWithShouldSendPrivateData:
    explicit QLYAbstractConditionDataGroup(bool shouldSendPrivateData)
        : shouldSendPrivateData_(shouldSendPrivateData) {}

    // The conditions to send at login; none for the base.
    static std::optional<base::Value> initialConditionData() { return std::nullopt; }
    // The group's current conditions for a record; none for the base.
    virtual std::optional<base::Value> dictionaryRepresentation() const { return std::nullopt; }

    bool shouldSendPrivateData() const { return shouldSendPrivateData_; }
    // Empty until the first recording.
    const base::Value& conditionsDictionary() const { return conditionsDictionary_; }
    // Records the conditions and, when they differ from the last ones, announces the change.
    void checkIfShouldPostNotificationAfterConditionsUpdate(const base::Value& conditions);

protected:
    void setConditionsDictionary(base::Value conditions) { conditionsDictionary_ = std::move(conditions); }

private:
    bool shouldSendPrivateData_;
    base::Value conditionsDictionary_ = base::Value::object();
};

}  // namespace qly
