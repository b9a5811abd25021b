#pragma once
// What kind of device the app runs on: model, system name and version text, idiom, the main
// screen's size in points and its scale, the device's orientation and the user's text size. The
// host chooses it (tests, the headless host, the desktop host's window); the default is a 320x568
// phone at scale 2 with the system version "7.1". The UI layer reads its screen and orientation
// from here.

#include <optional>
#include <string>

namespace sys {

enum class DeviceOrientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

// The orientation in words, as device reports give it ("Portrait", "Portrait upside down",
// "Landscape left", "Landscape right", "Face up", "Face Down"); any other value is "Unknown".
std::string deviceOrientationName(int orientation);

enum class UserInterfaceIdiom : int { Phone = 0, Pad = 1 };

struct DeviceProfile {
    std::string model = "Phone";
    std::string systemName = "Linux";
    std::string systemVersion = "7.1";
    UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
    // The main screen's bounds in points, and its scale (pixels per point).
    double screenWidth = 320;
    double screenHeight = 568;
    double screenScale = 2;
    DeviceOrientation orientation = DeviceOrientation::Portrait;
    // The user's preferred text size; none where the system has no such setting.
    std::optional<std::string> preferredContentSizeCategory;

    bool operator==(const DeviceProfile&) const = default;
};

// Posted on the default centre by setPreferredContentSizeCategory when the category changes.
inline constexpr const char* ContentSizeCategoryDidChangeNotification = "UIContentSizeCategoryDidChangeNotification";

// The profile in force (any thread).
DeviceProfile currentDeviceProfile();
// Replaces the whole profile without notifications (a host choosing its device before launch).
void setCurrentDeviceProfile(const DeviceProfile& profile);
// The default profile again.
void resetCurrentDeviceProfile();
// Changes the text size and, when it differs, posts ContentSizeCategoryDidChangeNotification.
void setPreferredContentSizeCategory(const std::optional<std::string>& category);

}  // namespace sys
