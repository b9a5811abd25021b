/*
 * Checks when a controller loads its view, how one controller presents another and how a turn of
 * the device reaches the interface. Subclasses override the hooks and write each call into a log,
 * so tests can compare the order and number of calls. Rotation tests need a key window with a root
 * controller; they turn the simulated device through the host and then read the status bar, the
 * geometry and the log. The same turn runs under two system versions, because the window and the
 * root view share the work differently in each.
 */
#include "Platform/UIKit/ViewController.h"

#include "Platform/Services/Device.h"
#include "Platform/UIKit/Screen.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using ui::InterfaceOrientation;
using ui::ViewController;
using uikit_testing::UIKitTest;

// Supplies its own view and logs the loading hooks; a repeated load would show up as a second
// "load" entry.
class Loading : public ViewController {
public:
    void loadView() override {
        log.push_back("load");
        setView(std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 10}));
        // Asking for the view while loading it does not load it again.
        (void)view();
    }
    void viewDidLoad() override { log.push_back("did load"); }
    std::vector<std::string> log;
};

class UIControllers : public UIKitTest {};

TEST_F(UIControllers, ViewLoadsOnceOnFirstUse) {
    auto controller = std::make_shared<Loading>();
    // Must be asked before view(), since view() is what triggers the load.
    EXPECT_FALSE(controller->isViewLoaded());
    auto view = controller->view();
    EXPECT_EQ(controller->view(), view);
    EXPECT_EQ(controller->log, std::vector<std::string>({"load", "did load"}));
    EXPECT_EQ(view->viewController(), controller);
    // The controller follows its view in the responder chain, so events the view does not handle
    // can reach the controller.
    EXPECT_EQ(view->nextResponder(), controller);

    // The default view covers the screen.
    auto plain = std::make_shared<ViewController>();
    EXPECT_EQ(plain->view()->frame(), ui::Screen::mainScreen()->bounds());
}

TEST_F(UIControllers, PresentationCoversTheWindowAndDismissalTakesItAway) {
    auto window = makeWindow();
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    auto modal = std::make_shared<ViewController>();
    // Counts both completions: 1 after the presentation, 2 after the dismissal.
    int done = 0;
    root->presentViewController(modal, true, [&] { ++done; });
    // The two controllers are linked as soon as the call returns, long before the slide has ended.
    EXPECT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), root);
    EXPECT_EQ(modal->view()->window(), window);
    // y grows downwards, so a shown centre below the window's middle means that the view is still
    // on its way up.
    EXPECT_GT(modal->view()->layer()->presentationState().position.y, window->bounds().midY()) << "slides up";
    EXPECT_EQ(done, 0);
    advance(0.3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(modal->view()->frame(), window->bounds());
    EXPECT_TRUE(modal->isViewVisible());

    // A second presentation while one is up is refused.
    root->presentViewController(std::make_shared<ViewController>(), false, nullptr);
    EXPECT_EQ(root->presentedViewController(), modal);

    // The presented controller can dismiss itself.
    modal->dismissViewControllerAnimated(false, [&] { ++done; });
    // Without animation the completion runs before the call returns, so no advance() is needed
    // here.
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(modal->view()->superview());
    EXPECT_FALSE(modal->isViewVisible());
}

// Records the rotation calls and allows what it is told.
class Rotating : public ViewController {
public:
    // Decides which turns are followed; with the default mask below, a turn to upside down leaves
    // the interface as it is.
    unsigned supportedInterfaceOrientations() const override { return allowed; }
    // Logs the numeric value of the orientation: in the expected log 1 is portrait and 3 is
    // landscape right.
    void willRotateToInterfaceOrientation(InterfaceOrientation o, double) override {
        log.push_back("will rotate " + std::to_string(static_cast<int>(o)));
    }
    void willAnimateRotationToInterfaceOrientation(InterfaceOrientation o, double) override {
        log.push_back("animate " + std::to_string(static_cast<int>(o)));
    }
    // Gets the orientation that was left, not the new one, hence "did rotate from 1" after leaving
    // portrait.
    void didRotateFromInterfaceOrientation(InterfaceOrientation o) override {
        log.push_back("did rotate from " + std::to_string(static_cast<int>(o)));
    }
    unsigned allowed = ui::InterfaceOrientationMaskAllButUpsideDown;
    std::vector<std::string> log;
};

