/*
 * Reads the battery's state and level from the device and turns them into a state word and a
 * percentage text. In the live group, a device notification leads to updateBatteryInformation(),
 * which filters out unchanged readings, and then to the base, which compares the finished
 * dictionaries and announces a change. The login reading is separate: it is static, takes the
 * values of the moment and leaves the live group's state alone.
 */
#include "Quillory/Shared/Model/Conditions/QLYBatteryConditionDataGroup.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/Device.h"

namespace qly {

namespace {

// The level is a text with two decimals: a reading of 0.5 becomes 50.0 percent and then "50.00%".
base::Value qlyPowerConditions(const std::string& state, double percent) {
    return base::Value{{"state", state}, {"battery", {{"level", base::format("%1.2f%%", percent)}}}};
}

}  // namespace

std::shared_ptr<QLYBatteryConditionDataGroup> QLYBatteryConditionDataGroup::make(bool shouldSendPrivateData) {
    auto group = std::make_shared<QLYBatteryConditionDataGroup>(Private{}, shouldSendPrivateData);
    group->device_ = sys::Device::currentDevice();
    // Monitoring is switched on before the observers are added, since the device gives no battery
    // values without it.
    group->device_->setBatteryMonitoringEnabled(true);
    group->device_->beginGeneratingDeviceOrientationNotifications();
    std::weak_ptr<QLYBatteryConditionDataGroup> weak = group;
    for (const char* name :
         {sys::DeviceBatteryStateDidChangeNotification, sys::DeviceBatteryLevelDidChangeNotification}) {
        // The device is passed as sender, which limits the observation to this device's
        // notifications.
        base::NotificationCenter::defaultCenter().addObserver(
            group,
            [weak](const base::Notification&) {
                if (auto self = weak.lock()) self->batteryValueDidChange();
            },
            name, group->device_);
    }
    return group;
}

QLYBatteryConditionDataGroup::~QLYBatteryConditionDataGroup() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    // Balances the begin call in make(); device_ is null in a group that make() has not yet
    // filled.
    if (device_) device_->endGeneratingDeviceOrientationNotifications();
}

std::string QLYBatteryConditionDataGroup::serverStringFromBatteryState(sys::BatteryState state) {
    switch (state) {
        case sys::BatteryState::Full: return "charged";
        case sys::BatteryState::Charging: return "charging";
        case sys::BatteryState::Unplugged: return "battery";
        default: return "unknown";
    }
}

double QLYBatteryConditionDataGroup::percentFromBatteryLevel(float level) {
    return static_cast<double>(level * 100.0f);
}

std::optional<base::Value> QLYBatteryConditionDataGroup::initialConditionData() {
    auto device = sys::Device::currentDevice();
    // The device tells nothing of its battery while monitoring is off.
    device->setBatteryMonitoringEnabled(true);
    return base::Value{{"power", qlyPowerConditions(serverStringFromBatteryState(device->batteryState()),
                                                    percentFromBatteryLevel(device->batteryLevel()))}};
}

void QLYBatteryConditionDataGroup::batteryValueDidChange() {
    if (auto conditions = updateBatteryInformation()) checkIfShouldPostNotificationAfterConditionsUpdate(*conditions);
}

// The state is empty before the first reading, so that reading counts as changed even at a level
// of 0.
bool QLYBatteryConditionDataGroup::isBatteryInfoChanged(const std::string& state, double level) const {
    return currentBatteryState_ != state || currentBatteryLevel_ != level;
}

// Each call that returns conditions also moves the remembered values on. A direct caller therefore
// uses up the change: the next notification with the same values records nothing.
std::optional<base::Value> QLYBatteryConditionDataGroup::updateBatteryInformation() {
    auto device = device_ ? device_ : sys::Device::currentDevice();
    const std::string state = serverStringFromBatteryState(device->batteryState());
    const double level = percentFromBatteryLevel(device->batteryLevel());
    // This compares unrounded levels, so 50.001 after 50.0 passes; both print as "50.00%", and the
    // base then drops the equal dictionary.
    if (!isBatteryInfoChanged(state, level)) return std::nullopt;
    currentBatteryState_ = state;
    currentBatteryLevel_ = level;
    return qlyPowerConditions(state, level);
}

std::optional<base::Value> QLYBatteryConditionDataGroup::dictionaryRepresentation() const {
    if (conditionsDictionary().empty()) return std::nullopt;
    return base::Value{{"power", conditionsDictionary()}};
}

}  // namespace qly
