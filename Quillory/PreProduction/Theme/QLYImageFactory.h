#pragma once
// The images of the SDK's own screens by name. A file of that name in the SDK's base folder wins;
// otherwise the current theme's Base64 text for the part of the name before its first "." is
// decoded (on screens of scale 1 its "1" variant, or a copy halved), written to that file for later
// runs, and the image is kept in memory until the system reports low memory. The extension is part
// of the name: "button" and "button.png" are two entries and two files. Main thread only.

#include "Platform/Graphics/Image.h"

#include <optional>
#include <string>

namespace qly {

class QLYImageFactory {
public:
    // None when neither a file nor the theme has the name, or its data is no image.
    static gfx::ImagePtr imageNamed(const std::string& name);
    // The PNG data for the name, from the base folder or made from the theme; none without either.
    static std::optional<std::string> dataForImageName(const std::string& name);
    // Standard Base64: bytes outside the alphabet are skipped, the first "=" ends the text, and a
    // pending group of two or three characters gives one or two bytes. None gives empty data.
    static std::string dataFromBase64String(const std::optional<std::string>& text);
    static std::string documentsDirectory();
    // Empties the memory cache.
    static void didFireMemoryWarning();
};

}  // namespace qly
