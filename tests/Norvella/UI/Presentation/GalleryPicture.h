#pragma once
// Writes what the screen shows to a PNG in the build folder's "gallery/sdk" folder, after the
// fades of the moment have run, and checks the picture is not one flat colour.

#include "Platform/Foundation/Clock.h"
#include "Platform/UIKit/Rendering.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace gallerytest {

inline void saveScreenPicture(base::VirtualClock& clock, const std::string& name) {
    clock.advance(0.3);
    auto image = ui::snapshotScreen();
    ASSERT_TRUE(image);
    std::filesystem::create_directories(SDK_GALLERY_DIR);
    auto png = image->pngData();
    std::ofstream(std::string(SDK_GALLERY_DIR) + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    gfx::Color first = image->colorAt(0, image->pixelHeight() - 1);
    int differing = 0;
    for (int y = 0; y < image->pixelHeight(); y += 6)
        for (int x = 0; x < image->pixelWidth(); x += 6)
            if (!imagetest::near(image->colorAt(x, y), first, 0.05)) ++differing;
    EXPECT_GT(differing, 100) << name << " looks blank";
}

}  // namespace gallerytest
