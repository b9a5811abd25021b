#pragma once
// The shared accelerometer of the older push style: while it has a delegate it samples the
// device's accelerometer every update interval on the main run loop and hands each reading to the
// delegate. The delegate is held weakly. Setting a delegate goes through a process-wide
// delegate-setter hook when one is installed (an SDK puts its own listener between the
// accelerometer and the app's delegate that way); the hook ends by calling setDelegateDirectly.
// Main thread only.

#include "Platform/Foundation/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace base {
class Timer;
}
namespace sys {
class MotionManager;
}

namespace ui {

// One reading, in units of gravity, with the clock's time of the sample.
class Acceleration : public base::Object {
public:
    Acceleration(double x, double y, double z, double timestamp) : x(x), y(y), z(z), timestamp(timestamp) {}
    std::string className() const override { return "UIAcceleration"; }
    const double x, y, z;
    const double timestamp;
};
using AccelerationPtr = std::shared_ptr<const Acceleration>;

class Accelerometer;

class AccelerometerDelegate {
public:
    virtual ~AccelerometerDelegate() = default;
    // The accelerometer sends a reading only when the delegate says it implements the method.
    virtual bool implementsDidAccelerate() const { return false; }
    // accelerometer:didAccelerate:
    virtual void didAccelerate(Accelerometer& accelerometer, const AccelerationPtr& acceleration) {
        (void)accelerometer, (void)acceleration;
    }
};

class Accelerometer : public base::Object {
public:
    using DelegateSetter =
        std::function<void(Accelerometer& accelerometer, const std::shared_ptr<AccelerometerDelegate>& delegate)>;
    static constexpr double DefaultUpdateInterval = 0.1;

    ~Accelerometer() override;
    std::string className() const override { return "UIAccelerometer"; }

    static const std::shared_ptr<Accelerometer>& sharedAccelerometer();
    // Installed for the rest of the process (an empty setter removes it).
    static void setDelegateSetterHook(DelegateSetter setter);
    static bool hasDelegateSetterHook();

    void setDelegate(const std::shared_ptr<AccelerometerDelegate>& delegate);
    // The platform's own setter, which the hook calls: sampling runs while a delegate is set.
    void setDelegateDirectly(const std::shared_ptr<AccelerometerDelegate>& delegate);
    std::shared_ptr<AccelerometerDelegate> delegate() const { return delegate_.lock(); }

    double updateInterval() const { return updateInterval_; }
    void setUpdateInterval(double seconds);

    // An object the accelerometer keeps alive for as long as it lives, by key (none removes it).
    void setAssociatedObject(const std::string& key, base::ObjectPtr object);
    base::ObjectPtr associatedObject(const std::string& key) const;

    // A reading for the delegate now, on the calling thread (the sampling's way in, and a test's).
    void deliverAcceleration(double x, double y, double z);

private:
    void startSampling();
    void stopSampling();
    void sample();

    std::weak_ptr<AccelerometerDelegate> delegate_;
    std::map<std::string, base::ObjectPtr> associated_;
    double updateInterval_ = DefaultUpdateInterval;
    std::shared_ptr<sys::MotionManager> motion_;
    std::shared_ptr<base::Timer> timer_;
};

}  // namespace ui
