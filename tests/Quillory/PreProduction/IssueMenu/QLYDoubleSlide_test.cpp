// The double slide and the issue menu: the starting strips per orientation, which pans open the
// menu, the menu following the fingers into bug state, the report only when both sides are pulled
// up, closing on rotation and key-window changes, the recognizer staying off the SDK's windows,
// and the menu on phone and pad, upright and sideways, as PNGs.

#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Rendering.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/ViewController.h"
#include "Quillory/PreProduction/IssueMenu/QLYDoubleSlideGestureHandler.h"
#include "Quillory/PreProduction/IssueMenu/QLYIssueMenuWindowManager.h"
#include "Quillory/PreProduction/Theme/QLYDefaultTheme.h"
#include "Quillory/PreProduction/Theme/QLYThemeManager.h"
#include "Quillory/PreProduction/Windows/QLYWindow.h"
#include "Quillory/PreProduction/Windows/QLYWindowAnimation.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>

namespace {

using namespace qly;
using Orientation = ui::InterfaceOrientation;

// Counts the reports and notes, during the call itself, whether the menu window's hide animation
// has been added. This cannot be checked later, because the animation may have ended by then. With
// no menu window the flag is false.
struct SlideRecorder : QLYDoubleSlideGestureHandlerDelegate {
    void doubleSlideGestureHandlerDidSlide(QLYDoubleSlideGestureHandler&) override {
        ++slides;
        auto window = QLYIssueMenuWindowManager::issueMenuWindow();
        fadingOutFirst = window && window->layer()->animationForKey(QLYHideAnimationKey) != nullptr;
    }
    int slides = 0;
    bool fadingOutFirst = false;
};

TEST(QLYDoubleSlideHelpers, TheStripsLieAtTheBottomCornersAsTheUserSeesTheScreen) {
    const gfx::Rect bounds(0, 0, 320, 568);
    struct Strips {
        gfx::Rect left, right;
    };
    // Upright, the strips start at y 568 - 15 = 553, the right one at x 320 - 40 = 280. Sideways
    // the bounds stay those of the portrait screen, so the strips turn to 15 by 40 and lie along
    // the edge that the user sees as the bottom: x 320 - 15 = 305 for LandscapeLeft and x 0 for
    // LandscapeRight. The user's left corner is then at y 568 - 40 = 528 or at y 0.
    const std::map<Orientation, Strips> cases = {
        {Orientation::Portrait, {{0, 553, 40, 15}, {280, 553, 40, 15}}},
        {Orientation::PortraitUpsideDown, {{280, 0, 40, 15}, {0, 0, 40, 15}}},
        {Orientation::LandscapeLeft, {{305, 528, 15, 40}, {305, 0, 15, 40}}},
        {Orientation::LandscapeRight, {{0, 0, 15, 40}, {0, 528, 15, 40}}},
    };
    for (const auto& [orientation, strips] : cases) {
        SCOPED_TRACE(static_cast<int>(orientation));
        // An identity transform means that the view itself is not turned, so the orientation has
        // to be worked into the rectangle.
        const auto identity = gfx::AffineTransform::identity();
        EXPECT_EQ(QLYDoubleSlideGestureHandler::leftGestureHelperViewRectForOrientation(orientation, bounds, identity),
                  strips.left);
        EXPECT_EQ(QLYDoubleSlideGestureHandler::rightGestureHelperViewRectForOrientation(orientation, bounds, identity),
                  strips.right);
        // A turned view is laid out upright already: the portrait strips.
        const auto turned = gfx::AffineTransform::makeRotation(1.0);
        EXPECT_EQ(QLYDoubleSlideGestureHandler::leftGestureHelperViewRectForOrientation(orientation, bounds, turned),
                  cases.at(Orientation::Portrait).left);
    }
}

// The menu's pictures come from the default theme, written to a fresh home.
class QLYIssueMenuThemed {
public:
    // The member home_ is built before this body runs, so the fresh home is in place when the
    // theme is set.
    QLYIssueMenuThemed() { QLYThemeManager::setCurrentTheme(std::make_shared<QLYDefaultTheme>()); }
    // Runs before home_ is destroyed, so the theme is dropped while its home still exists.
    ~QLYIssueMenuThemed() { QLYThemeManager::setCurrentTheme(nullptr); }

private:
    testsupport::TempHome home_;
};

class QLYDoubleSlideTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window and the controller are kept by the manager class and not by the fixture. They
        // are forgotten before and after each test so that no test starts with another's menu
        // state.
        QLYIssueMenuWindowManager::forgetWindowAndController();
        app->setRootViewController(std::make_shared<ui::ViewController>());
        app->rootViewController()->view()->setBackgroundColor(gfx::Color(0.2, 0.5, 0.3));
        app->makeKeyAndVisible();
        handler->setDelegate(recorder);
        handler->start();
    }
    void TearDown() override {
        // The handler goes first, so it is no longer there to act on the menu when the manager
        // forgets its window.
        handler.reset();
        QLYIssueMenuWindowManager::forgetWindowAndController();
    }
    bool menuShown() const { return QLYIssueMenuWindowManager::isWindowDisplayed(); }
    // Two fingers down and a first move far enough to begin the pan; then the run loop turns
    // (the menu is laid out) before the next move.
    void beginSlide(gfx::Point left, gfx::Point right) {
        host.touchDown({left, right});
        host.touchMove({{left.x, left.y - 12}, {right.x, right.y - 12}});
        host.advance(0.05);
    }
    // The half second after the release gives the menu's fade-out time to end, so a test can check
    // for a closed menu right after this call.
    void endSlide() {
        host.touchUp();
        host.advance(0.5);
    }

    // The order of these members is the order of set-up: the theme and the host are there before
    // the first window, and the handler is made from app. Destruction runs the other way round.
    QLYIssueMenuThemed themed;
    host::HeadlessHost host;
    ui::WindowPtr app = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    std::shared_ptr<QLYDoubleSlideGestureHandler> handler = QLYDoubleSlideGestureHandler::make(app);
    std::shared_ptr<SlideRecorder> recorder = std::make_shared<SlideRecorder>();
};

