/*
 * Holds the last reported conditions of a group and passes on those that differ. Injection fills
 * the members first, then awakeFromInjection works out the private data flag from the settings.
 */
#include "Norvella/Model/Conditions/QRNAbstractConditionDataGroup.h"

#include "Platform/Foundation/ValueEquality.h"

namespace qrn {

// Every group leaves its centre when it is dropped.
QRNAbstractConditionDataGroup::~QRNAbstractConditionDataGroup() { center().removeObserver(this); }

di::Requirements QRNAbstractConditionDataGroup::injectionRequires() {
    return {di::property("factory", &QRNAbstractConditionDataGroup::factory),
            di::property("settings", &QRNAbstractConditionDataGroup::settings),
            di::property("notificationCenter", &QRNAbstractConditionDataGroup::notificationCenter),
            di::property("conditionHandler", &QRNAbstractConditionDataGroup::setConditionHandler)};
}

void QRNAbstractConditionDataGroup::awakeFromInjection() {
    // Private data only in QA mode; without settings, none.
    shouldSendPrivateData_ = settings && settings->mode() == 0;
}

// The destructor asks this again to stop watching, so the injected centre must stay the same for
// the group's whole life.
base::NotificationCenter& QRNAbstractConditionDataGroup::center() const {
    return notificationCenter ? *notificationCenter : base::NotificationCenter::defaultCenter();
}

void QRNAbstractConditionDataGroup::updateConditionsAndPostNotificationIfNeeded(const base::Value& conditions) {
    if (conditionsDictionary_ && base::equalIgnoringKeyOrder(*conditionsDictionary_, conditions)) return;
    // Stored before the handler is called, so a handler that reads the group back sees the new
    // conditions. They are stored even when the handler is gone.
    conditionsDictionary_ = conditions;
    if (auto handler = conditionHandler()) handler->didChangeConditions(*this, conditions);
}

std::optional<base::Value> QRNAbstractConditionDataGroup::dictionaryRepresentation() const {
    std::string name = groupName();
    if (name.empty() || !conditionsDictionary_) return std::nullopt;
    base::Value dictionary = base::Value::object();
    dictionary[name] = *conditionsDictionary_;
    return dictionary;
}

}  // namespace qrn
