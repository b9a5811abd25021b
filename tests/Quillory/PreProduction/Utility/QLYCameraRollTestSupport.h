#pragma once
// A photo library of listed photos for the screenshot tests, and a small blue PNG to fill it with.

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Services/CameraRoll.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qlycameraroll {

class ListedCameraRoll : public sys::CameraRollProvider {
public:
    std::optional<std::vector<sys::SavedPhoto>> photos;
    std::map<std::string, std::string> data;
    std::optional<std::vector<sys::SavedPhoto>> savedPhotos() override { return photos; }
    std::optional<std::string> dataOfPhoto(const sys::SavedPhoto& photo) override {
        auto found = data.find(photo.path);
        return found == data.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
};

// A blue picture `width` pixels wide and 10 high, as PNG bytes.
inline std::string bluePhotoPNG(int width) {
    auto context = gfx::Context::makeBitmapPixels(width, 10, 1.0, true);
    context->setFillColor(gfx::Color(0, 0, 1));
    context->fillRect(gfx::Rect(0, 0, width, 10));
    auto bytes = context->makeImage()->pngData();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace qlycameraroll
