#include "Quillory/Shared/Model/Conditions/QLYAbstractConditionDataGroup.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Quillory/Shared/Services/QLYNotifications.h"

namespace qly {

namespace {

// Dictionaries are equal with the same keys and equal values, in whatever order the keys came.
bool qlySameConditions(const base::Value& a, const base::Value& b) {
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a.items()) {
            const base::Value* other = base::find(b, key);
            if (!other || !qlySameConditions(value, *other)) return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!qlySameConditions(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

}  // namespace

void QLYAbstractConditionDataGroup::checkIfShouldPostNotificationAfterConditionsUpdate(const base::Value& conditions) {
    if (qlySameConditions(conditions, conditionsDictionary_)) return;
    conditionsDictionary_ = conditions;
    base::NotificationCenter::defaultCenter().post(QLYConditionDidChangeNotification, shared_from_this());
}

}  // namespace qly
