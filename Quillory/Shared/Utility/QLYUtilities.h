#pragma once
// The older edition's class-method utilities: timestamps, the enable switch, MD5 text, image
// functions, version functions, executable facts and the start-mode table.

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"

#include <optional>
#include <string>
#include <vector>

namespace base {
class Date;
}

namespace qly {

// The start modes a host names (the mode strings of earlier settings records).
inline constexpr const char* QLYQuilloryModeQA = "QLYQuilloryModeQA";
inline constexpr const char* QLYQuilloryModeSilent = "QLYQuilloryModeSilent";
inline constexpr const char* QLYQuilloryModeMarket = "QLYQuilloryModeMarket";

class QLYUtilities {
public:
    // Seconds since 1970 as "%f" (six decimals): the edition's timestamp and folder-name form.
    static std::string getUTCTimestamp();
    static std::string getUTCTimestamp(const base::Date& date);
    // The environment variable QLY_ENABLED is "YES".
    static bool isQlyEnabled();
    // MD5 of the text's UTF-8 bytes, 32 lower-case hex digits.
    static std::string md5HexDigest(const std::string& text);

    // The image turned about its centre on a canvas of its size, the sides swapped in a landscape
    // interface; none for no image.
    static gfx::ImagePtr imageRotatedByRadians(const gfx::ImagePtr& image, double radians, bool opaque);
    // The image drawn into a new bitmap of that size, at the image's own scale.
    static gfx::ImagePtr scaleImage(const gfx::ImagePtr& image, gfx::Size size, bool opaque);
    // The images drawn in order over the first one's rectangle on an opaque bitmap of its size and
    // scale; none for an empty list.
    static gfx::ImagePtr mergeImages(const std::vector<gfx::ImagePtr>& images);
    // The file's image at the main screen's scale; none when the file holds no image.
    static gfx::ImagePtr imageFromContentOfFile(const std::string& path);
    // A linear gradient into the current graphics context, colour i of n at i / (n - 1). Fewer
    // than two colours is a programming error (an assertion).
    static void drawGradientFromPoint(gfx::Point start, gfx::Point end, const std::vector<gfx::Color>& colors);

    static bool applicationRunsOnSimulator() { return false; }
    static bool deviceIsIPad();
    static bool isPortrait();
    // major × 10000 + minor × 100 + patch of the system version.
    static unsigned int systemVersion();

    // "1.2.3" is "1002003": the first component as it stands, the later ones padded to three
    // digits; a single component as it stands. Bad input is logged and gives "-1".
    static std::string createVersionCode(const std::string& version);
    static void raiseVersionExceptionLog(const std::string& version);
    // Every character is a decimal digit.
    static bool checkIsAlphaNumeric(const std::string& text);

    // The main executable's build id in 32 lower-case hex digits; "" without one. Cached.
    static std::string applicationImageUUID();
    static std::string architectureName();
    // Market and silent are 1, QA is 0; any other text raises "Quillory: wrong start mode".
    static int stringQuilloryModeToNumber(const std::optional<std::string>& mode);

    // The main bundle's "CFBundleVersion" and "CFBundleShortVersionString".
    static std::optional<std::string> applicationVersionCode();
    static std::optional<std::string> applicationVersionName();
};

}  // namespace qly
