/*
 * Renders the shared application's windows into one image and reads single pixels back to learn
 * which windows were drawn, where and in what order. The tests build coloured windows with the
 * fixture's helper, and the rendering ones hand over to the renderer and compare sampled colours
 * within a small tolerance. Sample points are in pixels, twice the window's points. The
 * application is shared by the whole process, so the fixture resets it after each test to keep
 * windows from reaching the next.
 */
#include "Norvella/Utility/QRNWindow.h"
#include "Norvella/Utility/Screenshots/QRNVisibleWindowsRenderer.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/View.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qrn;

namespace {

bool colourNear(const gfx::Color& actual, const gfx::Color& expected) {
    auto close = [](double a, double b) { return std::abs(a - b) < 0.02; };
    return close(actual.red, expected.red) && close(actual.green, expected.green) &&
           close(actual.blue, expected.blue) && close(actual.alpha, expected.alpha);
}

class QRNScreenshotTest : public ::testing::Test {
protected:
    void TearDown() override { ui::Application::shared().reset(); }

    ui::WindowPtr shown(ui::WindowPtr window, gfx::Color colour, ui::WindowLevel level) {
        window->setBackgroundColor(colour);
        window->setWindowLevel(level);
        window->setHidden(false);
        return window;
    }

    const gfx::Color red{1, 0, 0}, blue{0, 0, 1}, green{0, 1, 0}, clear{0, 0, 0, 0};
    std::shared_ptr<QRNVisibleWindowsRenderer> renderer = std::make_shared<QRNVisibleWindowsRenderer>();
};

}  // namespace

// The overlay is full-screen, topmost and key, so drawing it would turn all three samples green.
TEST_F(QRNScreenshotTest, DrawsTheAppWindowsButNotTheSDKOverlay) {
    auto app = shown(std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568}), red, ui::WindowLevelNormal);
    auto alert = shown(std::make_shared<ui::Window>(gfx::Rect{20, 100, 100, 50}), blue, ui::WindowLevelAlert);
    auto overlay = shown(std::make_shared<QRNWindow>(gfx::Rect{0, 0, 320, 568}), green, ui::WindowLevelAlert + 100);
    overlay->makeKeyAndVisible();

    auto image = renderer->renderVisibleWindowsIntoImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 1136);
    EXPECT_TRUE(colourNear(image->colorAt(10, 10), red));
    EXPECT_TRUE(colourNear(image->colorAt(2 * 70, 2 * 125), blue));  // the alert window's middle, at scale 2
    // The alert spans x from 20 to 120, so 130 lies ten points outside it.
    EXPECT_TRUE(colourNear(image->colorAt(2 * 130, 2 * 125), red));  // just right of it
}

TEST_F(QRNScreenshotTest, LeavesOutAPlainWindowAtTheSDKsLevel) {
    // What the toast window is: a plain window at the SDK's level, over the app.
    auto app = shown(std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568}), red, ui::WindowLevelNormal);
    auto toast = shown(std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 85}), green, QRNOverlayWindowLevel);
    // One step under the limit pins the boundary: the level itself is left out, anything lower is
    // drawn.
    auto justBelow = shown(std::make_shared<ui::Window>(gfx::Rect{0, 200, 320, 50}), blue, QRNOverlayWindowLevel - 1);

    auto image = renderer->renderVisibleWindowsIntoImage();
    ASSERT_TRUE(image);
    EXPECT_TRUE(colourNear(image->colorAt(2 * 160, 2 * 40), red)) << "the toast's place shows the app";
    EXPECT_TRUE(colourNear(image->colorAt(2 * 160, 2 * 225), blue)) << "a host window below that level is drawn";
    EXPECT_FALSE(renderer->shouldDrawWindow(*toast));
}

TEST_F(QRNScreenshotTest, PlacesTransformedWindowsAndSkipsHiddenOrEmptyOnes) {
    auto turned = shown(std::make_shared<ui::Window>(gfx::Rect{0, 0, 100, 40}), blue, ui::WindowLevelNormal);
    turned->setCenter({160, 284});
    // The turn is about the centre (160, 284), so the window covers x 140 to 180 and y 234 to 334.
    turned->setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi / 2));  // now 40 wide, 100 tall
    auto hidden = shown(std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568}), red, ui::WindowLevelAlert);
    hidden->setHidden(true);
    auto empty = shown(std::make_shared<ui::Window>(gfx::Rect{0, 0, 0, 568}), red, ui::WindowLevelAlert);

    auto image = renderer->renderVisibleWindowsIntoImage();
    ASSERT_TRUE(image);
    // Each sample tells turned from unturned: 45 points below the centre is inside only when
    // turned, 30 points to the right only when not.
    EXPECT_TRUE(colourNear(image->colorAt(2 * 160, 2 * 284 + 2 * 45), blue));
    EXPECT_TRUE(colourNear(image->colorAt(2 * 160 + 2 * 30, 2 * 284), clear));
    EXPECT_TRUE(colourNear(image->colorAt(2, 2), clear));
}

TEST_F(QRNScreenshotTest, KeepsLevelOrderAndAppendsAMissingKeyWindow) {
    auto high = shown(std::make_shared<ui::Window>(gfx::Rect{0, 0, 10, 10}), red, ui::WindowLevelAlert);
    auto low = shown(std::make_shared<ui::Window>(gfx::Rect{0, 0, 10, 10}), red, ui::WindowLevelNormal);
    // The higher window was shown first, so this order can only come from the levels.
    EXPECT_EQ(renderer->currentVisibleWindows(), (std::vector<ui::WindowPtr>{low, high}));
    auto key = std::make_shared<ui::Window>(gfx::Rect{0, 0, 10, 10});
    key->makeKeyWindow();  // key but never shown
    EXPECT_EQ(renderer->appendKeyWindowIfNeeded({low}), (std::vector<ui::WindowPtr>{low, key}));
    // A key window already in the list is neither added twice nor moved.
    EXPECT_EQ(renderer->appendKeyWindowIfNeeded({key, low}), (std::vector<ui::WindowPtr>{key, low}));
}

TEST_F(QRNScreenshotTest, RefusesToDrawOffTheMainThread) {
    shown(std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568}), red, ui::WindowLevelNormal);
    // Starts as a real image, so a null afterwards must have come from the renderer.
    auto result = gfx::Image::make(1, 1);
    std::thread([&] { result = renderer->renderVisibleWindowsIntoImage(); }).join();
    EXPECT_FALSE(result);
}
