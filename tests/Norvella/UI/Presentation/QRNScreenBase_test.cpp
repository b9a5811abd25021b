/*
 * Exercises the pieces a screen is built on: a base controller that answers orientation and touch
 * questions, a presenter that holds its controller weakly, a layout that picks an arrangement from
 * its view's bounds, and a dispatcher for delayed blocks. Where time matters, a base::VirtualClock
 * is created before the work is queued, and advance() then lets that work run, so no test waits in
 * real time. The status bar orientation lives in the shared ui::Application, so a value set by one
 * test stays until something sets it again.
 */
#include "Norvella/UI/Presentation/QRNBaseViewController.h"
#include "Norvella/UI/Presentation/QRNDispatcher.h"
#include "Norvella/UI/Presentation/QRNViewControllerPresenter.h"
#include "Norvella/UI/Presentation/QRNViewLayout.h"
#include "Norvella/UI/Presentation/QRNWindowManager.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Event.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/Window.h"
#include "tests/Norvella/Utility/Categories/SystemVersionScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qrn;

namespace {

// Answers the mask query from a plain field, so the controller's reply can be traced to the
// manager without needing a key window.
class FixedOrientationsWindowManager : public QRNWindowManager {
public:
    unsigned supportedInterfaceOrientationMaskForKeyWindow() const override { return mask; }
    unsigned mask = ui::InterfaceOrientationMaskLandscape;
};

TEST(QRNBaseViewController, OrientationsComeFromTheWindowManagerAndTheStatusBar) {
    auto controller = std::make_shared<QRNBaseViewController>();
    auto manager = std::make_shared<FixedOrientationsWindowManager>();
    controller->windowManager = manager;
    EXPECT_EQ(controller->supportedInterfaceOrientations(), unsigned(ui::InterfaceOrientationMaskLandscape));

    auto& application = ui::Application::shared();
    application.setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_TRUE(controller->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    // The manager's landscape mask does not help here: rotation is granted to the orientation the
    // status bar already has, and the opposite landscape is refused.
    EXPECT_FALSE(controller->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight));
    EXPECT_FALSE(controller->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    // Portrait lies outside the manager's mask, yet it is accepted once the status bar has it, so
    // the two answers come from separate sources. This also leaves the shared application in
    // portrait.
    application.setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_TRUE(controller->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
}

TEST(QRNBaseViewController, TheWindowManagerIsInjectedIntoEverySubclass) {
    // Declares no requirements of its own, so a filled windowManager must come from what the base
    // class asks for.
    class SomeScreen : public QRNBaseViewController {};
    auto module = std::make_shared<di::Module>();
    auto screen = di::createInjector(module)->getObject<SomeScreen>();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->windowManager);
    // The whole list is compared, so a further injected dependency in the base class needs an
    // entry here.
    EXPECT_EQ(QRNBaseViewController::injectionRequires().names(), std::vector<std::string>{"windowManager"});
}

TEST(QRNBaseViewController, BeforeSystemSixRecognisersLeaveTouchesOnControlsAlone) {
    auto controller = std::make_shared<QRNBaseViewController>();
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 480});
    auto control = std::make_shared<ui::Button>(gfx::Rect(0, 0, 50, 50));
    auto plain = std::make_shared<ui::View>(gfx::Rect{0, 60, 50, 50});
    window->addSubview(control);
    window->addSubview(plain);
    // The points are in window coordinates: (10, 10) falls in the button's 50-point square, and
    // (10, 70) falls in the plain view, which starts at y 60.
    auto onControl = ui::Touch::make(window, control, {10, 10}, 0);
    auto onView = ui::Touch::make(window, plain, {10, 70}, 0);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    ui::GestureRecognizer& recognizer = *tap;
    // The version changes the answer for the control alone: 5.1.1 refuses that touch, 6.0 is the
    // first listed version to accept it, and the plain view's touch is accepted throughout.
    struct Case {
        const char* version;
        bool control, plain;
    } cases[] = {{"5.1.1", false, true}, {"6.0", true, true}, {"7.1", true, true}};
    for (const auto& c : cases) {
        // The controller was built before this scope, so it has to consult the system version when
        // asked; a value cached at construction would fail one of the rows.
        categories_testing::SystemVersionScope system(c.version);
        EXPECT_EQ(controller->shouldReceiveTouch(recognizer, *onControl), c.control) << c.version;
        EXPECT_EQ(controller->shouldReceiveTouch(recognizer, *onView), c.plain) << c.version;
    }
}

