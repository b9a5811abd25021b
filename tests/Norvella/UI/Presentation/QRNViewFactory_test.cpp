/*
 * Pins down the look of the separators and buttons the view factory makes. The fixture sets a
 * theme before each test, and the factory reads it whenever it makes a view, so both tests end by
 * removing the theme and checking that a new view comes out bare. Separator sizes depend on the
 * screen's scale as well, so they are checked under a device scope for each scale.
 */
#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNViewFactory.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Norvella/UI/Presentation/UIColor+QRNColorPalette.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/UIKit/Label.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qrn;

namespace {

class QRNViewFactoryTest : public ::testing::Test {
protected:
    QRNViewFactoryTest() { QRNThemeManager::setCurrentTheme(std::make_shared<QRNZEVTheme>()); }
    ~QRNViewFactoryTest() override { QRNThemeManager::setCurrentTheme(nullptr); }
};

TEST_F(QRNViewFactoryTest, SeparatorsAreHalfAPointThickOnlyOnScaleTwoAndHaveNoLengthYet) {
    for (double scale : {1.0, 2.0, 3.0}) {
        // Replaces the device for one round of the loop; the checks after the loop run outside it
        // and so look at colours and direction, not at sizes.
        imagetest::DeviceScope device = imagetest::DeviceScope::atScale(scale);
        // Half a point is one pixel at scale 2. At scale 3 the expected thickness is a full point,
        // which is three pixels.
        double thickness = scale == 2.0 ? 0.5 : 1.0;
        EXPECT_EQ(QRNViewFactory::separatorWidth(), thickness) << scale;
        // Built anew for each scale because the expected sizes use the thickness. The side that is
        // 0 is the length, left for the caller's layout to set, and a width given by the caller
        // stays 3 at each scale.
        struct Case {
            const char* what;
            std::function<ui::ViewPtr()> make;
            gfx::Size size;
        } cases[] = {
            {"horizontal", &QRNViewFactory::horizontalSeparator, {0, thickness}},
            {"vertical", &QRNViewFactory::verticalSeparator, {thickness, 0}},
            {"horizontal, coloured",
             [] { return QRNViewFactory::horizontalSeparatorWithColor(norvella_red()); },
             {0, thickness}},
            {"vertical, 3 wide", [] { return QRNViewFactory::verticalSeparatorWithWidth(3); }, {3, 0}},
            {"dashed", [] { return QRNViewFactory::horizontalDashedSeparator(); }, {0, thickness}},
        };
        for (const auto& c : cases) {
            auto separator = c.make();
            EXPECT_EQ(separator->frame(), gfx::Rect({0, 0}, c.size)) << c.what << " at " << scale;
        }
    }
    EXPECT_EQ(QRNViewFactory::horizontalSeparator()->backgroundColor(), norvella_lightGrey());
    EXPECT_EQ(QRNViewFactory::verticalSeparatorWithColor(norvella_red())->backgroundColor(), norvella_red());
    auto dashed = QRNViewFactory::horizontalDashedSeparator();
    EXPECT_EQ(dashed->direction(), QRNDashLineDirectionHorizontal);
    EXPECT_EQ(dashed->lineColor(), norvella_lightGrey());

    // Without a theme a separator has no colour.
    QRNThemeManager::setCurrentTheme(nullptr);
    EXPECT_FALSE(QRNViewFactory::horizontalSeparator()->backgroundColor());
}

TEST_F(QRNViewFactoryTest, ButtonsInTheSDKsLook) {
    for (auto button : {QRNViewFactory::acceptButton(), QRNViewFactory::neutralButton()}) {
        EXPECT_EQ(button->buttonType(), ui::ButtonType::Custom);
        EXPECT_EQ(button->frame().size.height, 40);
        EXPECT_TRUE(button->backgroundImageForState(ui::ControlStateNormal));
        EXPECT_EQ(button->titleColorForState(ui::ControlStateNormal), norvella_white());
    }

    auto link = QRNViewFactory::linkButtonWithTitle("Forgot passcode?");
    EXPECT_EQ(link->titleForState(ui::ControlStateNormal), "Forgot passcode?");
    EXPECT_EQ(link->titleColorForState(ui::ControlStateNormal), norvella_blue());
    EXPECT_EQ(link->titleColorForState(ui::ControlStateHighlighted), norvella_darkSteel());
    EXPECT_EQ(link->backgroundColor(), gfx::Color::clearColor());
    EXPECT_EQ(link->titleLabel()->font()->pointSize(), 12);
    EXPECT_EQ(link->titleLabel()->font()->fontName(), "HelveticaNeue-Bold");

    // Caught by hand rather than with EXPECT_THROW because the exception's name is checked too.
    // The decline button is expected to throw, and returning normally fails the test.
    try {
        QRNViewFactory::declineButton();
        ADD_FAILURE() << "no exception";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.name(), "QRNNotImplementedException");
    }

    // Without a theme the buttons are plain.
    QRNThemeManager::setCurrentTheme(nullptr);
    EXPECT_FALSE(QRNViewFactory::acceptButton()->backgroundImageForState(ui::ControlStateNormal));
}

}  // namespace
