/*
 * Takes a snapshot of the device, operating system, locale and executable, and wraps whatever the
 * base class has recorded under the same "system" key. The snapshot is static and does not touch a
 * group's recorded conditions.
 */
#include "Quillory/Shared/Model/Conditions/QLYSystemConditionDataGroup.h"

#include "Platform/Services/Device.h"
#include "Quillory/Shared/Utility/QLYAppSpecificUDID.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <unicode/locid.h>

namespace qly {

std::optional<base::Value> QLYSystemConditionDataGroup::initialConditionData() {
    auto device = sys::Device::currentDevice();
    base::Value deviceInfo = base::Value::object();
    // The key is left out when there is no identifier, so readers must not count on "id".
    if (auto udid = std::make_shared<QLYAppSpecificUDID>()->applicationUDID()) deviceInfo["id"] = *udid;
    deviceInfo["model"] = device->model();
    deviceInfo["name"] = device->name();
    base::Value system = base::Value::object();
    system["device"] = std::move(deviceInfo);
    system["os"] = base::Value{{"name", device->systemName()}, {"version", device->systemVersion()}};
    // This is ICU's default locale for the process, in ICU's own form, such as "en_US" with an
    // underscore.
    system["locale"] = std::string(icu::Locale::getDefault().getName());
    system["environment"] =
        base::Value{{"uuid", QLYUtilities::applicationImageUUID()}, {"arch", QLYUtilities::architectureName()}};
    return base::Value{{"system", system}};
}

std::optional<base::Value> QLYSystemConditionDataGroup::dictionaryRepresentation() const {
    if (conditionsDictionary().empty()) return std::nullopt;
    return base::Value{{"system", conditionsDictionary()}};
}

}  // namespace qly
