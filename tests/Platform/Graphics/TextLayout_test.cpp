/*
 * Measures strings with the gfx text functions and compares the results with the font's own line
 * height, so most expected heights are multiples of one line. The fixture loads the font before
 * each test, and a test that needs other limits or break modes changes a copy of its style. In the
 * size passed as a limit, zero leaves that side unbounded.
 */
#include "Platform/Graphics/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using gfx::LineBreakMode;
using gfx::Size;
using gfx::TextStyle;

const char* LayoutSentence = "The quick brown fox jumps over the lazy dog and keeps running far away";

class GfxTextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        style.font = gfx::Font::named("HelveticaNeue", 16);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // missing font.
        ASSERT_TRUE(style.font);
        line = style.font->lineHeight();
    }
    TextStyle style;
    double line = 0;
};

TEST_F(GfxTextLayout, SingleLineSizeGrowsWithTheText) {
    Size one = gfx::sizeOfText("Hello", style.font);
    Size two = gfx::sizeOfText("Hello, hello", style.font);
    EXPECT_GT(one.width, 20);
    // The longer text holds the word twice plus a comma and a space, hence more than double.
    EXPECT_GT(two.width, one.width * 2);
    EXPECT_NEAR(one.height, line, 0.5);
    EXPECT_NEAR(two.height, one.height, 1e-9);
    // Empty text has no height either, not the height of one empty line.
    EXPECT_EQ(gfx::sizeOfText("", style.font), (Size{0, 0}));
    // A bigger font takes more room.
    EXPECT_GT(gfx::sizeOfText("Hello", style.font->withSize(32)).width, one.width * 1.9);
}

TEST_F(GfxTextLayout, WrapsWithinTheWidthAndHonoursTheLimits) {
    Size free = gfx::boundingSizeOfText(LayoutSentence, style, Size{});
    EXPECT_NEAR(free.height, line, 0.5);

    Size wrapped = gfx::boundingSizeOfText(LayoutSentence, style, Size{120, 0});
    EXPECT_LE(wrapped.width, 120);
    EXPECT_GT(wrapped.height, 3 * line);
    // The unlimited line count, kept to predict the height at another line spacing further down.
    double lines = std::round(wrapped.height / line);

    // Only whole lines that fit the height count; the first always does.
    EXPECT_NEAR(gfx::boundingSizeOfText(LayoutSentence, style, Size{120, 2.5 * line}).height, 2 * line, 1);
    // A limit of 3 points is less than one line, yet one line is still reported.
    EXPECT_NEAR(gfx::boundingSizeOfText(LayoutSentence, style, Size{120, 3}).height, line, 0.5);
    EXPECT_NEAR(
        gfx::boundingSizeOfText(LayoutSentence, style, Size{120, std::numeric_limits<double>::infinity()}).height,
        wrapped.height, 1e-9);

    TextStyle two = style;
    two.numberOfLines = 2;
    EXPECT_NEAR(gfx::boundingSizeOfText(LayoutSentence, two, Size{120, 0}).height, 2 * line, 1);

    TextStyle spaced = style;
    spaced.lineHeight = 30;
    // A fixed line height replaces the font's without moving the breaks: the same number of lines,
    // each 30 points high.
    EXPECT_NEAR(gfx::boundingSizeOfText(LayoutSentence, spaced, Size{120, 0}).height, lines * 30, 1);
}

TEST_F(GfxTextLayout, LineBreakModes) {
    struct Case {
        LineBreakMode mode;
        int numberOfLines;
        bool oneLine;
    };
    const Case cases[] = {
        {LineBreakMode::WordWrap, 0, false},     {LineBreakMode::CharWrap, 0, false},
        {LineBreakMode::TruncateTail, 0, false}, {LineBreakMode::TruncateTail, 1, true},
        {LineBreakMode::TruncateHead, 1, true},  {LineBreakMode::TruncateMiddle, 1, true},
        {LineBreakMode::Clip, 1, true},          {LineBreakMode::Clip, 0, false},
    };
    for (const Case& c : cases) {
        // Packs both settings into one number: a mode of value 3 with one line shows as 31.
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.numberOfLines);
        TextStyle s = style;
        s.lineBreakMode = c.mode;
        s.numberOfLines = c.numberOfLines;
        Size size = gfx::boundingSizeOfText(LayoutSentence, s, Size{100, 0});
        EXPECT_LE(size.width, 100);
        // Cutting or wrapping must still fill over half of the 100 points, so a result that
        // dropped nearly all the text fails.
        EXPECT_GT(size.width, 50);
        if (c.oneLine) {
            EXPECT_NEAR(size.height, line, 0.5);
        } else {
            EXPECT_GT(size.height, 2 * line);
        }
    }

    // A word longer than the line breaks inside in either wrapping mode.
    for (LineBreakMode mode : {LineBreakMode::WordWrap, LineBreakMode::CharWrap}) {
        TextStyle s = style;
        s.lineBreakMode = mode;
        Size size = gfx::boundingSizeOfText("Supercalifragilisticexpialidocious", s, Size{60, 0});
        EXPECT_LE(size.width, 60);
        EXPECT_GT(size.height, 2 * line);
    }

    // A truncated tail is cut at a height limit too.
    TextStyle tail = style;
    tail.lineBreakMode = LineBreakMode::TruncateTail;
    // Room for 2.2 lines gives two whole ones.
    EXPECT_NEAR(gfx::boundingSizeOfText(LayoutSentence, tail, Size{100, 2.2 * line}).height, 2 * line, 1);
}

TEST_F(GfxTextLayout, InvalidUTF8IsMeasuredNotRejected) {
    // The literal is split because a hex escape takes in every hex digit after it, and c and d are
    // hex digits.
    Size size = gfx::sizeOfText(std::string_view("ab\xff\xfe"
                                                 "cd",
                                                 6),
                                style.font);
    // Wider than the four valid letters alone, so the two bad bytes take up room and are not
    // dropped.
    EXPECT_GT(size.width, gfx::sizeOfText("abcd", style.font).width);
}

}  // namespace
