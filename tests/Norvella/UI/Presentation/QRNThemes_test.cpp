/*
 * Checks what the ZEV theme answers for colours, fonts, layouts and images, how it styles
 * controls, and which of these questions its base class answers or refuses by raising. Each test
 * gets fresh theme objects whose fonts come from a recording factory, so a test can see which face
 * was requested as well as what came back. Most checks are tables of cases read through a function
 * or member pointer, which keeps the two themes comparable. The current theme in QRNThemeManager
 * is shared by the whole process, so a test that sets it relies on the fixture to clear it again.
 */
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/UI/Presentation/CredentialsLogin/QRNZEVPasswordLoginViewLayout.h"
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Presentation/QuickLogin/QRNZEVQuickLoginViewLayout.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Norvella/UI/Presentation/UIColor+QRNZEVColorPalette.h"
#include "Norvella/UI/Reporting/GiveFeedback/QRNZEVGiveFeedbackViewLayout.h"
#include "Norvella/UI/Reporting/ReportIssue/QRNZEVReportIssueViewLayout.h"
#include "Norvella/Utility/Categories/NSString+QRNAdditions.h"
#include "Norvella/Utility/Categories/UIColor+VXUtilities.h"
#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/NavigationBar.h"
#include "Platform/UIKit/TableViewCell.h"
#include "Platform/UIKit/TextView.h"
#include "tests/Norvella/Utility/Categories/SystemVersionScope.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

using namespace qrn;

namespace {

// Answers only the fonts on its list, at the size asked, and notes every name asked for.
class ListedFonts : public QRNSystemFontFactory {
public:
    explicit ListedFonts(std::set<std::string> installed) : installed_(std::move(installed)) {}
    // A listed name gets a HelveticaNeue font whatever face was asked for, so the returned font
    // proves the size but not the face. A test that cares about the face must look at the recorded
    // names. A name off the list gives null, and it is recorded too.
    gfx::FontPtr fontWithName(const std::string& name, double size) const override {
        asked.push_back(name);
        return installed_.count(name) ? gfx::Font::named("HelveticaNeue", size) : nullptr;
    }
    // Mutable because fontWithName is const and still has to record. Repeats are kept and the
    // order is the order of asking, so comparing with a one-name vector also proves there was a
    // single lookup.
    mutable std::vector<std::string> asked;

private:
    std::set<std::string> installed_;
};

// Builds a theme with its own font factory and its own settings, so lookups made by one theme
// never show up in the record of another. The default list holds the four faces the font tests
// expect; passing an empty set makes each lookup fail.
template <typename Theme>
std::shared_ptr<Theme> themeWithFonts(std::set<std::string> installed = {"HelveticaNeue", "HelveticaNeue-Bold",
                                                                         "HelveticaNeue-Light",
                                                                         "HelveticaNeue-Medium"}) {
    auto theme = std::make_shared<Theme>();
    theme->systemFontFactory = std::make_shared<ListedFonts>(std::move(installed));
    theme->settings = std::make_shared<QRNInternalSettings>();
    return theme;
}

// The cast is unchecked, so the theme must come from themeWithFonts and still hold that factory.
// With another factory type behind the pointer the behaviour would be undefined.
const ListedFonts& fontsOf(const QRNBaseTheme& theme) {
    return static_cast<const ListedFonts&>(*theme.systemFontFactory);
}

// Passes when the call raises a base::Exception with exactly this name and reason, including their
// spelling. A call that returns normally is recorded as a failure without stopping the test, so
// the remaining entries of a table still run. An exception of another type is not caught here and
// ends the calling test.
void expectNotOverriden(const std::function<void()>& call, const std::string& what) {
    try {
        call();
        ADD_FAILURE() << what << " did not raise";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.name(), "QRNNotOverridenException") << what;
        EXPECT_EQ(e.reason(), "This method should be overriden in subclass") << what;
    }
}

class QRNThemeTest : public ::testing::Test {
protected:
    // The manager outlives the fixture, so a theme left in place would leak into the next test.
    // Clearing it in the destructor also covers tests that stop early at a failed ASSERT.
    ~QRNThemeTest() override { QRNThemeManager::setCurrentTheme(nullptr); }
    // GoogleTest builds a new fixture for each test, so settings or font records changed in one
    // test do not reach another.
    std::shared_ptr<QRNZEVTheme> zev = themeWithFonts<QRNZEVTheme>();
    std::shared_ptr<QRNBaseTheme> baseTheme = themeWithFonts<QRNBaseTheme>();
};

