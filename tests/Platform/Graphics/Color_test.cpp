/*
 * Builds colours from packed 24-bit values, white levels and named factories, and compares their
 * components, alpha and printed form with expected values.
 */
#include "Platform/Graphics/Color.h"

#include <gtest/gtest.h>

namespace {

using gfx::Color;

TEST(GfxColor, HexWhiteAndAlphaConstructors) {
    struct Case {
        std::uint32_t rgb;
        Color expected;
    };
    const Case cases[] = {
        {0xFF8000, Color(1, 128 / 255.0, 0)},
        {0x0D82B0, Color(13 / 255.0, 130 / 255.0, 176 / 255.0)},
        {0xAB000000, Color(0, 0, 0)},  // bits above the 24 colour bits are ignored
    };
    // 0x0D82B0 splits into the bytes 0D, 82 and B0, which are 13, 130 and 176, each divided by
    // 255.
    for (const Case& c : cases) EXPECT_EQ(Color::rgb(c.rgb), c.expected) << std::hex << c.rgb;
    EXPECT_EQ(Color::rgb(0x000000, 0.8).alpha, 0.8);
    EXPECT_EQ(Color::withWhite(0.4, 0.3), Color(0.4, 0.4, 0.4, 0.3));
    EXPECT_EQ(Color::redColor().withAlpha(0.5), Color(1, 0, 0, 0.5));
    EXPECT_TRUE(Color::clearColor().isClear());
    EXPECT_FALSE(Color::blackColor().isClear());
    EXPECT_EQ(Color::orangeColor().description(), "rgba(1, 0.5, 0, 1)");
}

}  // namespace
