/*
 * Checks the fixed colours of two palettes against the hexadecimal values they are meant to have,
 * then checks how two special cases behave. A table pairs each palette function with a packed RGB
 * value and an alpha, and one loop calls the function and compares all four channels. Expected
 * channels come from a helper that repeats the palette's single-precision division, which is what
 * allows exact comparison instead of a tolerance. The last test draws into a small bitmap, because
 * a transparent colour matters by its effect on pixels and not only by its numbers.
 */
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIColor+QRNZEVColorPalette.h"
#include "Platform/Graphics/Context.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace qrn;

namespace {

// Each channel as the palette computes it: the byte in single precision divided by 255.
double paletteChannel(std::uint32_t rgb, int shift) { return static_cast<float>((rgb >> shift) & 0xFF) / 255.0f; }

TEST(QRNColorPalettes, EveryEntryHasItsValue) {
    struct Case {
        const char* name;
        // A plain function pointer, so the colour is created inside the loop when its row is
        // checked, not while the table is built.
        gfx::Color (*make)();
        // Packed as 0xRRGGBB with no alpha byte; opacity has its own field.
        std::uint32_t rgb;
        double alpha;
    } cases[] = {
        {"norvella_white", norvella_white, 0xFFFFFF, 1},
        {"norvella_darkWhite", norvella_darkWhite, 0xFAFAFA, 1},
        {"norvella_transparent", norvella_transparent, 0x000000, 0},
        {"norvella_orange", norvella_orange, 0xFFA02C, 1},
        {"norvella_darkOrange", norvella_darkOrange, 0xF07F07, 1},
        {"norvella_lime", norvella_lime, 0x1ABC9C, 1},
        {"norvella_lightLime", norvella_lightLime, 0x41D3B6, 1},
        {"norvella_darkLime", norvella_darkLime, 0x16A085, 1},
        {"norvella_violet", norvella_violet, 0x9B59B6, 1},
        {"norvella_black", norvella_black, 0x10181F, 1},
        {"norvella_lightBlack", norvella_lightBlack, 0x242D39, 1},
        {"norvella_darkBlack", norvella_darkBlack, 0x000000, 1},
        {"norvella_paleBlack", norvella_paleBlack, 0x383E4B, 1},
        {"norvella_blue", norvella_blue, 0x3498DB, 1},
        {"norvella_lightBlue", norvella_lightBlue, 0x6BBDF4, 1},
        {"norvella_darkBlue", norvella_darkBlue, 0x005EB8, 1},
        {"norvella_paleBlue", norvella_paleBlue, 0xE3F4FF, 1},
        {"norvella_steel", norvella_steel, 0x9CA5B9, 1},
        {"norvella_mediumSteel", norvella_mediumSteel, 0xCDD2DC, 1},
        {"norvella_lightSteel", norvella_lightSteel, 0xF1F1F1, 1},
        {"norvella_darkSteel", norvella_darkSteel, 0x4E5C69, 1},
        {"norvella_paleSteel", norvella_paleSteel, 0xF6F7F9, 1},
        {"norvella_grey", norvella_grey, 0xCCCCCC, 1},
        {"norvella_lightGrey", norvella_lightGrey, 0xE4E4E4, 1},
        {"norvella_darkGrey", norvella_darkGrey, 0x999999, 1},
        {"norvella_veryDarkGrey", norvella_veryDarkGrey, 0x333333, 1},
        {"norvella_paleGrey", norvella_paleGrey, 0xF4F4F4, 1},
        {"norvella_brightRed", norvella_brightRed, 0xFF3A1D, 1},
        {"norvella_red", norvella_red, 0xE1594C, 1},
        {"norvella_lightRed", norvella_lightRed, 0xFFE7E4, 1},
        {"norvella_darkRed", norvella_darkRed, 0xC56D6A, 1},
        {"norvella_yellow", norvella_yellow, 0xF1C40F, 1},
        {"norvella_lightYellow", norvella_lightYellow, 0xFFF3C4, 1},
        {"norvella_darkYellow", norvella_darkYellow, 0xCE9202, 1},
        {"norvella_green", norvella_green, 0x47CB65, 1},
        {"norvella_lightGreen", norvella_lightGreen, 0x53EA75, 1},
        {"norvella_darkGreen", norvella_darkGreen, 0x27AE60, 1},
        {"norvella_zev_blue", norvella_zev_blue, 0x0D82B0, 1},
        {"norvella_zev_blueDark", norvella_zev_blueDark, 0x1A5A7D, 1},
        {"norvella_zev_error", norvella_zev_error, 0xE27C5C, 1},
        {"norvella_zev_darkError", norvella_zev_darkError, 0xCC5A32, 1},
        {"norvella_zev_active", norvella_zev_active, 0xF19027, 1},
    };
    // 37 rows for the first palette plus 5 whose names contain "zev". Adding or dropping a row
    // means changing the matching number.
    EXPECT_EQ(std::size(cases), 37u + 5u);
    for (const auto& c : cases) {
        gfx::Color colour = c.make();
        // Shifts 16, 8 and 0 pick red, green and blue: 0xFFA02C gives 255, 160 and 44, so about
        // 1.0, 0.627 and 0.173. The row's name is printed on failure, since all rows share these
        // lines.
        EXPECT_EQ(colour.red, paletteChannel(c.rgb, 16)) << c.name;
        EXPECT_EQ(colour.green, paletteChannel(c.rgb, 8)) << c.name;
        EXPECT_EQ(colour.blue, paletteChannel(c.rgb, 0)) << c.name;
        EXPECT_EQ(colour.alpha, c.alpha) << c.name;
    }
}

TEST(QRNColorPalettes, ChannelsAreExactAtTheEndsAndSinglePrecisionBetween) {
    EXPECT_EQ(norvella_white().red, 1.0);
    EXPECT_EQ(norvella_darkBlack().blue, 0.0);
    // 0x33 / 255 = 0.2, taken in single precision, not double.
    EXPECT_EQ(norvella_veryDarkGrey().red, static_cast<double>(51.0f / 255.0f));
    // Widened to double, the single-precision quotient is about 0.200000003, so it differs from
    // the double one. A palette that divided in double would fail here.
    EXPECT_NE(norvella_veryDarkGrey().red, 51.0 / 255.0);
}

TEST(QRNColorPalettes, TransparentLeavesWhatIsBehindUnchanged) {
    auto context = gfx::Context::makeBitmapPixels(2, 2, 1, true);
    context->setFillColor(norvella_blue());
    context->fillRect({0, 0, 2, 2});
    // This colour is black with alpha 0. Were it to replace pixels instead of blending, red would
    // read 0 and not about 0.204.
    context->setFillColor(norvella_transparent());
    context->fillRect({0, 0, 2, 2});
    auto pixel = context->makeImage()->colorAt(1, 1);
    // The tolerance is below one 8-bit step (1/255, about 0.0039), leaving room for rounding only.
    EXPECT_NEAR(pixel.red, norvella_blue().red, 0.003);
    EXPECT_NEAR(pixel.blue, norvella_blue().blue, 0.003);
}

}  // namespace
