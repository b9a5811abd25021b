/*
 * Holds the condition data groups by key in slots_ and turns their change notifications into log
 * records. A filter, stored or set later, decides both which groups exist and whose changes are
 * logged. When a group posts a change, conditionDataDidChange looks up the sender's class name in
 * the table filled by make(), checks the filter and posts the group's dictionary as a log object.
 * The merged dictionary reads the groups held at that moment, while the initial conditions come
 * from static samplers and need no group.
 */
#include "Quillory/Shared/Services/Condition/QLYConditionHandler.h"

#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Quillory/Shared/Model/Conditions/QLYApplicationStateConditionGroup.h"
#include "Quillory/Shared/Model/Conditions/QLYBatteryConditionDataGroup.h"
#include "Quillory/Shared/Model/Conditions/QLYBuildConditionDataGroup.h"
#include "Quillory/Shared/Model/Conditions/QLYLocationConditionDataGroup.h"
#include "Quillory/Shared/Model/Conditions/QLYNetworkInterfaceConditionGroup.h"
#include "Quillory/Shared/Model/Conditions/QLYScreenConditionDataGroup.h"
#include "Quillory/Shared/Model/Conditions/QLYSystemConditionDataGroup.h"
#include "Quillory/Shared/Model/Conditions/QLYTelephonyConditionDataGroup.h"
#include "Quillory/Shared/Model/QLYLogObject.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Quillory/Shared/Utility/QLYDebugLog.h"

#include <memory>
#include <typeinfo>

namespace qly {

namespace {

// One row ties together a group's name in the filters, its key in slots_, the class its
// notifications come from and the function that makes it. groupClass can be a reference because
// type_info objects live until the program ends.
struct QLYConditionSlot {
    const char* filterName;
    const char* key;
    const std::type_info& groupClass;
    std::shared_ptr<QLYAbstractConditionDataGroup> (*make)(bool shouldSendPrivateData);
    // Filter entries make and drop the group of this slot.
    bool filterable;
};

// A group that starts observing once it is shared has make(); the others are made as they are.
template <typename Group>
std::shared_ptr<QLYAbstractConditionDataGroup> qlyMakeGroup(bool shouldSendPrivateData) {
    return base::makeObject<Group>(shouldSendPrivateData);
}

// In the order the handler makes the groups when no filter is stored.
const std::vector<QLYConditionSlot>& qlyConditionSlots() {
    // A row added here is covered by the class table, the creation and the filters, but
    // dictionaryRepresentation and initialConditions have lists of their own that need the new
    // group too.
    static const std::vector<QLYConditionSlot> slots = {
        {"screen", "screenInfo", typeid(QLYScreenConditionDataGroup), &qlyMakeGroup<QLYScreenConditionDataGroup>, true},
        {"power", "powerInfo", typeid(QLYBatteryConditionDataGroup), &qlyMakeGroup<QLYBatteryConditionDataGroup>, true},
        {"networking", "networkingInfo", typeid(QLYNetworkInterfaceConditionGroup),
         &qlyMakeGroup<QLYNetworkInterfaceConditionGroup>, true},
        {"telephony", "telephonyInfo", typeid(QLYTelephonyConditionDataGroup),
         &qlyMakeGroup<QLYTelephonyConditionDataGroup>, true},
        {"system", "systemInfo", typeid(QLYSystemConditionDataGroup), &qlyMakeGroup<QLYSystemConditionDataGroup>, true},
        {"application", "applicationState", typeid(QLYApplicationStateConditionGroup),
         &qlyMakeGroup<QLYApplicationStateConditionGroup>, false},
        {"location", "locationInfo", typeid(QLYLocationConditionDataGroup),
         &qlyMakeGroup<QLYLocationConditionDataGroup>, true},
    };
    return slots;
}

// A filter value as a switch: booleans as they are, numbers by being non-zero, anything else off.
bool qlyFilterSwitch(const base::Value& value) {
    // So true, 1 and 0.5 switch a group on, while 0, null and the text "true" switch it off.
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    return false;
}

// Null when the slot is missing and also when it holds a group of another class.
template <typename Group>
std::shared_ptr<Group> qlySlotAs(const QLYConditionHandler& handler, const char* key) {
    return std::dynamic_pointer_cast<Group>(handler.valueForKey(key));
}

}  // namespace

std::shared_ptr<QLYConditionHandler> QLYConditionHandler::make(bool shouldSendPrivateData) {
    QLYLocationConditionDataGroup::load();
    auto handler = std::make_shared<QLYConditionHandler>(Private{}, shouldSendPrivateData);
    // The key must be spelled exactly as the group's own className() returns it, because the
    // filter check looks the sender up by that name.
    for (const auto& slot : qlyConditionSlots())
        handler->conditionClassToFilterNameDictionary_[base::demangledClassName(slot.groupClass)] = slot.filterName;
    handler->setConditionLogingRestrictions(QLYFileManagerService::conditionFilters());
    // With a stored filter, the call above has already made the groups it switches on. The full
    // set is made only when there is no filter.
    if (!handler->currentConditionFilters_) {
        for (const auto& slot : qlyConditionSlots())
            if (auto group = slot.make(shouldSendPrivateData)) handler->slots_[slot.key] = std::move(group);
    }
    auto& center = base::NotificationCenter::defaultCenter();
    // The notification center keeps the callbacks. A strong pointer in them would keep the handler
    // alive, and the destructor that removes the observers would never run.
    std::weak_ptr<QLYConditionHandler> weak = handler;
    center.addObserver(
        handler,
        [weak](const base::Notification& n) {
            if (auto self = weak.lock()) self->receivedLowMemoryWarning(n);
        },
        base::ApplicationDidReceiveMemoryWarningNotification);
    center.addObserver(
        handler,
        [weak](const base::Notification& n) {
            if (auto self = weak.lock()) self->conditionDataDidChange(n);
        },
        QLYConditionDidChangeNotification);
    return handler;
}

QLYConditionHandler::~QLYConditionHandler() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    // The hooks' holder would keep the application-state group (and its observations) alive for
    // good: it goes with the handler that made it.
    auto helper = QLYSwizzleHelper::swizzleHelper();
    auto it = slots_.find("applicationState");
    // Cleared only while the holder still has this handler's own group; a group that another
    // handler has put there since is left alone.
    if (it != slots_.end() && helper->applicationStateConditionGroup() == it->second)
        helper->setApplicationStateConditionGroup(nullptr);
}

