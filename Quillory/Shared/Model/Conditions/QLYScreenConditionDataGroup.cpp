/*
 * Reports the screen's pixel size and the device's orientation. initialConditionData() takes a
 * full snapshot without a group, while a group from make() listens for orientation changes and
 * passes each new orientation to the base class's check. Both read the orientation through one
 * helper, so their texts agree.
 */
#include "Quillory/Shared/Model/Conditions/QLYScreenConditionDataGroup.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/Device.h"
#include "Platform/Services/DeviceProfile.h"

namespace qly {

namespace {

std::string qlyCurrentOrientationText() {
    return QLYScreenConditionDataGroup::serverStringFromDeviceOrientation(
        static_cast<int>(sys::Device::currentDevice()->orientation()));
}

}  // namespace

std::shared_ptr<QLYScreenConditionDataGroup> QLYScreenConditionDataGroup::make(bool shouldSendPrivateData) {
    auto group = std::make_shared<QLYScreenConditionDataGroup>(Private{}, shouldSendPrivateData);
    std::weak_ptr<QLYScreenConditionDataGroup> weak = group;
    base::NotificationCenter::defaultCenter().addObserver(
        group,
        [weak](const base::Notification&) {
            // The weak capture lets the group be destroyed while it is still registered; a late
            // notification then does nothing.
            if (auto self = weak.lock()) self->updateScreenInformation();
        },
        sys::DeviceOrientationDidChangeNotification);
    return group;
}

QLYScreenConditionDataGroup::~QLYScreenConditionDataGroup() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

std::string QLYScreenConditionDataGroup::serverStringFromDeviceOrientation(int orientation) {
    return sys::deviceOrientationName(orientation);
}

std::optional<base::Value> QLYScreenConditionDataGroup::initialConditionData() {
    const sys::DeviceProfile profile = sys::currentDeviceProfile();
    base::Value screen = base::Value::object();
    // The profile's size is multiplied by its scale to get pixels: a width of 390 at scale 3 gives
    // 1170.
    screen["width"] = profile.screenWidth * profile.screenScale;
    screen["height"] = profile.screenHeight * profile.screenScale;
    screen["orientation"] = qlyCurrentOrientationText();
    return base::Value{{"screen", screen}};
}

void QLYScreenConditionDataGroup::updateScreenInformation() {
    // Only the orientation is handed on; width and height come from initialConditionData() alone.
    checkIfShouldPostNotificationAfterConditionsUpdate(base::Value{{"orientation", qlyCurrentOrientationText()}});
}

std::optional<base::Value> QLYScreenConditionDataGroup::dictionaryRepresentation() const {
    if (conditionsDictionary().empty()) return std::nullopt;
    return base::Value{{"screen", conditionsDictionary()}};
}

}  // namespace qly
