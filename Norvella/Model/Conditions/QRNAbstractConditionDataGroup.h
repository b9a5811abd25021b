#pragma once
// The base of every condition group. A group samples its topic for the initial conditions (the
// class function initialConditionDataWithSettings of each subclass) and, while it lives, watches
// its sources and reports each change through the change gate to the condition handler. Groups are
// made by the handler through the injector's object factory; dropping one undoes its watching
// (its destructor leaves the notification centre and stops its timers).

#include "Norvella/Model/Conditions/QRNConditionsGroupDelegate.h"
#include "Norvella/Model/Settings/QRNSetting.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNAbstractConditionDataGroup : public base::Object {
public:
    QRNAbstractConditionDataGroup() = default;
    ~QRNAbstractConditionDataGroup() override;

    static di::Requirements injectionRequires();

    // The base contributes nothing.
    static std::optional<base::Value> initialConditionDataWithSettings(const std::shared_ptr<QRNPrivateSetting>&) {
        return std::nullopt;
    }

    // The change gate: a dictionary that differs from the last reported one (key order aside)
    // becomes the last reported one and goes to the handler; an equal one is dropped.
    void updateConditionsAndPostNotificationIfNeeded(const base::Value& conditions);

    // {<group name>: <last reported conditions>}; none while nothing was reported (and for the base).
    virtual std::optional<base::Value> dictionaryRepresentation() const;
    // The name the group's conditions go under; empty for the base.
    virtual std::string groupName() const { return {}; }

    // Subclasses call this first, then start watching.
    virtual void awakeFromInjection();

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNPrivateSetting> settings;
    std::shared_ptr<base::NotificationCenter> notificationCenter;
    // The handler owns its groups, so a group only refers back to it.
    std::shared_ptr<QRNConditionsGroupDelegate> conditionHandler() const { return conditionHandler_.lock(); }
    void setConditionHandler(std::shared_ptr<QRNConditionsGroupDelegate> handler) { conditionHandler_ = handler; }

    const std::optional<base::Value>& conditionsDictionary() const { return conditionsDictionary_; }
    void setConditionsDictionary(std::optional<base::Value> conditions) {
        conditionsDictionary_ = std::move(conditions);
    }
    bool shouldSendPrivateData() const { return shouldSendPrivateData_; }

protected:
    // The centre the group watches: the injected one, else the process's default centre.
    base::NotificationCenter& center() const;

private:
    std::weak_ptr<QRNConditionsGroupDelegate> conditionHandler_;
    std::optional<base::Value> conditionsDictionary_;
    bool shouldSendPrivateData_ = false;
};

}  // namespace qrn
