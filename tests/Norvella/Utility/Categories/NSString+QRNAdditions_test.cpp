/*
 * Checks text measuring, attribute keys and drawing on both sides of the system versions where
 * they change. Measuring and drawing switch at 7.0, the attribute keys already at 6.0. The version
 * is overridden by a scope object; tests without one run on the default, which takes the newer
 * path. Expected sizes come from the graphics layer's own measuring, so no font metrics are
 * written down here.
 */
#include "Norvella/Utility/Categories/NSMutableAttributedString+QRNAdditions.h"
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "tests/Norvella/Utility/Categories/SystemVersionScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using categories_testing::SystemVersionScope;
using namespace qrn;

namespace {

// Long enough to need more than two lines at a width of 120, which the height checks below rely
// on.
const char* Sentence = "The quick brown fox jumps over the lazy dog and keeps running far away";

gfx::FontPtr font() { return gfx::Font::named("HelveticaNeue", 15); }

bool isWhole(double v) { return v == std::floor(v); }

// Rounds with the code's own ceilSize, so expected and actual sizes share its single-precision
// step and can be compared exactly.
gfx::Size ceiled(gfx::Size size) {
    QRNSize rounded = ceilSize(QRNSize{size.width, size.height});
    return {rounded.width, rounded.height};
}

TEST(QRNStringMeasuring, CeilSizeRoundsEachDimensionUpInSinglePrecision) {
    // 3.0000000001 is 3 in single precision, so it does not round up to 4.
    EXPECT_EQ(ceiled({3.0000000001, 0.5}), gfx::Size(3, 1));
}

TEST(QRNStringMeasuring, FromSevenOnSizesAreTheAttributedOnesRoundedUp) {
    ASSERT_TRUE(font());
    gfx::AttributedString attributed(Sentence, {{gfx::FontAttributeName, font()}});

    gfx::Size one = qrn_sizeWithFont(Sentence, font());
    EXPECT_EQ(one, ceiled(attributed.size()));

    // A height of 0 sets no limit. TruncateTail would keep the text to one line if it were obeyed,
    // so the wrapped height shows that it is ignored here.
    gfx::Size wrapped = qrn_SizeWithFont(Sentence, font(), {120, 0}, gfx::LineBreakMode::TruncateTail);
    EXPECT_EQ(
        wrapped,
        ceiled(attributed.boundingRectWithSize({120, 0}, gfx::StringDrawingUsesLineFragmentOrigin, nullptr).size));
    EXPECT_LE(wrapped.width, 120);
    EXPECT_GT(wrapped.height, 2 * font()->lineHeight()) << "the line-break mode is not used: the text wraps";
    EXPECT_TRUE(isWhole(wrapped.width) && isWhole(wrapped.height));
}

TEST(QRNStringMeasuring, BeforeSevenTheOlderMeasuringRuns) {
    SystemVersionScope six("6.1");
    ASSERT_TRUE(font());
    // The older result is compared as it is, without rounding up.
    EXPECT_EQ(qrn_sizeWithFont(Sentence, font()), gfx::sizeOfText(Sentence, font()));

    gfx::TextStyle style;
    style.font = font();
    style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    // Here the line-break mode does count, unlike from 7.0 on. The zero height has to be turned
    // into a huge one before measuring, hence 1e300 on the expected side.
    gfx::Size truncated = qrn_SizeWithFont(Sentence, font(), {120, 0}, gfx::LineBreakMode::TruncateTail);
    EXPECT_EQ(truncated, gfx::boundingSizeOfText(Sentence, style, {120, 1e300}));
    // A zero height is no limit: word wrapping measures every line.
    gfx::Size words = qrn_SizeWithFont(Sentence, font(), {120, 0}, gfx::LineBreakMode::WordWrap);
    EXPECT_GT(words.height, 2 * font()->lineHeight());
}

TEST(QRNStringMeasuring, AttributeKeysFollowTheSystemVersion) {
    struct Case {
        const char* version;
        const char* fontKey;
        const char* colorKey;
    };
    for (const Case& c : {Case{"5.1.1", "UITextAttributeFont", "UITextAttributeTextColor"},
                          Case{"6.0", "NSFont", "NSColor"}, Case{"8.0", "NSFont", "NSColor"}}) {
        SystemVersionScope scope(c.version);
        EXPECT_EQ(QRNTextAttributeFont(), c.fontKey) << c.version;
        EXPECT_EQ(QRNTextAttributeTextColor(), c.colorKey) << c.version;

        // The setters use those keys, and either key styles the text.
        gfx::AttributedString text("Hello world");
        // Ranges are start and length: {6, 5} covers "world", and {0, 5} covers indexes 0 to 4, so
        // index 4 is red and index 5 is not.
        qrn_setFont(text, font(), {6, 5});
        qrn_setTextColor(text, gfx::Color::redColor(), {0, 5});
        // A null font over all 11 characters must change nothing: index 6 keeps its font and index
        // 0 still has none.
        qrn_setFont(text, nullptr, {0, 11});
        EXPECT_EQ(text.fontAtIndex(6), font()) << c.version;
        EXPECT_FALSE(text.fontAtIndex(0)) << c.version;
        EXPECT_EQ(text.foregroundColorAtIndex(4), gfx::Color::redColor()) << c.version;
        EXPECT_FALSE(text.foregroundColorAtIndex(5)) << c.version;
    }
}

// Drawing: from 7.0 in the colour given; before, in the context's fill colour.
TEST(QRNStringDrawing, ColourComesFromTheArgumentFromSevenAndFromTheContextBefore) {
    struct Case {
        const char* version;
        gfx::Color expected;
    };
    auto bold = gfx::Font::named("HelveticaNeue-Bold", 24);
    ASSERT_TRUE(bold);
    for (const Case& c : {Case{"7.1", gfx::Color::redColor()}, Case{"6.1", gfx::Color::blueColor()}}) {
        SystemVersionScope scope(c.version);
        // Transparent and at scale 1, so one point is one pixel for the loops below and only the
        // glyphs have any alpha.
        gfx::beginImageContext({80, 40}, false, 1);
        // Blue in the context against red in the argument, so the colour of the drawn text tells
        // which of the two was used.
        gfx::currentContext()->setFillColor(gfx::Color::blueColor());
        qrn_drawInRect("MM", {0, 0, 80, 40}, bold, gfx::Color::redColor());
        auto image = gfx::imageFromCurrentImageContext();
        gfx::endImageContext();
        // Glyph edges are blended and partly transparent, so the colour is judged at the most
        // opaque pixel. Starting from clear, a drawing that left no mark would fail the alpha
        // check.
        gfx::Color strongest = gfx::Color::clearColor();
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 80; ++x) {
                gfx::Color p = image->colorAt(x, y);
                if (p.alpha > strongest.alpha) strongest = p;
            }
        }
        EXPECT_NEAR(strongest.red, c.expected.red, 0.05) << c.version;
        EXPECT_NEAR(strongest.blue, c.expected.blue, 0.05) << c.version;
        EXPECT_GT(strongest.alpha, 0.9) << c.version;
    }
    // Without a current context nothing happens.
    qrn_drawInRect("MM", {0, 0, 80, 40}, bold, std::nullopt);
}

}  // namespace