TEST_F(QRNThemeTest, ColourRolesOfBothThemes) {
    struct Case {
        const char* role;
        // A std::function built from a pointer to a member function takes the object as its first
        // argument. The call goes through the protocol's interface and so reaches the override of
        // the theme passed in.
        std::function<gfx::Color(const QRNThemeProtocol&)> read;
        gfx::Color zev;
    } cases[] = {
        {"mainColor", &QRNThemeProtocol::mainColor, norvella_zev_blue()},
        {"lightMainColor", &QRNThemeProtocol::lightMainColor, norvella_zev_blue()},
        {"darkMainColor", &QRNThemeProtocol::darkMainColor, norvella_zev_blueDark()},
        {"errorColor", &QRNThemeProtocol::errorColor, norvella_zev_error()},
        {"lightErrorColor", &QRNThemeProtocol::lightErrorColor, norvella_zev_error()},
        {"darkErrorColor", &QRNThemeProtocol::darkErrorColor, norvella_zev_darkError()},
        {"mainTransparentColor", &QRNThemeProtocol::mainTransparentColor, norvella_zev_blue().withAlpha(0.94)},
        {"separatorColor", &QRNThemeProtocol::separatorColor, norvella_lightGrey()},
        {"contentBackgroundColor", &QRNThemeProtocol::contentBackgroundColor, norvella_white()},
        {"deleteScreenshotButtonColor", &QRNThemeProtocol::deleteScreenshotButtonColor, norvella_red()},
        {"feedbackMainColor", &QRNThemeProtocol::feedbackMainColor, norvella_zev_blue()},
        {"textColor", &QRNThemeProtocol::textColor, norvella_veryDarkGrey()},
    };
    // In this line c.zev is the expected colour from the table and *zev is the theme under test
    // from the fixture.
    for (const auto& c : cases) EXPECT_EQ(c.read(*zev), c.zev) << c.role;
    // The row above compares two colours built with the same alpha; this pins the alpha on the
    // theme's own answer.
    EXPECT_EQ(zev->mainTransparentColor().alpha, 0.94);
    // The table compares with the palette function, so a changed palette would go unnoticed there.
    // The literal pins the blue itself: 0x0D82B0 is red 13, green 130, blue 176.
    EXPECT_EQ(zev->mainColor(), qrn_colorWithRgb(0x0D82B0));

    // What the base theme answers itself.
    EXPECT_EQ(baseTheme->separatorColor(), norvella_lightGrey());
    // The base theme answers blue where the ZEV theme answers red, so this role is one the edition
    // really replaces. The separator and text colours are the same in both.
    EXPECT_EQ(baseTheme->deleteScreenshotButtonColor(), norvella_blue());
    EXPECT_EQ(baseTheme->textColor(), norvella_veryDarkGrey());
    for (auto style : {ui::BarButtonItemStyle::Plain, ui::BarButtonItemStyle::Bordered, ui::BarButtonItemStyle::Done})
        EXPECT_EQ(baseTheme->navigationButtonColorForStyle(style), norvella_blue());
}

