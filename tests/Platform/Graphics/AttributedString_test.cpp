/*
 * These tests check text that carries attributes over ranges of UTF-16 units: how edits split and
 * merge the runs, how the text is measured and how it is drawn. The editing tests reduce the runs
 * to short tags and compare them with an expected layout. The layout tests take the line height of
 * one font as their unit and compare with plain-text measuring. The drawing tests render into a
 * small bitmap and read its pixels back, so their image context has to be opened before and closed
 * after each test.
 */
#include "Platform/Graphics/AttributedString.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "tests/Platform/Graphics/GraphicsTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using base::TextRange;
using gfx::AttributedString;
using gfx::Color;
using gfx::Rect;
using gfx::Size;

// Long enough to wrap to at least three lines at a width of 120 in the 16-point font, which the
// line-height test below requires.
const char* Sentence = "The quick brown fox jumps over the lazy dog and keeps running far away";

// Tests compare a font stored in a string with one from a fresh call, so two calls with the same
// size have to give equal fonts.
gfx::FontPtr font(double size = 16) { return gfx::Font::named("HelveticaNeue", size); }

// A run as the tests write it: its range and a short tag of what it holds ("F" font, "C" colour,
// "P" paragraph style), so a table row reads as the expected layout of runs.
struct RunShape {
    TextRange range;
    std::string tags;
    // Lets whole vectors of runs be compared at once, so a missing, extra or unmerged run fails as
    // surely as a wrong range.
    bool operator==(const RunShape&) const = default;
};

// Tags are added in the fixed order F, C, P, so expected values must say "FC" and never "CF". A
// run without these attributes is still listed, with an empty tag.
std::vector<RunShape> shapeOf(const AttributedString& s) {
    std::vector<RunShape> shape;
    for (const auto& run : s.runs()) {
        std::string tags;
        if (run.attributes.count(gfx::FontAttributeName)) tags += "F";
        if (run.attributes.count(gfx::ForegroundColorAttributeName)) tags += "C";
        if (run.attributes.count(gfx::ParagraphStyleAttributeName)) tags += "P";
        shape.push_back({run.range, tags});
    }
    return shape;
}

// GoogleTest finds this function by its name and argument type, so it has to stay in the same
// namespace as RunShape. A failed comparison then prints runs as [0+6 C].
void PrintTo(const RunShape& r, std::ostream* os) {
    *os << "[" << r.range.location << "+" << r.range.length << " " << r.tags << "]";
}

