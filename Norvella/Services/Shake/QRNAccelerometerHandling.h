#pragma once
// Shake detection behind the logger controller: the handler tells its delegate of every shake.
// Market mode binds the silent handler, which never turns the accelerometer on; QA mode binds
// QRNAccelerometerHandler, whose motion sampling comes with the shake-detection work.

#include "Platform/Foundation/Object.h"

#include <memory>

namespace qrn {

class QRNAccelerometerHandling;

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
    void setDelegate(std::weak_ptr<QRNAccelerometerHandlerDelegate> delegate) override { delegate_ = std::move(delegate); }
    void turnOnAccelerometer() override {}

private:
    std::weak_ptr<QRNAccelerometerHandlerDelegate> delegate_;
};

// The QA-mode handler; until the motion sampling lands it behaves as the silent one.
class QRNAccelerometerHandler : public QRNSilentAccelerometerHandler {};

}  // namespace qrn
