// Banner toasts on the virtual clock, tapped through the view tree: the 0.25 / 2.0 / 0.25 s
// timeline of queued toasts, taps and the close button, a hide that runs once, a controller freed
// with its toast up, the shared window, the orientation handlers and the toast view's layout.

#include "Norvella/UI/Presentation/QRNThemeManager.h"
#include "Norvella/UI/Presentation/QRNToastController.h"
#include "Norvella/UI/Presentation/QRNZEVTheme.h"
#include "Platform/Components/Injection/Injector.h"
#include "Platform/Components/Injection/Module.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "tests/Norvella/Utility/Categories/SystemVersionScope.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qrn;

namespace {

// Registering the window as a singleton makes controllers from the same injector share one window.
// The tests with two controllers depend on this.
class ToastWindowModule : public di::Module {
public:
    void configure() override { registerSingleton<QRNToastWindow>(); }
};

class QRNToastControllerTest : public ::testing::Test {
protected:
    // The body runs while the members still exist, so timers left by a test fire while the clock
    // and the notes they use are alive. Ten seconds cover the 2.5 second life of a toast four
    // times. The common queue is shared between tests and is emptied so that no toast of this one
    // appears in the next.
    ~QRNToastControllerTest() override {
        clock.advance(10);
        QRNToastController::commonToastQueue()->clear();
    }

    // Each call gives a separate controller, and the caller holds the pointer that keeps it alive.
    // Dropping that pointer frees the controller, which one test uses on purpose.
    std::shared_ptr<QRNToastController> makeController() { return injector->getObject<QRNToastController>(); }

    // A toast whose callbacks note what happened.
    std::shared_ptr<QRNToastView> toast(const std::string& name) {
        auto view = QRNToastView::make(QRNToastStyleNormal);
        view->setPromptText(name);
        // The callbacks capture the fixture and a copy of the name but not the view. Capturing the
        // view's own pointer would make it keep itself alive.
        view->setSelectionCallbackBlock([this, name] { notes.push_back(name + " selected"); });
        view->setToastDidHideCallbackBlock([this, name] { notes.push_back(name + " hidden"); });
        return view;
    }

    // A finger down and up at the middle of the view, as the screen sees it.
    static void tap(const ui::View& view, gfx::Point offset = {}) {
        gfx::Rect b = view.bounds();
        gfx::Point at = view.convertPointToScreen({b.midX() + offset.x, b.midY() + offset.y});
        auto& application = ui::Application::shared();
        // Both phases use the same touch id, which makes them one finger going down and up.
        application.injectTouches({{1, ui::TouchPhase::Began, at}});
        application.injectTouches({{1, ui::TouchPhase::Ended, at}});
    }

    // During an animation the view's own frame already holds the final value, so the position in
    // between has to be read from the presentation state.
    static gfx::Rect onScreen(const ui::View& view) { return view.layer()->presentationState().frame(); }

    // Gives "none" without a visible toast and an empty text for a toast without a prompt, so the
    // two cases stay distinguishable.
    std::string visiblePrompt(const QRNToastController& controller) const {
        auto shown = controller.visibleToast();
        return shown ? shown->promptText().value_or("") : "none";
    }