TEST(GfxAttributedString, AttributeRunsSplitAndMergeOverTheirRanges) {
    // Each edit gets a fresh "Hello world" of 11 units, and the expected runs cover all of it
    // without gaps, bare stretches included.
    struct Case {
        const char* name;
        std::function<void(AttributedString&)> edit;
        std::vector<RunShape> runs;
    };
    const Color red = Color::redColor();
    const std::vector<Case> cases = {
        {"overlapping adds split into three runs",
         [&](AttributedString& s) {
             // The font covers units 6 to 10 and the colour 0 to 7. They share 6 and 7, which
             // gives runs of 6, 2 and 3 units.
             s.addAttribute(gfx::FontAttributeName, font(), {6, 5});
             s.addAttribute(gfx::ForegroundColorAttributeName, red, {0, 8});
         },
         {{{0, 6}, "C"}, {{6, 2}, "FC"}, {{8, 3}, "F"}}},
        {"removing an attribute merges runs that became equal",
         [&](AttributedString& s) {
             s.addAttribute(gfx::FontAttributeName, font(), {6, 5});
             s.addAttribute(gfx::ForegroundColorAttributeName, red, {0, 8});
             // Without the colour, the runs {6, 2} and {8, 3} both hold just the font and must
             // become one run {6, 5}. The bare run in front stays separate.
             s.removeAttribute(gfx::ForegroundColorAttributeName, s.fullRange());
         },
         {{{0, 6}, ""}, {{6, 5}, "F"}}},
        {"setting replaces everything in the range",
         [&](AttributedString& s) {
             s.addAttribute(gfx::FontAttributeName, font(), s.fullRange());
             // Unlike adding, setting drops the font inside the range, so units 2 to 4 carry the
             // paragraph style alone and the font run is left in two parts.
             s.setAttributes({{gfx::ParagraphStyleAttributeName, gfx::ParagraphStyle{}}}, {2, 3});
         },
         {{{0, 2}, "F"}, {{2, 3}, "P"}, {{5, 6}, "F"}}},
        {"adjacent equal adds make one run",
         [&](AttributedString& s) {
             s.addAttribute(gfx::ForegroundColorAttributeName, red, {0, 4});
             // The second range begins where the first ends, at unit 4, and holds an equal colour,
             // so no boundary may remain there.
             s.addAttribute(gfx::ForegroundColorAttributeName, red, {4, 7});
         },
         {{{0, 11}, "C"}}},
        {"a range past the end is cut to the text",
         [&](AttributedString& s) {
             // Only units 8, 9 and 10 exist from there on, so the length of 100 becomes 3.
             s.addAttribute(gfx::ForegroundColorAttributeName, red, {8, 100});
         },
         {{{0, 8}, ""}, {{8, 3}, "C"}}},
        {"a range starting past the end changes nothing",
         [&](AttributedString& s) {
             // Location 11 equals the length, so nothing is left to colour and no empty run may
             // appear at the end.
             s.addAttribute(gfx::ForegroundColorAttributeName, red, {11, 2});
         },
         {{{0, 11}, ""}}},
        {"a missing font adds nothing",
         [&](AttributedString& s) {
             // A null font pointer counts as no value. It must not split the text either, so one
             // bare run of 11 units remains.
             s.addAttribute(gfx::FontAttributeName, gfx::FontPtr(), {0, 3});
         },
         {{{0, 11}, ""}}},
    };
    for (const auto& c : cases) {
        AttributedString s("Hello world");
        c.edit(s);
        EXPECT_EQ(shapeOf(s), c.runs) << c.name;
        EXPECT_EQ(s.string(), "Hello world") << c.name;
    }
}

TEST(GfxAttributedString, RangesCountUTF16UnitsAndReadBackPerIndex) {
    AttributedString s("é😀x");  // é is 1 unit, the emoji 2, x 1
    EXPECT_EQ(s.length(), 4u);
    // The range takes both halves of the emoji's surrogate pair, so indexes 1 and 2 must read back
    // the same colour.
    s.addAttribute(gfx::ForegroundColorAttributeName, Color::blueColor(), {1, 2});
    EXPECT_FALSE(s.foregroundColorAtIndex(0));
    EXPECT_EQ(s.foregroundColorAtIndex(1), Color::blueColor());
    EXPECT_EQ(s.foregroundColorAtIndex(2), Color::blueColor());
    EXPECT_FALSE(s.foregroundColorAtIndex(3));
    EXPECT_FALSE(s.foregroundColorAtIndex(4));  // past the end

    // One attribute's effective range spans runs that differ only in others.
    AttributedString t("abcdef", {{gfx::FontAttributeName, font()}});
    t.addAttribute(gfx::ForegroundColorAttributeName, Color::redColor(), {2, 2});
    TextRange effective;
    // The font is in all three runs, {0, 2}, {2, 2} and {4, 2}, so its effective range joins them
    // into the whole text although the colour changes in between.
    ASSERT_TRUE(t.attributeAtIndex(gfx::FontAttributeName, 3, &effective));
    EXPECT_EQ(effective, (TextRange{0, 6}));
    // Asked for all attributes together, the range stops where any of them changes, which leaves
    // just the coloured run around index 3.
    t.attributesAtIndex(3, &effective);
    EXPECT_EQ(effective, (TextRange{2, 2}));
    // The range is filled in even when the attribute is absent: it then covers the stretch around
    // the index that lacks it, here the last two units.
    EXPECT_FALSE(t.attributeAtIndex(gfx::ForegroundColorAttributeName, 5, &effective));
    EXPECT_EQ(effective, (TextRange{4, 2}));

    // Invalid UTF-8 is replaced on the way in, and the count follows the replaced text.
    AttributedString broken(std::string("a\xFF") + "b");
    EXPECT_EQ(broken.length(), base::utf16Length(broken.string()));
    EXPECT_EQ(broken.string(), "a\uFFFDb");
}

