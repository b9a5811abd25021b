#pragma once
// Small fixtures of the image tests: a device profile in force for a scope, images drawn in one
// colour or in parts, and colour comparison with the rounding of 8-bit pixels.

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Application.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace imagetest {

// Changes the device profile (and the status bar) for its lifetime; the default comes back after.
class DeviceScope {
public:
    explicit DeviceScope(const std::function<void(sys::DeviceProfile&)>& change = nullptr) {
        sys::DeviceProfile profile;
        if (change) change(profile);
        sys::setCurrentDeviceProfile(profile);
        ui::Application::shared().reset();
    }
    static DeviceScope atScale(double scale) {
        return DeviceScope([scale](sys::DeviceProfile& p) { p.screenScale = scale; });
    }
    ~DeviceScope() {
        sys::resetCurrentDeviceProfile();
        ui::Application::shared().reset();
    }
    DeviceScope(const DeviceScope&) = delete;
    DeviceScope& operator=(const DeviceScope&) = delete;
};

// Each pixel's colour from its position, at the scale.
inline gfx::ImagePtr drawn(int pixelWidth, int pixelHeight, double scale,
                           const std::function<gfx::Color(int x, int y)>& colourAt) {
    auto context = gfx::Context::makeBitmapPixels(pixelWidth, pixelHeight, scale, false);
    context->setBlendMode(gfx::BlendMode::Copy);
    for (int y = 0; y < pixelHeight; ++y)
        for (int x = 0; x < pixelWidth; ++x) {
            context->setFillColor(colourAt(x, y));
            context->fillRect(gfx::Rect(x / scale, y / scale, 1 / scale, 1 / scale));
        }
    return context->makeImage();
}

inline gfx::ImagePtr solid(int pixelWidth, int pixelHeight, const gfx::Color& colour, double scale = 1.0) {
    auto context = gfx::Context::makeBitmapPixels(pixelWidth, pixelHeight, scale, false);
    context->setFillColor(colour);
    context->fillRect(gfx::Rect(gfx::Point{}, context->size()));
    return context->makeImage();
}

inline std::string pngOf(const gfx::Image& image) {
    auto bytes = image.pngData();
    return std::string(bytes.begin(), bytes.end());
}

inline bool near(const gfx::Color& actual, const gfx::Color& expected, double tolerance = 0.02) {
    auto close = [tolerance](double a, double b) { return std::abs(a - b) <= tolerance; };
    return close(actual.red, expected.red) && close(actual.green, expected.green) &&
           close(actual.blue, expected.blue) && close(actual.alpha, expected.alpha);
}

}  // namespace imagetest
