// The default theme's values and images, the image factory's file and memory caches at screen
// scales 1 and 2, and its Base64 reading.

#include "Quillory/PreProduction/Theme/QLYDefaultTheme.h"
#include "Quillory/PreProduction/Theme/QLYImageFactory.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Views/QLYNavigationBar.h"
#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "tests/Quillory/PreProduction/QLYUITestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace qly;

namespace {

class QLYImageFactoryTest : public qlytest::QLYScreenTest {
protected:
    // The name is used as it stands, extension included, so "button" and "button.png" are two
    // different files.
    static std::string pathOf(const std::string& name) { return QLYImageFactory::documentsDirectory() + "/" + name; }
    static bool exists(const std::string& name) {
        return base::FileManager::defaultManager()->fileExistsAtPath(pathOf(name));
    }
};

TEST(QLYImageFactoryBase64, DecodesStandardTextSkippingStrangersAndStoppingAtTheFirstPad) {
    // Four characters carry three bytes. Missing padding is accepted: "TW" holds 12 bits, of which
    // 8 make "M" and the last 4 are dropped. Characters outside the alphabet are skipped without
    // ending the group, but the first "=" ends the reading, so the second "TWFu" adds nothing. No
    // text and empty text both give no bytes.
    struct Case {
        std::optional<std::string> text;
        std::string bytes;
    } cases[] = {
        {"TWFu", "Man"}, {"TWE=", "Ma"},      {"TQ==", "M"},        {"TW", "M"},
        {"TWE", "Ma"},   {"T W\nF*u", "Man"}, {"TWFu=TWFu", "Man"}, {"+/+/", "\xfb\xff\xbf"},
        {"", ""},        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(null)"));
        EXPECT_EQ(QLYImageFactory::dataFromBase64String(c.text), c.bytes);
    }
}

TEST_F(QLYImageFactoryTest, TheDefaultThemeAnswersItsTwentyImagesByNameOnly) {
    auto theme = std::make_shared<QLYDefaultTheme>();
    // Sizes are in pixels. Where a name also exists with a 1 at the end, that picture is half the
    // size with odd lengths rounded up: 79 x 106 becomes 40 x 53, and a width of 1 stays 1.
    struct Case {
        const char* name;
        int width, height;
    } cases[] = {{"quilloryLogoImage", 292, 44},
                 {"quilloryLogoImage1", 146, 22},
                 {"button", 26, 80},
                 {"loginTextFieldFrame", 524, 67},
                 {"quilloryPictogram", 82, 73},
                 {"quilloryEraserButtonImage", 70, 70},
                 {"quilloryDeleteButtonImage", 62, 62},
                 {"quilloryCross", 131, 131},
                 {"quilloryPencilButtonImage", 180, 70},
                 {"quillorySprayButtonImage", 180, 70},
                 {"bugOnImage", 168, 168},
                 {"bugOnImage1", 84, 84},
                 {"bugOffImage", 168, 168},
                 {"bugOffImage1", 84, 84},
                 {"dragAreaImage", 266, 462},
                 {"dragAreaImage1", 133, 231},
                 {"dragBackgroundImage", 1, 558},
                 {"dragBackgroundImage1", 1, 279},
                 {"dragArrowImage", 79, 106},
                 {"dragArrowImage1", 40, 53}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = theme->imageStringForName(c.name);
        ASSERT_TRUE(text);
        // The same path as in real use: the theme gives Base64 text, the factory turns it into
        // bytes, and the image is read from those.
        auto image = gfx::Image::fromData(QLYImageFactory::dataFromBase64String(text));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
    }
    // The theme matches the bare name exactly. It does not know "button.png", so taking off the
    // extension is the factory's job. "dimmedColor" is a value of the theme but not a picture.
    for (const char* unknown : {"quilloryCross1", "button.png", "", "dimmedColor"})
        EXPECT_FALSE(theme->imageStringForName(unknown)) << unknown;
}

TEST_F(QLYImageFactoryTest, OnAScaleOneScreenTheVariantOrAHalvedCopyIsUsed) {
    // Comes before the first imageNamed() call, because the scale decides which picture is loaded.
    // It is held in a local so that it lasts for the whole test.
    imagetest::DeviceScope one = imagetest::DeviceScope::atScale(1);
    QLYThemeManager::setCurrentTheme(std::make_shared<QLYDefaultTheme>());
    // Both ways to a scale 1 picture: bugOnImage has a ready variant of 84 pixels, while
    // quilloryCross has none and is halved from 131, where 65.5 becomes 65.
    struct Case {
        const char* name;
        int pixels;
    } cases[] = {{"bugOnImage.png", 84}, {"quilloryCross.png", 65}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = QLYImageFactory::imageNamed(c.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.pixels);
        EXPECT_EQ(image->scale(), 1.0);
        EXPECT_TRUE(exists(c.name)) << "written for later runs";
    }
}

TEST_F(QLYImageFactoryTest, OnAScaleTwoScreenTheFullPictureGivesHalfItsPixelsInPoints) {
    auto logo = QLYImageFactory::imageNamed("quilloryLogoImage.png");
    ASSERT_TRUE(logo);
    // 292 x 44 pixels at scale 2 make 146 x 22 points; no pixels are thrown away.
    EXPECT_EQ(logo->size(), (gfx::Size{146, 22}));
    EXPECT_EQ(logo->pixelWidth(), 292);
}

TEST_F(QLYImageFactoryTest, TheMemoryCacheHoldsUntilAMemoryWarningThenTheFileServes) {
    auto first = QLYImageFactory::imageNamed("quilloryCross.png");
    ASSERT_TRUE(first);
    // The same pointer, not just an equal picture: the second call is answered from memory.
    EXPECT_EQ(QLYImageFactory::imageNamed("quilloryCross.png"), first);
    ASSERT_TRUE(exists("quilloryCross.png"));
    // With the theme gone and memory emptied by the warning, the file is the one source left. The
    // file is asserted just before, so a failure below points to the reading and not the writing.
    QLYThemeManager::setCurrentTheme(nullptr);
    base::NotificationCenter::defaultCenter().post(base::ApplicationDidReceiveMemoryWarningNotification);
    auto again = QLYImageFactory::imageNamed("quilloryCross.png");
    ASSERT_TRUE(again) << "from the file, with no theme";
    // first is still held here, so a newly loaded image cannot land at its address, and different
    // pointers do mean a new load.
    EXPECT_NE(again, first);
    EXPECT_EQ(again->pixelWidth(), 131);
}

TEST_F(QLYImageFactoryTest, AFileInTheBaseFolderWinsAndTheExtensionMakesASeparateEntry) {
    auto own = imagetest::solid(4, 6, gfx::Color::redColor());
    // Must be written before "button.png" is first asked for, or the theme's picture would already
    // be in the memory cache. Its width of 4 cannot be mistaken for the theme's 26.
    base::FileManager::defaultManager()->createFileAtPath(pathOf("button.png"), imagetest::pngOf(*own));
    auto placed = QLYImageFactory::imageNamed("button.png");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->pixelWidth(), 4);
    auto themed = QLYImageFactory::imageNamed("button");
    ASSERT_TRUE(themed);
    EXPECT_EQ(themed->pixelWidth(), 26);
    // The theme's picture is saved under the name without the extension, so it does not overwrite
    // the file placed above.
    EXPECT_TRUE(exists("button"));
    EXPECT_NE(themed, placed);
}

