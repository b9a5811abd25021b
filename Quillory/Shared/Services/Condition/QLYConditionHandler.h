#pragma once
// The owner of the older edition's condition groups. It collects the start-up conditions for the
// login, keeps the six filterable groups the server's condition filter switches on (and the
// application-state group, which no filter entry makes or drops), turns every announced change the
// filter allows into a condition record on the log road, and logs a warning line when the system
// reports low memory. With no filter in force every group is logged. Main thread only.

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qly {

class QLYAbstractConditionDataGroup;
class QLYApplicationStateConditionGroup;
class QLYBatteryConditionDataGroup;
class QLYLocationConditionDataGroup;
class QLYNetworkInterfaceConditionGroup;
class QLYScreenConditionDataGroup;
class QLYSystemConditionDataGroup;
class QLYTelephonyConditionDataGroup;

class QLYConditionHandler : public base::Object {
    // Only make() builds one: it starts observing once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    // initWithShouldSendPrivateData: — puts the stored filter in force; without one, makes all
    // seven groups.
    static std::shared_ptr<QLYConditionHandler> make(bool shouldSendPrivateData);
    explicit QLYConditionHandler(Private, bool shouldSendPrivateData) : shouldSendPrivateData_(shouldSendPrivateData) {}
    ~QLYConditionHandler() override;

    bool shouldSendPrivateData() const { return shouldSendPrivateData_; }

    // The start-up conditions of every group class, whether or not its group lives here.
    base::Value initialConditions() const;
    // Puts a filter (filter name → boolean) in force: a true entry makes its slot's group when the
    // slot is empty, a false one drops it; entries without a slot and keys it lacks change nothing.
    // Anything but a dictionary puts no filter in force.
    void setConditionLogingRestrictions(const std::optional<base::Value>& filters);
    // By the group's class name: with no filter YES; else the filter's value for the class's
    // filter name, NO for a class or name it does not know.
    bool checkIsConditionFilterEnabledForClass(const std::string& className) const;
    void conditionDataDidChange(const base::Notification& notification);
    void receivedLowMemoryWarning(const base::Notification& notification);

    // The current conditions of the screen, power, location, networking, telephony and system groups.
    base::Value dictionaryRepresentation() const;
    std::string description() const override;
    // The group of a slot by its name ("powerInfo", "applicationState"); none for an empty slot
    // and for a name that is no slot.
    std::shared_ptr<QLYAbstractConditionDataGroup> valueForKey(const std::string& key) const;

    std::shared_ptr<QLYScreenConditionDataGroup> screenInfo() const;
    std::shared_ptr<QLYBatteryConditionDataGroup> powerInfo() const;
    std::shared_ptr<QLYNetworkInterfaceConditionGroup> networkingInfo() const;
    std::shared_ptr<QLYTelephonyConditionDataGroup> telephonyInfo() const;
    std::shared_ptr<QLYSystemConditionDataGroup> systemInfo() const;
    std::shared_ptr<QLYLocationConditionDataGroup> locationInfo() const;
    std::shared_ptr<QLYApplicationStateConditionGroup> applicationState() const;

    const std::optional<base::Value>& currentConditionFilters() const { return currentConditionFilters_; }
    // Group class name → filter name.
    const std::map<std::string, std::string>& conditionClassToFilterNameDictionary() const {
        return conditionClassToFilterNameDictionary_;
    }

    // The text itself, or "none".
    static std::string stringOrNoneWhenNil(const std::optional<std::string>& text);

private:
    bool shouldSendPrivateData_;
    std::map<std::string, std::shared_ptr<QLYAbstractConditionDataGroup>> slots_;
    std::map<std::string, std::string> conditionClassToFilterNameDictionary_;
    std::optional<base::Value> currentConditionFilters_;
};

}  // namespace qly
