/*
 * Builds timers whose block owns a QRNWeakTarget, which in turn only observes the real target.
 * Each firing locks the target and sends the selector, or invalidates the timer once the target is
 * gone.
 */
#include "Norvella/Utility/QRNWeakTimerFactory.h"

namespace qrn {

void QRNWeakTarget::fire() {
    // The lock keeps the target alive until the selector returns.
    if (auto strong = target_.lock()) {
        if (selector_) selector_(*strong, selectorObject_);
    } else if (onTargetNotExistBlock_) {
        onTargetNotExistBlock_();
    }
}

std::shared_ptr<base::Timer> QRNWeakTimerFactory::scheduledTimerWithTimeInterval(
    double interval, const std::shared_ptr<base::Object>& target, QRNTimerSelector selector, base::ObjectPtr userInfo,
    bool repeats) {
    auto weakTarget = std::make_shared<QRNWeakTarget>();
    auto timer = base::Timer::scheduled(
        interval, repeats,
        [weakTarget](base::Timer&) {
            // Firing may invalidate the timer, which releases this block: keep the target alive.
            auto keep = weakTarget;
            keep->fire();
        },
        std::move(userInfo));
    weakTarget->setTarget(target);
    weakTarget->setSelector(std::move(selector));
    // A strong pointer here would close a cycle: timer, its block, weak target, this block, timer.
    std::weak_ptr<base::Timer> weakTimer = timer;
    weakTarget->setOnTargetNotExistBlock([weakTimer] {
        if (auto strong = weakTimer.lock()) strong->invalidate();
    });
    return timer;
}

}  // namespace qrn
