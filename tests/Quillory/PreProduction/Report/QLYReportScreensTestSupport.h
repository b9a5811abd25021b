#pragma once
// The report and sketching screens under test: the default theme over a fresh SDK base folder,
// flat and sample screenshots, and the gallery (the screen as a PNG under the build folder's
// "gallery/quillory", on a phone and a pad, checked to hold more than one flat colour).

#include "Platform/Foundation/FileManager.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Screen.h"
#include "Quillory/PreProduction/Theme/QLYDefaultTheme.h"
#include "Quillory/PreProduction/Theme/QLYImageFactory.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Quillory/Shared/Services/QLYFileManagerService.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

namespace qlyreporttest {

// The default theme, its images made afresh in the SDK's base folder; the SDK window and a turned
// status bar go afterwards.
struct ThemeScope {
    ThemeScope() {
        base::FileManager::defaultManager()->createDirectoryAtPath(qly::QLYFileManagerService::qlyBasePath(), true);
        qly::QLYImageFactory::didFireMemoryWarning();
        qly::QLYThemeManager::setCurrentTheme(std::make_shared<qly::QLYDefaultTheme>());
    }
    ~ThemeScope() {
        qly::QLYWindowManager::reset();
        qly::QLYImageFactory::didFireMemoryWarning();
        qly::QLYThemeManager::setCurrentTheme(nullptr);
        ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    }
};

// One colour all over, at scale 2.
inline gfx::ImagePtr flatImage(gfx::Size size, const gfx::Color& colour = gfx::Color::rgb(0x203050)) {
    gfx::beginImageContext(size, true, 2);
    gfx::currentContext()->setFillColor(colour);
    gfx::currentContext()->fillRect({0, 0, size.width, size.height});
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

// A host app's screen of that size: a bar and rows of text, for the pictures.
inline gfx::ImagePtr sampleScreenshot(gfx::Size size) {
    gfx::beginImageContext(size, true, 2);
    auto context = gfx::currentContext();
    context->setFillColor(gfx::Color::rgb(0xF4F4F7));
    context->fillRect({0, 0, size.width, size.height});
    context->setFillColor(gfx::Color::rgb(0x2B6CB0));
    context->fillRect({0, 0, size.width, 64});
    gfx::TextStyle style;
    for (int row = 0; 80 + row * 44 < size.height; ++row) {
        context->setFillColor(gfx::Color::withWhite(row % 2 ? 0.88 : 0.96));
        context->fillRect({0, 70 + row * 44.0, size.width, 44});
        context->drawText("Appliance " + std::to_string(row + 1), gfx::Point{16, 82 + row * 44.0}, style);
    }
    auto image = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return image;
}

struct GalleryDevice {
    const char* name;
    sys::UserInterfaceIdiom idiom;
};
inline constexpr GalleryDevice GalleryDevices[] = {{"phone", sys::UserInterfaceIdiom::Phone},
                                                   {"pad", sys::UserInterfaceIdiom::Pad}};

// A headless phone (320 x 568) or pad (768 x 1024) at scale 2. Held sideways it runs a system
// whose screen bounds follow the status bar, which it turns.
inline host::HostOptions headlessDevice(sys::UserInterfaceIdiom idiom, bool landscape) {
    host::HostOptions options;
    options.profile.idiom = idiom;
    options.profile.screenWidth = idiom == sys::UserInterfaceIdiom::Pad ? 768 : 320;
    options.profile.screenHeight = idiom == sys::UserInterfaceIdiom::Pad ? 1024 : 568;
    options.profile.screenScale = 2;
    if (landscape) options.profile.systemVersion = "8.0";
    return options;
}

inline void turnSideways(bool landscape) {
    ui::Application::shared().setStatusBarOrientation(landscape ? ui::InterfaceOrientation::LandscapeLeft
                                                                : ui::InterfaceOrientation::Portrait);
}

// Writes the screen as "<name>.png" and fails when it looks blank.
inline void saveGalleryPicture(const host::HeadlessHost& host, const std::string& name) {
    auto image = host.snapshot();
    ASSERT_TRUE(image) << name;
    std::filesystem::create_directories(QLY_GALLERY_DIR);
    auto png = image->pngData();
    std::ofstream(std::string(QLY_GALLERY_DIR) + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    const gfx::Color first = image->colorAt(0, image->pixelHeight() - 1);
    int differing = 0;
    for (int y = 0; y < image->pixelHeight(); y += 6)
        for (int x = 0; x < image->pixelWidth(); x += 6) {
            const gfx::Color c = image->colorAt(x, y);
            if (std::abs(c.red - first.red) + std::abs(c.green - first.green) + std::abs(c.blue - first.blue) > 0.1)
                ++differing;
        }
    EXPECT_GT(differing, 100) << name << " looks blank";
}

// For each device and orientation, in a fresh home with the theme: `show` puts the screen up
// (given the screen's size and a folder for a composer), then the picture "<name>-<device>-<orientation>".
inline void renderGallery(const std::string& name,
                          const std::function<void(host::HeadlessHost&, gfx::Size, const std::string&)>& show) {
    testsupport::TempHome home;
    for (const auto& device : GalleryDevices) {
        for (bool landscape : {false, true}) {
            host::HeadlessHost host(headlessDevice(device.idiom, landscape));
            turnSideways(landscape);
            ThemeScope theme;
            show(host, ui::Screen::mainScreen()->bounds().size, home.pathFor("tmp/gallery"));
            if (::testing::Test::HasFatalFailure()) return;
            saveGalleryPicture(host, name + "-" + device.name + (landscape ? "-landscape" : "-portrait"));
        }
    }
}

}  // namespace qlyreporttest
