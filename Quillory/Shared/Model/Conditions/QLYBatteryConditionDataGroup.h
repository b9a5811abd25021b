#pragma once
// Battery conditions ("power"): the battery's state word and its charge in percent. While the
// group lives, battery monitoring is on, the device generates orientation notifications, and every
// change of state or level that gives new values is recorded (and announced by the base).

#include "Quillory/Shared/Model/Conditions/QLYAbstractConditionDataGroup.h"

#include <memory>
#include <optional>
#include <string>

namespace sys {
class Device;
enum class BatteryState : int;
}  // namespace sys

namespace qly {

class QLYBatteryConditionDataGroup : public QLYAbstractConditionDataGroup {
    // Only make() builds one: it starts observing once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    // initWithShouldSendPrivateData: — the group starts watching the current device.
    static std::shared_ptr<QLYBatteryConditionDataGroup> make(bool shouldSendPrivateData);
    explicit QLYBatteryConditionDataGroup(Private, bool shouldSendPrivateData)
        : QLYAbstractConditionDataGroup(shouldSendPrivateData) {}
    ~QLYBatteryConditionDataGroup() override;

    // {"power": the battery conditions of this moment}.
    static std::optional<base::Value> initialConditionData();
    // full "charged", charging "charging", unplugged "battery", anything else "unknown".
    static std::string serverStringFromBatteryState(sys::BatteryState state);
    // The level (0-1, -1 unknown) times 100 in single precision, widened.
    static double percentFromBatteryLevel(float level);

    // The conditions when state or level changed since the last ones; none otherwise.
    std::optional<base::Value> updateBatteryInformation();
    bool isBatteryInfoChanged(const std::string& state, double level) const;
    // {"power": the recorded conditions}; none before the first recording.
    std::optional<base::Value> dictionaryRepresentation() const override;

    const std::optional<std::string>& currentBatteryState() const { return currentBatteryState_; }
    double currentBatteryLevel() const { return currentBatteryLevel_; }

private:
    void batteryValueDidChange();

    std::shared_ptr<sys::Device> device_;
    std::optional<std::string> currentBatteryState_;
    double currentBatteryLevel_ = 0;
};

}  // namespace qly