    // Declared first, so it is built before the injector and destroyed after it, and objects the
    // injector holds never outlive the clock.
    base::VirtualClock clock;
    std::shared_ptr<di::Injector> injector = di::createInjector(std::make_shared<ToastWindowModule>());
    std::vector<std::string> notes;
};

TEST_F(QRNToastControllerTest, ThreeToastsSlideInStaySlideOutOneAfterAnother) {
    auto controller = makeController();
    ASSERT_TRUE(controller);
    auto window = controller->toastViewControllerWindow();
    ASSERT_TRUE(window);
    // The level is above that of alerts, so a toast stays visible over one.
    EXPECT_EQ(window->windowLevel(), ui::WindowLevelAlert + 100);
    // The toast waits at a negative position before it slides in; clipping keeps it out of sight
    // there.
    EXPECT_TRUE(window->clipsToBounds());
    for (const char* name : {"first", "second", "third"}) controller->scheduleToastForPresentation(toast(name));

    // Nothing advances between scheduling and this point, so the start is also the moment the
    // first toast begins to slide in.
    double start = clock.now();
    for (const char* name : {"first", "second", "third"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(visiblePrompt(*controller), name);
        EXPECT_EQ(controller->state(), QRNToastController::State::Presenting);
        EXPECT_FALSE(window->isHidden());
        // The window covers a strip and not the screen: 85 points are the 25 above the toast plus
        // its height of 60. The toast is centred in the width, (320 - 300) / 2 = 10, and starts
        // exactly its own height above the edge.
        EXPECT_EQ(window->frame(), (gfx::Rect{0, 0, 320, 85}));
        EXPECT_EQ(onScreen(*controller->visibleToast()), (gfx::Rect{10, -60, 300, 60})) << "hidden above the edge";
        clock.advance(0.125);
        // Halfway through the slide the toast must be strictly between its two end positions. The
        // exact place depends on the animation curve and is left open.
        EXPECT_GT(onScreen(*controller->visibleToast()).origin.y, -60);
        EXPECT_LT(onScreen(*controller->visibleToast()).origin.y, 25);
        clock.advance(0.125);
        EXPECT_EQ(controller->state(), QRNToastController::State::Shown);
        EXPECT_EQ(controller->visibleToast()->frame(), (gfx::Rect{10, 25, 300, 60}));
        // Stops just before the end of the 2.0 second stay, so the next 0.01 must be what starts
        // the slide out. A shorter or longer stay fails one of the two state checks.
        clock.advance(1.99);
        EXPECT_EQ(controller->state(), QRNToastController::State::Shown);
        clock.advance(0.01);
        EXPECT_EQ(controller->state(), QRNToastController::State::Hiding);
        // Ends the slide out. The next pass of the loop expects the following toast to be
        // presenting without advancing the clock, so the hand-over has to happen in the same step
        // as the hidden callback.
        clock.advance(0.25);
        EXPECT_EQ(notes.back(), std::string(name) + " hidden");
    }
    // The steps of one pass add up to 0.25 + 1.99 + 0.01 + 0.25 = 2.5 seconds, so three toasts
    // take 7.5 without a gap. The tolerance absorbs rounding from adding the fractions.
    EXPECT_NEAR(clock.now() - start, 3 * QRNToastController::ToastLifetime, 1e-9);
    EXPECT_EQ(visiblePrompt(*controller), "none");
    EXPECT_TRUE(window->isHidden());
    // With the queue empty the window is hidden and also shrunk to nothing, so it no longer
    // occupies the strip.
    EXPECT_EQ(window->frame(), (gfx::Rect{}));
    EXPECT_EQ(notes, (std::vector<std::string>{"first hidden", "second hidden", "third hidden"}));
}

TEST_F(QRNToastControllerTest, SchedulingWhileShownWaitsAndDoesNotRestartTheWait) {
    auto controller = makeController();
    controller->scheduleToastForPresentation(toast("first"));
    clock.advance(1.0);
    controller->scheduleToastForPresentation(toast("second"));
    EXPECT_EQ(visiblePrompt(*controller), "first");
    // This is 2.5 seconds after the first toast began. Had the second call restarted the wait at
    // 1.0, the first would still be up until 3.25.
    clock.advance(1.5);
    EXPECT_EQ(visiblePrompt(*controller), "second") << "first gone on its own time";
}

TEST_F(QRNToastControllerTest, ATapRunsTheSelectionOnceAndHidesAtOnceWithoutTheAutomaticHide) {
    auto controller = makeController();
    controller->scheduleToastForPresentation(toast("change user"));
    controller->scheduleToastForPresentation(toast("next"));
    auto shown = controller->visibleToast();
    // The toast is still sliding in, so this tap must leave no note and must not shorten the
    // toast's time.
    tap(*shown);
    EXPECT_TRUE(notes.empty()) << "no taps while it slides in";
    clock.advance(0.25);
    EXPECT_TRUE(shown->isAccessibilityElement());
    tap(*shown);
    // The selection callback runs during the tap itself, before the clock moves; the hidden
    // callback has to wait for the slide out.
    EXPECT_EQ(notes, (std::vector<std::string>{"change user selected"}));
    EXPECT_EQ(controller->state(), QRNToastController::State::Hiding);
    // A tap during the slide out must not select a second time, which the notes below confirm by
    // listing the selection once.
    tap(*shown);
    clock.advance(0.25);
    EXPECT_EQ(notes, (std::vector<std::string>{"change user selected", "change user hidden"}));
    EXPECT_EQ(visiblePrompt(*controller), "next");
    // The first toast's cancelled automatic hide must not cut the next one short.
    clock.advance(0.25 + 1.99);
    EXPECT_EQ(controller->state(), QRNToastController::State::Shown);
}

TEST_F(QRNToastControllerTest, ClosingAfterHalfASecondGivesTheNextToastItsFullTime) {
    auto controller = makeController();
    controller->scheduleToastForPresentation(toast("first"));
    controller->scheduleToastForPresentation(toast("second"));
    controller->scheduleToastForPresentation(toast("third"));
    clock.advance(0.25 + 0.5);
    auto close = controller->visibleToast()->closeButton();
    // The button ends 5 points from the right edge of the toast: 277 + 18 = 295 of 300.
    EXPECT_EQ(close->frame(), (gfx::Rect{277, 5, 18, 18}));
    tap(*close);
    // A second tap on close while the first slides out must not remove the next toast.
    tap(*close);
    EXPECT_EQ(notes, std::vector<std::string>{}) << "the close button selects nothing";
    clock.advance(0.25);
    EXPECT_EQ(notes, std::vector<std::string>{"first hidden"});
    EXPECT_EQ(visiblePrompt(*controller), "second");
    // The pointer still holds the first toast's button, so the tap is aimed from that view's
    // geometry. The second toast has just begun to slide in and must be left alone.
    tap(*close);
    // The second toast began at 1.0 and is due to hide at 3.25; this ends at 3.24. The first
    // toast's cancelled hide, due at 2.25, has gone by in the meantime.
    clock.advance(0.25 + 1.99);
    EXPECT_EQ(visiblePrompt(*controller), "second") << "shown its full 2.0 s";
    EXPECT_EQ(controller->state(), QRNToastController::State::Shown);
    // The first call starts the slide out and the second finds the toast already hiding. If that
    // second call counted, the third toast would be lost too.
    controller->hideVisibleToast();
    controller->hideVisibleToast();
    clock.advance(0.25);
    EXPECT_EQ(visiblePrompt(*controller), "third") << "a double hide takes one toast";
}

TEST_F(QRNToastControllerTest, AMessageToastIgnoresTapsAndHidesAfterItsTime) {
    auto controller = makeController();
    // This toast is only built and inspected; it is never scheduled. The toast shown below is
    // another one, made by showErrorToastWithMessage.
    auto made = controller->createToastViewWithMessage(std::string("BAD_ADDRESS"), QRNToastStyleError);
    EXPECT_EQ(made->style(), QRNToastStyleError);
    EXPECT_EQ(made->accessibilityLabel(), std::string("BAD_ADDRESS"));
    EXPECT_EQ(made->accessibilityTraits(), ui::AccessibilityTraitNone);
    // With interaction off on the toast, its close button gets no touches either, which is why
    // both taps below have no effect.
    EXPECT_FALSE(made->isUserInteractionEnabled());
    controller->showErrorToastWithMessage(std::string("BAD_ADDRESS"));
    auto shown = controller->visibleToast();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->style(), QRNToastStyleError);
    clock.advance(0.25);
    tap(*shown);
    tap(*shown->closeButton());
    EXPECT_EQ(controller->state(), QRNToastController::State::Shown);
    // Together with the 0.25 above this makes the full 2.5 seconds, so the ignored taps neither
    // shortened nor extended the toast's life.
    clock.advance(2.25);
    EXPECT_EQ(controller->visibleToast(), nullptr);
}

TEST_F(QRNToastControllerTest, ControllersShareTheQueueAndTheWindowWhichHidesOnlyWhenBothAreDone) {
    auto one = makeController();
    auto two = makeController();
    ASSERT_NE(one, two);
    EXPECT_EQ(one->toastViewControllerWindow(), two->toastViewControllerWindow());
    EXPECT_EQ(one->toastQueue(), two->toastQueue());
    auto window = one->toastViewControllerWindow();
    one->scheduleToastForPresentation(toast("one"));
    clock.advance(1.0);
    // The first controller is busy, but the second is idle and takes the toast from the shared
    // queue at once. Two toasts are therefore up together, and their times are 0 to 2.5 and 1.0 to
    // 3.5.
    two->scheduleToastForPresentation(toast("two"));
    EXPECT_EQ(visiblePrompt(*two), "two") << "one toast at a time per controller";
    clock.advance(1.5);
    EXPECT_EQ(visiblePrompt(*one), "none");
    // At 2.5 the first controller is finished. Hiding the shared window then would cut off the
    // other toast, so the window has to stay until 3.5.
    EXPECT_FALSE(window->isHidden()) << "the other controller's toast is still up";
    EXPECT_EQ(window->frame(), (gfx::Rect{0, 0, 320, 85}));
    clock.advance(1.0);
    EXPECT_TRUE(window->isHidden());
}

TEST_F(QRNToastControllerTest, ATouchBesideTheToastReachesTheWindowBelow) {
    auto host = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    auto below = std::make_shared<ui::Button>(gfx::Rect{0, 0, 320, 100});
    int presses = 0;
    // The handler counts into a local variable by reference, so the button must not be pressed
    // after this test has returned.
    below->addTarget(
        nullptr, [&](ui::Control&, const ui::Event*) { ++presses; }, ui::ControlEventTouchUpInside);
    host->addSubview(below);
    host->makeKeyAndVisible();
    auto controller = makeController();
    controller->scheduleToastForPresentation(toast("shown"));
    clock.advance(0.25);
    // The middle of the toast is at 25 + 30 = 55, so the touch lands at 15: inside the 85 point
    // window but above the toast. The button below covers 0 to 100 and must get it.
    tap(*controller->visibleToast(), {0, -40});
    EXPECT_EQ(presses, 1) << "the window's strip above the toast takes no touches";
    EXPECT_EQ(controller->state(), QRNToastController::State::Shown);
    // Takes the window off the screen, so that it cannot receive touches injected by later tests.
    host->setHidden(true);
}

TEST_F(QRNToastControllerTest, AFreedControllerTakesItsToastAwayAndNothingFiresLater) {
    auto keeper = makeController();
    auto freed = makeController();
    auto window = freed->toastViewControllerWindow();
    freed->scheduleToastForPresentation(toast("orphan"));
    clock.advance(0.25);
    auto shown = freed->visibleToast();
    // This drops the last reference, so the controller is destroyed while its toast is up. The
    // local pointer keeps the view alive, which lets the test see that it was taken out of the
    // window.
    freed.reset();
    EXPECT_EQ(shown->superview(), nullptr);
    EXPECT_TRUE(window->isHidden());
    // Runs past the 2.5 seconds at which the toast would have been gone. The empty notes show that
    // the hidden callback does not run for a toast removed this way.
    clock.advance(3);
    EXPECT_EQ(notes, std::vector<std::string>{});

    // With another toast up the window stays.
    keeper->scheduleToastForPresentation(toast("kept"));
    auto second = makeController();
    second->scheduleToastForPresentation(toast("freed"));
    // The toast of this controller is still sliding in when it is freed. Its clean-up may remove
    // its own toast but has to leave the shared window up for the other controller.
    second.reset();
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(visiblePrompt(*keeper), "kept");
}

TEST_F(QRNToastControllerTest, AToastScheduledTwiceIsShownTwice) {
    auto controller = makeController();
    auto twice = toast("twice");
    controller->scheduleToastForPresentation(toast("first"));
    controller->scheduleToastForPresentation(twice);
    // The same view is queued a second time. The queue does not drop duplicates, and the view must
    // work again after having been hidden, with its callbacks still set.
    controller->scheduleToastForPresentation(twice);
    clock.advance(3 * QRNToastController::ToastLifetime);
    EXPECT_EQ(notes, (std::vector<std::string>{"first hidden", "twice hidden", "twice hidden"}));
}

TEST_F(QRNToastControllerTest, TurningWhileShownMovesWindowAndToastAtOnceAndTheSlideOutFollows) {
    auto& application = ui::Application::shared();
    auto controller = makeController();
    controller->scheduleToastForPresentation(toast("turned"));
    clock.advance(0.25);
    application.setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    // Changing the status bar orientation alone is not enough here: the notification is what makes
    // the controller lay out again, so it has to come second.
    base::NotificationCenter::defaultCenter().post(ui::DeviceOrientationDidChangeNotification);
    auto window = controller->toastViewControllerWindow();
    // In this mode the window is not rotated by the system, so the strip lies along a long side of
    // the portrait screen, 85 wide and 568 high.
    EXPECT_EQ(window->frame(), (gfx::Rect{0, 0, 85, 568}));
    EXPECT_EQ(window->tag(), 4);
    // The clock has not moved since the notification, so these values are in place at once and not
    // reached by an animation.
    gfx::Rect turned = controller->visibleToast()->frame();
    gfx::Rect expected{25, 134, 60, 300};
    // The frame comes from rotating a 300 by 60 view, and the rotation leaves tiny rounding errors
    // that an exact comparison would trip over. The toast is centred along the strip: (568 - 300)
    // / 2 = 134.
    EXPECT_NEAR(turned.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(turned.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(turned.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(turned.size.height, expected.size.height, 1e-9);
    EXPECT_EQ(controller->visibleToast()->bounds().size, (gfx::Size{300, 60})) << "the toast itself is turned";
    controller->hideVisibleToast();
    clock.advance(0.25);
    EXPECT_EQ(notes, std::vector<std::string>{"turned hidden"});
    // The orientation belongs to the shared application and would otherwise carry over into later
    // tests.
    application.setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
}

TEST(QRNToastOrientationHandlers, FramesAndTransformsForEachOrientation) {
    struct Case {
        const char* version;
        ui::InterfaceOrientation orientation;
        // Where the strip lies on the screen. The two toast frames are relative to the window:
        // upside down puts it at 568 - 85 = 483, and landscape right at 320 - 85 = 235. In both,
        // the toast sits against the inner edge and hides at 85, just past the outer one.
        gfx::Rect window;
        gfx::Rect presented, hidden;
    } cases[] = {
        {"7.1", ui::InterfaceOrientation::Portrait, {0, 0, 320, 85}, {10, 25, 300, 60}, {10, -60, 300, 60}},
        {"7.1", ui::InterfaceOrientation::PortraitUpsideDown, {0, 483, 320, 85}, {10, 0, 300, 60}, {10, 85, 300, 60}},
        {"7.1", ui::InterfaceOrientation::LandscapeRight, {235, 0, 85, 568}, {0, 134, 60, 300}, {85, 134, 60, 300}},
        {"7.1", ui::InterfaceOrientation::LandscapeLeft, {0, 0, 85, 568}, {25, 134, 60, 300}, {-60, 134, 60, 300}},
        {"7.1", ui::InterfaceOrientation::Unknown, {0, 0, 85, 568}, {}, {}},
        {"8.0", ui::InterfaceOrientation::Portrait, {0, 0, 320, 85}, {10, 25, 300, 60}, {10, -60, 300, 60}},
        {"8.0", ui::InterfaceOrientation::LandscapeLeft, {0, 0, 568, 85}, {134, 25, 300, 60}, {134, -60, 300, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(static_cast<int>(c.orientation)));
        categories_testing::SystemVersionScope system(c.version);
        // The status bar is given the row's orientation before the handler is asked, so both
        // agree. The unknown row keeps it at portrait, and the handler is still asked about the
        // unknown orientation: it answers a window frame but empty toast frames.
        ui::Application::shared().setStatusBarOrientation(
            c.orientation == ui::InterfaceOrientation::Unknown ? ui::InterfaceOrientation::Portrait : c.orientation);
        std::shared_ptr<QRNToastOrientationHandlerBase> handler;
        // From version 8.0 the window turns with the screen, so landscape is just a wider strip of
        // 568 by 85. The other handler has to work out turned frames in portrait coordinates.
        if (std::string(c.version) == "8.0")
            handler = std::make_shared<QRNWindowToastOrientationHandler>(85, gfx::Size{300, 60});
        else
            handler = std::make_shared<QRNOldWindowOrientationHandler>(85, gfx::Size{300, 60});
        EXPECT_EQ(handler->windowFrameForOrientation(c.orientation), c.window);
        EXPECT_EQ(handler->frameOfPresentedToastForOrientation(c.orientation), c.presented);
        EXPECT_EQ(handler->frameOfHiddenToastForOrientation(c.orientation), c.hidden);
    }
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    QRNOldWindowOrientationHandler old(85, {300, 60});
    QRNWindowToastOrientationHandler current(85, {300, 60});
    EXPECT_TRUE(old.windowTransformForOrientation(ui::InterfaceOrientation::LandscapeLeft).isIdentity());
    // The older handler turns the toast and leaves the window unrotated. The newer one needs
    // neither transform, and an unknown orientation gives no rotation.
    EXPECT_FALSE(old.toastTransformForOrientation(ui::InterfaceOrientation::LandscapeLeft).isIdentity());
    EXPECT_TRUE(current.windowTransformForOrientation(ui::InterfaceOrientation::LandscapeLeft).isIdentity());
    EXPECT_TRUE(current.toastTransformForOrientation(ui::InterfaceOrientation::LandscapeLeft).isIdentity());
    EXPECT_TRUE(old.toastTransformForOrientation(ui::InterfaceOrientation::Unknown).isIdentity());
}

class QRNToastViewTest : public ::testing::Test {
protected:
    // The theme must be current before a toast view is made, because the view takes its colours
    // from it.
    QRNToastViewTest() { QRNThemeManager::setCurrentTheme(std::make_shared<QRNZEVTheme>()); }
    ~QRNToastViewTest() override { QRNThemeManager::setCurrentTheme(nullptr); }
    static std::shared_ptr<QRNToastView> laidOut(std::optional<std::string> prompt, std::optional<std::string> hint) {
        auto toast = QRNToastView::make(QRNToastStyleNormal);
        toast->setPromptText(std::move(prompt));
        // Without a hint the setter is not called at all, so that case tests a view whose hint was
        // never set. The prompt is always set, even to no value.
        if (hint) toast->setHintText(hint);
        toast->setFrame({0, 0, 300, 60});
        // Forces the layout now; the frames would otherwise still be unset when the test reads
        // them.
        toast->layoutIfNeeded();
        return toast;
    }
};

TEST_F(QRNToastViewTest, TheHintSitsAtTheBottomAndThePromptIsCentredAboveIt) {
    auto withHint =
        laidOut(std::string("Logging in to W2R as kept@example.com."), std::string("Tap here to change user."));
    double hh = withHint->hintLabel()->frame().size.height;
    ASSERT_GT(hh, 0);
    // The hint keeps 5 points from the bottom and ends at 10 + 267 = 277, where the close button
    // begins. Its height depends on the font and is therefore measured: a height of 15 would put
    // it at 40.
    EXPECT_EQ(withHint->hintLabel()->frame(), (gfx::Rect{10, 60 - 5 - hh, 267, hh}));
    auto prompt = withHint->promptLabel()->frame();
    EXPECT_EQ(prompt.origin.x, 10);
    EXPECT_LT(prompt.size.height, 60 - 10 - (hh + 5));
    // The prompt is centred in what remains above the hint and its margin. With a hint height of
    // 15 that is 60 - 20 = 40 points, so the middle is at 20. Half a point is allowed for rounding
    // to pixels.
    EXPECT_NEAR(prompt.origin.y + prompt.size.height / 2, (60 - (hh + 5)) / 2, 0.5);
    // Themed at 16, shown in the system font 2 points smaller.
    EXPECT_EQ(withHint->promptLabel()->font()->pointSize(), 14);
    EXPECT_EQ(withHint->promptLabel()->font()->fontName(), gfx::Font::systemFont(14)->fontName());

    auto alone = laidOut(std::string("Reconnected to the network."), std::nullopt);
    auto frame = alone->promptLabel()->frame();
    EXPECT_NEAR(frame.origin.y + frame.size.height / 2, 30, 0.5) << "centred in the full height";

    auto empty = laidOut(std::nullopt, std::nullopt);
    // A missing prompt must collapse to zero size and not keep the height of an empty line.
    EXPECT_EQ(empty->promptLabel()->frame().size, (gfx::Size{0, 0}));

    auto longText = laidOut(std::string(400, 'w'), std::nullopt);
    EXPECT_LT(longText->promptLabel()->font()->pointSize(), 14) << "shrinks until it fits";
    // Layout sets this flag and new text clears it, so the shrunken size found for the long text
    // is not taken as settled for the short one.
    EXPECT_TRUE(longText->promptLabelSet());
    longText->setPromptText(std::string("short"));
    EXPECT_FALSE(longText->promptLabelSet());
}

TEST_F(QRNToastViewTest, TheCloseButtonTakesTouchesAroundItsImage) {
    auto toast = laidOut(std::string("x"), std::nullopt);
    // The reference does not keep the button alive; the toast above owns it and must stay in
    // scope.
    const auto& close = *toast->closeButton();
    struct Case {
        gfx::Point point;
        bool inside;
    } cases[] = {{{-4, 9}, true},   {{-6, 9}, false}, {{9, 18 + 9}, true},   {{9, 18 + 10}, false},
                 {{9, -4.9}, true}, {{9, -5}, false}, {{18 + 4.9, 9}, true}, {{18 + 5, 9}, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(close.pointInside(c.point, nullptr), c.inside) << c.point.x << "," << c.point.y;
    }
}

TEST_F(QRNToastViewTest, HighlightingShowsTheSelectedColourOnTheToastAndBothLabels) {
    auto theme = QRNThemeManager::currentTheme();
    for (auto style : {QRNToastStyleNormal, QRNToastStyleError}) {
        auto toast = QRNToastView::make(style);
        auto normal = style == QRNToastStyleError ? theme->errorColor() : theme->lightMainColor();
        auto selected = style == QRNToastStyleError ? theme->darkErrorColor() : theme->darkMainColor();
        EXPECT_EQ(toast->backgroundColor(), normal);
        toast->setHighlighted(true);
        // The labels have backgrounds of their own, so a highlight that changed only the toast
        // would leave two patches in the old colour.
        for (auto colour :
             {toast->backgroundColor(), toast->promptLabel()->backgroundColor(), toast->hintLabel()->backgroundColor()})
            EXPECT_EQ(colour, selected);
        toast->setHighlighted(false);
        EXPECT_EQ(toast->promptLabel()->backgroundColor(), normal);
        EXPECT_EQ(toast->layer()->cornerRadius(), 2);
    }
    auto restyled = QRNToastView::make(QRNToastStyleNormal);
    // Changing the style of a finished toast must recolour it at once, without a new highlight or
    // layout.
    restyled->setStyle(QRNToastStyleError);
    EXPECT_EQ(restyled->backgroundColor(), theme->errorColor());
}

}  // namespace
