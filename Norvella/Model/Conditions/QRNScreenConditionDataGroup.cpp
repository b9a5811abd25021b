#include "Norvella/Model/Conditions/QRNScreenConditionDataGroup.h"

#include "Platform/Services/Device.h"
#include "Platform/Services/DeviceProfile.h"

namespace qrn {

std::string QRNScreenConditionDataGroup::serverStringFromDeviceOrientation(int orientation) {
    return sys::deviceOrientationName(orientation);
}

std::optional<std::string> QRNScreenConditionDataGroup::prefferedContentSizeCategory() {
    return sys::currentDeviceProfile().preferredContentSizeCategory;
}

std::optional<base::Value> QRNScreenConditionDataGroup::initialConditionDataWithSettings(
    const std::shared_ptr<QRNPrivateSetting>&) {
    sys::DeviceProfile profile = sys::currentDeviceProfile();
    base::Value screen = base::Value::object();
    // Single precision, as the platform's screen geometry is.
    screen["width"] = static_cast<float>(profile.screenWidth * profile.screenScale);
    screen["height"] = static_cast<float>(profile.screenHeight * profile.screenScale);
    screen["orientation"] =
        serverStringFromDeviceOrientation(static_cast<int>(sys::Device::currentDevice()->orientation()));
    if (auto category = prefferedContentSizeCategory()) screen["preferredContentSizeCategory"] = *category;
    base::Value result = base::Value::object();
    result["screen"] = std::move(screen);
    return result;
}

void QRNScreenConditionDataGroup::awakeFromInjection() {
    QRNAbstractConditionDataGroup::awakeFromInjection();
    auto self = sharedAs<QRNScreenConditionDataGroup>();
    center().addObserver(
        self,
        [weak = std::weak_ptr(self)](const base::Notification&) {
            if (auto group = weak.lock()) group->updateScreenInformation();
        },
        sys::DeviceOrientationDidChangeNotification);
    center().addObserver(
        self,
        [weak = std::weak_ptr(self)](const base::Notification&) {
            if (auto group = weak.lock()) group->updateContentSizeCategoryInformation();
        },
        sys::ContentSizeCategoryDidChangeNotification);
}

void QRNScreenConditionDataGroup::updateScreenInformation() {
    base::Value conditions = base::Value::object();
    conditions["orientation"] =
        serverStringFromDeviceOrientation(static_cast<int>(sys::Device::currentDevice()->orientation()));
    updateConditionsAndPostNotificationIfNeeded(conditions);
}

void QRNScreenConditionDataGroup::updateContentSizeCategoryInformation() {
    base::Value conditions = base::Value::object();
    if (auto category = prefferedContentSizeCategory()) conditions["preferredContentSizeCategory"] = *category;
    updateConditionsAndPostNotificationIfNeeded(conditions);
}

}  // namespace qrn
