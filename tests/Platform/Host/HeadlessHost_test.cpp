/*
 * Launches a small app on the headless host, drives it with simulated input and checks what
 * reached the app through plain counters, collected text and snapshots. The fixture launches the
 * app before each of its tests, so counts start at zero. Touch positions are in points, while
 * snapshots are read in pixels, two per point. The last two tests build hosts of their own to
 * check the clock choice and what is put back when a host is destroyed.
 */
#include "Platform/Host/HeadlessHost.h"

#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"
#include "tests/Platform/Graphics/GraphicsTesting.h"
#include "tests/Platform/Host/SampleApp.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using graphics_testing::pixelIs;

// The app of these tests: one window, a screen with a green button near the top, a swipe and a
// text sink, and a counter of shakes.
class Screen : public sample::PhoneScreen {
public:
    void viewDidLoad() override {
        button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({20, 40, 100, 44});
        button->setBackgroundColor(gfx::Color::greenColor());
        button->setTitle("Press", ui::ControlStateNormal);
        // The screen owns the button and the button owns this handler, so a strong capture would
        // be a cycle that keeps the screen alive for good.
        auto weak = weakAs<Screen>();
        button->addTarget(
            nullptr,
            [weak](ui::Control&, const ui::Event*) {
                if (auto self = weak.lock()) ++self->presses;
            },
            ui::ControlEventTouchUpInside);
        view()->addSubview(button);
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
        swipe->setDirection(ui::SwipeGestureRecognizerDirectionLeft);
        swipe->addTarget(nullptr, [weak](ui::GestureRecognizer&) {
            if (auto self = weak.lock()) ++self->swipes;
        });
        view()->addGestureRecognizer(swipe);
    }
    void motionEnded(ui::EventSubtype motion, const ui::Event*) override {
        if (motion == ui::EventSubtype::MotionShake) ++shakes;
    }
    std::shared_ptr<ui::Button> button;
    int presses = 0;
    int swipes = 0;
    int shakes = 0;
};

using App = sample::SingleScreenApp<Screen>;

class HostHeadless : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.launch(app)); }
    // Declared before the app, so it is built first and destroyed after the fixture has let go of
    // the app.
    host::HeadlessHost host;
    std::shared_ptr<App> app = std::make_shared<App>();
};

TEST_F(HostHeadless, TapsByPointAndByView) {
    EXPECT_TRUE(host.tap(app->screen->button));
    // The button spans 20 to 120 across and 40 to 84 down, so this point is on it.
    EXPECT_TRUE(host.tap({30, 50}));
    EXPECT_EQ(app->screen->presses, 2);
    // The result tells whether the touch was delivered, not whether a control reacted: the press
    // count stays at 2.
    EXPECT_TRUE(host.tap({300, 500})) << "a window took it";
    EXPECT_EQ(app->screen->presses, 2);

    // Covered by an overlay window, the button is out of reach: the tap lands on the overlay.
    auto overlay = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 100});
    // The overlay is 100 points high and the button ends at 84, so it is fully covered once the
    // window level puts the overlay in front.
    overlay->setWindowLevel(ui::WindowLevelAlert + 100);
    overlay->setHidden(false);
    EXPECT_FALSE(host.tap(app->screen->button));
    EXPECT_EQ(app->screen->presses, 2);
    overlay.reset();
    EXPECT_TRUE(host.tap(app->screen->button)) << "the overlay is gone once nothing holds it";
}

TEST_F(HostHeadless, SwipesDragsAndLongPresses) {
    // The wrong direction goes first, to show that the recogniser set to left ignores it.
    host.swipe(app->screen->view(), ui::SwipeGestureRecognizerDirectionRight);
    EXPECT_EQ(app->screen->swipes, 0);
    host.swipe(app->screen->view(), ui::SwipeGestureRecognizerDirectionLeft);
    EXPECT_EQ(app->screen->swipes, 1);
    host.swipe({300, 300}, {100, 300});
    EXPECT_EQ(app->screen->swipes, 2);
    // Slow, it is a drag; released off the button after starting on it, no press.
    host.drag({30, 50}, {30, 400}, 1.0, 10);
    EXPECT_EQ(app->screen->swipes, 2);
    EXPECT_EQ(app->screen->presses, 0);
    // Holding does not cancel the press: the finger lifts inside the button, which counts as the
    // first press of this test.
    EXPECT_TRUE(host.longPress({30, 50}, 0.8));
    EXPECT_EQ(app->screen->presses, 1);
}