TEST_F(QRNThemeTest, WhatAnEditionMustSupplyRaisesInTheBaseTheme) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Each entry wraps one call and drops its result, since raising is all that counts. The two
    // entries marked as going through mainColor are derived values: a subclass that supplies
    // mainColor gets them without overriding them. The two image names are the ones whose base
    // flag is false in the image table further down.
    const std::pair<const char*, std::function<void()>> abstract[] = {
        {"mainColor", [&] { baseTheme->mainColor(); }},
        {"lightMainColor", [&] { baseTheme->lightMainColor(); }},
        {"darkMainColor", [&] { baseTheme->darkMainColor(); }},
        {"errorColor", [&] { baseTheme->errorColor(); }},
        {"lightErrorColor", [&] { baseTheme->lightErrorColor(); }},
        {"darkErrorColor", [&] { baseTheme->darkErrorColor(); }},
        {"mainTransparentColor (through mainColor)", [&] { baseTheme->mainTransparentColor(); }},
        {"contentBackgroundColor", [&] { baseTheme->contentBackgroundColor(); }},
        {"feedbackMainColor (through mainColor)", [&] { baseTheme->feedbackMainColor(); }},
        {"regularFontWithSize", [&] { baseTheme->regularFontWithSize(12); }},
        {"boldFontWithSize", [&] { baseTheme->boldFontWithSize(12); }},
        {"themeButton", [&] { baseTheme->themeButton(*button, QRNButtonTypeAccept); }},
        {"layoutForCredentialsLoginView", [&] { baseTheme->layoutForCredentialsLoginView(); }},
        {"layoutForQuickLoginView", [&] { baseTheme->layoutForQuickLoginView(); }},
        {"attributedStringForApplicationVersion", [&] { baseTheme->attributedStringForApplicationVersion("1.0 (1)"); }},
        {"logoImage", [&] { baseTheme->imageStringForName("logoImage"); }},
        {"selectedStarImage", [&] { baseTheme->imageStringForName("selectedStarImage"); }},
    };
    for (const auto& [what, call] : abstract) expectNotOverriden(call, what);

    // The first screen that needs the main colour raises: the selected background of a row.
    QRNThemeManager::setCurrentTheme(baseTheme);
    auto cell = ui::TableViewCell::make();
    expectNotOverriden([&] { baseTheme->themeTableViewCell(*cell); }, "a themed cell under the base theme");
}

TEST_F(QRNThemeTest, FontsByNameFromTheInstalledFonts) {
    struct Case {
        const char* what;
        std::function<gfx::FontPtr(const QRNBaseTheme&)> font;
        // The one name the theme is expected to ask the factory for. The hint light row expects
        // the face used from system 7 on and sets no version itself.
        std::string name;
    } cases[] = {
        {"regular", [](const QRNBaseTheme& t) { return t.regularFontWithSize(13); }, "HelveticaNeue"},
        {"bold", [](const QRNBaseTheme& t) { return t.boldFontWithSize(13); }, "HelveticaNeue-Bold"},
        {"hint light", [](const QRNBaseTheme& t) { return t.hintLightFontWithSize(13); }, "HelveticaNeue-Light"},
        {"hint regular", [](const QRNBaseTheme& t) { return t.hintRegularFontWithSize(13); }, "HelveticaNeue"},
        {"hint medium", [](const QRNBaseTheme& t) { return t.hintMediumFontWithSize(13); }, "HelveticaNeue-Medium"},
        {"hint bold", [](const QRNBaseTheme& t) { return t.hintBoldFontWithSize(13); }, "HelveticaNeue-Bold"},
    };
    for (const auto& c : cases) {
        // A new theme for each row starts with an empty record. With a shared one, the second row
        // would find two names and the comparison with a single name would fail.
        auto theme = themeWithFonts<QRNZEVTheme>();
        auto font = c.font(*theme);
        ASSERT_TRUE(font) << c.what;
        EXPECT_EQ(font->pointSize(), 13) << c.what;
        // Exactly one name also rules out a fallback: a theme that tried a second face after the
        // first would leave two entries.
        EXPECT_EQ(fontsOf(*theme).asked, std::vector<std::string>{c.name}) << c.what;

        // A font that is not installed is answered as none.
        auto bare = themeWithFonts<QRNZEVTheme>({});
        EXPECT_FALSE(c.font(*bare)) << c.what;
    }
    EXPECT_FALSE(zev->customFontForName());

    // The light hint face is new in system 7; before it the regular face stands in.
    struct Version {
        const char* version;
        std::string light;
    } versions[] = {{"6.1.3", "HelveticaNeue"}, {"7.0", "HelveticaNeue-Light"}, {"8.4", "HelveticaNeue-Light"}};
    for (const auto& v : versions) {
        // The scope object sets the system version for this iteration and must exist before the
        // font is asked for. The base theme is used here because it answers the hint fonts itself.
        categories_testing::SystemVersionScope system(v.version);
        auto theme = themeWithFonts<QRNBaseTheme>();
        theme->hintLightFontWithSize(10);
        // The name asked for is what differs between versions: 6.1.3 must ask for HelveticaNeue,
        // while 7.0, the first version with the light face, must ask for HelveticaNeue-Light.
        EXPECT_EQ(fontsOf(*theme).asked, std::vector<std::string>{v.light}) << v.version;
    }
}

