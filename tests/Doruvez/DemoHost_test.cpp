// The demo host headless on a phone and a pad: its one screen from the main storyboard, the
// exception handler it installs, and the info button's exception, which the handler lets pass
// while the SDK was never started. Each screen is written as PNG for a person to look at.

#include "Doruvez/MainStoryboard.h"
#include "Doruvez/demoAppDelegate.h"
#include "Doruvez/demoViewController.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/Run.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/Storyboard.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "tests/Platform/UIKit/UIKitTesting.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

// Starts the demo app inside the test process on a headless host and checks its layout and the
// exception its button raises. The constructor sets process-wide state, which the destructor takes
// down again. launch() builds the host and fills app, demo and info, so it has to run before the
// layout and snapshot helpers, which dereference them. The last test never calls launch(): it runs
// the whole program in a child process instead, because that run ends in an abort.
class DemoHost : public ::testing::Test {
protected:
    DemoHost() {
        base::Bundle::setMainBundlePath(DORUVEZ_BUNDLE_DIR);
        doruvez::registerMainStoryboard();
        base::unsetEnvironmentVariable("QLY_ENABLED");
    }
    // The host goes first, while the storyboard and bundle path it was launched with are still
    // registered. Clearing the handler matters to the next test in the same process, since one of
    // them asserts that none is installed before launch.
    ~DemoHost() override {
        host.reset();
        base::setUncaughtExceptionHandler(nullptr);
        ui::Storyboard::registerStoryboard(doruvez::MainStoryboardName, nullptr);
        base::Bundle::setMainBundlePath("");
    }

    // Returns void because the fatal ASSERT macros need it. A root controller of another class, or
    // a labelled view that is not a button, comes out of the casts as null and fails here.
    void launch(bool pad, sys::DeviceOrientation orientation = sys::DeviceOrientation::Portrait) {
        host::HostOptions options = pad ? uikit_testing::padScreenAtScaleOne() : uikit_testing::screenAtScaleOne();
        // At scale 2, as every other program's gallery pictures are drawn.
        options.profile.screenScale = 2;
        options.profile.orientation = orientation;
        if (orientation != sys::DeviceOrientation::Portrait) options.profile.systemVersion = "8.0";
        // emplace destroys a host left from an earlier launch before it constructs the new one.
        host.emplace(options);
        app = std::make_shared<doruvez::demoAppDelegate>();
        ASSERT_TRUE(host->launch(app));
        ASSERT_TRUE(app->window());
        demo = std::dynamic_pointer_cast<doruvez::demoViewController>(app->window()->rootViewController());
        ASSERT_TRUE(demo);
        info = std::dynamic_pointer_cast<ui::Button>(
            host->application().viewWithAccessibilityLabel(doruvez::InfoButtonLabel));
        ASSERT_TRUE(info);
    }

    // Every view of the screen lies inside the screen, and the labels do not overlap the button.
    void expectLaidOutInside() {
        const gfx::Rect screen = app->window()->bounds();
        for (const auto& view : demo->view()->subviews()) {
            // A null target view converts to window coordinates, so frames from different parents
            // compare with the window's bounds.
            const gfx::Rect frame = view->convertRectToView(view->bounds(), nullptr);
            EXPECT_TRUE(screen.contains(frame)) << view->className();
            // The button is left out because it would intersect itself.
            if (view != info) EXPECT_FALSE(frame.intersects(info->convertRectToView(info->bounds(), nullptr)));
        }
    }

    void saveSnapshot(const std::string& name) {
        const std::string folder = std::string(DORUVEZ_GALLERY_DIR);
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(host->writeSnapshot(folder + "/" + name + ".png")) << name;
        auto picture = host->snapshot();
        ASSERT_TRUE(picture) << name;
        // Pixels are twice the points: a window 320 points wide must give a picture 640 pixels
        // wide.
        EXPECT_EQ(picture->pixelWidth(), 2 * app->window()->bounds().size.width) << name << " at scale 2";
    }