TEST(QRNDefaultViewControllerPresenter, ForwardsWhileItsControllerLivesAndNeverKeepsIt) {
    auto presenting = std::make_shared<ui::ViewController>();
    presenting->setView(std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 480}));
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 480});
    window->setRootViewController(presenting);
    window->makeKeyAndVisible();

    auto presenter = std::make_shared<QRNDefaultViewControllerPresenter>(presenting);
    EXPECT_EQ(presenter->viewController(), presenting);
    auto shown = std::make_shared<ui::ViewController>();
    bool completed = false;
    // Created before the presentation, so that the completion arrives in virtual time.
    base::VirtualClock clock;
    presenter->presentViewController(shown, false, [&] { completed = true; });
    clock.advance(1);
    EXPECT_EQ(presenting->presentedViewController(), shown);
    EXPECT_TRUE(completed);

    // Gone with its screen: requests are ignored.
    std::weak_ptr<ui::ViewController> watch = presenting;
    // The window's root slot is a strong reference too. Unless it is cleared along with the local
    // pointer, the controller would live on and the weak pointer would not expire.
    window->setRootViewController(nullptr);
    presenting.reset();
    shown.reset();
    clock.advance(1);
    EXPECT_TRUE(watch.expired()) << "the presenter keeps its controller weakly";
    // Still true from the first presentation, so it is cleared before the next check.
    completed = false;
    presenter->presentViewController(std::make_shared<ui::ViewController>(), false, [&] { completed = true; });
    clock.advance(1);
    // A request after the controller is gone drops the completion block as well, so a caller
    // cannot count on being called back.
    EXPECT_FALSE(completed);
    EXPECT_FALSE(presenter->viewController());

    // Built by the injector with the controller of the request.
    auto requester = std::make_shared<ui::ViewController>();
    // The argument given to getObject reaches the presenter as its controller. The local requester
    // keeps that controller alive, since the presenter does not.
    auto injected =
        di::createInjector(std::make_shared<di::Module>())->getObject<QRNDefaultViewControllerPresenter>(requester);
    ASSERT_TRUE(injected);
    EXPECT_EQ(injected->viewController(), requester);
}

// Notes which arrangement a pass chose.
class RecordingLayout : public QRNViewLayout {
public:
    void layoutSubviewsVertically() override { passes.push_back("vertical"); }
    void layoutSubviewsHorizontally() override { passes.push_back("horizontal"); }
    std::vector<std::string> passes;
};

// A layout that forgot its landscape arrangement.
class PortraitOnlyLayout : public QRNViewLayout {
public:
    // Does nothing, so a portrait pass succeeds quietly, while the horizontal pass falls through
    // to the base class.
    void layoutSubviewsVertically() override {}
};

TEST(QRNViewLayout, WiderThanHighIsHorizontalEverythingElseVertical) {
    auto view = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 480});
    auto layout = std::make_shared<RecordingLayout>();
    layout->configureView(*view);
    EXPECT_EQ(layout->view(), view);
    for (gfx::Size size : {gfx::Size{320, 480}, gfx::Size{480, 320}, gfx::Size{400, 400}, gfx::Size{0, 0}}) {
        // The bounds decide, and the comparison is strict: 480 by 320 is horizontal, while the 400
        // square and the empty size count as vertical. Four recorded passes for four explicit
        // calls also show that changing the bounds does not run the layout by itself.
        view->setBounds({{0, 0}, size});
        layout->layoutSubviews();
    }
    EXPECT_EQ(layout->passes, (std::vector<std::string>{"vertical", "horizontal", "vertical", "vertical"}));

    // The layout keeps its view weakly.
    view.reset();
    EXPECT_FALSE(layout->view());
}

TEST(QRNViewLayout, AMissingArrangementRaisesWhenTheViewTakesThatShape) {
    auto view = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 480});
    auto layout = std::make_shared<PortraitOnlyLayout>();
    layout->configureView(*view);
    // Neither configuring nor a portrait pass complains about the absent arrangement; the
    // exception waits until the view is wider than high.
    EXPECT_NO_THROW(layout->layoutSubviews());
    view->setBounds({0, 0, 480, 320});
    try {
        layout->layoutSubviews();
        ADD_FAILURE() << "no exception";
    } catch (const base::Exception& e) {
        EXPECT_EQ(e.name(), "QRNNotImplementedException");
        EXPECT_EQ(e.reason(), "This method is not implemented yet");
    }
}

TEST(QRNDispatcher, BlocksRunAfterTheirDelayOnTheMainQueue) {
    base::VirtualClock clock;
    QRNDispatcher dispatcher;
    std::vector<std::string> ran;
    // Queued first but due last, so the order of running follows the due time and not the order of
    // the calls.
    dispatcher.dispatchAfter(1.5, [&] { ran.push_back("1.5 s"); });
    dispatcher.dispatchAfter(0, [&] { ran.push_back("none"); });
    // A negative delay counts as none: the block is due at once and runs after the zero-delay
    // block queued before it.
    dispatcher.dispatchAfter(-3, [&] { ran.push_back("negative"); });
    dispatcher.dispatchAfter(0.5, base::dispatch::mainQueue(), [&] { ran.push_back("0.5 s"); });
    clock.advance(0);
    EXPECT_EQ(ran, (std::vector<std::string>{"none", "negative"}));
    clock.advance(0.5);
    EXPECT_EQ(ran.back(), "0.5 s");
    // Brings the total to 0.5 + 0.999 = 1.499 s, just short of the 1.5 s block. The next 0.001 s
    // reaches the due time exactly, and that is enough to run it.
    clock.advance(0.999);
    EXPECT_EQ(ran.size(), 3u);
    clock.advance(0.001);
    EXPECT_EQ(ran.back(), "1.5 s");
}

}  // namespace