TEST_F(HostHeadless, ShakeReachesTheControllerWithAccelerometerSamples) {
    std::vector<std::array<double, 4>> samples;
    // Each entry is the time followed by the three axes, so index 0 is the clock and 1 and 2 are x
    // and y.
    host.setAccelerometerSink([&](double x, double y, double z) { samples.push_back({base::Clock::now(), x, y, z}); });
    double start = base::Clock::now();
    host.shake();
    EXPECT_EQ(app->screen->shakes, 1) << "the key window passed it to its root controller";
    // Seven samples a tenth of a second apart have six gaps, 0.6 seconds in all.
    EXPECT_NEAR(base::Clock::now() - start, 0.6, 1e-9);
    // Any two samples a tenth of a second apart differ by more than 2 g on two axes, as a shake
    // detector needs; the last one is at rest.
    ASSERT_EQ(samples.size(), 7u);
    // Stops before the last sample, so i runs from 1 to 5 and the step down to rest is not held to
    // the 2 g rule.
    for (size_t i = 1; i + 1 < samples.size(); ++i) {
        EXPECT_NEAR(samples[i][0] - samples[i - 1][0], 0.1, 1e-9);
        EXPECT_GT(std::fabs(samples[i][1] - samples[i - 1][1]), 2.0);
        EXPECT_GT(std::fabs(samples[i][2] - samples[i - 1][2]), 2.0);
    }
    EXPECT_EQ(samples.back()[1], 0);
}

// The least a view needs here to take typed text: it agrees to become first responder, says it
// accepts text and stores what arrives.
class TextSink : public ui::View {
public:
    bool canBecomeFirstResponder() const override { return true; }
    bool acceptsTextInput() const override { return true; }
    void insertText(const std::string& t) override { text += t; }
    void deleteBackward() override {
        // Takes off one byte, which is the whole character for the plain o deleted below; é is two
        // bytes in UTF-8.
        if (!text.empty()) text.pop_back();
    }
    std::string text;
};

TEST_F(HostHeadless, TypesTextIntoTheFirstResponder) {
    // With no first responder there is nowhere for the text to go, and the host reports that
    // instead of failing silently.
    EXPECT_FALSE(host.typeText("lost"));
    auto sink = std::make_shared<TextSink>();
    app->screen->view()->addSubview(sink);
    ASSERT_TRUE(sink->becomeFirstResponder());
    EXPECT_TRUE(host.typeText("héllo"));
    EXPECT_TRUE(host.deleteBackward());
    EXPECT_EQ(sink->text, std::string("héll"));
}

TEST_F(HostHeadless, SnapshotsShowTheScreenAndGoToPNGFiles) {
    auto image = host.snapshot();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 640) << "320 points at scale 2";
    EXPECT_EQ(image->pixelHeight(), 1136);
    // Pixel (50, 90) is the point (25, 45), just within the button's corner at (20, 40).
    EXPECT_TRUE(pixelIs(image, 50, 90, gfx::Color::greenColor())) << "inside the button, left of its title";
    EXPECT_TRUE(pixelIs(image, 400, 800, gfx::Color::whiteColor()));

    testsupport::TempHome home;
    std::string path = home.pathFor("screen.png");
    ASSERT_TRUE(host.writeSnapshot(path));
    auto data = base::FileManager::defaultManager()->contentsAtPath(path);
    ASSERT_TRUE(data);
    // A PNG file starts with one non-text byte and then these three letters, hence the offset of
    // 1.
    EXPECT_EQ(data->substr(1, 3), "PNG");
    auto back = gfx::Image::fromData(*data, 2);
    ASSERT_TRUE(back);
    EXPECT_TRUE(pixelIs(back, 50, 90, gfx::Color::greenColor()));
}

