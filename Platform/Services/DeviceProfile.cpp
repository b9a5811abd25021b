/*
 * Holds the process's single device profile behind one mutex. Readers receive a copy, so a profile
 * in hand stays as it was when another thread replaces the stored one.
 */
#include "Platform/Services/DeviceProfile.h"

#include "Platform/Foundation/NotificationCenter.h"

#include <mutex>

namespace sys {

namespace {

std::mutex& profileMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared object, so callers hold profileMutex() for as long as they use
// it.
DeviceProfile& profileStorage() {
    static DeviceProfile& profile = *new DeviceProfile;  // never destroyed: threads read it while the process quits
    return profile;
}

}  // namespace

DeviceProfile currentDeviceProfile() {
    std::lock_guard lock(profileMutex());
    return profileStorage();
}

std::string deviceOrientationName(int orientation) {
    switch (orientation) {
        case 1: return "Portrait";
        case 2: return "Portrait upside down";
        case 3: return "Landscape left";
        case 4: return "Landscape right";
        case 5: return "Face up";
        case 6: return "Face Down";
        default: return "Unknown";
    }
}

void setCurrentDeviceProfile(const DeviceProfile& profile) {
    std::lock_guard lock(profileMutex());
    profileStorage() = profile;
}

void resetCurrentDeviceProfile() { setCurrentDeviceProfile(DeviceProfile{}); }

void setPreferredContentSizeCategory(const std::optional<std::string>& category) {
    {
        // The comparison and the write share one lock, and the post follows its release, because
        // an observer calling currentDeviceProfile() locks the same mutex.
        std::lock_guard lock(profileMutex());
        if (profileStorage().preferredContentSizeCategory == category) return;
        profileStorage().preferredContentSizeCategory = category;
    }
    base::NotificationCenter::defaultCenter().post(ContentSizeCategoryDidChangeNotification);
}

}  // namespace sys
