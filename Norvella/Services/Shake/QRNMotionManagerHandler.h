#pragma once
// Holds the motion manager the host registers through the facade (the default injector's
// handler). Shake detection itself uses the SDK's own motion manager.

#include "Platform/Foundation/Object.h"

#include <memory>
#include <mutex>

namespace qrn {

class QRNMotionManagerHandler : public base::Object {
public:
    void registerMotionManager(base::ObjectPtr motionManager) {
        std::lock_guard lock(mutex_);
        motionManager_ = std::move(motionManager);
    }
    base::ObjectPtr motionManager() const {
        std::lock_guard lock(mutex_);
        return motionManager_;
    }

private:
    mutable std::mutex mutex_;
    base::ObjectPtr motionManager_;
};

}  // namespace qrn
