#pragma once
// Timers that hold their target weakly: a timer whose owner has been freed stops itself at its next
// firing instead of keeping the owner alive.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Timer.h"

#include <functional>
#include <memory>
#include <string>

namespace qrn {

// What a timer sends its target: the target and the selector's one argument (none unless set).
using QRNTimerSelector = std::function<void(base::Object& target, const base::ObjectPtr& argument)>;

class QRNWeakTarget : public base::Object {
public:
    std::shared_ptr<base::Object> target() const { return target_.lock(); }
    void setTarget(const std::shared_ptr<base::Object>& target) { target_ = target; }
    const QRNTimerSelector& selector() const { return selector_; }
    void setSelector(QRNTimerSelector selector) { selector_ = std::move(selector); }
    const base::ObjectPtr& selectorObject() const { return selectorObject_; }
    void setSelectorObject(base::ObjectPtr object) { selectorObject_ = std::move(object); }
    const std::function<void()>& onTargetNotExistBlock() const { return onTargetNotExistBlock_; }
    void setOnTargetNotExistBlock(std::function<void()> block) { onTargetNotExistBlock_ = std::move(block); }

    // Sends the selector while the target exists; once it is gone, runs onTargetNotExistBlock.
    void fire();

private:
    std::weak_ptr<base::Object> target_;
    QRNTimerSelector selector_;
    base::ObjectPtr selectorObject_;
    std::function<void()> onTargetNotExistBlock_;
};

class QRNWeakTimerFactory : public base::Object {
public:
    virtual ~QRNWeakTimerFactory() = default;

    // Scheduled on the current run loop; the timer holds a weak target, never the target itself.
    virtual std::shared_ptr<base::Timer> scheduledTimerWithTimeInterval(double interval,
                                                                        const std::shared_ptr<base::Object>& target,
                                                                        QRNTimerSelector selector,
                                                                        base::ObjectPtr userInfo, bool repeats);
    std::shared_ptr<base::Timer> scheduledRepeatableTimerWithTimeInterval(double interval,
                                                                          const std::shared_ptr<base::Object>& target,
                                                                          QRNTimerSelector selector) {
        return scheduledTimerWithTimeInterval(interval, target, std::move(selector), nullptr, true);
    }
    std::shared_ptr<base::Timer> scheduledTimerWithTimeInterval(double interval,
                                                                const std::shared_ptr<base::Object>& target,
                                                                QRNTimerSelector selector) {
        return scheduledTimerWithTimeInterval(interval, target, std::move(selector), nullptr, false);
    }

    // A method of the target's class taking no argument, as the SDK's timer selectors do.
    template <typename T>
    requires std::derived_from<T, base::Object>
    static QRNTimerSelector selector(void (T::*method)()) {
        return [method](base::Object& target, const base::ObjectPtr&) {
            if (auto* typed = dynamic_cast<T*>(&target)) (typed->*method)();
        };
    }
};

}  // namespace qrn
