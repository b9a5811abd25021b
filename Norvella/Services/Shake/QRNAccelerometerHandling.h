#pragma once
// Shake detection behind the logger controller: the handler tells its delegate of every shake.
// Market mode binds the silent handler, which never turns the accelerometer on; QA mode binds
// QRNAccelerometerHandler, which samples the motion manager every tenth of a second.

#include "Platform/Services/MotionManager.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Object.h"

#include <memory>

namespace base {
class Timer;
}

namespace qrn {

class QRNAccelerometerHandling;
class QRNMotionManagerHandler;
class QRNWeakTimerFactory;

class QRNAccelerometerHandlerDelegate {
public:
    virtual ~QRNAccelerometerHandlerDelegate() = default;
    virtual void accelerometerHandlerReceivedShakeEvent(QRNAccelerometerHandling& handler) = 0;
};

class QRNAccelerometerHandling {
public:
    virtual ~QRNAccelerometerHandling() = default;
    virtual std::shared_ptr<QRNAccelerometerHandlerDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<QRNAccelerometerHandlerDelegate> delegate) = 0;
    virtual void turnOnAccelerometer() = 0;
};

// Keeps the delegate; turning the accelerometer on does nothing.
class QRNSilentAccelerometerHandler : public base::Object, public QRNAccelerometerHandling {
public:
    std::shared_ptr<QRNAccelerometerHandlerDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QRNAccelerometerHandlerDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }
    void turnOnAccelerometer() override {}

private:
    std::weak_ptr<QRNAccelerometerHandlerDelegate> delegate_;
};

// Reports a shake once, on the first sampling step whose change from the previous sample exceeds
// the threshold on two axes, and not again until a step stays calm. Main thread only.
class QRNAccelerometerHandler : public QRNSilentAccelerometerHandler {
public:
    static constexpr double SamplingInterval = 0.1;
    // The pad's threshold is kept in single precision, as the device reports it.
    static constexpr double PadThreshold = static_cast<double>(1.3f);
    static constexpr double PhoneThreshold = 2.0;

    ~QRNAccelerometerHandler() override;

    static di::Requirements injectionRequires();
    void awakeFromInjection();

    void turnOnAccelerometer() override;
    void ensureThatMotionManagerIsActive();
    void updateAccelerometerData();
    // Against lastAcceleration; a missing sample on either side reads as (0, 0, 0).
    bool isShakingWithNewAccelerometerData(const sys::AccelerometerDataPtr& sample) const;

    std::shared_ptr<di::ObjectFactory> factory;
    std::shared_ptr<QRNMotionManagerHandler> motionManagerHandler;
    std::shared_ptr<QRNWeakTimerFactory> timerFactory;

    sys::MotionManagerPtr motionManager;
    std::shared_ptr<base::Timer> accelerometerUpdatesTimer;
    sys::AccelerometerDataPtr lastAcceleration;
    bool hysteresisExcited = false;
    double threshold = PhoneThreshold;
};

}  // namespace qrn