base::Value QLYConditionHandler::initialConditions() const {
    base::assertMainThread();
    using Sampler = std::optional<base::Value> (*)();
    // Static functions, so a filter that has dropped a group does not remove its part here. The
    // build data appears in this list only, as it has no slot.
    const Sampler samplers[] = {
        &QLYScreenConditionDataGroup::initialConditionData,       &QLYSystemConditionDataGroup::initialConditionData,
        &QLYBatteryConditionDataGroup::initialConditionData,      &QLYLocationConditionDataGroup::initialConditionData,
        &QLYNetworkInterfaceConditionGroup::initialConditionData, &QLYTelephonyConditionDataGroup::initialConditionData,
        &QLYApplicationStateConditionGroup::initialConditionData, &QLYBuildConditionDataGroup::initialConditionData,
    };
    base::Value conditions = base::Value::object();
    for (Sampler sample : samplers) {
        auto part = sample();
        if (!part || !part->is_object()) continue;
        // Parts are merged flat: if two samplers give the same key, the later one in the list
        // wins.
        for (auto it = part->begin(); it != part->end(); ++it) conditions[it.key()] = it.value();
    }
    return conditions;
}

// Acts only on the groups the filter names. With screen and power present, a filter of just
// screen: false drops the screen group and keeps the power group, whose changes are still not
// logged, because the check below takes a missing name as off. Without a filter the slots stay as
// they are.
void QLYConditionHandler::setConditionLogingRestrictions(const std::optional<base::Value>& filters) {
    base::assertMainThread();
    // Only a dictionary is a filter: anything else the server sends leaves every group logged.
    currentConditionFilters_ = filters && filters->is_object() ? filters : std::nullopt;
    if (!currentConditionFilters_) return;
    for (auto it = currentConditionFilters_->begin(); it != currentConditionFilters_->end(); ++it) {
        for (const auto& slot : qlyConditionSlots()) {
            if (!slot.filterable || it.key() != slot.filterName) continue;
            if (!qlyFilterSwitch(it.value())) {
                slots_.erase(slot.key);
            } else if (!slots_.count(slot.key)) {
                // Reached only when the slot is empty, so switching on a group that is already
                // there keeps the existing object. A maker that returns null leaves the slot
                // empty.
                if (auto group = slot.make(shouldSendPrivateData_)) slots_[slot.key] = std::move(group);
            }
        }
    }
}

// Without a filter every class passes, even an unknown one. With a filter the default turns round:
// a class missing from the table, or a name missing from the filter, counts as off.
bool QLYConditionHandler::checkIsConditionFilterEnabledForClass(const std::string& className) const {
    base::assertMainThread();
    if (!currentConditionFilters_) return true;
    auto name = conditionClassToFilterNameDictionary_.find(className);
    if (name == conditionClassToFilterNameDictionary_.end()) return false;
    const base::Value* value = base::find(*currentConditionFilters_, name->second);
    return value && qlyFilterSwitch(*value);
}

