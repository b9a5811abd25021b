/*
 * Holds one weak reference to the current custom condition group for the whole process. Callers
 * get a shared pointer that keeps the group alive while they use it, or null once it is gone.
 */
#include "Norvella/Model/Conditions/QRNSwizzleHelper.h"

namespace qrn {

std::shared_ptr<QRNSwizzleHelper> QRNSwizzleHelper::swizzleHelper() {
    static auto* helper = new std::shared_ptr<QRNSwizzleHelper>(std::make_shared<QRNSwizzleHelper>());
    return *helper;
}

std::shared_ptr<QRNCustomConditionDataGroup> QRNSwizzleHelper::customConditionGroup() const {
    std::lock_guard lock(mutex_);
    return customConditionGroup_.lock();
}

void QRNSwizzleHelper::setCustomConditionGroup(const std::shared_ptr<QRNCustomConditionDataGroup>& group) {
    std::lock_guard lock(mutex_);
    customConditionGroup_ = group;
    registered_ = group.get();
}

void QRNSwizzleHelper::resignCustomConditionGroup(const QRNCustomConditionDataGroup* group) {
    std::lock_guard lock(mutex_);
    // The address is compared, never dereferenced: a group already in its destructor can't be
    // locked through the weak pointer, yet still matches here.
    if (registered_ != group) return;
    customConditionGroup_.reset();
    registered_ = nullptr;
}

}  // namespace qrn
