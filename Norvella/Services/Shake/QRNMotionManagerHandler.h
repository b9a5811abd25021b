#pragma once
// Holds the motion manager the host registers through the facade (the default injector's
// handler). Shake detection itself uses the SDK's own motion manager.

#include "Platform/Services/MotionManager.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <mutex>

namespace qrn {

class QRNMotionManagerHandler : public base::Object {
public:
    // Keeps only a motion manager; any other object leaves the handler as it was.
    void registerMotionManager(base::ObjectPtr motionManager) {
        auto manager = std::dynamic_pointer_cast<sys::MotionManager>(motionManager);
        if (!manager) return;
        std::lock_guard lock(mutex_);
        motionManager_ = std::move(manager);
    }
    sys::MotionManagerPtr motionManager() const {
        std::lock_guard lock(mutex_);
        return motionManager_;
    }

private:
    mutable std::mutex mutex_;
    sys::MotionManagerPtr motionManager_;
};

}  // namespace qrn
