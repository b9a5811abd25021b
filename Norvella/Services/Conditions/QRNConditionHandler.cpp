/*
 * One table of groups drives this code: each row ties a filter name to a class name and a way to
 * make the group. On waking, the handler builds its class-to-filter map from the table, applies
 * the stored filters, and makes the full set of groups if there are none. Later filters add or
 * drop single groups. A group's report passes the filter check by class name and then goes to the
 * current session as a record. The initial conditions take a separate path, through static
 * samplers that need no live group.
 */
#include "Norvella/Services/Conditions/QRNConditionHandler.h"

#include "Norvella/Model/Conditions/QRNBatteryConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNBuildConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNConditionObject.h"
#include "Norvella/Model/Conditions/QRNCustomConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNLocationConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNNetworkInterfaceConditionGroup.h"
#include "Norvella/Model/Conditions/QRNScreenConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNSystemConditionDataGroup.h"
#include "Norvella/Model/Conditions/QRNTelephonyConditionDataGroup.h"
#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/Format.h"

#include <functional>

namespace qrn {

namespace {

// The class name must equal what the group's className() returns, since reports are matched to
// their filter by that text. The filter name is both the key in the filters and the stem of the
// property name.
struct GroupRow {
    const char* filterName;
    const char* className;
    std::function<std::shared_ptr<QRNAbstractConditionDataGroup>(di::ObjectFactory&)> make;
};

// Gives every group type the same function signature, so that the table can hold them side by
// side.
template <typename Group>
std::shared_ptr<QRNAbstractConditionDataGroup> makeWith(di::ObjectFactory& factory) {
    return factory.getObject<Group>();
}

// In the order the handler makes the groups.
const std::vector<GroupRow>& groupTable() {
    static const auto& rows = *new std::vector<GroupRow>{
        // never destroyed: threads read it while the process quits
        {"screen", "QRNScreenConditionDataGroup", &makeWith<QRNScreenConditionDataGroup>},
        {"power", "QRNBatteryConditionDataGroup", &makeWith<QRNBatteryConditionDataGroup>},
        {"networking", "QRNNetworkInterfaceConditionGroup", &makeWith<QRNNetworkInterfaceConditionGroup>},
        {"telephony", "QRNTelephonyConditionDataGroup", &makeWith<QRNTelephonyConditionDataGroup>},
        {"system", "QRNSystemConditionDataGroup", &makeWith<QRNSystemConditionDataGroup>},
        {"custom", "QRNCustomConditionDataGroup", &makeWith<QRNCustomConditionDataGroup>},
        {"location", "QRNLocationConditionDataGroup",
         [](di::ObjectFactory& factory) -> std::shared_ptr<QRNAbstractConditionDataGroup> {
             // Null leaves the slot empty, so an unavailable location service looks like a group
             // that is switched off.
             if (!QRNLocationConditionDataGroup::isAvailable()) return nullptr;
             return factory.getObject<QRNLocationConditionDataGroup>();
         }},
    };
    return rows;
}

// "screen" becomes "screenInfo", the key under which the live group is held.
std::string propertyNameFor(const std::string& filterName) { return base::format("%@Info", filterName); }

// Filter names come from outside, so setValueForKey uses this to keep any name without a table row
// out of the group map.
bool isKnownProperty(const std::string& propertyName) {
    for (const auto& row : groupTable())
        if (propertyNameFor(row.filterName) == propertyName) return true;
    return false;
}

// A filter's value as a flag: booleans as they are, numbers by being non-zero, anything else off.
bool flagOf(const base::Value& value) {
    // True and 0.5 are on; 0, null and the text "true" are off.
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    return false;
}

// Gives null both for an empty slot and for a group of another type.
template <typename Group>
std::shared_ptr<Group> typed(const std::shared_ptr<QRNAbstractConditionDataGroup>& group) {
    return std::dynamic_pointer_cast<Group>(group);
}

}  // namespace

QRNConditionHandler::QRNConditionHandler() = default;

QRNConditionHandler::~QRNConditionHandler() { base::NotificationCenter::defaultCenter().removeObserver(this); }

di::Requirements QRNConditionHandler::injectionRequires() {
    // The settings go through their setter, which keeps only a weak reference; the other three are
    // held strongly.
    return {di::property("factory", &QRNConditionHandler::factory),
            di::property("settings", &QRNConditionHandler::setSettings),
            di::property("currentSession", &QRNConditionHandler::currentSession),
            di::property("fileManagerService", &QRNConditionHandler::fileManagerService)};
}

const std::vector<std::string>& QRNConditionHandler::filterNames() {
    // Derived from the table once, so a new row appears here without a second list to maintain.
    static const auto& names = *new std::vector<std::string>([] {
        std::vector<std::string> list;
        for (const auto& row : groupTable()) list.push_back(row.filterName);
        return list;
    }());  // never destroyed, as the table
    return names;
}

void QRNConditionHandler::awakeFromInjection() {
    QRNLocationConditionDataGroup::load();
    // The map has to be complete before the stored filters are applied: switching a group on
    // searches it for the class, and an empty map would yield none.
    conditionClassToFilterNameDictionary_.clear();
    for (const auto& row : groupTable()) conditionClassToFilterNameDictionary_[row.className] = row.filterName;

    std::optional<base::Value> stored;
    if (fileManagerService) stored = fileManagerService->conditionFilters();
    setConditionLogingRestrictions(stored);

    // Without filters every group is made. With filters the call above has already made those
    // switched on, and a group they don't mention stays unmade.
    if (!currentConditionFilters_ && factory) {
        for (const auto& row : groupTable()) setValueForKey(propertyNameFor(row.filterName), row.make(*factory));
    }

    base::NotificationCenter::defaultCenter().addObserver(sharedAs<QRNConditionHandler>(),
                                                          &QRNConditionHandler::receivedLowMemoryWarning,
                                                          base::ApplicationDidReceiveMemoryWarningNotification);
}

// Null when there is no factory, when no row has the class name, or when the row itself declines,
// as the location row can.
std::shared_ptr<QRNAbstractConditionDataGroup> QRNConditionHandler::makeGroup(const std::string& className) {
    if (!factory) return nullptr;
    for (const auto& row : groupTable())
        if (className == row.className) return row.make(*factory);
    return nullptr;
}

base::Value QRNConditionHandler::initialConditions() {
    // Locked once, so the same settings object, or null if it is gone, reaches every sampler and
    // stays alive until the last one returns.
    std::shared_ptr<QRNPrivateSetting> privateSettings = settings();
    using Sampler = std::optional<base::Value> (*)(const std::shared_ptr<QRNPrivateSetting>&);
    // The order matters where two samplers report the same key, because the later value replaces
    // the earlier one. The build group is sampled here although it has no row in the table and so
    // never a live group.
    const Sampler samplers[] = {
        &QRNScreenConditionDataGroup::initialConditionDataWithSettings,
        &QRNSystemConditionDataGroup::initialConditionDataWithSettings,
        &QRNBatteryConditionDataGroup::initialConditionDataWithSettings,
        &QRNLocationConditionDataGroup::initialConditionDataWithSettings,
        static_cast<Sampler>(&QRNNetworkInterfaceConditionGroup::initialConditionDataWithSettings),
        &QRNTelephonyConditionDataGroup::initialConditionDataWithSettings,
        &QRNCustomConditionDataGroup::initialConditionDataWithSettings,
        &QRNBuildConditionDataGroup::initialConditionDataWithSettings,
    };
    base::Value conditions = base::Value::object();
    for (Sampler sample : samplers) {
        auto part = sample(privateSettings);
        // A sampler without a result, or with one that is not a dictionary, adds nothing and
        // doesn't stop the others.
        if (!part || !part->is_object()) continue;
        for (auto it = part->begin(); it != part->end(); ++it) conditions[it.key()] = it.value();
    }
    return conditions;
}

void QRNConditionHandler::setConditionLogingRestrictions(const std::optional<base::Value>& filters) {
    // Whatever is not a dictionary of filters is no filters at all.
    std::optional<base::Value> usable;
    if (filters && filters->is_object()) usable = *filters;

    // Having no filters is saved too, as a null value, which the is_object() test above turns back
    // into no filters when it is loaded.
    if (fileManagerService) fileManagerService->saveConditionFilters(usable ? *usable : base::Value());
    // Set before any group is made or dropped, so a report that arrives in the meantime is checked
    // against the new filters.
    currentConditionFilters_ = usable;
    if (!usable) return;

    for (auto it = usable->begin(); it != usable->end(); ++it) {
        const std::string& filterName = it.key();
        const std::string propertyName = propertyNameFor(filterName);
        if (flagOf(it.value())) {
            std::vector<std::string> classes;
            // The map runs from class to filter, so this searches it by value; "power" finds just
            // QRNBatteryConditionDataGroup.
            for (const auto& [className, name] : conditionClassToFilterNameDictionary_)
                if (name == filterName) classes.push_back(className);
            if (classes.size() != 1) {
                base::Value list = base::Value::array();
                for (const auto& name : classes) list.push_back(name);
                QRNWarningLog(
                    QRNLocalizedString("There are more than 1 classes for string. String: %@. ClassesForString: %@"),
                    filterName, list);
                return;
            }
            // A group that is already live is kept as it is, so receiving the same filters again
            // neither replaces it nor loses its state.
            if (!valueForKey(propertyName)) setValueForKey(propertyName, makeGroup(classes.front()));
        } else {
            // Null drops the group. With {"screen": true, "power": 0} the screen group is made if
            // missing and the battery group is released, while groups not named keep their slots.
            setValueForKey(propertyName, nullptr);
        }
    }
}

// The filter is checked on every report, as a group can stay live without being named in the
// filters. A report without a current session is discarded, not queued.
void QRNConditionHandler::didChangeConditions(QRNAbstractConditionDataGroup& group, const base::Value& conditions) {
    if (!checkIsConditionFilterEnabledForClass(group.className())) return;
    auto record = std::make_shared<QRNConditionObject>(conditions, std::nullopt);
    if (currentSession) currentSession->logObject(record);
}

// No filters means everything passes. Once filters exist, a class needs both a map entry and a
// filter that is on: with {"screen": true} the screen group passes and the battery group, being
// absent, does not.
bool QRNConditionHandler::checkIsConditionFilterEnabledForClass(const std::string& className) const {
    if (!currentConditionFilters_) return true;
    auto name = conditionClassToFilterNameDictionary_.find(className);
    if (name == conditionClassToFilterNameDictionary_.end()) return false;
    const base::Value* value = base::find(*currentConditionFilters_, name->second);
    return value && flagOf(*value);
}

void QRNConditionHandler::receivedLowMemoryWarning(const base::Notification&) {
    // Logged as an internal warning straight to the session, so condition filters have no say in
    // it.
    auto record =
        std::make_shared<QRNLogObject>(QRNInternalLogLevelWarning, QRNLogTypeDebug,
                                       QRNLocalizedString("Memory warning was thrown."), std::nullopt, nullptr);
    if (currentSession) currentSession->logObject(record);
}

base::Value QRNConditionHandler::dictionaryRepresentation() const {
    base::Value dictionary = base::Value::object();
    // Groups that are off or have no report are skipped. Parts are merged flat, so for equal keys
    // the group later in this list wins. The custom group is not part of the result.
    for (const char* property :
         {"screenInfo", "powerInfo", "locationInfo", "networkingInfo", "telephonyInfo", "systemInfo"}) {
        auto group = valueForKey(property);
        if (!group) continue;
        auto part = group->dictionaryRepresentation();
        if (!part) continue;
        for (auto it = part->begin(); it != part->end(); ++it) dictionary[it.key()] = it.value();
    }
    return dictionary;
}

std::string QRNConditionHandler::description() const { return base::format("%@", dictionaryRepresentation()); }

// The map never stores null, so a null result always means an empty slot or an unknown name.
std::shared_ptr<QRNAbstractConditionDataGroup> QRNConditionHandler::valueForKey(const std::string& propertyName) const {
    auto it = groups_.find(propertyName);
    return it == groups_.end() ? nullptr : it->second;
}

void QRNConditionHandler::setValueForKey(const std::string& propertyName,
                                         std::shared_ptr<QRNAbstractConditionDataGroup> group) {
    if (!isKnownProperty(propertyName)) return;
    // Holds the old group until the function ends. Its destructor then runs after the map has been
    // changed, so a call back into this handler from there finds the map in its final state and
    // not in the middle of an erase.
    std::shared_ptr<QRNAbstractConditionDataGroup> dropped;
    auto it = groups_.find(propertyName);
    if (it != groups_.end()) {
        dropped = std::move(it->second);
        groups_.erase(it);
    }
    // Null ends here with the slot erased, which is how a group is switched off.
    if (group) groups_[propertyName] = std::move(group);
}

// This getter and those below return null while the group is off, so callers must test the result;
// the pointer they get keeps the group alive even if a filter drops it meanwhile.
std::shared_ptr<QRNScreenConditionDataGroup> QRNConditionHandler::screenInfo() const {
    return typed<QRNScreenConditionDataGroup>(valueForKey("screenInfo"));
}
std::shared_ptr<QRNBatteryConditionDataGroup> QRNConditionHandler::powerInfo() const {
    return typed<QRNBatteryConditionDataGroup>(valueForKey("powerInfo"));
}
std::shared_ptr<QRNNetworkInterfaceConditionGroup> QRNConditionHandler::networkingInfo() const {
    return typed<QRNNetworkInterfaceConditionGroup>(valueForKey("networkingInfo"));
}
std::shared_ptr<QRNTelephonyConditionDataGroup> QRNConditionHandler::telephonyInfo() const {
    return typed<QRNTelephonyConditionDataGroup>(valueForKey("telephonyInfo"));
}
std::shared_ptr<QRNSystemConditionDataGroup> QRNConditionHandler::systemInfo() const {
    return typed<QRNSystemConditionDataGroup>(valueForKey("systemInfo"));
}
std::shared_ptr<QRNCustomConditionDataGroup> QRNConditionHandler::customInfo() const {
    return typed<QRNCustomConditionDataGroup>(valueForKey("customInfo"));
}
std::shared_ptr<QRNLocationConditionDataGroup> QRNConditionHandler::locationInfo() const {
    return typed<QRNLocationConditionDataGroup>(valueForKey("locationInfo"));
}

}  // namespace qrn
