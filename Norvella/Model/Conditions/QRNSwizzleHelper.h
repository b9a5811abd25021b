#pragma once
// The process-wide holder through which the view-controller hooks reach the live custom
// condition group (held weakly: the hooks outlive any one group).

#include "Platform/Foundation/Object.h"

#include <memory>
#include <mutex>

namespace qrn {

class QRNCustomConditionDataGroup;

class QRNSwizzleHelper : public base::Object {
public:
    static std::shared_ptr<QRNSwizzleHelper> swizzleHelper();

    std::shared_ptr<QRNCustomConditionDataGroup> customConditionGroup() const;
    void setCustomConditionGroup(const std::shared_ptr<QRNCustomConditionDataGroup>& group);
    // Clears the holder only while it still holds this group (a newer group keeps its place).
    void resignCustomConditionGroup(const QRNCustomConditionDataGroup* group);

private:
    mutable std::mutex mutex_;
    std::weak_ptr<QRNCustomConditionDataGroup> customConditionGroup_;
    const QRNCustomConditionDataGroup* registered_ = nullptr;
};

}  // namespace qrn
