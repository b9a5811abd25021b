#pragma once
// Screens rendered for a person to look at, shared by every edition's gallery: the devices they
// are drawn on and a headless host on one, the whole screen written as "<folder>/<name>.png" with a check that the picture
// holds more than one flat colour, and a check that no visible control leaves the window.

#include "Platform/Graphics/Image.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Services/DeviceProfile.h"
#include "Platform/UIKit/Control.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace testsupport {

struct GalleryDevice {
    const char* name;
    sys::UserInterfaceIdiom idiom;
    double width, height;
};
inline constexpr GalleryDevice GalleryDevices[] = {{"phone", sys::UserInterfaceIdiom::Phone, 320, 568},
                                                   {"pad", sys::UserInterfaceIdiom::Pad, 768, 1024}};

// A headless phone (320 x 568) or pad (768 x 1024). Held sideways it runs a system whose screen
// bounds follow the status bar, so that its pictures stand upright; the caller turns the bar.
inline host::HostOptions headlessDevice(sys::UserInterfaceIdiom idiom, bool landscape) {
    host::HostOptions options;
    options.profile.idiom = idiom;
    options.profile.screenWidth = idiom == sys::UserInterfaceIdiom::Pad ? 768 : 320;
    options.profile.screenHeight = idiom == sys::UserInterfaceIdiom::Pad ? 1024 : 568;
    if (landscape) options.profile.systemVersion = "8.0";
    return options;
}

// Writes the screen as "<folder>/<name>.png" and fails the test when it looks blank.
inline void saveGalleryScreen(const std::string& folder, const std::string& name) {
    auto image = ui::snapshotScreen();
    ASSERT_TRUE(image) << name;
    std::filesystem::create_directories(folder);
    auto png = image->pngData();
    std::ofstream(folder + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    auto near = [](const gfx::Color& a, const gfx::Color& b) {
        return std::fabs(a.red - b.red) <= 0.05 && std::fabs(a.green - b.green) <= 0.05 &&
               std::fabs(a.blue - b.blue) <= 0.05 && std::fabs(a.alpha - b.alpha) <= 0.05;
    };
    gfx::Color first = image->colorAt(0, image->pixelHeight() - 1);
    int differing = 0;
    for (int y = 0; y < image->pixelHeight(); y += 6)
        for (int x = 0; x < image->pixelWidth(); x += 6)
            if (!near(image->colorAt(x, y), first)) ++differing;
    EXPECT_GT(differing, 100) << name << " looks blank";
}

// Every visible control under the view lies within the window.
inline void expectControlsInside(const ui::View& window, const ui::View& view, const std::string& what) {
    for (const auto& subview : view.subviews()) {
        if (subview->isHidden() || subview->alpha() == 0) continue;
        auto frame = subview->convertRectToView(subview->bounds(), &window);
        if (std::dynamic_pointer_cast<ui::Control>(subview) && frame.size.height > 0) {
            EXPECT_GE(frame.minY(), -0.5) << what << " " << subview->description();
            EXPECT_LE(frame.maxY(), window.bounds().size.height + 0.5) << what << " " << subview->description();
            EXPECT_GE(frame.minX(), -0.5) << what << " " << subview->description();
            EXPECT_LE(frame.maxX(), window.bounds().size.width + 0.5) << what << " " << subview->description();
        }
        expectControlsInside(window, *subview, what);
    }
}

}  // namespace testsupport