TEST_F(QRNThemeTest, TheLoginViewClassFollowsTheTestingServiceFlag) {
    auto settings = std::make_shared<QRNInternalSettings>();
    // The settings are handed over first and the flag is changed afterwards through the local
    // pointer. The second answer differs from the first on the same theme, so the flag has to be
    // read at each call and not cached.
    zev->settings = settings;
    settings->setWithRovik(true);
    EXPECT_EQ(zev->loginViewClass(), "QRNPasswordLoginView");
    settings->setWithRovik(false);
    // The answer is a class name compared as text, so its spelling has to match exactly.
    EXPECT_EQ(zev->loginViewClass(), "QRNPasswordAndAnonymusLoginView");
}

TEST_F(QRNThemeTest, EveryLayoutCallAnswersANewObjectOfTheThemesClass) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<QRNViewLayout>(const QRNThemeProtocol&)> layout;
        // A reference is enough here, because type_info objects live until the program ends.
        const std::type_info& zevClass;
    } cases[] = {
        {"credentials", &QRNThemeProtocol::layoutForCredentialsLoginView, typeid(QRNZEVPasswordLoginViewLayout)},
        {"quick login", &QRNThemeProtocol::layoutForQuickLoginView, typeid(QRNZEVQuickLoginViewLayout)},
        {"give feedback", &QRNThemeProtocol::layoutForGiveFeedbackView, typeid(QRNZEVGiveFeedbackViewLayout)},
        {"report issue", &QRNThemeProtocol::layoutForReportIssueView, typeid(QRNZEVReportIssueViewLayout)},
    };
    for (const auto& c : cases) {
        auto first = c.layout(*zev);
        auto second = c.layout(*zev);
        ASSERT_TRUE(first && second) << c.what;
        // Both layouts are still held at this point, so different addresses prove different
        // objects. If the first had been released, its memory could have been reused for the
        // second.
        EXPECT_NE(first, second) << c.what;
        // On a polymorphic object typeid gives the dynamic type, so this demands exactly the
        // listed class. A subclass of it would fail.
        EXPECT_EQ(typeid(*first), c.zevClass) << c.what;
    }
    // These two layouts have a plain version in the base theme. The other two in the table have
    // none and raise there.
    EXPECT_EQ(typeid(*baseTheme->layoutForGiveFeedbackView()), typeid(QRNGiveFeedbackViewLayout));
    EXPECT_EQ(typeid(*baseTheme->layoutForReportIssueView()), typeid(QRNReportIssueViewLayout));
}

TEST_F(QRNThemeTest, FixedValuesAndTheVersionText) {
    EXPECT_EQ(zev->overlayVisibilityAnimationDuration(), 0.2);
    auto insets = zev->issueDescriptionTextViewInsets();
    EXPECT_EQ((std::vector<double>{insets.top, insets.left, insets.bottom, insets.right}),
              (std::vector<double>{4, 4, 4, 4}));

    auto version = zev->attributedStringForApplicationVersion("ZEV Halcyra,\nv 2.1 (40)");
    EXPECT_EQ(version.string(), "ZEV Halcyra,\nv 2.1 (40)");
    // attributesAtIndex fills this with the extent of the run that contains index 0. The text has
    // 23 characters including the line break, so a run of length 23 means that the product name
    // and the version line share one set of attributes.
    base::TextRange range;
    auto attributes = version.attributesAtIndex(0, &range);
    EXPECT_EQ(range.length, version.length()) << "one run over the whole text";
    // The lookup throws if the attribute is missing, and std::get throws if it holds another type,
    // so either mistake fails the test without an extra check.
    auto font = std::get<gfx::FontPtr>(attributes.at(gfx::canonicalAttributeKey(QRNTextAttributeFont())));
    EXPECT_EQ(font->pointSize(), 16);
    EXPECT_EQ(std::get<gfx::Color>(attributes.at(gfx::canonicalAttributeKey(QRNTextAttributeTextColor()))),
              norvella_black());
    // Building the text must have asked for one font, the regular face. The fixture's theme is new
    // in this test, so nothing else is in the record.
    EXPECT_EQ(fontsOf(*zev).asked, std::vector<std::string>{"HelveticaNeue"});
}