TEST(GfxAttributedString, OlderKeysAreTheSameAttributes) {
    AttributedString s("Title");
    // Values stored under the older keys are read back through the newer accessors and through
    // shapeOf, which looks up only the newer names, so both names must lead to one entry.
    s.addAttribute(gfx::TextAttributeFont, font(20), s.fullRange());
    s.addAttribute(gfx::TextAttributeTextColor, Color::redColor(), {0, 1});
    EXPECT_EQ(s.fontAtIndex(0), font(20));
    EXPECT_EQ(s.foregroundColorAtIndex(0), Color::redColor());
    EXPECT_TRUE(s.attributeAtIndex(gfx::TextAttributeFont, 4));
    EXPECT_EQ(shapeOf(s), (std::vector<RunShape>{{{0, 1}, "FC"}, {{1, 4}, "F"}}));
    // Strings built with either name must also compare equal, so the constructor has to treat the
    // keys as the edits do.
    EXPECT_EQ(AttributedString("x", {{gfx::TextAttributeFont, font()}}),
              AttributedString("x", {{gfx::FontAttributeName, font()}}));
}

TEST(GfxAttributedString, ReplacedCharactersInheritTheirNeighboursAttributes) {
    // New text takes the attributes of the first replaced character, or of the character before it
    // when nothing is replaced. So inserting at 4, after the coloured d, extends the colour to {2,
    // 4}, while inserting at 2, after the plain b, leaves it on "cd". Deleting {1, 4} removes the
    // whole coloured part, and the plain a and f join into one run.
    struct Case {
        TextRange range;
        const char* text;
        const char* result;
        std::vector<RunShape> runs;
    };
    // Base: "abcdef" with a colour over "cd".
    const std::vector<Case> cases = {
        {{2, 2}, "XYZ", "abXYZef", {{{0, 2}, ""}, {{2, 3}, "C"}, {{5, 2}, ""}}},  // the first replaced
        {{4, 0}, "XY", "abcdXYef", {{{0, 2}, ""}, {{2, 4}, "C"}, {{6, 2}, ""}}},  // the one before
        {{2, 0}, "XY", "abXYcdef", {{{0, 4}, ""}, {{4, 2}, "C"}, {{6, 2}, ""}}},
        {{1, 4}, "", "af", {{{0, 2}, ""}}},
        {{6, 0}, "!", "abcdef!", {{{0, 2}, ""}, {{2, 2}, "C"}, {{4, 3}, ""}}},
        {{9, 3}, "!", "abcdef!", {{{0, 2}, ""}, {{2, 2}, "C"}, {{4, 3}, ""}}},  // past the end: appends
    };
    for (const auto& c : cases) {
        AttributedString s("abcdef");
        s.addAttribute(gfx::ForegroundColorAttributeName, Color::redColor(), {2, 2});
        s.replaceCharactersInRange(c.range, c.text);
        EXPECT_EQ(s.string(), c.result) << c.text;
        // The stored length must follow the edit; it is counted afresh here from the expected
        // text.
        EXPECT_EQ(s.length(), base::utf16Length(c.result)) << c.text;
        EXPECT_EQ(shapeOf(s), c.runs) << c.result;
    }

    // At the very start the character after gives the attributes.
    AttributedString start("ab", {{gfx::ForegroundColorAttributeName, Color::redColor()}});
    start.replaceCharactersInRange({0, 0}, "X");
    EXPECT_EQ(shapeOf(start), (std::vector<RunShape>{{{0, 3}, "C"}}));

    // A range ending inside a surrogate pair keeps the pair whole.
    AttributedString emoji("a😀b");
    // The range {1, 1} covers only the first half of the emoji. Cutting there would leave half a
    // pair, so the emoji stays and the dash goes in before it: 1 + 1 + 2 + 1 units make the 5
    // checked below.
    emoji.replaceCharactersInRange({1, 1}, "-");
    EXPECT_EQ(emoji.string(), "a-😀b");
    EXPECT_EQ(emoji.length(), 5u);

    AttributedString joined("ab", {{gfx::FontAttributeName, font()}});
    // The appended part has an equal font, so it continues the last run up to 4 units. The next
    // part has no attributes and does not inherit the font.
    joined.append(AttributedString("cd", {{gfx::FontAttributeName, font()}}));
    joined.append(AttributedString("ef"));
    EXPECT_EQ(joined.string(), "abcdef");
    EXPECT_EQ(shapeOf(joined), (std::vector<RunShape>{{{0, 4}, "F"}, {{4, 2}, ""}}));
}

