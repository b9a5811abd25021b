/*
 * Checks how font names turn into fonts: the requested name and its family are kept as asked while
 * the text is drawn in an installed substitute face. Widths, heights and summed pixel alpha show
 * which face and weight took effect. System font names and registered fonts outlast a test, so the
 * test that swaps the system names sets them back. Fonts are shared between threads, and those
 * asked for before the configuration has loaded must give the same text as later ones.
 */
#include "Platform/Graphics/Font.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/Graphics/detail/FontConfiguration.h"

#include "tests/support/RenamedFont.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>
#include <thread>

namespace {

using gfx::Font;

TEST(GfxFont, EveryNameTheAppsAskForDrawsInAnInstalledFace) {
    struct Case {
        const char* name;
        const char* familyName;
        const char* face;
    };
    const Case cases[] = {
        {"HelveticaNeue", "Helvetica Neue", "Nimbus Sans"},
        {"HelveticaNeue-Light", "Helvetica Neue", "Nimbus Sans"},
        {"HelveticaNeue-Medium", "Helvetica Neue", "Nimbus Sans"},
        {"HelveticaNeue-Bold", "Helvetica Neue", "Nimbus Sans"},
        {"Helvetica", "Helvetica", "Nimbus Sans"},
        {"Helvetica-Bold", "Helvetica", "Nimbus Sans"},
        {"Avenir Book", "Avenir", "TeX Gyre Adventor"},
        {"Avenir-Medium", "Avenir", "TeX Gyre Adventor"},
        {"Avenir-Heavy", "Avenir", "TeX Gyre Adventor"},
        {"AvenirNext-Regular", "Avenir Next", "TeX Gyre Adventor"},
        {"AvenirNext-Medium", "Avenir Next", "TeX Gyre Adventor"},
        {"AvenirNextCondensed-Regular", "Avenir Next Condensed", "Nimbus Sans Narrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = Font::named(c.name, 14);
        ASSERT_TRUE(font);
        // Three names are kept apart: the one asked for, the family it belongs to, and the family
        // of the face that draws. For Avenir-Heavy they are Avenir-Heavy, Avenir and TeX Gyre
        // Adventor.
        EXPECT_EQ(font->fontName(), c.name);
        EXPECT_EQ(font->familyName(), c.familyName);
        EXPECT_EQ(font->pointSize(), 14);
        // The face the text engine really loads, not a fallback.
        EXPECT_EQ(font->faceFamily(), c.face);
    }
}

TEST(GfxFont, WeightsAndWidthsOfTheTableShowInTheText) {
    auto width = [](const char* name) { return gfx::sizeOfText("Heavy weights", Font::named(name, 20)).width; };
    EXPECT_GT(width("HelveticaNeue-Bold"), width("HelveticaNeue") + 2);
    // The Avenir-like bold keeps the regular widths: its weight shows in the ink.
    auto ink = [](const char* name) {
        // Adds up the alpha of the pixels, so heavier strokes give a larger sum even where the
        // text is no wider.
        auto ctx = gfx::Context::makeBitmap(gfx::Size{200, 40}, 1, false);
        gfx::TextStyle style;
        style.font = Font::named(name, 20);
        ctx->drawText("Heavy weights", gfx::Point{0, 0}, style);
        auto image = ctx->makeImage();
        double sum = 0;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) sum += image->colorAt(x, y).alpha;
        }
        return sum;
    };
    EXPECT_GT(ink("Avenir-Heavy"), ink("Avenir Book") * 1.3);
    EXPECT_GT(ink("HelveticaNeue-Bold"), ink("HelveticaNeue") * 1.3);
    EXPECT_LT(width("AvenirNextCondensed-Regular"), width("HelveticaNeue") - 10);
}

TEST(GfxFont, UnknownNamesAnswerNoneAndInstalledFamiliesAreFound) {
    for (const char* name : {"NoSuchFont-Regular", "", "HelveticaNeue-Ultra"}) {
        // HelveticaNeue-Ultra has a known family but an unknown style; it gives no font rather
        // than a near match.
        EXPECT_FALSE(Font::named(name, 12)) << name;
    }
    EXPECT_FALSE(Font::named("HelveticaNeue", -1));
    auto dejavu = Font::named("DejaVu Sans", 12);
    ASSERT_TRUE(dejavu);
    EXPECT_EQ(dejavu->faceFamily(), "DejaVu Sans");
    auto byPostScriptName = Font::named("DejaVuSans-Bold", 12);
    ASSERT_TRUE(byPostScriptName);
    EXPECT_GT(gfx::sizeOfText("Bold", byPostScriptName).width, gfx::sizeOfText("Bold", dejavu).width);
}

TEST(GfxFont, SameNameAndSizeGiveTheSameFontAndMetricsScale) {
    auto a = Font::named("HelveticaNeue", 17);
    // Compares pointers: asking twice for one name and size hands out one shared font.
    EXPECT_EQ(a, Font::named("HelveticaNeue", 17));
    auto big = a->withSize(34);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->pointSize(), 34);
    EXPECT_EQ(big->fontName(), "HelveticaNeue");

    EXPECT_GT(a->ascender(), 0);
    EXPECT_LT(a->descender(), 0);
    // The descender is negative, so subtracting it adds the depth below the baseline to the height
    // above it.
    EXPECT_DOUBLE_EQ(a->lineHeight(), a->ascender() - a->descender());
    EXPECT_NEAR(big->lineHeight(), 2 * a->lineHeight(), 0.1);
    // A line of text is as high as the font's line.
    EXPECT_NEAR(gfx::sizeOfText("Ag", a).height, a->lineHeight(), 0.5);
}