void QLYConditionHandler::conditionDataDidChange(const base::Notification& notification) {
    base::assertMainThread();
    const auto& sender = notification.object();
    // A notification without a sender is ignored. When no filter is set any sender gets past this
    // line, and the cast below sorts out those that are not condition groups.
    if (!sender || !checkIsConditionFilterEnabledForClass(sender->className())) return;
    auto group = std::dynamic_pointer_cast<QLYAbstractConditionDataGroup>(sender);
    if (!group) {
        // A programming error; the poster is never made to fail for it.
        QLYLog("Expected %@ to conform to protocol NSObject and QLYDictionaryConvertable", sender);
        return;
    }
    auto conditions = group->dictionaryRepresentation();
    // A group with nothing to report logs nothing, rather than an empty record.
    if (!conditions || !conditions->is_object()) return;
    QLYPostNotificationNow(QLYLogDataObjectNotification,
                           std::make_shared<QLYConditionObject>(*conditions, std::nullopt));
}

// Does not consult the filters, so the warning is logged whichever groups are switched off.
void QLYConditionHandler::receivedLowMemoryWarning(const base::Notification&) {
    base::assertMainThread();
    QLYPostNotificationWhenIdle(
        QLYLogDataObjectNotification,
        std::make_shared<QLYLogObject>(QLYLogLevelWarning, QLYLogTypeDebug, std::string("Memory warning was thrown."),
                                       std::nullopt, nullptr));
}

base::Value QLYConditionHandler::dictionaryRepresentation() const {
    base::assertMainThread();
    base::Value dictionary = base::Value::object();
    // A fixed list without the application state. Groups that are not held are skipped, and for a
    // key given twice the later group wins.
    for (const char* key :
         {"screenInfo", "powerInfo", "locationInfo", "networkingInfo", "telephonyInfo", "systemInfo"}) {
        auto group = valueForKey(key);
        auto part = group ? group->dictionaryRepresentation() : std::nullopt;
        if (!part || !part->is_object()) continue;
        for (auto it = part->begin(); it != part->end(); ++it) dictionary[it.key()] = it.value();
    }
    return dictionary;
}

std::string QLYConditionHandler::description() const { return base::format("%@", dictionaryRepresentation()); }

// Null for an unknown key as well as for a group that was dropped or never made, so callers have
// to check the result.
std::shared_ptr<QLYAbstractConditionDataGroup> QLYConditionHandler::valueForKey(const std::string& key) const {
    base::assertMainThread();
    auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : it->second;
}

// Like the getters below, this returns null once a filter has dropped the group.
std::shared_ptr<QLYScreenConditionDataGroup> QLYConditionHandler::screenInfo() const {
    base::assertMainThread();
    return qlySlotAs<QLYScreenConditionDataGroup>(*this, "screenInfo");
}
std::shared_ptr<QLYBatteryConditionDataGroup> QLYConditionHandler::powerInfo() const {
    base::assertMainThread();
    return qlySlotAs<QLYBatteryConditionDataGroup>(*this, "powerInfo");
}
std::shared_ptr<QLYNetworkInterfaceConditionGroup> QLYConditionHandler::networkingInfo() const {
    base::assertMainThread();
    return qlySlotAs<QLYNetworkInterfaceConditionGroup>(*this, "networkingInfo");
}
std::shared_ptr<QLYTelephonyConditionDataGroup> QLYConditionHandler::telephonyInfo() const {
    base::assertMainThread();
    return qlySlotAs<QLYTelephonyConditionDataGroup>(*this, "telephonyInfo");
}
std::shared_ptr<QLYSystemConditionDataGroup> QLYConditionHandler::systemInfo() const {
    base::assertMainThread();
    return qlySlotAs<QLYSystemConditionDataGroup>(*this, "systemInfo");
}
std::shared_ptr<QLYLocationConditionDataGroup> QLYConditionHandler::locationInfo() const {
    base::assertMainThread();
    return qlySlotAs<QLYLocationConditionDataGroup>(*this, "locationInfo");
}
// This slot is filled only by make(), when no filter is stored. As it is not filterable, no later
// filter entry makes or drops it.
std::shared_ptr<QLYApplicationStateConditionGroup> QLYConditionHandler::applicationState() const {
    base::assertMainThread();
    return qlySlotAs<QLYApplicationStateConditionGroup>(*this, "applicationState");
}

// Only missing text becomes "none"; an empty string is returned empty.
std::string QLYConditionHandler::stringOrNoneWhenNil(const std::optional<std::string>& text) {
    base::assertMainThread();
    return text.value_or("none");
}

}  // namespace qly
