#pragma once
// Shake detection that leaves the shared accelerometer to the host app: once the hook is installed
// every delegate the app gives the accelerometer is wrapped in a new handler, which tests each pair
// of successive readings for a shake, posts QLYShakeEventOccured once per shake and then passes the
// reading on to the app's delegate. The accelerometer keeps its current handler as an associated
// object; the app's delegate is not retained. Main thread only.

#include "Platform/Foundation/Object.h"
#include "Platform/UIKit/Accelerometer.h"

#include <cstdint>
#include <memory>

namespace qly {

inline constexpr const char* QLYAccelerometerDelegateAssociationKey = "quillory_acceleratorDelegate";

class QLYAccelerometerHandler : public base::Object, public ui::AccelerometerDelegate {
public:
    // While excited, a pair calms the handler when at most one axis moved by more than this (the
    // device's single-precision 0.2).
    static constexpr double CalmThreshold = static_cast<double>(0.2f);

    // The threshold is 1 g on a pad and 2 g on any other device.
    QLYAccelerometerHandler();
    ~QLYAccelerometerHandler() override;

    // Installs the hook once for the process and wraps the delegate already in place at once.
    static void swizzleAccelerometerSetDelegateMethod();
    // The hook body: a new handler for the delegate (which may be none) becomes the accelerometer's.
    static void swizzleSetDelegate(ui::Accelerometer& accelerometer,
                                   const std::shared_ptr<ui::AccelerometerDelegate>& delegate);

    // At least two of the three axes changed by strictly more than the threshold.
    static bool isShaking(const ui::Acceleration& earlier, const ui::Acceleration& later, double threshold);

    std::shared_ptr<ui::AccelerometerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ui::AccelerometerDelegate> delegate) { delegate_ = std::move(delegate); }
    const ui::AccelerationPtr& lastAcceleration() const { return lastAcceleration_; }
    void setLastAcceleration(ui::AccelerationPtr acceleration) { lastAcceleration_ = std::move(acceleration); }
    bool isExcited() const { return flags_.histeresisExcited; }
    std::uint32_t threshold() const { return flags_.treshold; }

    bool implementsDidAccelerate() const override { return true; }
    void didAccelerate(ui::Accelerometer& accelerometer, const ui::AccelerationPtr& acceleration) override;

private:
    ui::AccelerationPtr lastAcceleration_;
    std::weak_ptr<ui::AccelerometerDelegate> delegate_;
    struct {
        bool histeresisExcited : 1;
        std::uint32_t treshold;
    } flags_{};
};

}  // namespace qly
