/*
 * Exercises the device queries and the image helpers for rotating, merging and loading. Device and
 * orientation are process-wide state that the helpers read, so each test sets up a DeviceScope or
 * a status bar orientation before the call where the result depends on it. Image results are
 * judged by size, scale and a few sampled pixels, and input that gives no image has to produce a
 * null pointer.
 */
#include "Norvella/Utility/QRNUtilities+UI.h"
#include "Platform/UIKit/Application.h"
#include "tests/Norvella/Utility/ImageTestSupport.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numbers>
#include <string>
#include <vector>

using namespace qrn;
using imagetest::DeviceScope;
using imagetest::near;

namespace {

const gfx::Color red{1, 0, 0}, blue{0, 0, 1}, green{0, 1, 0}, black{0, 0, 0};

TEST(QRNUtilitiesUI, DeviceAndScreenFacts) {
    struct Case {
        // Retina means a scale of exactly 2, so a phone at scale 3 answers false. The two pad rows
        // show that the idiom and the scale are judged independently.
        sys::UserInterfaceIdiom idiom;
        double scale;
        bool pad;
        bool retina;
    } cases[] = {
        {sys::UserInterfaceIdiom::Phone, 2, false, true},
        {sys::UserInterfaceIdiom::Pad, 1, true, false},
        {sys::UserInterfaceIdiom::Pad, 2, true, true},
        {sys::UserInterfaceIdiom::Phone, 3, false, false},
    };
    for (const auto& c : cases) {
        DeviceScope device([&](sys::DeviceProfile& p) {
            p.idiom = c.idiom;
            p.screenScale = c.scale;
        });
        EXPECT_EQ(QRNDeviceIsIPad(), c.pad) << static_cast<int>(c.idiom);
        EXPECT_EQ(QRNIsRetina(), c.retina) << c.scale;
    }
}

TEST(QRNUtilitiesUI, PortraitMeansEitherUprightOrientation) {
    DeviceScope device;
    struct Case {
        ui::InterfaceOrientation orientation;
        bool portrait;
    } cases[] = {
        {ui::InterfaceOrientation::Portrait, true},
        {ui::InterfaceOrientation::PortraitUpsideDown, true},
        {ui::InterfaceOrientation::LandscapeRight, false},
        {ui::InterfaceOrientation::LandscapeLeft, false},
    };
    for (const auto& c : cases) {
        ui::Application::shared().setStatusBarOrientation(c.orientation);
        EXPECT_EQ(QRNIsPortrait(), c.portrait) << static_cast<int>(c.orientation);
    }
}

// A 4 x 2 point image at scale 2: its left half red, its right half blue.
gfx::ImagePtr redThenBlue() {
    // The sizes passed are pixels: 8 x 4 at scale 2 is 4 x 2 points, and columns 0 to 3 are the
    // red half.
    return imagetest::drawn(8, 4, 2, [](int x, int) { return x < 4 ? red : blue; });
}

TEST(QRNUtilitiesUI, RotationCanvasFollowsTheInterfaceOrientation) {
    DeviceScope device;
    // The angle is the same quarter turn in every row, so the canvas size depends on the
    // orientation alone: upright keeps 8 x 4 pixels, landscape swaps them to 4 x 8.
    struct Case {
        ui::InterfaceOrientation orientation;
        int pixelWidth;
        int pixelHeight;
    } cases[] = {
        {ui::InterfaceOrientation::Portrait, 8, 4},
        {ui::InterfaceOrientation::PortraitUpsideDown, 8, 4},
        {ui::InterfaceOrientation::LandscapeLeft, 4, 8},
        {ui::InterfaceOrientation::LandscapeRight, 4, 8},
    };
    for (const auto& c : cases) {
        ui::Application::shared().setStatusBarOrientation(c.orientation);
        auto turned = QRNImageRotatedByRadians(redThenBlue(), std::numbers::pi / 2, true);
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->pixelWidth(), c.pixelWidth) << static_cast<int>(c.orientation);
        EXPECT_EQ(turned->pixelHeight(), c.pixelHeight) << static_cast<int>(c.orientation);
        EXPECT_EQ(turned->scale(), 2);
        EXPECT_TRUE(turned->isOpaque());
    }
    // Without a source image there is no result, whatever the angle.
    EXPECT_FALSE(QRNImageRotatedByRadians(gfx::ImagePtr(), 1.0, true));
}

