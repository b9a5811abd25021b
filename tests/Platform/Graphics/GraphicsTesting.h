#pragma once
// Pixel checks shared by the graphics tests.

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace graphics_testing {

inline std::string describe(const gfx::Color& c) { return c.description(); }

// Colours match when every component is within the tolerance; fully transparent colours match
// whatever their (meaningless) components.
inline ::testing::AssertionResult colorNear(const gfx::Color& actual, const gfx::Color& expected,
                                            double tolerance = 0.02) {
    if (expected.alpha == 0 && actual.alpha <= tolerance) return ::testing::AssertionSuccess();
    bool near =
        std::fabs(actual.alpha - expected.alpha) <= tolerance && std::fabs(actual.red - expected.red) <= tolerance &&
        std::fabs(actual.green - expected.green) <= tolerance && std::fabs(actual.blue - expected.blue) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << describe(actual) << ", expected " << describe(expected);
}

inline ::testing::AssertionResult pixelIs(const gfx::ImagePtr& image, int x, int y, const gfx::Color& expected,
                                          double tolerance = 0.02) {
    if (!image) return ::testing::AssertionFailure() << "no image";
    auto result = colorNear(image->colorAt(x, y), expected, tolerance);
    if (!result) result << " at (" << x << ", " << y << ")";
    return result;
}

// The pixels of an area of the image within the tolerance of a colour.
inline int countNear(const gfx::ImagePtr& image, gfx::Rect area, const gfx::Color& color, double tolerance = 0.1) {
    int count = 0;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
        for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
            if (colorNear(image->colorAt(x, y), color, tolerance)) ++count;
        }
    }
    return count;
}

}  // namespace graphics_testing
