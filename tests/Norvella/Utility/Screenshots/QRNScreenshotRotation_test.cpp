#include "Norvella/Utility/Screenshots/QRNVisibleWindowsRenderer.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/View.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace qrn;
using imagetest::near;

namespace {

// Before 8.0 the screen draws in portrait whatever the interface does, so a landscape screenshot
// is turned onto a canvas of the swapped size: nothing of it is cut off.
TEST(QRNScreenshotRotation, LandscapeScreenshotsBefore8AreTurnedOntoAWideCanvas) {
    const gfx::Color red{1, 0, 0}, blue{0, 0, 1};
    struct Case {
        ui::InterfaceOrientation orientation;
        bool stripOnTheRight;  // where the portrait picture's top strip ends up
    } cases[] = {
        {ui::InterfaceOrientation::LandscapeLeft, true},
        {ui::InterfaceOrientation::LandscapeRight, false},
    };
    for (const auto& c : cases) {
        imagetest::DeviceScope device;
        auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
        window->setBackgroundColor(red);
        auto strip = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 20});
        strip->setBackgroundColor(blue);
        window->addSubview(strip);
        window->setHidden(false);
        ui::Application::shared().setStatusBarOrientation(c.orientation);

        auto image = std::make_shared<QRNVisibleWindowsRenderer>()->renderVisibleWindowsIntoImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 1136);
        EXPECT_EQ(image->pixelHeight(), 640);
        EXPECT_TRUE(near(image->colorAt(1136 - 10, 320), c.stripOnTheRight ? blue : red));
        EXPECT_TRUE(near(image->colorAt(10, 320), c.stripOnTheRight ? red : blue));
        EXPECT_TRUE(near(image->colorAt(568, 320), red));
    }
}

}  // namespace
