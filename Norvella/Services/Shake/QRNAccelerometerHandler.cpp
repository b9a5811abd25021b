/*
 * Polls the motion source on a repeating timer and turns differences between consecutive samples
 * into single shake events for the delegate. awakeFromInjection picks the motion manager and
 * threshold and has to run before turnOnAccelerometer, which starts the timer and the updates.
 * Each tick compares the new sample with lastAcceleration, while hysteresisExcited remembers that
 * the current shake was already reported.
 */
#include "Norvella/Services/Shake/QRNAccelerometerHandling.h"

#include "Norvella/Services/Shake/QRNMotionManagerHandler.h"
#include "Norvella/Utility/QRNWeakTimerFactory.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Services/Device.h"

#include <cmath>

namespace qrn {

QRNAccelerometerHandler::~QRNAccelerometerHandler() {
    if (motionManager) motionManager->stopAccelerometerUpdates();
    if (accelerometerUpdatesTimer) accelerometerUpdatesTimer->invalidate();
}

di::Requirements QRNAccelerometerHandler::injectionRequires() {
    return {di::property("factory", &QRNAccelerometerHandler::factory),
            di::property("motionManagerHandler", &QRNAccelerometerHandler::motionManagerHandler),
            di::property("timerFactory", &QRNAccelerometerHandler::timerFactory)};
}

void QRNAccelerometerHandler::awakeFromInjection() {
    base::assertMainThread();
    motionManager = motionManagerHandler ? motionManagerHandler->motionManager() : nullptr;
    if (!motionManager && factory) motionManager = factory->getObject<sys::MotionManager>();
    if (!motionManager) motionManager = std::make_shared<sys::MotionManager>();
    hysteresisExcited = false;
    auto device = sys::Device::currentDevice();
    bool pad = device && device->userInterfaceIdiom() == sys::UserInterfaceIdiom::Pad;
    threshold = pad ? PadThreshold : PhoneThreshold;
}

void QRNAccelerometerHandler::turnOnAccelerometer() {
    base::assertMainThread();
    auto timers = timerFactory ? timerFactory : std::make_shared<QRNWeakTimerFactory>();
    accelerometerUpdatesTimer = timers->scheduledTimerWithTimeInterval(
        SamplingInterval, shared_from_this(),
        QRNWeakTimerFactory::selector(&QRNAccelerometerHandler::updateAccelerometerData), nullptr, true);
    ensureThatMotionManagerIsActive();
}

void QRNAccelerometerHandler::ensureThatMotionManagerIsActive() {
    base::assertMainThread();
    if (motionManager && !motionManager->isAccelerometerActive()) motionManager->startAccelerometerUpdates();
}

// With the phone threshold of 2.0, a step from (0, 0, 1) to (2.5, -2.1, 1) changes x by 2.5 and y
// by 2.1 and counts. A change of exactly 2.0 does not, nor does a large one on a single axis.
bool QRNAccelerometerHandler::isShakingWithNewAccelerometerData(const sys::AccelerometerDataPtr& sample) const {
    base::assertMainThread();
    const sys::AccelerometerData zero(0, 0, 0);
    const sys::AccelerometerData& n = sample ? *sample : zero;
    const sys::AccelerometerData& l = lastAcceleration ? *lastAcceleration : zero;
    bool x = std::fabs(l.x - n.x) > threshold;
    bool y = std::fabs(l.y - n.y) > threshold;
    bool z = std::fabs(l.z - n.z) > threshold;
    return (x && y) || (x && z) || (y && z);
}

void QRNAccelerometerHandler::updateAccelerometerData() {
    base::assertMainThread();
    // Repeated on each tick, so updates that were stopped in between start again.
    ensureThatMotionManagerIsActive();
    auto sample = motionManager ? motionManager->accelerometerData() : nullptr;
    // The first sample only becomes the baseline; compared with nothing, it would be measured
    // against (0, 0, 0).
    if (lastAcceleration) {
        bool shaking = isShakingWithNewAccelerometerData(sample);
        if (!hysteresisExcited && shaking) {
            // Set before the delegate runs, so a nested update that still sees shaking does not
            // report again.
            hysteresisExcited = true;
            // Kept alive across the call: the delegate may drop this handler.
            auto self = shared_from_this();
            if (auto listener = delegate()) listener->accelerometerHandlerReceivedShakeEvent(*this);
            lastAcceleration = sample;
            return;
        }
        // The first calm step rearms the report; three shaking steps in a row give one event.
        if (hysteresisExcited && !shaking) hysteresisExcited = false;
    }
    lastAcceleration = sample;
}

}  // namespace qrn
