// The report gestures in the desktop host's window (SDL's display-less driver, the virtual clock):
// F8 shakes the accelerometer the older edition listens to, and a right-button drag up from a
// bottom corner gives the double slide its two fingers; either opens the report.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Host/DesktopHost.h"
#include "Platform/UIKit/Accelerometer.h"
#include "Platform/UIKit/Window.h"
#include "Quillory/PreProduction/QAMode/QLYQAModeHandler.h"
#include "Quillory/PreProduction/Report/QLYReportIssueViewController.h"
#include "Quillory/PreProduction/Shake/QLYAccelerometerHandler.h"
#include "Quillory/PreProduction/Windows/QLYWindowManager.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Wiring/QLYModeManager.h"
#include "tests/peers/LocalQAService.h"
#include "tests/support/TempHome.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace qly;

// The app under test. Launching gives the host one white 320 by 568 window, and the member keeps a
// shared reference so that the window outlives the launch call.
class QLYDesktopHostApp : public ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value&) override {
        window_ = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
        window_->setBackgroundColor(gfx::Color::whiteColor());
        window_->makeKeyAndVisible();
        return true;
    }

private:
    ui::WindowPtr window_;
};

// Only queues the key press: nothing reacts until the host's pumpEvents reads the queue. SDL
// copies the event, so the local may go out of scope.
void pushKey(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void pushRightMouse(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    // SDL_Event is a union, so the type decides which fields are valid. A move reports the held
    // buttons as a mask in state, while a press or release names the one button that changed.
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
        event.motion.state = SDL_BUTTON_RMASK;
    } else {
        event.button.button = SDL_BUTTON_RIGHT;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

class QLYDesktopReportGesturesTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override {
        // SDL reads these when its subsystems start, so they come before the host opens. The last
        // argument overwrites a value inherited from the shell.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        QLYHost::setHostUrl(qa.serverURL());
        base::unsetEnvironmentVariable("QLY_ENABLED");
        host::DesktopOptions options;
        options.profile.screenScale = 1;
        desktop.emplace(options);
        base::ErrorPtr error;
        ASSERT_TRUE(desktop->open(&error)) << (error ? error->description() : "");
        ASSERT_TRUE(desktop->launch(std::make_shared<QLYDesktopHostApp>()));
        // The session starts after the launch, when the app's window is already key and can take
        // the double slide's recognizer.
        auto settings = std::make_shared<QLYSettings>();
        settings->setApplicationId(std::string("app-key-1234"));
        settings->setDefaultUser(std::string("lead@example.com"));  // no login screen takes the SDK window
        settings->setReportOnShakeEnabled(true);
        settings->setReportOnDoubleSlideEnabled(true);
        manager->startSessionWithSettings(settings);
        ASSERT_TRUE(std::dynamic_pointer_cast<QLYQAModeHandler>(manager->modeHandler()));
    }
    void TearDown() override {
        // The handler and the SDK window go while the host still exists. The accelerometer is
        // shared by the process, so its hook, associated object and delegate are cleared too, or
        // the next case would inherit them.
        manager->setModeHandler(nullptr);
        QLYWindowManager::reset();
        const auto& accelerometer = ui::Accelerometer::sharedAccelerometer();
        ui::Accelerometer::setDelegateSetterHook({});
        accelerometer->setAssociatedObject(QLYAccelerometerDelegateAssociationKey, nullptr);
        accelerometer->setDelegateDirectly(nullptr);
        desktop.reset();
        base::unsetEnvironmentVariable("QLY_ENABLED");
        QLYHost::setHostUrl(QLYHost::ProductionServerURL);
    }

    static bool reportShown() {
        auto window = QLYWindowManager::window();
        return window && !window->isHidden() &&
               std::dynamic_pointer_cast<QLYReportIssueViewController>(window->rootViewController()) != nullptr;
    }

    // Declared first and so destroyed last: the service, the host and the manager can use the
    // clock until they are gone.
    base::VirtualClock clock{1700000000.0};
    peers::LocalQAService qa;
    // Optional, because the host may be built only after SetUp has chosen the drivers, and
    // TearDown has to end it at a set point.
    std::optional<host::DesktopHost> desktop;
    std::shared_ptr<QLYModeManager> manager = std::make_shared<QLYModeManager>();
};

TEST_F(QLYDesktopReportGesturesTest, F8ShakesTheAccelerometerAndOpensTheReport) {
    clock.advance(0.5);
    ASSERT_FALSE(reportShown());
    pushKey(SDLK_F8);
    ASSERT_TRUE(desktop->pumpEvents());
    // Gives the report up to one virtual second, in ten steps of 0.1, and stops as soon as it
    // shows.
    for (int i = 0; i < 10 && !reportShown(); ++i) clock.advance(0.1);
    EXPECT_TRUE(reportShown());
}

TEST_F(QLYDesktopReportGesturesTest, ARightDragUpFromABottomCornerIsTheDoubleSlide) {
    clock.advance(0.5);
    // Window pixels are points here (zoom 1): the finger at the left corner and its mirror image
    // at the right one go up together.
    auto send = [&](Uint32 type, int x, int y) {
        pushRightMouse(type, x, y);
        ASSERT_TRUE(desktop->pumpEvents());
        clock.advance(0.05);
    };
    send(SDL_MOUSEBUTTONDOWN, 20, 560);
    // Nine moves, from 548 down to 300 in steps of 31. With the press and the release that makes
    // eleven events 0.05 seconds apart, a rise of 260 points in about half a virtual second.
    for (int y = 548; y >= 300; y -= 31) send(SDL_MOUSEMOTION, 20, y);
    send(SDL_MOUSEBUTTONUP, 20, 300);
    for (int i = 0; i < 20 && !reportShown(); ++i) clock.advance(0.1);
    EXPECT_TRUE(reportShown());
}

}  // namespace