TEST(GfxFont, SystemFontNamesCanBeReplacedForTheProcess) {
    EXPECT_EQ(Font::systemFont(12)->fontName(), "HelveticaNeue");
    EXPECT_EQ(Font::boldSystemFont(12)->fontName(), "HelveticaNeue-Bold");
    Font::setSystemFontNames("Avenir Book", "Avenir Book");
    EXPECT_EQ(Font::systemFont(16)->fontName(), "Avenir Book");
    EXPECT_EQ(Font::boldSystemFont(16)->fontName(), "Avenir Book");
    EXPECT_EQ(Font::boldSystemFont(16)->pointSize(), 16);
    // The names hold for the whole process, and the first checks of this test expect these two. A
    // failed EXPECT does not end a test, so this line still runs after one.
    Font::setSystemFontNames("HelveticaNeue", "HelveticaNeue-Bold");
}

TEST(GfxFont, FontsMeasureTheSameOnAnyThread) {
    auto font = Font::named("Avenir Book", 15);
    gfx::Size here = gfx::sizeOfText("Measured on two threads", font);
    gfx::Size there;
    std::thread([&] { there = gfx::sizeOfText("Measured on two threads", font); }).join();
    EXPECT_EQ(here, there);
}

// A program's launch asks for fonts while the configuration still loads: they are answered at once
// and draw as those asked for after it.
TEST(GfxFont, FontsAskedForWhileTheConfigurationLoadsDrawInTheSameFaces) {
    // The loader is held at released.wait() until the promise is set, which keeps the loading
    // state open for as long as the checks need. If an ASSERT returns before that, destroying the
    // promise also makes the future ready, so the loader is not left waiting.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    gfx::detail::startLoadingFontConfiguration([released] { released.wait(); });
    ASSERT_TRUE(gfx::detail::isLoadingFontConfiguration());
    const char* names[] = {"HelveticaNeue-Light", "Avenir-Heavy", "AvenirNextCondensed-Regular"};
    std::vector<gfx::FontPtr> early;
    for (const char* name : names) {
        early.push_back(Font::named(name, 15));
        ASSERT_TRUE(early.back()) << name;
    }
    EXPECT_EQ(early[0]->familyName(), "Helvetica Neue");
    EXPECT_TRUE(gfx::detail::isLoadingFontConfiguration());  // nothing above waited for it
    // From here the configuration can finish loading; the measurements below need it, the lookups
    // above did not.
    release.set_value();
    // The first measurements come from two threads at once.
    std::vector<gfx::Size> there(early.size());
    // The two threads share the fonts but not the results: this one writes there, which is read
    // after the join.
    std::thread other([&] {
        for (std::size_t i = 0; i < early.size(); ++i) there[i] = gfx::sizeOfText("Wide Text 123", early[i]);
    });
    for (std::size_t i = 0; i < early.size(); ++i) {
        const gfx::Size here = gfx::sizeOfText("Wide Text 123", early[i]);
        // Asked for at twice the size, 30 for 15, so its text should be twice as wide; the
        // tolerance of 1.0 leaves room for rounding.
        auto later = Font::named(names[i], 30);
        ASSERT_TRUE(later);
        EXPECT_EQ(early[i]->faceFamily(), later->faceFamily()) << names[i];
        EXPECT_NEAR(here.width * 2, gfx::sizeOfText("Wide Text 123", later).width, 1.0) << names[i];
    }
    other.join();
    for (std::size_t i = 0; i < early.size(); ++i)
        EXPECT_EQ(there[i], gfx::sizeOfText("Wide Text 123", early[i])) << names[i];
    EXPECT_FALSE(gfx::detail::isLoadingFontConfiguration());
}

// A copy of an installed font under a name no installed font has.
std::vector<std::uint8_t> renamedFont() {
    // Both the family and the PostScript name are replaced, so a lookup under either new name
    // cannot be met by the installed DejaVu Sans.
    std::string data = testsupport::renamedFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                                {{"DejaVu Sans", "Orvenda Tst"}, {"DejaVuSans", "OrvendaTst"}});
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

TEST(GfxFont, RegisteredFontDataIsFoundByItsNames) {
    std::vector<std::uint8_t> data = renamedFont();
    ASSERT_GT(data.size(), 1000u) << "DejaVu Sans is part of the build's packages";
    // The thread's text engine exists before the registration and must see the new font.
    EXPECT_FALSE(gfx::sizeOfText("warm up", Font::named("HelveticaNeue", 12)).width == 0);
    // The name must be unknown first, or finding it later would not prove that the registration
    // worked.
    EXPECT_FALSE(Font::named("OrvendaTst", 12));

    base::ErrorPtr error;
    auto registered = gfx::registerFontData(data, &error);
    ASSERT_TRUE(registered) << (error ? error->description() : "");
    EXPECT_EQ(registered->familyName, "Orvenda Tst");
    EXPECT_EQ(registered->postScriptName, "OrvendaTst");

    for (const char* name : {"OrvendaTst", "Orvenda Tst"}) {
        auto font = Font::named(name, 12);
        ASSERT_TRUE(font) << name;
        EXPECT_EQ(font->faceFamily(), "Orvenda Tst");
    }
    // Registering the same data again answers the same names.
    auto again = gfx::registerFontData(data);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->postScriptName, "OrvendaTst");
}

TEST(GfxFont, DataThatIsNoFontRegistersNothing) {
    base::ErrorPtr error;
    const std::uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
    EXPECT_FALSE(gfx::registerFontData(junk, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), gfx::FontErrorDomain);
    EXPECT_FALSE(error->localizedDescription().empty());

    // Cleared so that the check below sees the second call's error and not the one left by the
    // first.
    error.reset();
    EXPECT_FALSE(gfx::registerFontFile("/nonexistent/font.ttf", &error));
    EXPECT_TRUE(error);
}

}  // namespace