// Supplies one 16-point font and its line height, so expected heights are given in lines instead
// of fixed numbers that would depend on the installed font.
class GfxAttributedLayout : public ::testing::Test {
protected:
    void SetUp() override {
        f = font(16);
        // A fatal failure here leaves before the pointer is used on the next line, and GoogleTest
        // then skips the test body.
        ASSERT_TRUE(f);
        line = f->lineHeight();
    }
    AttributedString inFont(const std::string& text) const {
        return AttributedString(text, {{gfx::FontAttributeName, f}});
    }
    gfx::FontPtr f;
    double line = 0;
};

TEST_F(GfxAttributedLayout, MeasuresAsPlainTextInTheSameFont) {
    gfx::TextStyle plain;
    plain.font = f;
    // A zero height sets no limit, so {120, 0} wraps to as many lines as the text needs. The third
    // size does bound the height, and attributed and plain text must agree on what still fits.
    for (Size constraint : {Size{}, Size{120, 0}, Size{120, 2.5 * 19}, Size{40, 0}}) {
        Rect rect =
            inFont(Sentence).boundingRectWithSize(constraint, gfx::StringDrawingUsesLineFragmentOrigin, nullptr);
        Size expected = gfx::boundingSizeOfText(Sentence, plain, constraint);
        EXPECT_EQ(rect.origin, (gfx::Point{0, 0}));
        EXPECT_NEAR(rect.size.width, expected.width, 0.01) << constraint.width << " x " << constraint.height;
        EXPECT_NEAR(rect.size.height, expected.height, 0.01) << constraint.width << " x " << constraint.height;
    }
    EXPECT_EQ(AttributedString().boundingRectWithSize({100, 100}, 1, nullptr), Rect());

    // Without the line-fragment origin: one line whatever the width, reaching up from the baseline.
    gfx::StringDrawingContext context;
    // Without the option the origin is the baseline, so the top of the rectangle has a negative y,
    // somewhere between half the ascender and a full line above it. The width of 120 is not
    // applied, and the context reports the same bounds as the return value.
    Rect single = inFont(Sentence).boundingRectWithSize({120, 0}, 0, &context);
    EXPECT_GT(single.size.width, 120);
    EXPECT_NEAR(single.size.height, line, 0.5);
    EXPECT_LT(single.origin.y, -0.5 * f->ascender());
    EXPECT_GE(single.origin.y, -line);
    EXPECT_EQ(context.totalBounds, single);
    EXPECT_EQ(inFont(Sentence).size(), single.size);

    // Unattributed ranges fall back to 12-point Helvetica.
    EXPECT_NEAR(AttributedString("Hello").size().width,
                gfx::sizeOfText("Hello", gfx::Font::named("Helvetica", 12)).width, 0.01);
}

