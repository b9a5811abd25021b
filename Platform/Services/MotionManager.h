#pragma once
// The device's motion source: accelerometer updates in pull mode (no handler, no queue), the latest
// sample read on demand. Every manager reads the same accelerometer: a reading of the device
// (deviceDidAccelerate, or a source such as the headless host's shake given deviceAccelerometerSink)
// reaches each manager whose updates are on. A test may also hand one manager a reading of its own.

#include "Platform/Foundation/Object.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace sys {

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
    ~MotionManager() override { stopAccelerometerUpdates(); }
    std::string className() const override { return "CMMotionManager"; }

    void startAccelerometerUpdates() {
        std::lock_guard lock(mutex_);
        if (active_) return;
        active_ = true;
        // A manager not held by a shared pointer hears only its own readings.
        std::weak_ptr<MotionManager> self = std::static_pointer_cast<MotionManager>(weak_from_this().lock());
        if (self.expired()) return;
        std::lock_guard devices(listenersMutex());
        listeners().push_back(self);
    }
    void stopAccelerometerUpdates() {
        {
            std::lock_guard lock(mutex_);
            if (!active_) return;
            active_ = false;
        }
        std::lock_guard devices(listenersMutex());
        auto& all = listeners();
        // Also drops the entries of managers already gone.
        all.erase(std::remove_if(all.begin(), all.end(),
                                 [this](const std::weak_ptr<MotionManager>& weak) {
                                     auto manager = weak.lock();
                                     return !manager || manager.get() == this;
                                 }),
                  all.end());
    }
    bool isAccelerometerActive() const {
        std::lock_guard lock(mutex_);
        return active_;
    }
    // The latest sample taken while updates were active; none before the first.
    AccelerometerDataPtr accelerometerData() const {
        std::lock_guard lock(mutex_);
        return latest_;
    }

    // A reading for this manager alone; ignored while updates are off, as the hardware would not sample.
    void receiveAcceleration(double x, double y, double z) {
        std::lock_guard lock(mutex_);
        if (active_) latest_ = std::make_shared<AccelerometerData>(x, y, z);
    }

    // A reading of the device's accelerometer, for every manager whose updates are on.
    static void deviceDidAccelerate(double x, double y, double z) {
        std::vector<std::shared_ptr<MotionManager>> active;
        {
            std::lock_guard devices(listenersMutex());
            for (const auto& weak : listeners())
                if (auto manager = weak.lock()) active.push_back(std::move(manager));
        }
        for (const auto& manager : active) manager->receiveAcceleration(x, y, z);
    }
    // The device's accelerometer as a sink for a source of samples (the headless host's shake).
    static std::function<void(double, double, double)> deviceAccelerometerSink() {
        return [](double x, double y, double z) { deviceDidAccelerate(x, y, z); };
    }

private:
    // Never destroyed: managers held by other statics stop their updates during the process's exit.
    static std::mutex& listenersMutex() {
        static auto* mutex = new std::mutex;
        return *mutex;
    }
    static std::vector<std::weak_ptr<MotionManager>>& listeners() {
        static auto* managers = new std::vector<std::weak_ptr<MotionManager>>;
        return *managers;
    }

    mutable std::mutex mutex_;
    bool active_ = false;
    AccelerometerDataPtr latest_;
};
using MotionManagerPtr = std::shared_ptr<MotionManager>;

}  // namespace sys
