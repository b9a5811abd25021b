/*
 * Puts a shake detector between the shared accelerometer and the delegate the app sets. Installing
 * the hook routes delegate settings through swizzleSetDelegate, and the delegate already present
 * is set again so that it takes the same path. Readings then arrive in didAccelerate, which
 * compares each with the one before and forwards it. The last reading and the excited flag belong
 * to the handler, so detection starts afresh with every new delegate.
 */
#include "Quillory/PreProduction/Shake/QLYAccelerometerHandler.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include <cmath>

namespace qly {

QLYAccelerometerHandler::QLYAccelerometerHandler() {
    flags_.histeresisExcited = false;
    flags_.treshold = QLYUtilities::deviceIsIPad() ? 1 : 2;
}

QLYAccelerometerHandler::~QLYAccelerometerHandler() { delegate_.reset(); }

void QLYAccelerometerHandler::swizzleAccelerometerSetDelegateMethod() {
    base::assertMainThread();
    // Exchanging twice would take the hook out again; once is all it takes.
    if (ui::Accelerometer::hasDelegateSetterHook()) return;
    // The hook must be in place before setDelegate below, because that call is what gets the
    // current delegate wrapped.
    ui::Accelerometer::setDelegateSetterHook(&QLYAccelerometerHandler::swizzleSetDelegate);
    const auto& accelerometer = ui::Accelerometer::sharedAccelerometer();
    auto current = accelerometer->delegate();
    // A handler left from an earlier installation is unwrapped, never wrapped in a second one.
    if (auto handler = std::dynamic_pointer_cast<QLYAccelerometerHandler>(current)) current = handler->delegate();
    accelerometer->setDelegate(current);
}

void QLYAccelerometerHandler::swizzleSetDelegate(ui::Accelerometer& accelerometer,
                                                 const std::shared_ptr<ui::AccelerometerDelegate>& delegate) {
    base::assertMainThread();
    auto handler = std::make_shared<QLYAccelerometerHandler>();
    handler->setDelegate(delegate);
    accelerometer.setAssociatedObject(QLYAccelerometerDelegateAssociationKey, handler);
    // Bypasses the hook, since setDelegate would lead back here and wrap without end.
    accelerometer.setDelegateDirectly(handler);
}

bool QLYAccelerometerHandler::isShaking(const ui::Acceleration& earlier, const ui::Acceleration& later,
                                        double threshold) {
    base::assertMainThread();
    bool x = std::fabs(earlier.x - later.x) > threshold;
    bool y = std::fabs(earlier.y - later.y) > threshold;
    bool z = std::fabs(earlier.z - later.z) > threshold;
    // One axis alone is never enough: with threshold 2, changes of 2.5, 2.1 and 0 count as a
    // shake, but 5, 1 and 0 do not.
    return (x && y) || (x && z) || (y && z);
}

void QLYAccelerometerHandler::didAccelerate(ui::Accelerometer& accelerometer, const ui::AccelerationPtr& acceleration) {
    base::assertMainThread();
    if (!acceleration) return;
    // Kept alive across the notification: an observer may give the accelerometer a new delegate.
    auto self = shared_from_this();
    if (lastAcceleration_) {
        if (!flags_.histeresisExcited) {
            if (isShaking(*lastAcceleration_, *acceleration, flags_.treshold)) {
                // Raised before posting, so further strong pairs of the same shake post nothing
                // until a calm pair lowers it.
                flags_.histeresisExcited = true;
                base::NotificationCenter::defaultCenter().post(QLYShakeEventOccured);
            }
        } else if (!isShaking(*lastAcceleration_, *acceleration, CalmThreshold)) {
            // Changes of 0.5, 0.3 and 0 keep the handler excited; 0.5, 0.1 and 0 bring it here.
            flags_.histeresisExcited = false;
        }
    }
    // Stored whatever the outcome, so the next pair is truly successive; the very first reading is
    // only stored and forwarded.
    lastAcceleration_ = acceleration;
    if (auto listener = delegate(); listener && listener->implementsDidAccelerate())
        listener->didAccelerate(accelerometer, acceleration);
}

}  // namespace qly
