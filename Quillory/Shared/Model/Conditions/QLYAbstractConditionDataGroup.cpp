/*
 * Keeps the last recorded conditions as the baseline for change detection: a new recording that
 * equals them, key order aside, ends here, and another replaces them whole before the group
 * announces itself.
 */
#include "Quillory/Shared/Model/Conditions/QLYAbstractConditionDataGroup.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Foundation/ValueEquality.h"
#include "Quillory/Shared/Services/QLYNotifications.h"

namespace qly {

void QLYAbstractConditionDataGroup::checkIfShouldPostNotificationAfterConditionsUpdate(const base::Value& conditions) {
    base::assertMainThread();
    // Equality covers the whole dictionary, so a recording that lacks a key the last one had
    // counts as a change.
    if (base::equalIgnoringKeyOrder(conditions, conditionsDictionary_)) return;
    conditionsDictionary_ = conditions;
    base::NotificationCenter::defaultCenter().post(QLYConditionDidChangeNotification, shared_from_this());
}

}  // namespace qly
