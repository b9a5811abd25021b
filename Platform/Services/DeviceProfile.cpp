#include "Platform/Services/DeviceProfile.h"

#include "Platform/Foundation/NotificationCenter.h"

#include <mutex>

namespace sys {

namespace {

std::mutex& profileMutex() {
    static std::mutex mutex;
    return mutex;
}

DeviceProfile& profileStorage() {
    static DeviceProfile profile;
    return profile;
}

}  // namespace

DeviceProfile currentDeviceProfile() {
    std::lock_guard lock(profileMutex());
    return profileStorage();
}

void setCurrentDeviceProfile(const DeviceProfile& profile) {
    std::lock_guard lock(profileMutex());
    profileStorage() = profile;
}

void resetCurrentDeviceProfile() { setCurrentDeviceProfile(DeviceProfile{}); }

void setPreferredContentSizeCategory(const std::optional<std::string>& category) {
    {
        std::lock_guard lock(profileMutex());
        if (profileStorage().preferredContentSizeCategory == category) return;
        profileStorage().preferredContentSizeCategory = category;
    }
    base::NotificationCenter::defaultCenter().post(ContentSizeCategoryDidChangeNotification);
}

}  // namespace sys
