#pragma once
// Battery conditions ("power"): the battery's state text and its level in percent. While the
// group lives, battery monitoring and the device's orientation notifications are on, and every
// change of state or level is reported.

#include "Norvella/Model/Conditions/QRNAbstractConditionDataGroup.h"

#include <optional>
#include <string>

namespace sys {
class Device;
}

namespace qrn {

class QRNBatteryConditionDataGroup : public QRNAbstractConditionDataGroup {
public:
    ~QRNBatteryConditionDataGroup() override;

    static di::Requirements injectionRequires();
    static std::optional<base::Value> initialConditionDataWithSettings(
        const std::shared_ptr<QRNPrivateSetting>& settings);
    // 1 "battery", 2 "charging", 3 "charged", any other state "unknown".
    static std::string serverStringFromBatteryState(int state);
    // The level (0.0-1.0, -1.0 unknown) in percent, multiplied in single precision, "%1.0f".
    static std::string levelText(float level);

    std::string groupName() const override { return "power"; }
    void awakeFromInjection() override;

    // The change dictionary when state or level changed since the last report; else none.
    std::optional<base::Value> updateBatteryInformation();
    bool isBatteryInfoChanged(const std::string& state, double level) const;

    // The device the group watches: the injected one, else the current device.
    std::shared_ptr<sys::Device> device;
    const std::optional<std::string>& currentBatteryState() const { return currentBatteryState_; }
    double currentBatteryLevel() const { return currentBatteryLevel_; }

private:
    std::shared_ptr<sys::Device> watchedDevice() const;
    void batteryDidChange();

    std::optional<std::string> currentBatteryState_;
    double currentBatteryLevel_ = 0;
    bool orientationNotificationsOn_ = false;
};

}  // namespace qrn