TEST_F(GfxAttributedLayout, FontsAndParagraphStylesShapeTheLines) {
    AttributedString mixed = inFont("small BIG small");
    Size before = mixed.size();
    // The range {6, 3} is exactly "BIG". At 40 points it is 2.5 times the size of its neighbours,
    // and the tallest run sets the height of the line, hence more than two ordinary lines.
    mixed.addAttribute(gfx::FontAttributeName, f->withSize(40), {6, 3});
    Size after = mixed.size();
    EXPECT_GT(after.width, before.width + 10);
    EXPECT_GT(after.height, 2 * line);

    // The three numbers of each style are the multiple, the minimum and the maximum line height,
    // where 0 leaves that one unset. So {2, 0, 25} doubles the font's height and then caps it at
    // 25, and {0.5, 22, 0} halves it and then raises it to 22.
    struct Case {
        const char* name;
        gfx::ParagraphStyle style;
        double lineHeight;  // expected per line; 0: the font's
    };
    const std::vector<Case> cases = {
        {"fixed line height", {0, 30, 30}, 30},
        {"multiple", {2, 0, 0}, 0},  // checked against 2 x the font's below
        {"multiple capped by the maximum", {2, 0, 25}, 25},
        {"minimum raises a small multiple", {0.5, 22, 0}, 22},
    };
    for (const auto& c : cases) {
        AttributedString s = inFont(Sentence);
        s.addAttribute(gfx::ParagraphStyleAttributeName, c.style, s.fullRange());
        Rect rect = s.boundingRectWithSize({120, 0}, gfx::StringDrawingUsesLineFragmentOrigin, nullptr);
        Rect natural =
            inFont(Sentence).boundingRectWithSize({120, 0}, gfx::StringDrawingUsesLineFragmentOrigin, nullptr);
        // The unstyled text at the same width tells how many lines there are, since line heights
        // do not change where the text wraps. Four lines at a fixed 30, for instance, must measure
        // 120.
        double lines = std::round(natural.size.height / line);
        ASSERT_GE(lines, 3) << c.name;
        double expected = c.lineHeight > 0 ? c.lineHeight : 2 * line;
        EXPECT_NEAR(rect.size.height, lines * expected, 1.0) << c.name;
    }

    // The first paragraph style's line-break mode truncates instead of wrapping.
    gfx::ParagraphStyle tail;
    tail.lineBreakMode = gfx::LineBreakMode::TruncateTail;
    AttributedString cut = inFont(Sentence);
    cut.addAttribute(gfx::ParagraphStyleAttributeName, tail, cut.fullRange());
    gfx::TextStyle oneLine;
    oneLine.numberOfLines = 1;
    // The limit to one line comes from the text style and the truncation from the paragraph style
    // inside the string, so the two sources have to work together. Wrapping instead would show in
    // the height.
    Size truncated = cut.boundingSizeInStyle(oneLine, {120, 0});
    EXPECT_LE(truncated.width, 120);
    EXPECT_NEAR(truncated.height, line, 0.5);
}

// Gives each test its own 160 by 40 bitmap. The scale of 1.0 makes a point one pixel, which lets
// the tests use measured text widths directly as pixel columns.
class GfxAttributedDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        gfx::beginImageContext(Size{160, 40}, false, 1.0);
        ctx = gfx::currentContext();
        ASSERT_TRUE(ctx);
    }
    // GoogleTest runs this even when SetUp fails its assertion, and the image context is opened
    // before that assertion, so each opening is matched by one closing.
    void TearDown() override { gfx::endImageContext(); }

    // The strongest-covered pixel's colour in columns [from, to).
    Color strongestIn(int from, int to) const {
        auto img = gfx::imageFromCurrentImageContext();
        Color best = Color::clearColor();
        for (int x = from; x < to; ++x) {
            for (int y = 0; y < img->pixelHeight(); ++y) {
                Color c = img->colorAt(x, y);
                if (c.alpha > best.alpha) best = c;
            }
        }
        return best;
    }
    // Needs an alpha above 0.5, so faint glyph edges do not count as the start of the text.
    // Answers -1 when nothing was drawn, which no expected column matches.
    int firstInkedColumn() const {
        auto img = gfx::imageFromCurrentImageContext();
        for (int x = 0; x < img->pixelWidth(); ++x) {
            for (int y = 0; y < img->pixelHeight(); ++y) {
                if (img->colorAt(x, y).alpha > 0.5) return x;
            }
        }
        return -1;
    }

    gfx::ContextPtr ctx;
};