    testsupport::TempHome home;
    std::optional<host::HeadlessHost> host;
    std::shared_ptr<doruvez::demoAppDelegate> app;
    std::shared_ptr<doruvez::demoViewController> demo;
    std::shared_ptr<ui::Button> info;
};

TEST_F(DemoHost, ShowsItsScreenOnEveryDeviceAndOrientation) {
    struct Case {
        const char* name;
        bool pad;
        sys::DeviceOrientation orientation;
    } cases[] = {
        {"demo-phone-portrait", false, sys::DeviceOrientation::Portrait},
        {"demo-phone-landscape", false, sys::DeviceOrientation::LandscapeLeft},
        {"demo-pad-portrait", true, sys::DeviceOrientation::Portrait},
        {"demo-pad-landscape", true, sys::DeviceOrientation::LandscapeLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launch(c.pad, c.orientation);
        EXPECT_TRUE(app->window()->isKeyWindow());
        EXPECT_EQ(info->buttonType(), ui::ButtonType::InfoDark);
        expectLaidOutInside();
        saveSnapshot(c.name);
        // Ends this case's host before the next launch; app, demo and info keep the old objects
        // until launch() replaces them.
        host.reset();
    }
}

TEST_F(DemoHost, TheInfoButtonsExceptionPassesTheHandlerWhileTheSDKIsOff) {
    ASSERT_FALSE(base::uncaughtExceptionHandler());
    launch(false);
    auto handler = base::uncaughtExceptionHandler();
    ASSERT_TRUE(handler);

    int posted = 0;
    auto observer = std::make_shared<base::Object>();
    base::NotificationCenter::defaultCenter().addObserver(
        observer, [&](const base::Notification&) { ++posted; }, qly::QLYApplicationExceptionOccuredNotification);

    std::optional<base::Exception> raised;
    try {
        // Sent straight from the test, the action throws through this call into the catch below,
        // so the installed handler is not involved until it is called by hand.
        info->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    } catch (const base::Exception& e) {
        raised = e;
    }
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->name(), "Different format");
    EXPECT_EQ(raised->reason(), "Unknown format");

    handler(*raised);
    EXPECT_EQ(posted, 0);
    // The block holds a reference to the local counter, so its registration ends before the
    // counter does.
    base::NotificationCenter::defaultCenter().removeObserver(observer.get());
}

// The program on a headless tour: a tap's exception goes the way of every task, through the
// handler the app installed, before the process ends on it.
TEST_F(DemoHost, ATouredTapsExceptionReachesTheInstalledHandler) {
    // In this style the child runs the test again from its start, so it writes its own tour file
    // before it reaches play().
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string tour = home.pathFor("info.txt");
    std::ofstream(tour) << "tap \"" << doruvez::InfoButtonLabel << "\"\n";
    // Runs only in the child, so the two variables set here never reach the parent's environment.
    auto play = [&] {
        base::setEnvironmentVariable("QLY_ENABLED", "YES");  // the handler says what it got
        base::setEnvironmentVariable("QLY_DEBUG", "YES");
        std::vector<std::string> arguments = {"doruvez", "--headless",        "--script",   tour,
                                              "--home",  home.pathFor("app"), "--run-for=0"};
        // These pointers lead into the strings of arguments, which must stay alive and unchanged
        // during the run.
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        host::runApplication(static_cast<int>(argv.size()), argv.data(), std::make_shared<doruvez::demoAppDelegate>());
    };
    // The pattern fixes the order on stderr: the handler's line comes first, then the termination
    // message. A normal return from play() would fail the test too.
    EXPECT_EXIT(
        play(), ::testing::KilledBySignal(SIGABRT),
        "\\[QLY\\]Different format: Unknown format.*Terminating app due to uncaught exception 'Different format'");
}

}  // namespace