TEST_F(QLYImageFactoryTest, ANameNoOneHasOrTextThatIsNoImageGivesNothingAndWritesNothing) {
    EXPECT_FALSE(QLYImageFactory::imageNamed("phoneFrameImage.png"));
    EXPECT_FALSE(exists("phoneFrameImage.png"));

    // Answers any name with text that does not yield an image. The override is private here, but
    // calls come through the base type, where access is decided, so the factory still reaches it.
    class QLYBrokenTheme : public QLYDefaultTheme {
        std::optional<std::string> imageStringForName(const std::string&) const override { return "bm90IGFuIGltYWdl"; }
    };
    QLYThemeManager::setCurrentTheme(std::make_shared<QLYBrokenTheme>());
    EXPECT_FALSE(QLYImageFactory::imageNamed("button.png"));
    EXPECT_FALSE(exists("button.png"));
    QLYThemeManager::setCurrentTheme(std::make_shared<QLYDefaultTheme>());
    // Asks for the very name that failed. A remembered failure or a file of bad bytes would make
    // this fail too, even with a working theme in place.
    EXPECT_TRUE(QLYImageFactory::imageNamed("button.png")) << "nothing bad was cached";
}

TEST_F(QLYImageFactoryTest, TheDefaultThemesValuesAndStyling) {
    auto theme = QLYThemeManager::currentTheme();
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->qlyMainColor(), gfx::Color(0.0, 0.66, 0.8, 1.0));
    EXPECT_EQ(theme->titleColor(), theme->qlyMainColor());
    EXPECT_EQ(theme->qlyNavigationBarColor(), gfx::Color::lightGrayColor());
    EXPECT_EQ(theme->qlyNavigationBarTint(), gfx::Color(0.6, 0.6, 0.6, 1.0));
    EXPECT_EQ(theme->dimmedColor(), gfx::Color(0, 0, 0, 0.4));
    EXPECT_EQ(theme->overlayVisibilityAnimationDuration(), 0.2);
    EXPECT_EQ(theme->loggingFormatString(), "Logging in to Quillory as %@.\nTap here to change user.");
    EXPECT_EQ(theme->loginViewClass(), "QLYDefaultLoginView");
    EXPECT_EQ(theme->usersTableViewClass(), "QLYDefaultUsersTableView");
    auto button = theme->buttonImage();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->capInsets().left, 6);

    auto bar = std::make_shared<QLYNavigationBar>(true);
    theme->themeNavigationBar(*bar);
    // The bar gets a colour of its own, not qlyNavigationBarTint(): 0xA3 is 163 of 255, about
    // 0.64, against 0.6 above.
    EXPECT_EQ(bar->barTintColor(), gfx::Color::rgb(0xA3A2A2));
    EXPECT_EQ(bar->layer()->shadowColor(), gfx::Color::withWhite(0.2));
    EXPECT_EQ(bar->layer()->shadowOpacity(), 0.5);
    EXPECT_EQ(bar->layer()->shadowOffset(), (gfx::Size{0, 2}));

    auto item = std::make_shared<ui::NavigationItem>();
    theme->themeReportIssueNavigationItem(*item);
    auto title = std::dynamic_pointer_cast<ui::ImageView>(item->titleView());
    ASSERT_TRUE(title);
    // Compares pointers, so the title has to be the factory's cached image and not a second copy.
    EXPECT_EQ(title->image(), QLYImageFactory::imageNamed("quilloryLogoImage.png"));
    EXPECT_EQ(title->contentMode(), ui::ContentMode::Center);

    // Stands in for a table cell and keeps what the theme sets. The null font and the empty
    // optional tell "never set" apart from a wrong value.
    struct QLYCell : QLYUsersTableViewCellTheming {
        void setUserNameFont(gfx::FontPtr f) override { font = std::move(f); }
        void setUserNameColor(gfx::Color c) override { colour = c; }
        gfx::FontPtr font;
        std::optional<gfx::Color> colour;
    } cell;
    theme->themeUsersTableViewCell(cell);
    ASSERT_TRUE(cell.font);
    EXPECT_EQ(cell.font->pointSize(), 16);
    EXPECT_EQ(cell.colour, gfx::Color::darkGrayColor());
}

TEST_F(QLYImageFactoryTest, InstallingAThemeReplacesTheEarlierOne) {
    auto first = QLYThemeManager::currentTheme();
    std::weak_ptr<QLYThemeProtocol> watched = first;
    // Drops the test's own reference. What is left is the manager's, so the weak pointer expires
    // only if installing the second theme really lets the first one go.
    first.reset();
    auto second = std::make_shared<QLYDefaultTheme>();
    QLYThemeManager::setCurrentTheme(second);
    EXPECT_EQ(QLYThemeManager::currentTheme(), second);
    EXPECT_TRUE(watched.expired());
}

}  // namespace
