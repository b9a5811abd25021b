/*
 * Static helpers without state of their own, which pass work to the platform's bundle, image,
 * device and digest functions and settle what happens when input is missing. Version codes are
 * checked component by component, and bad ones are reported through a log notification and a "-1"
 * result. The gradient and start-mode functions throw on bad arguments instead.
 */
#include "Quillory/Shared/Utility/QLYUtilities.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Digest.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/Services/Executable.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Screen.h"
#include "Quillory/Shared/Model/QLYDebugInfo.h"
#include "Quillory/Shared/Model/QLYLogObject.h"
#include "Quillory/Shared/Services/QLYNotifications.h"

namespace qly {

namespace {

// Gives none when there is no main bundle, no such key or a value that is not a string.
std::optional<std::string> mainBundleText(const char* key) {
    auto bundle = base::Bundle::mainBundle();
    const base::Value* value = bundle ? bundle->objectForInfoDictionaryKey(key) : nullptr;
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// An empty text passes, because all_of holds for an empty range; createVersionCode() therefore
// tests for emptiness separately.
bool allDecimalDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string QLYUtilities::getUTCTimestamp() { return getUTCTimestamp(base::Date::now()); }

std::string QLYUtilities::getUTCTimestamp(const base::Date& date) {
    return base::format("%f", date.timeIntervalSince1970());
}

bool QLYUtilities::isQlyEnabled() { return base::environmentVariable("QLY_ENABLED") == "YES"; }

std::string QLYUtilities::md5HexDigest(const std::string& text) { return base::md5Hex(std::string_view(text)); }

gfx::ImagePtr QLYUtilities::imageRotatedByRadians(const gfx::ImagePtr& image, double radians, bool opaque) {
    if (!image) return nullptr;
    // The landscape flag comes from the status bar at the time of the call, so the same image can
    // give a differently shaped result after the interface turns.
    return image->rotatedByRadians(radians, opaque, ui::isLandscape(ui::Application::shared().statusBarOrientation()));
}

gfx::ImagePtr QLYUtilities::scaleImage(const gfx::ImagePtr& image, gfx::Size size, bool opaque) {
    return image ? image->resized(size, image->scale(), opaque) : nullptr;
}

gfx::ImagePtr QLYUtilities::mergeImages(const std::vector<gfx::ImagePtr>& images) { return gfx::Image::merged(images); }

gfx::ImagePtr QLYUtilities::imageFromContentOfFile(const std::string& path) {
    auto screen = ui::Screen::mainScreen();
    return gfx::Image::fromFile(path, screen ? screen->scale() : 1.0);
}

void QLYUtilities::drawGradientFromPoint(gfx::Point start, gfx::Point end, const std::vector<gfx::Color>& colors) {
    // Checked first because the locations below are divided by the colour count minus one, which
    // is zero for a single colour.
    if (colors.size() < 2)
        throw base::Exception("NSInternalInconsistencyException",
                              "When providing colors you MUST provide at least two.");
    auto context = gfx::currentContext();
    // Outside a drawing pass there is nothing to draw into, and the call quietly does nothing.
    if (!context) return;
    gfx::Gradient gradient;
    for (size_t i = 0; i < colors.size(); ++i) {
        gradient.colors.push_back(colors[i]);
        // Spreads the colours evenly from start to end: three colours land at 0, 0.5 and 1.
        gradient.locations.push_back(static_cast<double>(i) / static_cast<double>(colors.size() - 1));
    }
    context->drawLinearGradient(gradient, start, end);
}

bool QLYUtilities::deviceIsIPad() {
    auto device = ui::Device::currentDevice();
    return device && device->userInterfaceIdiom() == sys::UserInterfaceIdiom::Pad;
}

bool QLYUtilities::isPortrait() { return ui::isPortrait(ui::Application::shared().statusBarOrientation()); }

unsigned int QLYUtilities::systemVersion() { return sys::versionNumber(sys::currentDeviceProfile().systemVersion); }

std::string QLYUtilities::createVersionCode(const std::string& version) {
    const auto components = base::split(version, ".");
    // A text without dots skips the digit and length checks below: "20240" comes back unchanged.
    if (components.size() <= 1) return version;
    // At most four components are accepted, matching the xxx.xxx.xxx.xxx form named in the log
    // message.
    if (components.size() >= 5) {
        raiseVersionExceptionLog(version);
        return "-1";
    }
    std::string code;
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string& part = components[i];
        // The length limit also keeps the unsigned padding count below from wrapping around. An
        // empty part, as in "1..2", is refused here.
        if (part.empty() || part.size() > 3 || !allDecimalDigits(part)) {
            raiseVersionExceptionLog(version);
            return "-1";
        }
        // The fixed width of the later parts keeps components apart: "1.12" gives "1012", while
        // "1.1.2" gives "1001002". The first part stays unpadded, so no leading zeros are added.
        code += i == 0 ? part : std::string(3 - part.size(), '0') + part;
    }
    return code;
}

void QLYUtilities::raiseVersionExceptionLog(const std::string& version) {
    auto debugInfo = QLYDebugInfo::debugInfoWithStackTrace(base::captureCallStack(),
                                                           "raiseVersionExceptionLog:", __LINE__, __FILE__);
    auto line = std::make_shared<QLYLogObject>(
        QLYLogLevelInfo, QLYLogTypeDebug,
        base::format("Quillory requires CFBundleVersion field with format xxx.xxx.xxx.xxx. Given: %@", version),
        std::nullopt, std::move(debugInfo));
    // Posted with the immediate style, so observers have the record before createVersionCode()
    // answers "-1".
    QLYPostNotificationNow(QLYLogDataObjectNotification, line);
}

bool QLYUtilities::checkIsAlphaNumeric(const std::string& text) { return allDecimalDigits(text); }

std::string QLYUtilities::applicationImageUUID() { return sys::executableBuildId(); }

std::string QLYUtilities::architectureName() { return sys::architectureName(); }

int QLYUtilities::stringQuilloryModeToNumber(const std::optional<std::string>& mode) {
    // An absent mode equals none of the constants, so it reaches the throw just like an unknown
    // text.
    if (mode == QLYQuilloryModeMarket || mode == QLYQuilloryModeSilent) return 1;
    if (mode == QLYQuilloryModeQA) return 0;
    throw base::Exception("Quillory: wrong start mode",
                          "When starting Quillory you must provide correct Quillory start mode. Make sure it is one of "
                          "the following constants: QLYSettingsModeQA, QLYSettingsModeSilent");
}

std::optional<std::string> QLYUtilities::applicationVersionCode() { return mainBundleText(base::BundleVersionKey); }

std::optional<std::string> QLYUtilities::applicationVersionName() {
    return mainBundleText(base::BundleShortVersionStringKey);
}

}  // namespace qly