TEST(QRNUtilitiesUI, RotationTurnsClockwiseForPositiveAngles) {
    DeviceScope device;
    // Landscape gives the 4 x 8 canvas that a quarter turn of the 8 x 4 image fills completely.
    // The colours meet at row 4, so rows 1 and 6 are sampled, well away from any blending.
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    // A quarter turn clockwise brings the left (red) half to the top.
    auto turned = QRNImageRotatedByRadians(redThenBlue(), std::numbers::pi / 2, false);
    ASSERT_TRUE(turned);
    EXPECT_TRUE(near(turned->colorAt(2, 1), red));
    EXPECT_TRUE(near(turned->colorAt(2, 6), blue));
    // The opposite angle takes the left half to the bottom, so the two colours change places.
    auto back = QRNImageRotatedByRadians(redThenBlue(), -std::numbers::pi / 2, false);
    ASSERT_TRUE(back);
    EXPECT_TRUE(near(back->colorAt(2, 1), blue));
    EXPECT_TRUE(near(back->colorAt(2, 6), red));
}

TEST(QRNUtilitiesUI, MergedImagesFillTheFirstOnesOpaqueCanvas) {
    // A transparent base, and an overlay of another size whose top half is green.
    auto base = imagetest::solid(8, 8, gfx::Color::clearColor(), 2);
    // Only row 0 of the two is green. Stretched to 8 pixels, each row covers four, so green fills
    // rows 0 to 3 and the samples at rows 1 and 6 avoid the seam.
    auto overlay = imagetest::drawn(2, 2, 1, [](int, int y) { return y == 0 ? green : gfx::Color::clearColor(); });
    auto merged = QRNMergeImages({base, overlay});
    ASSERT_TRUE(merged);
    // Width and scale are those of the first image, although the overlay has 2 pixels at scale 1.
    EXPECT_EQ(merged->pixelWidth(), 8);
    EXPECT_EQ(merged->scale(), 2);
    EXPECT_TRUE(merged->isOpaque());
    EXPECT_TRUE(near(merged->colorAt(4, 1), green));  // stretched over the whole top half
    EXPECT_TRUE(near(merged->colorAt(4, 6), black));  // nothing drawn there on the opaque canvas

    auto covered = QRNMergeImages({imagetest::solid(4, 4, red), imagetest::solid(4, 4, blue)});
    ASSERT_TRUE(covered);
    EXPECT_TRUE(near(covered->colorAt(1, 1), blue));  // later images go on top
    // With no first image there is no canvas size, so an empty list gives no image.
    EXPECT_FALSE(QRNMergeImages({}));
}

TEST(QRNUtilitiesUI, ImageFromAFileTakesTheMainScreensScale) {
    testsupport::TempHome home;
    DeviceScope device = DeviceScope::atScale(3);
    // The stream is a temporary that is destroyed at the end of its statement, so the file is
    // flushed and closed before its path is returned for reading.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(home.pathFor(name), std::ios::binary) << bytes;
        return home.pathFor(name);
    };
    // The file is 6 x 3 pixels; read at the screen's scale of 3 it measures 2 x 1 points.
    auto image = QRNImageFromContentOfFile(write("six.png", imagetest::pngOf(*imagetest::solid(6, 3, red))));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 3);
    EXPECT_EQ(image->size(), (gfx::Size{2, 1}));
    // Content that can't be decoded and a file that doesn't exist are both answered with a null
    // image.
    EXPECT_FALSE(QRNImageFromContentOfFile(write("text.png", "not an image")));
    EXPECT_FALSE(QRNImageFromContentOfFile(home.pathFor("missing.png")));
}

}  // namespace
