/*
 * Samples the motion manager on a repeating timer and pushes each reading to a weakly held
 * delegate. setDelegate passes through the optional hook to setDelegateDirectly, which starts or
 * stops the timer; each tick goes through sample to deliverAcceleration. A running timer is the
 * sign that sampling is on. The public setters assert the main thread, and the delegate is called
 * on the thread that delivers the reading.
 */
#include "Platform/UIKit/Accelerometer.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Services/MotionManager.h"

#include <mutex>

namespace ui {

namespace {

std::mutex& accelerometerHookMutex() {
    static std::mutex mutex;
    return mutex;
}

Accelerometer::DelegateSetter& accelerometerHook() {
    static Accelerometer::DelegateSetter hook;
    return hook;
}

}  // namespace

Accelerometer::~Accelerometer() { stopSampling(); }

const std::shared_ptr<Accelerometer>& Accelerometer::sharedAccelerometer() {
    base::assertMainThread();
    static const std::shared_ptr<Accelerometer> shared = std::make_shared<Accelerometer>();
    return shared;
}

void Accelerometer::setDelegateSetterHook(DelegateSetter setter) {
    base::assertMainThread();
    std::lock_guard lock(accelerometerHookMutex());
    accelerometerHook() = std::move(setter);
}

bool Accelerometer::hasDelegateSetterHook() {
    base::assertMainThread();
    std::lock_guard lock(accelerometerHookMutex());
    return static_cast<bool>(accelerometerHook());
}

void Accelerometer::setDelegate(const std::shared_ptr<AccelerometerDelegate>& delegate) {
    base::assertMainThread();
    DelegateSetter hook;
    {
        std::lock_guard lock(accelerometerHookMutex());
        // Copied so that it runs without the mutex: a hook may then ask hasDelegateSetterHook or
        // replace itself without blocking on its own lock.
        hook = accelerometerHook();
    }
    if (hook)
        hook(*this, delegate);
    else
        setDelegateDirectly(delegate);
}

void Accelerometer::setDelegateDirectly(const std::shared_ptr<AccelerometerDelegate>& delegate) {
    base::assertMainThread();
    // Replacing one live delegate with another leaves the timer running, since startSampling
    // returns early; the next tick finds the new delegate.
    delegate_ = delegate;
    if (delegate)
        startSampling();
    else
        stopSampling();
}

void Accelerometer::setUpdateInterval(double seconds) {
    base::assertMainThread();
    updateInterval_ = seconds;
    // The interval is handed over when the timer is made, so a running one is replaced. While
    // stopped, the value waits for the next start.
    if (timer_) {
        stopSampling();
        startSampling();
    }
}

void Accelerometer::setAssociatedObject(const std::string& key, base::ObjectPtr object) {
    base::assertMainThread();
    if (object)
        associated_[key] = std::move(object);
    else
        associated_.erase(key);
}

base::ObjectPtr Accelerometer::associatedObject(const std::string& key) const {
    base::assertMainThread();
    auto found = associated_.find(key);
    return found == associated_.end() ? nullptr : found->second;
}

void Accelerometer::deliverAcceleration(double x, double y, double z) {
    base::assertMainThread();
    // The strong reference keeps the delegate alive through the call. One that has already died
    // reads as null, and the reading is dropped.
    auto listener = delegate();
    if (!listener || !listener->implementsDidAccelerate()) return;
    // Kept alive across the call: the delegate may replace itself.
    auto self = shared_from_this();
    listener->didAccelerate(*this, std::make_shared<Acceleration>(x, y, z, base::Clock::now()));
}

void Accelerometer::startSampling() {
    if (timer_) return;
    if (!motion_) motion_ = std::make_shared<sys::MotionManager>();
    motion_->startAccelerometerUpdates();
    // Needs the accelerometer to be owned by a shared_ptr already, so sampling cannot start in a
    // constructor.
    auto self = std::static_pointer_cast<Accelerometer>(shared_from_this());
    timer_ = base::Timer::scheduledWithWeakTarget(
        updateInterval_, true, self, [](Accelerometer& accelerometer, base::Timer&) { accelerometer.sample(); });
}

void Accelerometer::stopSampling() {
    // Resetting the timer is what lets startSampling run again; the motion manager is kept for
    // that next start. The destructor also comes here, so nothing in this method may use
    // shared_from_this.
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (motion_) motion_->stopAccelerometerUpdates();
}

void Accelerometer::sample() {
    // The hardware reports at every interval, a still device included; before its first sample
    // there is nothing to report.
    auto reading = motion_ ? motion_->accelerometerData() : nullptr;
    if (reading) deliverAcceleration(reading->x, reading->y, reading->z);
}

}  // namespace ui