// One system version and the geometry expected under it after the turn.
struct RotationCase {
    const char* version;
    gfx::Rect windowFrame;  // after turning to landscape right
    // Size of the root view's bounds, which a transform does not alter; it is 568 by 320 in both
    // cases.
    gfx::Size rootSize;
    // Rotation in the root view's transform, in radians.
    double rootAngle;
};

class UIRotation : public UIKitTest, public ::testing::WithParamInterface<RotationCase> {
protected:
    // The version has to be in the options before the host is built. GetParam() can be used this
    // early because GoogleTest sets the parameter before it creates the fixture.
    UIRotation() : UIKitTest(options()) {}
    // Static because it runs to produce the base class's argument, before this object is ready for
    // use.
    static host::HostOptions options() {
        host::HostOptions o = uikit_testing::screenAtScaleOne();
        o.profile.systemVersion = GetParam().version;
        return o;
    }
};

TEST_P(UIRotation, TurningTheDeviceTurnsTheInterfaceTheAppAllows) {
    const RotationCase& c = GetParam();
    auto window = makeWindow();
    window->makeKeyWindow();
    auto root = std::make_shared<Rotating>();
    window->setRootViewController(root);

    host.rotate(sys::DeviceOrientation::LandscapeLeft);  // the interface turns to landscape right
    EXPECT_EQ(host.application().statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(root->interfaceOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(sys::Device::currentDevice()->orientation(), sys::DeviceOrientation::LandscapeLeft);
    // The order is the contract: the announcement, then the animated part, then the report with
    // the old orientation.
    EXPECT_EQ(root->log, std::vector<std::string>({"will rotate 3", "animate 3", "did rotate from 1"}));
    EXPECT_EQ(window->frame(), c.windowFrame);
    EXPECT_EQ(root->view()->bounds().size, c.rootSize);
    EXPECT_NEAR(ui::decompose(root->view()->transform()).rotation, c.rootAngle, 1e-9);
    // With 7.1 the centre is (160, 284): bounds of 568 by 320 turned a quarter around it fill the
    // 320 by 568 window. With 8.0 it is (284, 160) and nothing is turned.
    EXPECT_EQ(root->view()->center(), gfx::Point({window->bounds().midX(), window->bounds().midY()}));

    // Upside down is not allowed; face up is no interface orientation.
    root->log.clear();
    // The log was emptied just before, so whatever it holds after these two turns comes from them.
    host.rotate(sys::DeviceOrientation::PortraitUpsideDown);
    host.rotate(sys::DeviceOrientation::FaceUp);
    EXPECT_EQ(host.application().statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_TRUE(root->log.empty());

    // Back to portrait puts everything back.
    host.rotate(sys::DeviceOrientation::Portrait);
    // Both versions must end at the same upright frames, with no transform or swapped size left
    // over.
    EXPECT_EQ(window->frame(), gfx::Rect(0, 0, 320, 568));
    EXPECT_EQ(root->view()->frame(), gfx::Rect(0, 0, 320, 568));
}

INSTANTIATE_TEST_SUITE_P(UIVersions, UIRotation,
                         ::testing::Values(
                             // Before 8.0 the window keeps the portrait frame and the root view turns inside it.
                             RotationCase{"7.1", {0, 0, 320, 568}, {568, 320}, std::numbers::pi / 2},
                             // From 8.0 the screen turns and the window with it.
                             RotationCase{"8.0", {0, 0, 568, 320}, {568, 320}, 0}));

TEST_F(UIControllers, AutorotationCanBeRefused) {
    struct Fixed : Rotating {
        // Refuses every turn whatever the mask allows; no rotation hook may run then.
        bool shouldAutorotate() const override { return false; }
    };
    auto window = makeWindow();
    window->makeKeyWindow();
    auto root = std::make_shared<Fixed>();
    window->setRootViewController(root);
    host.rotate(sys::DeviceOrientation::LandscapeRight);
    EXPECT_EQ(host.application().statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_TRUE(root->log.empty());
    // The older per-orientation question follows the mask and not shouldAutorotate(): landscape
    // left is in the mask, upside down is not.
    EXPECT_TRUE(root->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(root->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::PortraitUpsideDown));
}

}  // namespace
