#pragma once
// The single collector of device conditions (one per injector). It gathers the initial conditions
// of every group for the login, keeps the seven live groups that the server's condition filters
// switch on, turns every change a group reports into a condition record for the live session, and
// logs the platform's memory warnings. The last filters received are kept on disk, so a group
// switched off stays off from the next start on.

#include "Norvella/Model/Conditions/QRNConditionsGroupDelegate.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qrn {

class QRNAbstractConditionDataGroup;
class QRNBatteryConditionDataGroup;
class QRNCurrentSession;
class QRNCustomConditionDataGroup;
class QRNFileManagerService;
class QRNInternalSettings;
class QRNLocationConditionDataGroup;
class QRNNetworkInterfaceConditionGroup;
class QRNScreenConditionDataGroup;
class QRNSystemConditionDataGroup;
class QRNTelephonyConditionDataGroup;

class QRNConditionHandler : public base::Object, public QRNConditionsGroupDelegate {
public:
    QRNConditionHandler();
    ~QRNConditionHandler() override;

    static di::Requirements injectionRequires();
    void awakeFromInjection();

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNCurrentSession> currentSession;
    std::shared_ptr<QRNFileManagerService> fileManagerService;
    // Held weakly: the settings belong to the start.
    std::shared_ptr<QRNInternalSettings> settings() const { return settings_.lock(); }
    void setSettings(std::shared_ptr<QRNInternalSettings> settings) { settings_ = settings; }

    // The initial conditions of every group, sampled now (the build group counts one launch per call).
    base::Value initialConditions();
    // Stores the filters (also none) and applies them: groups switched on are made, groups
    // switched off are dropped. A filter value that is not a dictionary counts as none.
    void setConditionLogingRestrictions(const std::optional<base::Value>& filters);
    // conditionsGroup:didChangeConditions: — a live group reports a change.
    void didChangeConditions(QRNAbstractConditionDataGroup& group, const base::Value& conditions) override;
    bool checkIsConditionFilterEnabledForClass(const std::string& className) const;
    void receivedLowMemoryWarning(const base::Notification& notification);

    // The last reports of the screen, battery, location, networking, telephony and system groups.
    base::Value dictionaryRepresentation() const;
    std::string description() const override;

    // The live group held under a property name ("screenInfo"); none for a group switched off and
    // for a name that names no group.
    std::shared_ptr<QRNAbstractConditionDataGroup> valueForKey(const std::string& propertyName) const;

    std::shared_ptr<QRNScreenConditionDataGroup> screenInfo() const;
    std::shared_ptr<QRNBatteryConditionDataGroup> powerInfo() const;
    std::shared_ptr<QRNNetworkInterfaceConditionGroup> networkingInfo() const;
    std::shared_ptr<QRNTelephonyConditionDataGroup> telephonyInfo() const;
    std::shared_ptr<QRNSystemConditionDataGroup> systemInfo() const;
    std::shared_ptr<QRNCustomConditionDataGroup> customInfo() const;
    std::shared_ptr<QRNLocationConditionDataGroup> locationInfo() const;

    const std::optional<base::Value>& currentConditionFilters() const { return currentConditionFilters_; }
    // Group class name → filter name.
    const std::map<std::string, std::string>& conditionClassToFilterNameDictionary() const {
        return conditionClassToFilterNameDictionary_;
    }

    // The filter names of the live groups, in the order the handler makes them.
    static const std::vector<std::string>& filterNames();

private:
    std::shared_ptr<QRNAbstractConditionDataGroup> makeGroup(const std::string& className);
    void setValueForKey(const std::string& propertyName, std::shared_ptr<QRNAbstractConditionDataGroup> group);

    std::weak_ptr<QRNInternalSettings> settings_;
    std::map<std::string, std::shared_ptr<QRNAbstractConditionDataGroup>> groups_;
    std::optional<base::Value> currentConditionFilters_;
    std::map<std::string, std::string> conditionClassToFilterNameDictionary_;
};

}  // namespace qrn