TEST_F(QRNThemeTest, ButtonsOfTheAcceptAndNeutralKindsGetTheLookOthersOnlyTheHeight) {
    // Types 0 and 1 get the full look; 5 stands for a type the theme has no look for.
    for (int type : {0, 1, 5}) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({7, 9, 120, 25});
        zev->themeButton(*button, type);
        // The height goes from 25 to 40 for each type, while the origin and the width of 120 stay
        // as the caller set them.
        EXPECT_EQ(button->frame(), gfx::Rect(7, 9, 120, 40)) << type;
        bool styled = type != 5;
        EXPECT_EQ(button->layer()->cornerRadius(), styled ? 2 : 0) << type;
        EXPECT_EQ(button->clipsToBounds(), styled) << type;
        // Compares two truth values: the title must be white for a styled button and must not be
        // white for the other one.
        EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal) == norvella_white(), styled) << type;
        auto normal = button->backgroundImageForState(ui::ControlStateNormal);
        // This has to be an ASSERT, since the image is dereferenced below. For type 5 it demands
        // that there is no background image at all.
        ASSERT_EQ(normal != nullptr, styled) << type;
        if (!styled) continue;
        EXPECT_EQ(button->titleLabel()->font()->pointSize(), 14);
        // One point is wide enough because the colour changes only from top to bottom, and the
        // height matches the 40 points given to the button.
        EXPECT_EQ(normal->size(), (gfx::Size{1, 40}));
        EXPECT_TRUE(imagetest::near(normal->colorAt(0, 0), norvella_zev_blue(), 0.03));
        // Size is in points but colorAt takes pixels, so the last row comes from pixelHeight,
        // which is larger than 40 on a screen with a scale above one. The tolerance allows for end
        // rows of the gradient that are already slightly mixed.
        EXPECT_TRUE(imagetest::near(normal->colorAt(0, normal->pixelHeight() - 1), norvella_zev_blueDark(), 0.03));
        EXPECT_TRUE(imagetest::near(button->backgroundImageForState(ui::ControlStateHighlighted)->colorAt(0, 0),
                                    norvella_zev_blueDark()));
        EXPECT_TRUE(imagetest::near(button->backgroundImageForState(ui::ControlStateDisabled)->colorAt(0, 0),
                                    norvella_steel()));
    }
}

TEST_F(QRNThemeTest, StandardControlsTakeTheThemesStyle) {
    QRNThemeManager::setCurrentTheme(zev);

    auto bar = std::make_shared<ui::NavigationBar>();
    zev->themeNavigationBar(*bar);
    // An opaque bar shows the white background image as it is, without content behind it shining
    // through.
    EXPECT_FALSE(bar->isTranslucent());
    auto title = bar->titleTextAttributes();
    EXPECT_EQ(std::get<gfx::Color>(title.at(gfx::canonicalAttributeKey(QRNTextAttributeTextColor()))),
              norvella_paleBlack());
    EXPECT_EQ(std::get<gfx::FontPtr>(title.at(gfx::canonicalAttributeKey(QRNTextAttributeFont())))->pointSize(), 17);
    ASSERT_TRUE(bar->backgroundImage() && bar->shadowImage());
    EXPECT_TRUE(imagetest::near(bar->backgroundImage()->colorAt(0, 0), norvella_white()));
    EXPECT_TRUE(imagetest::near(bar->shadowImage()->colorAt(0, 0), norvella_lightSteel()));

    // The subtitle style is chosen because it has a detail label, which the checks below
    // dereference.
    auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::Subtitle, "row");
    zev->themeTableViewCell(*cell);
    EXPECT_EQ(cell->textLabel()->textColor(), norvella_black());
    EXPECT_EQ(cell->textLabel()->highlightedTextColor(), norvella_white());
    EXPECT_EQ(cell->detailTextLabel()->highlightedTextColor(), norvella_white());
    // The cast gives null if the selected background is not an image view, so the next line checks
    // both the kind of view and that it has an image.
    auto selected = std::dynamic_pointer_cast<ui::ImageView>(cell->selectedBackgroundView());
    ASSERT_TRUE(selected && selected->image());
    EXPECT_TRUE(imagetest::near(selected->image()->colorAt(0, 0), norvella_zev_blue()));

    // Confirm and cancel items are styled by different methods and given different item styles,
    // yet both must end with the same two colours.
    for (bool confirm : {true, false}) {
        auto item = std::make_shared<ui::BarButtonItem>();
        if (confirm)
            zev->themeConfirmBarButtonItem(*item, ui::BarButtonItemStyle::Done);
        else
            zev->themeCancelBarButtonItem(*item, ui::BarButtonItemStyle::Plain);
        // Reads the title colour set for one control state. It throws if that state has no colour,
        // so a state the theme forgot fails the test.
        auto colourIn = [&](unsigned state) {
            auto attributes = item->titleTextAttributesForState(state);
            return std::get<gfx::Color>(attributes.at(gfx::canonicalAttributeKey(QRNTextAttributeTextColor())));
        };
        EXPECT_EQ(colourIn(ui::ControlStateNormal), norvella_blue()) << confirm;
        EXPECT_EQ(colourIn(ui::ControlStateDisabled), norvella_steel()) << confirm;
    }

    auto text = std::make_shared<ui::TextView>();
    zev->themeIssueDescriptionTextView(*text);
    EXPECT_EQ(text->textColor(), norvella_paleBlack());
    EXPECT_EQ(text->backgroundColor(), norvella_white());
    EXPECT_EQ(text->font()->pointSize(), 16);

    auto info = std::make_shared<ui::View>();
    // The styling takes a plain view, so no real button is needed; for this theme it consists of
    // hiding the view.
    zev->themeInfoButton(*info);
    EXPECT_TRUE(info->isHidden());
}