TEST_F(GfxAttributedDrawing, EachRunDrawsInItsOwnColourThroughTheContextsState) {
    auto bold = gfx::Font::named("HelveticaNeue-Bold", 24);
    ASSERT_TRUE(bold);
    AttributedString s("MMMWWW",
                       {{gfx::FontAttributeName, bold}, {gfx::ForegroundColorAttributeName, Color::redColor()}});
    s.addAttribute(gfx::ForegroundColorAttributeName, Color::blueColor(), {3, 3});
    // The width of the red half measured alone tells in which column the blue half begins.
    double split = AttributedString("MMM", {{gfx::FontAttributeName, bold}}).size().width;
    s.drawInRect(Rect(0, 0, 160, 40));
    // Two columns on each side of the boundary are left out, because glyph edges there could mix
    // ink from both colours.
    EXPECT_TRUE(graphics_testing::colorNear(strongestIn(0, static_cast<int>(split) - 2), Color::redColor(), 0.05));
    EXPECT_TRUE(graphics_testing::colorNear(strongestIn(static_cast<int>(split) + 2, 160), Color::blueColor(), 0.05));

    // The context's alpha applies to the whole text.
    ctx->clearRect(Rect(0, 0, 160, 40));
    ctx->setAlpha(0.5);
    s.drawInRect(Rect(0, 0, 160, 40));
    EXPECT_NEAR(strongestIn(0, 160).alpha, 0.5, 0.05);
    // Full alpha has to come back before the next checks: text at 0.5 would not rise above the
    // threshold of firstInkedColumn.
    ctx->setAlpha(1);

    // Centred by the paragraph style, within the rectangle, and moved by the transform.
    ctx->clearRect(Rect(0, 0, 160, 40));
    gfx::ParagraphStyle centred;
    centred.alignment = gfx::TextAlignment::Center;
    AttributedString hi("Hi", {{gfx::FontAttributeName, bold}, {gfx::ParagraphStyleAttributeName, centred}});
    double width = hi.size().width;
    hi.drawInRect(Rect(0, 0, 160, 40));
    // Half of the free width lies to the left of the text: a width of 30 would put it at column
    // 65. The tolerance of 3 allows for the blank space in front of the first glyph.
    EXPECT_NEAR(firstInkedColumn(), (160 - width) / 2, 3);
    ctx->clearRect(Rect(0, 0, 160, 40));
    // Moved only after the bitmap was cleared, so the clearing still starts at column 0 and no ink
    // of the centred text is left to be found first.
    ctx->translateCTM(30, 0);
    AttributedString("Hi", {{gfx::FontAttributeName, bold}}).drawInRect(Rect(0, 0, 60, 40));
    // The text begins at the rectangle's left edge, which the transform puts at column 30, and up
    // to three columns are allowed for the space before the H.
    EXPECT_GE(firstInkedColumn(), 30);
    EXPECT_LT(firstInkedColumn(), 34);
}

TEST_F(GfxAttributedDrawing, LinesBeyondTheRectangleAreCutAndTheFirstStillShows) {
    auto bold = gfx::Font::named("HelveticaNeue-Bold", 14);
    ASSERT_TRUE(bold);
    AttributedString s("Wide text that goes on and on and on", {{gfx::FontAttributeName, bold}});
    double line = bold->lineHeight();
    // The rectangle is too narrow for the whole text and has room for one line and two points
    // more, so a second line would not fit.
    s.drawInRect(Rect(0, 0, 60, line + 2));
    auto img = gfx::imageFromCurrentImageContext();
    double above = 0;
    double below = 0;
    // Keeps the strongest alpha separately for the rows within the first line and for all rows
    // under it, down to the bottom of the bitmap.
    for (int x = 0; x < img->pixelWidth(); ++x) {
        for (int y = 0; y < img->pixelHeight(); ++y) {
            double a = img->colorAt(x, y).alpha;
            (y < line ? above : below) = std::max(y < line ? above : below, a);
        }
    }
    EXPECT_GT(above, 0.5);
    // Exactly zero is asked for: a line that does not fit is left out entirely, so not even the
    // tops of its letters may show.
    EXPECT_EQ(below, 0);
}

}  // namespace
