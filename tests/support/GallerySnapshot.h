#pragma once
// Screens rendered for a person to look at: the whole screen as "<name>.png" in a gallery folder
// of the build tree (with the simulated keyboard drawn where it is up), and a check that the
// picture holds more than one flat colour.

#include "Platform/Graphics/Image.h"
#include "Platform/Host/HeadlessHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

// Writes the screen as "<folder>/<name>.png" and fails the test when it looks blank.
inline void saveGallerySnapshot(const std::string& folder, const std::string& name) {
    auto image = host::HeadlessHost::screenSnapshot();
    ASSERT_TRUE(image) << name;
    std::filesystem::create_directories(folder);
    auto png = image->pngData();
    std::ofstream(folder + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    gfx::Color first = image->colorAt(0, image->pixelHeight() - 1);
    auto differs = [&first](const gfx::Color& c) {
        return std::abs(c.red - first.red) > 0.05 || std::abs(c.green - first.green) > 0.05 ||
               std::abs(c.blue - first.blue) > 0.05 || std::abs(c.alpha - first.alpha) > 0.05;
    };
    int differing = 0;
    for (int y = 0; y < image->pixelHeight(); y += 6)
        for (int x = 0; x < image->pixelWidth(); x += 6)
            if (differs(image->colorAt(x, y))) ++differing;
    EXPECT_GT(differing, 100) << name << " looks blank";
}

}  // namespace testsupport