TEST_F(QRNThemeTest, ThumbnailBorderIsHalfAPointOnlyOnScaleTwo) {
    for (double scale : {1.0, 2.0, 3.0}) {
        // The scope sets the screen scale for one iteration and comes before the view, so both the
        // view and the styling see it. Half a point at scale two is one device pixel; at scales
        // one and three the border is one point, which is one and three pixels.
        imagetest::DeviceScope device = imagetest::DeviceScope::atScale(scale);
        auto thumbnail = std::make_shared<ui::View>(gfx::Rect{0, 0, 60, 90});
        zev->themeScreenShotThumbnailView(*thumbnail);
        EXPECT_EQ(thumbnail->layer()->borderWidth(), scale == 2.0 ? 0.5 : 1.0) << scale;
        EXPECT_TRUE(thumbnail->clipsToBounds());
        EXPECT_EQ(thumbnail->layer()->borderColor(), norvella_mediumSteel());
    }
}

TEST_F(QRNThemeTest, ImagesByNameArePNGsOfTheirScaleThreeSizes) {
    struct Case {
        const char* name;
        // Sizes in pixels, three to a point: 132 pixels make a 44 point button image and 105 make
        // a 35 point star.
        int width, height;
        // True when the base theme must answer the very same text. For the false rows it raises
        // instead, so it must not be called.
        bool base;
    } cases[] = {
        {"logoImage", 320, 117, false},        {"deleteButtonImage", 68, 68, true},
        {"crossImage", 72, 72, true},          {"deleteButtonCrossImage", 27, 27, true},
        {"pencilButtonImage", 132, 132, true}, {"selectedPencilButtonImage", 132, 132, true},
        {"sprayButtonImage", 132, 132, true},  {"selectedSprayButtonImage", 132, 132, true},
        {"starImage", 105, 105, true},         {"selectedStarImage", 105, 105, false},
        {"bugImage", 237, 237, true},          {"feedImage", 237, 237, true},
        {"loginIconImage", 45, 50, true},      {"passwordIconImage", 45, 50, true},
        {"exclamarkImage", 81, 81, true},
    };
    for (const auto& c : cases) {
        auto text = zev->imageStringForName(c.name);
        // The three ASSERTs separate the ways a row can go wrong: the name has no text, the text
        // does not decode, or the bytes are not an image. Each also guards the dereference that
        // follows it.
        ASSERT_TRUE(text) << c.name;
        auto data = QRNBASE64Coder::decode(*text);
        ASSERT_TRUE(data) << c.name;
        auto image = gfx::Image::fromData(*data);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->pixelWidth(), c.width) << c.name;
        EXPECT_EQ(image->pixelHeight(), c.height) << c.name;
        if (c.base) {
            EXPECT_EQ(baseTheme->imageStringForName(c.name), text) << c.name;
        }
    }
    // An unknown name is answered with no value and does not raise. Names must match exactly:
    // crossImage is known, but the same name with a file extension is not.
    for (const char* unanswered : {"tutorialShakeIphoneImage", "welcomeMessageMask", "phoneFrameImage",
                                   "tutorialBugDescriptionAnnotation", "crossImage.png", ""}) {
        EXPECT_FALSE(zev->imageStringForName(unanswered)) << unanswered;
    }
}

}  // namespace
