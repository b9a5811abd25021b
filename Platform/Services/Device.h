#pragma once
// The current device: what it is (from the device profile and the machine), its battery while
// battery monitoring is on, its orientation with change notifications while something asks for
// them, and its identifier for the app's vendor. One object per process; state changes post their
// notification on the default centre with the device as sender, on the calling thread.

#include "Platform/Foundation/Object.h"
#include "Platform/Services/Battery.h"
#include "Platform/Services/DeviceProfile.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace base {
class Timer;
}

namespace sys {

inline constexpr const char* DeviceBatteryStateDidChangeNotification = "DeviceBatteryStateDidChangeNotification";
inline constexpr const char* DeviceBatteryLevelDidChangeNotification = "DeviceBatteryLevelDidChangeNotification";
inline constexpr const char* DeviceOrientationDidChangeNotification = "DeviceOrientationDidChangeNotification";

class Device : public base::Object {
    struct Private {
        explicit Private() = default;
    };

public:
    // How often the battery is read again while monitoring is on (the machine tells no changes).
    static constexpr double BatteryPollInterval = 60.0;

    explicit Device(Private) {}
    ~Device() override;
    static std::shared_ptr<Device> currentDevice();

    // The machine's network name ("" when it has none).
    std::string name() const;
    std::string model() const;
    std::string systemName() const;
    std::string systemVersion() const;
    UserInterfaceIdiom userInterfaceIdiom() const;
    std::optional<std::string> identifierForVendor() const;

    // Turning monitoring on reads the battery at once and then every BatteryPollInterval seconds
    // on the calling thread's run loop; while it is off the state is unknown and the level -1.
    bool isBatteryMonitoringEnabled() const;
    void setBatteryMonitoringEnabled(bool enabled);
    BatteryState batteryState() const;
    float batteryLevel() const;
    // Reads the battery now (while monitoring is on), posting a notification for each value that changed.
    void updateBatteryState();

    DeviceOrientation orientation() const;
    // Nested: notifications flow while there are more begins than ends.
    void beginGeneratingDeviceOrientationNotifications();
    void endGeneratingDeviceOrientationNotifications();
    bool isGeneratingDeviceOrientationNotifications() const;
    // The device was turned (the host, a test): changes the profile's orientation and, when it
    // changed while notifications flow, posts DeviceOrientationDidChangeNotification.
    void setOrientation(DeviceOrientation orientation);

private:
    void applyReading(const BatteryReading& reading);

    mutable std::mutex mutex_;
    bool batteryMonitoring_ = false;
    BatteryReading battery_;
    int orientationObservers_ = 0;
    std::shared_ptr<base::Timer> batteryTimer_;
};

}  // namespace sys