// The headless screen has no keyboard of its own: snapshots draw a plain one in the frame the
// simulated keyboard takes, upright or turned, and nothing once it has gone.
TEST_F(HostHeadless, SnapshotsDrawAPlainKeyboardWhereTheSimulatedOneIsUp) {
    // Has to match the grey the host paints between the keys; a change to that colour must be
    // repeated here.
    const gfx::Color keyboardGrey(0.82, 0.84, 0.87, 1);
    auto sink = std::make_shared<TextSink>();
    app->screen->view()->addSubview(sink);
    // How much of the rectangle (in screen points) is the keyboard's grey, sampled every 4 points.
    auto greyShare = [&](const gfx::ImagePtr& image, const gfx::Rect& r) {
        int grey = 0, all = 0;
        // Steps in points from 1 inside the edge, and doubles each position to get the pixel. The
        // inner loop counts every sample, grey or not.
        for (double y = r.minY() + 1; y < r.maxY(); y += 4)
            for (double x = r.minX() + 1; x < r.maxX(); x += 4, ++all)
                if (pixelIs(image, static_cast<int>(x * 2), static_cast<int>(y * 2), keyboardGrey)) ++grey;
        // An empty rectangle yields no samples and a share of 0, not a division by zero.
        return all ? static_cast<double>(grey) / all : 0.0;
    };
    for (auto turn : {sys::DeviceOrientation::Portrait, sys::DeviceOrientation::LandscapeRight}) {
        SCOPED_TRACE(static_cast<int>(turn));
        // The turn comes before the focus, so the keyboard frame read below belongs to the new
        // orientation.
        host.rotate(turn);
        ASSERT_TRUE(sink->becomeFirstResponder());
        // Kept after the keyboard goes, so that the same area can be checked for leftovers.
        gfx::Rect keyboard = host.application().keyboardFrame();
        auto shown = host.snapshot();
        EXPECT_GT(greyShare(shown, keyboard), 0.2) << "between its keys";
        EXPECT_LT(greyShare(shown, keyboard), 0.8) << "and its keys";
        // Across the screen from the keyboard.
        gfx::Point away{320 - keyboard.midX(), 568 - keyboard.midY()};
        // The centre is mirrored through the middle of the 320 by 568 screen: an upright keyboard
        // 216 high has its centre at (160, 460), which gives (160, 108). The test looks at a 40
        // point square around it.
        EXPECT_EQ(greyShare(shown, {away.x - 20, away.y - 20, 40, 40}), 0) << "nothing elsewhere";
        ASSERT_TRUE(sink->resignFirstResponder());
        EXPECT_EQ(greyShare(host.snapshot(), keyboard), 0) << "gone with the keyboard";
    }
}

TEST_F(HostHeadless, RotationLetsTheTurnFinish) {
    host.rotate(sys::DeviceOrientation::LandscapeRight);
    // The interface turns against the device to stay upright, so a device turned to landscape
    // right has a landscape left interface.
    EXPECT_EQ(host.application().statusBarOrientation(), ui::InterfaceOrientation::LandscapeLeft);
    // No animation may be left when rotate returns; callers can check the layout at once, without
    // advancing the clock.
    EXPECT_FALSE(app->screen->view()->layer()->hasAnimations());
    EXPECT_EQ(app->screen->view()->bounds().size, gfx::Size({568, 320}));
}

TEST(HostHeadlessClock, RunsOnTheRealClockWhenAsked) {
    host::HostOptions options;
    options.virtualClock = false;
    host::HeadlessHost host(options);
    EXPECT_FALSE(host.virtualClock());
    EXPECT_FALSE(base::Clock::isVirtual());
    bool fired = false;
    auto timer = base::Timer::scheduled(0.02, false, [&](base::Timer&) { fired = true; });
    // On the real clock this lets ten times the timer's delay go by, a wide margin for a slow
    // machine.
    host.advance(0.2);
    EXPECT_TRUE(fired);
}

TEST(HostHeadlessClock, ChoosesTheDeviceAndRestoresItAfter) {
    // A copy, so it keeps the old values while the host below changes the current profile.
    sys::DeviceProfile before = sys::currentDeviceProfile();
    {
        host::HostOptions options;
        options.profile.screenHeight = 480;
        host::HeadlessHost host(options);
        // The options leave the clock alone, so this also pins the virtual clock as the default.
        EXPECT_TRUE(host.virtualClock());
        EXPECT_EQ(sys::currentDeviceProfile().screenHeight, 480);
        EXPECT_TRUE(host.application().openURL("https://example.test/")) << "recorded as opened, nothing leaves";
    }
    // The inner scope has ended and destroyed the host, which must put the earlier profile back
    // and leave no opened address behind for the next test.
    EXPECT_EQ(sys::currentDeviceProfile(), before);
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
}

}  // namespace
