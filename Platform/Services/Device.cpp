/*
 * Answers questions about the device from the stored profile, the machine provider and the vendor
 * identifier provider, and keeps only battery and orientation-counting state itself. Battery
 * readings, whether from switching monitoring, the timer or an explicit update, all pass through
 * applyReading, which stores them under mutex_ and posts once it is released. Orientation lives in
 * the shared profile, so setOrientation writes it there and uses the local count only to decide
 * whether to post.
 */
#include "Platform/Services/Device.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Services/Machine.h"
#include "Platform/Services/VendorIdentifier.h"

namespace sys {

Device::~Device() {
    if (batteryTimer_) batteryTimer_->invalidate();
}

std::shared_ptr<Device> Device::currentDevice() {
    // The pointer is allocated and never deleted, so the device outlives static destruction at
    // exit. The Private tag lets make_shared use a public constructor that other code cannot call.
    static auto* device = new std::shared_ptr<Device>(std::make_shared<Device>(Private{}));
    return *device;
}

std::string Device::name() const { return machineProvider()->hostName().value_or(""); }
std::string Device::model() const { return currentDeviceProfile().model; }
std::string Device::systemName() const { return currentDeviceProfile().systemName; }
std::string Device::systemVersion() const { return currentDeviceProfile().systemVersion; }
UserInterfaceIdiom Device::userInterfaceIdiom() const { return currentDeviceProfile().idiom; }
std::optional<std::string> Device::identifierForVendor() const {
    return vendorIdentifierProvider()->identifierForVendor();
}

bool Device::isBatteryMonitoringEnabled() const {
    std::lock_guard lock(mutex_);
    return batteryMonitoring_;
}

void Device::setBatteryMonitoringEnabled(bool enabled) {
    std::shared_ptr<base::Timer> oldTimer;
    {
        std::lock_guard lock(mutex_);
        if (batteryMonitoring_ == enabled) return;
        batteryMonitoring_ = enabled;
        // Taken out under the lock but invalidated after it, so the timer is never called with
        // mutex_ held.
        oldTimer = std::move(batteryTimer_);
    }
    if (oldTimer) oldTimer->invalidate();
    if (!enabled) {
        applyReading(BatteryReading{});
        return;
    }
    applyReading(batteryProvider()->reading());
    auto timer =
        base::Timer::scheduledWithWeakTarget(BatteryPollInterval, true, sharedAs<Device>(),
                                             [](Device& device, base::Timer&) { device.updateBatteryState(); });
    std::lock_guard lock(mutex_);
    batteryTimer_ = std::move(timer);
}

BatteryState Device::batteryState() const {
    std::lock_guard lock(mutex_);
    return battery_.state;
}

float Device::batteryLevel() const {
    std::lock_guard lock(mutex_);
    return battery_.level;
}

void Device::updateBatteryState() {
    // A tick that arrives after monitoring was turned off must not replace the unknown reading.
    if (!isBatteryMonitoringEnabled()) return;
    applyReading(batteryProvider()->reading());
}

void Device::applyReading(const BatteryReading& reading) {
    bool stateChanged, levelChanged;
    {
        // Comparing and storing share one lock, while the posts wait until it is released: an
        // observer that calls batteryLevel() takes the same non-recursive mutex. A level going
        // from 0.50 to 0.49 in an unchanged state posts the level notification alone.
        std::lock_guard lock(mutex_);
        stateChanged = battery_.state != reading.state;
        levelChanged = battery_.level != reading.level;
        battery_ = reading;
    }
    auto self = shared_from_this();
    if (stateChanged) base::NotificationCenter::defaultCenter().post(DeviceBatteryStateDidChangeNotification, self);
    if (levelChanged) base::NotificationCenter::defaultCenter().post(DeviceBatteryLevelDidChangeNotification, self);
}

DeviceOrientation Device::orientation() const { return currentDeviceProfile().orientation; }

void Device::beginGeneratingDeviceOrientationNotifications() {
    std::lock_guard lock(mutex_);
    ++orientationObservers_;
}

void Device::endGeneratingDeviceOrientationNotifications() {
    std::lock_guard lock(mutex_);
    // A surplus end is ignored, so begin, end, end, begin leaves the count at 1 and notifications
    // flow.
    if (orientationObservers_ > 0) --orientationObservers_;
}

bool Device::isGeneratingDeviceOrientationNotifications() const {
    std::lock_guard lock(mutex_);
    return orientationObservers_ > 0;
}

void Device::setOrientation(DeviceOrientation orientation) {
    DeviceProfile profile = currentDeviceProfile();
    if (profile.orientation == orientation) return;
    profile.orientation = orientation;
    // Stored before the post, so an observer reading orientation() gets the new value, and stored
    // even when nobody has asked for notifications.
    setCurrentDeviceProfile(profile);
    if (isGeneratingDeviceOrientationNotifications())
        base::NotificationCenter::defaultCenter().post(DeviceOrientationDidChangeNotification, shared_from_this());
}

}  // namespace sys
