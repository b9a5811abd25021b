#pragma once
// The device's motion source as the SDK reads it: accelerometer updates in pull mode (no handler,
// no queue), the latest sample read on demand. Samples come from whatever feeds it: the host's
// accelerometer sink (see attachToHost) or a test.

#include "Platform/Foundation/Object.h"

#include <functional>
#include <memory>

namespace qrn {

// x, y, z in units of gravity.
class AccelerometerData : public base::Object {
public:
    AccelerometerData(double x, double y, double z) : x(x), y(y), z(z) {}
    std::string className() const override { return "CMAccelerometerData"; }
    const double x, y, z;
};
using AccelerometerDataPtr = std::shared_ptr<const AccelerometerData>;

class MotionManager : public base::Object {
public:
    std::string className() const override { return "CMMotionManager"; }

    void startAccelerometerUpdates() { active_ = true; }
    void stopAccelerometerUpdates() { active_ = false; }
    bool isAccelerometerActive() const { return active_; }
    // The latest sample taken while updates were active; none before the first.
    AccelerometerDataPtr accelerometerData() const { return latest_; }

    // A new reading of the device; ignored while updates are off, as the hardware would not sample.
    void receiveAcceleration(double x, double y, double z) {
        if (active_) latest_ = std::make_shared<AccelerometerData>(x, y, z);
    }

    // A sink for the host's accelerometer samples that feeds this manager for as long as it lives.
    std::function<void(double, double, double)> accelerometerSink() {
        std::weak_ptr<MotionManager> weak = std::static_pointer_cast<MotionManager>(shared_from_this());
        return [weak](double x, double y, double z) {
            if (auto manager = weak.lock()) manager->receiveAcceleration(x, y, z);
        };
    }

private:
    bool active_ = false;
    AccelerometerDataPtr latest_;
};
using MotionManagerPtr = std::shared_ptr<MotionManager>;

}  // namespace qrn