TEST_F(QLYDoubleSlideTest, OnlyTwoFingersThatStartNearTheBottomCornersOpenTheMenu) {
    EXPECT_EQ(handler->panGestureRecognizer()->view(), app);
    EXPECT_EQ(handler->leftHelperView()->superview(), app);
    EXPECT_EQ(handler->leftHelperView()->frame(), gfx::Rect(0, 553, 40, 15));
    // The starting area is larger than the strip: x 79 is inside although the strip ends at 40,
    // and y 514 although it begins at 553. The next two points fail on x alone, as 81 and 160 are
    // too far from either corner.
    EXPECT_TRUE(handler->isInStartingArea({79, 514}));
    EXPECT_FALSE(handler->isInStartingArea({81, 560}));
    EXPECT_FALSE(handler->isInStartingArea({160, 560}));

    struct Case {
        const char* what;
        std::vector<gfx::Point> fingers;
        bool opens;
    };
    // The menu needs exactly two fingers, both inside a starting area. They need not take a corner
    // each: (10, 560) and (60, 540) share the left one, while x 110 and x 210 lie in neither.
    const Case cases[] = {
        {"100 points apart in the middle", {{110, 560}, {210, 560}}, false},
        {"one finger in each corner", {{20, 560}, {300, 560}}, true},
        {"both within one corner's area", {{10, 560}, {60, 540}}, true},
        {"one finger", {{20, 560}}, false},
        {"three fingers", {{20, 560}, {300, 560}, {160, 560}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.touchDown(c.fingers);
        std::vector<gfx::Point> moved;
        for (auto p : c.fingers) moved.push_back({p.x, p.y - 12});
        host.touchMove(moved);
        // Checked while the fingers are still down, because lifting them closes the menu again.
        EXPECT_EQ(menuShown(), c.opens);
        EXPECT_EQ(handler->isStarted(), c.opens);
        endSlide();
        EXPECT_FALSE(menuShown());
        EXPECT_EQ(handler->panGestureRecognizer()->view(), app) << "back on the app's window";
    }
    EXPECT_EQ(recorder->slides, 0) << "no finger was pulled up";
}

TEST_F(QLYDoubleSlideTest, PullingBothSidesAboveTheirBugsAsksForTheReport) {
    beginSlide({20, 560}, {300, 560});
    ASSERT_TRUE(menuShown());
    auto controller = QLYIssueMenuWindowManager::issueMenuViewController();
    ASSERT_TRUE(controller);
    auto menu = controller->issueView();
    ASSERT_TRUE(menu);
    EXPECT_EQ(handler->changesDelegate(), controller);
    EXPECT_EQ(handler->currentView(), menu) << "positions are taken in the menu view";
    // The menu has to show above the app without taking key status from it.
    EXPECT_FALSE(QLYIssueMenuWindowManager::issueMenuWindow()->isKeyWindow());
    EXPECT_EQ(ui::Application::shared().keyWindow(), app);

    host.touchMove({{40, 450}, {280, 450}});
    EXPECT_FALSE(menu->areSubviewsHidden());
    EXPECT_FALSE(controller->isInBugState());
    EXPECT_EQ(menu->leftBugImageView()->center().x, 40) << "the bug follows the finger sideways";

    // 140 points above the bottom edge is the border: one side past it, the other not.
    host.touchMove({{40, 420}, {280, 430}});
    // The border lies at y 568 - 140 = 428. The left finger at 420 is above it and the right one
    // at 430 is not, so each side is judged by its own finger. The earlier move to 450 left both
    // below.
    EXPECT_TRUE(menu->isLeftInBugState());
    EXPECT_TRUE(menu->leftBugOn());
    EXPECT_EQ(menu->leftBugImageView()->image(), menu->bugOnImage());
    EXPECT_FALSE(menu->isRightInBugState());
    EXPECT_EQ(menu->rightBugImageView()->image(), menu->bugImage());

    host.touchMove({{40, 300}, {280, 380}});
    // With the fingers at 300 and 380 both sides are above 428, and only then does the controller
    // as a whole count as being in bug state.
    EXPECT_TRUE(controller->isInBugState());
    // Bounds instead of equality: by the formula in TheMenuViewArithmetic, a drag area held 30
    // points above the bug puts the arrow's value below 0 and the bug's above 1.
    EXPECT_LE(menu->leftArrowImageView()->alpha(), 0) << "the arrow has faded out";
    EXPECT_GE(menu->leftBugImageView()->alpha(), 1);
    endSlide();
    EXPECT_EQ(recorder->slides, 1);
    EXPECT_TRUE(recorder->fadingOutFirst) << "the menu's fade-out has begun before the report is asked for";
    EXPECT_FALSE(menuShown());
    // The closed window gives up its root controller, while the manager keeps that controller for
    // the next slide.
    EXPECT_EQ(QLYIssueMenuWindowManager::issueMenuWindow()->rootViewController(), nullptr);

    // The menu keeps its pictures' places and states for the next slide, but a slide that never
    // moved them is no report.
    beginSlide({20, 560}, {300, 560});
    EXPECT_EQ(QLYIssueMenuWindowManager::issueMenuViewController(), controller) << "made once";
    EXPECT_TRUE(controller->isInBugState());
    endSlide();
    EXPECT_EQ(recorder->slides, 1);

    beginSlide({20, 560}, {300, 560});
    EXPECT_TRUE(menu->leftBugOn());
    // The left finger at 300 is past the border at 428, but the right one at 500 is below it,
    // which ends the bug state that side had kept from the earlier slide.
    host.touchMove({{40, 300}, {280, 500}});
    endSlide();
    EXPECT_EQ(recorder->slides, 1) << "one side only: the menu closes without a report";
}

TEST_F(QLYDoubleSlideTest, TheMenuViewArithmetic) {
    auto menu = QLYIssueMenuView::view();
    menu->setFrame({0, 0, 320, 568});
    menu->layoutIfNeeded();
    EXPECT_TRUE(menu->areSubviewsHidden()) << "hidden until the first positions";
    menu->configureForFirstPoint({0, 0}, {0, 0});
    EXPECT_TRUE(menu->areSubviewsHidden()) << "all zero is no news";
    // The first subview is drawn first, so the background has to lead the list to lie behind the
    // bugs, the arrows and the drag areas.
    EXPECT_EQ(menu->subviews().front(), menu->backgroundImageView());

    // The bug's top edge is measured up from the bottom of the view, so its place follows the
    // view's height.
    const double bugY = 568 - QLYIssueMenuView::BugHeightAboveBottom;
    EXPECT_EQ(menu->leftBugImageView()->frame().origin.y, bugY);
    // The arrow starts 10 points below the bug's lower edge.
    EXPECT_EQ(menu->leftArrowImageView()->frame().origin.y, bugY + menu->leftBugImageView()->frame().size.height + 10);
    EXPECT_EQ(menu->backgroundImageView()->frame().size.width, 320);
    EXPECT_EQ(menu->backgroundImageView()->frame().origin.y + menu->backgroundImageView()->frame().size.height, 568);

    menu->configureForFirstPoint({100, 500}, {200, 250});
    EXPECT_FALSE(menu->areSubviewsHidden());
    // Left: the drag area 30 above the finger's 30-point offset; right: held at the bug, then 30 above.
    EXPECT_EQ(menu->leftDragAreaImageView()->frame().origin.y, 440);
    // Left, 500 - 30 - 30 = 440. Right, 250 - 30 = 220 would lie above the bug, so bugY takes its
    // place before the second 30 is taken off.
    EXPECT_EQ(menu->rightDragAreaImageView()->frame().origin.y, bugY - 30);
    // The arrow's alpha is the drag area's distance from the bug as a share of the whole way down:
    // 1 at the bottom edge, 0 at the bug. The bug's alpha is the rest, so the two add up to 1 and
    // one picture fades into the other.
    EXPECT_DOUBLE_EQ(menu->leftArrowImageView()->alpha(), (440 - bugY) / (568 - bugY));
    EXPECT_DOUBLE_EQ(menu->leftBugImageView()->alpha(), 1 - (440 - bugY) / (568 - bugY));
    EXPECT_FALSE(menu->isLeftInBugState());
    EXPECT_TRUE(menu->isRightInBugState());
    EXPECT_TRUE(menu->rightBugOn());
    // Only the right finger changes, from 250 back down to 500, so the picture can be seen to
    // switch in both directions.
    menu->configureForFirstPoint({100, 500}, {200, 500});
    EXPECT_FALSE(menu->rightBugOn()) << "leaving bug state switches the picture back";
    EXPECT_EQ(menu->rightBugImageView()->image(), menu->bugImage());
}

TEST_F(QLYDoubleSlideTest, RotationAndKeyWindowChangesCloseTheMenu) {
    beginSlide({20, 560}, {300, 560});
    ASSERT_TRUE(menuShown());
    // Device and interface orientations name opposite sides: turning the device to LandscapeRight
    // gives the interface LandscapeLeft, which the next line confirms.
    host.rotate(sys::DeviceOrientation::LandscapeRight);
    ASSERT_EQ(ui::Application::shared().statusBarOrientation(), Orientation::LandscapeLeft);
    EXPECT_FALSE(menuShown()) << "closed at once";
    EXPECT_EQ(handler->currentView(), app);
    // The same rectangle as in the LandscapeLeft row of the strips test, so the handler has laid
    // out its strips again for the new orientation.
    EXPECT_EQ(handler->leftHelperView()->frame(), gfx::Rect(305, 528, 15, 40)) << "the new bottom corners";
    // The fingers were still down during the rotation. Lifting them afterwards must not count as a
    // report.
    endSlide();
    EXPECT_EQ(recorder->slides, 0);

    // While the SDK's window is key, the recognizer stays on the app's window.
    auto sdk = std::make_shared<QLYWindow>(gfx::Rect(0, 0, 320, 568));
    sdk->setWindowLevel(QLYWindowLevel);
    sdk->makeKeyAndVisible();
    EXPECT_EQ(handler->panGestureRecognizer()->view(), app);
    auto other = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    other->makeKeyAndVisible();
    // A plain ui::Window, unlike the QLYWindow before it, takes over the recognizer and the helper
    // strips as soon as it becomes key.
    EXPECT_EQ(handler->panGestureRecognizer()->view(), other) << "it follows the app's key window";
    EXPECT_EQ(handler->leftHelperView()->superview(), other);
    sdk->setHidden(true);
}

// ---- the menu as PNGs, on phone and pad, upright and sideways ----

// The screen as the user sees it: a sideways interface is turned upright for the picture.
void saveIssueMenuSnapshot(const std::string& name) {
    auto image = ui::snapshotScreen();
    // A failed assertion returns from this helper only; the calling test goes on to its next
    // picture.
    ASSERT_TRUE(image) << name;
    switch (ui::Application::shared().statusBarOrientation()) {
        // The snapshot is taken in the fixed axes of the screen. The two sideways interfaces lie a
        // quarter turn to either side of upright, so they are undone by pi / 2 with opposite
        // signs.
        case Orientation::LandscapeLeft: image = image->rotatedByRadians(std::numbers::pi / 2, true, true); break;
        case Orientation::LandscapeRight: image = image->rotatedByRadians(-std::numbers::pi / 2, true, true); break;
        default: break;
    }
    std::filesystem::create_directories(QLY_GALLERY_DIR);
    auto png = image->pngData();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when the helper returns. Binary mode keeps line-end translation from damaging the PNG.
    std::ofstream(std::string(QLY_GALLERY_DIR) + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// Makes four pictures, phone and pad each upright and sideways, and checks in each that one side
// is in bug state and the other is not.
TEST(QLYIssueMenuGallery, TheMenuUnderTwoFingers) {
    QLYIssueMenuThemed themed;
    struct Device {
        const char* name;
        sys::UserInterfaceIdiom idiom;
        double width, height;
    };
    const Device devices[] = {{"phone", sys::UserInterfaceIdiom::Phone, 320, 568},
                              {"pad", sys::UserInterfaceIdiom::Pad, 768, 1024}};
    for (const auto& device : devices) {
        for (bool landscape : {false, true}) {
            const std::string name =
                std::string("issue-menu-") + device.name + (landscape ? "-landscape" : "-portrait");
            SCOPED_TRACE(name);
            host::HostOptions options;
            options.profile.idiom = device.idiom;
            options.profile.screenWidth = device.width;
            options.profile.screenHeight = device.height;
            host::HeadlessHost host(options);
            // Each picture gets a host of its own, because the device profile is given when the
            // host is made. The manager's window and controller would otherwise carry over from
            // the previous one.
            QLYIssueMenuWindowManager::forgetWindowAndController();
            auto app = std::make_shared<ui::Window>(gfx::Rect{0, 0, device.width, device.height});
            app->setRootViewController(std::make_shared<ui::ViewController>());
            app->rootViewController()->view()->setBackgroundColor(gfx::Color(0.85, 0.88, 0.92));
            app->makeKeyAndVisible();
            auto handler = QLYDoubleSlideGestureHandler::make(app);
            handler->start();
            if (landscape) host.rotate(sys::DeviceOrientation::LandscapeLeft);

            // The fingers at the bottom corners as the user sees the screen, pulled up part of
            // the way on the left and into bug state on the right.
            const auto& screen = *ui::Screen::mainScreen();
            // Sideways, the user's width and height are the device's swapped: the phone's 320 by
            // 568 becomes 568 by 320.
            const double w = landscape ? device.height : device.width;
            const double h = landscape ? device.width : device.height;
            // The points below are written as the user sees the screen, with h as the bottom. The
            // host takes touches in fixed screen coordinates, so each one is converted; this lets
            // the same numbers serve both orientations.
            auto toScreen = [&](gfx::Point p) { return screen.convertPointToFixedCoordinateSpace(p); };
            host.touchDown({toScreen({20, h - 8}), toScreen({w - 20, h - 8})});
            // From h - 8 to h - 20 is 12 points up, the same first move as in beginSlide, enough
            // to begin the pan.
            host.touchMove({toScreen({20, h - 20}), toScreen({w - 20, h - 20})});
            ASSERT_TRUE(QLYIssueMenuWindowManager::isWindowDisplayed());
            host.advance(0.05);
            // The border is 140 points above the bottom, so the left finger at h - 90 stays below
            // it and the right one at h - 260 is past it. On the sideways phone, where h is 320,
            // that is y 230 and y 60 around a border at 180.
            host.touchMove({toScreen({w * 0.2, h - 90}), toScreen({w * 0.8, h - 260})});
            host.advance(0.5);
            auto menu = QLYIssueMenuWindowManager::issueMenuViewController()->issueView();
            EXPECT_FALSE(menu->isLeftInBugState());
            EXPECT_TRUE(menu->isRightInBugState());
            EXPECT_EQ(menu->bounds().size, (gfx::Size{w, h})) << "the menu lies upright";
            saveIssueMenuSnapshot(name);
            host.touchUp();
            host.advance(0.5);
            // The handler and the menu are let go inside the loop body, while the host is still
            // there; it is destroyed when the body ends.
            handler.reset();
            QLYIssueMenuWindowManager::forgetWindowAndController();
        }
    }
}

}  // namespace
