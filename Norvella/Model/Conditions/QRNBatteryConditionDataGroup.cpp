/*
 * Reports the battery's state and level in two ways: as a snapshot for the initial conditions, and
 * as changes seen while a group is live. On the live path, awakeFromInjection switches the
 * device's notifications on and subscribes; each battery notification then leads through
 * batteryDidChange to updateBatteryInformation. That method compares a fresh reading with the
 * stored one, and the base class receives a dictionary only when they differ. Both paths build the
 * same dictionary shape.
 */
#include "Norvella/Model/Conditions/QRNBatteryConditionDataGroup.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Services/Device.h"

namespace qrn {

namespace {

base::Value powerConditions(const std::string& state, const std::string& level) {
    base::Value battery = base::Value::object();
    battery["level"] = level;
    base::Value conditions = base::Value::object();
    conditions["state"] = state;
    conditions["battery"] = std::move(battery);
    return conditions;
}

}  // namespace

// The flag pairs this call with the begin call in awakeFromInjection, so a group that was never
// awakened ends nothing. The device is looked up again here, so `device` must not be exchanged
// after awakening, or begin and end would reach different objects.
QRNBatteryConditionDataGroup::~QRNBatteryConditionDataGroup() {
    if (orientationNotificationsOn_) watchedDevice()->endGeneratingDeviceOrientationNotifications();
}

di::Requirements QRNBatteryConditionDataGroup::injectionRequires() {
    return di::Requirements::inherit<QRNAbstractConditionDataGroup>(
        {di::property("device", &QRNBatteryConditionDataGroup::device)});
}

std::string QRNBatteryConditionDataGroup::serverStringFromBatteryState(int state) {
    switch (state) {
        case 1: return "battery";
        case 2: return "charging";
        case 3: return "charged";
        default: return "unknown";
    }
}

// 0.5 gives "50"; the unknown level -1.0 is not treated specially and gives "-100".
std::string QRNBatteryConditionDataGroup::levelText(float level) {
    float percent = level * 100.0f;
    return base::format("%1.0f", percent);
}

// Being static, this reads the current device and not an injected one. It leaves no trace in a
// group's stored reading, so a live group's first reading still counts as new.
std::optional<base::Value> QRNBatteryConditionDataGroup::initialConditionDataWithSettings(
    const std::shared_ptr<QRNPrivateSetting>&) {
    auto device = sys::Device::currentDevice();
    // Monitoring goes on before the reads, because the platform answers an unknown state and level
    // while it is off.
    device->setBatteryMonitoringEnabled(true);
    base::Value result = base::Value::object();
    result["power"] = powerConditions(serverStringFromBatteryState(static_cast<int>(device->batteryState())),
                                      levelText(device->batteryLevel()));
    return result;
}

std::shared_ptr<sys::Device> QRNBatteryConditionDataGroup::watchedDevice() const {
    return device ? device : sys::Device::currentDevice();
}

void QRNBatteryConditionDataGroup::awakeFromInjection() {
    QRNAbstractConditionDataGroup::awakeFromInjection();
    auto watched = watchedDevice();
    watched->setBatteryMonitoringEnabled(true);
    watched->beginGeneratingDeviceOrientationNotifications();
    orientationNotificationsOn_ = true;
    auto self = sharedAs<QRNBatteryConditionDataGroup>();
    // Both notifications share one handler, since it rereads state and level together. If one
    // event raises both, the second finds nothing new. The block holds the group weakly, so the
    // subscription does not keep it alive.
    for (const char* name :
         {sys::DeviceBatteryStateDidChangeNotification, sys::DeviceBatteryLevelDidChangeNotification}) {
        center().addObserver(
            self,
            [weak = std::weak_ptr(self)](const base::Notification&) {
                if (auto group = weak.lock()) group->batteryDidChange();
            },
            name, watched);
    }
}

void QRNBatteryConditionDataGroup::batteryDidChange() {
    if (auto conditions = updateBatteryInformation()) updateConditionsAndPostNotificationIfNeeded(*conditions);
}

// No stored state means nothing was read yet, so the first reading counts as changed even at level
// 0, the initial value of currentBatteryLevel_.
bool QRNBatteryConditionDataGroup::isBatteryInfoChanged(const std::string& state, double level) const {
    return !currentBatteryState_ || *currentBatteryState_ != state || currentBatteryLevel_ != level;
}

std::optional<base::Value> QRNBatteryConditionDataGroup::updateBatteryInformation() {
    auto watched = watchedDevice();
    std::string state = serverStringFromBatteryState(static_cast<int>(watched->batteryState()));
    float level = watched->batteryLevel();
    // Compared unrounded, with the same single-precision product as levelText: going from 85.1 to
    // 85.4 percent is a change here although both are written "85".
    double percent = static_cast<float>(level * 100.0f);
    if (!isBatteryInfoChanged(state, percent)) return std::nullopt;
    currentBatteryState_ = state;
    currentBatteryLevel_ = percent;
    return powerConditions(state, levelText(level));
}

}  // namespace qrn
