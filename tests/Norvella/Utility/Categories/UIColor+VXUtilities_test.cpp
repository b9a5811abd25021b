/*
 * Checks that a packed RGB number and a separate alpha become a colour with exactly the expected
 * channel values.
 */
#include "Norvella/Utility/Categories/UIColor+VXUtilities.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace qrn;

namespace {

// Divides as float and only then widens, because the channels are compared with ==; 128 / 255
// worked out in double would be a slightly different number.
double single(int channel) { return static_cast<float>(channel) / 255.0f; }

TEST(QRNColorWithRgb, ChannelsComeFromTheirBitsInSinglePrecision) {
    struct Case {
        std::uint32_t rgb;
        float alpha;
        double red, green, blue;
    } cases[] = {
        {0xFF8000, 1.0f, 1.0, single(128), 0.0},
        {0x0D82B0, 0.94f, single(0x0D), single(0x82), single(0xB0)},
        {0x000000, 0.0f, 0.0, 0.0, 0.0},
        {0xAB123456, 0.5f, single(0x12), single(0x34), single(0x56)},  // bits above 24 are no colour
    };
    for (const auto& c : cases) {
        gfx::Color colour = qrn_colorWithRgb(c.rgb, c.alpha);
        EXPECT_EQ(colour.red, c.red) << std::hex << c.rgb;
        EXPECT_EQ(colour.green, c.green) << std::hex << c.rgb;
        EXPECT_EQ(colour.blue, c.blue) << std::hex << c.rgb;
        // The float is widened here too: 0.94f as a double is not equal to the literal 0.94.
        EXPECT_EQ(colour.alpha, static_cast<double>(c.alpha)) << std::hex << c.rgb;
    }
    EXPECT_EQ(qrn_colorWithRgb(0xFF8000), qrn_colorWithRgb(0xFF8000, 1.0f));
}

}  // namespace
