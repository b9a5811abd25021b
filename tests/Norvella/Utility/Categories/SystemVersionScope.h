#pragma once
// Gives the device profile another system version until the scope ends.

#include "Platform/Services/DeviceProfile.h"

#include <string>

namespace categories_testing {

class SystemVersionScope {
public:
    explicit SystemVersionScope(std::string version) : saved_(sys::currentDeviceProfile()) {
        auto profile = saved_;
        profile.systemVersion = std::move(version);
        sys::setCurrentDeviceProfile(profile);
    }
    ~SystemVersionScope() { sys::setCurrentDeviceProfile(saved_); }
    SystemVersionScope(const SystemVersionScope&) = delete;
    SystemVersionScope& operator=(const SystemVersionScope&) = delete;

private:
    sys::DeviceProfile saved_;
};

}  // namespace categories_testing
