#pragma once
// The device's battery: its state and its charge level. The machine's own provider reads the
// first system battery under /sys/class/power_supply; a machine without one answers an unknown
// state and level -1, as a device does while it cannot tell.

#include <memory>
#include <mutex>
#include <string>

namespace sys {

enum class BatteryState : int { Unknown = 0, Unplugged = 1, Charging = 2, Full = 3 };

struct BatteryReading {
    BatteryState state = BatteryState::Unknown;
    // 0.0 to 1.0; -1.0 when unknown.
    float level = -1.0f;

    bool operator==(const BatteryReading&) const = default;
};

class BatteryProvider {
public:
    virtual ~BatteryProvider() = default;
    virtual BatteryReading reading() = 0;
};

// Reads <root>/<supply>/{type,scope,status,capacity}: the first supply (by name) of type
// "Battery" that does not power a peripheral ("scope" "Device", such as a mouse).
class SystemBatteryProvider : public BatteryProvider {
public:
    explicit SystemBatteryProvider(std::string root = "/sys/class/power_supply") : root_(std::move(root)) {}
    BatteryReading reading() override;

    // "Charging", "Discharging", "Full", "Not charging", anything else.
    static BatteryState stateFromStatusText(const std::string& status);

private:
    std::string root_;
};

class FakeBatteryProvider : public BatteryProvider {
public:
    BatteryReading reading() override;
    void setReading(BatteryState state, float level);

private:
    std::mutex mutex_;
    BatteryReading reading_;
};

std::shared_ptr<BatteryProvider> batteryProvider();
// None goes back to the machine's own provider.
void setBatteryProvider(std::shared_ptr<BatteryProvider> provider);

}  // namespace sys
