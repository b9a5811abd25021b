// Toasts on the headless host: their life on the clock, taps and the close button, the queue, the
// quick slide-out while the SDK window is up, the strip along each edge, and the toast's layout.

#include "Quillory/PreProduction/Toasts/QLYToastView.h"
#include "Quillory/PreProduction/Toasts/QLYToastViewController.h"
#include "Quillory/PreProduction/Views/QLYBaseViewController.h"
#include "Platform/UIKit/Device.h"
#include "tests/Quillory/PreProduction/QLYHostTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace qly;

namespace {

// What the delegate heard, "event tag" a line.
class QLYToastLog : public QLYToastViewControllerDelegate {
public:
    // Callbacks funnel into add, so the vector keeps the order in which the controller made its
    // calls. A toast is known here by its tag alone, so tests that queue several toasts give them
    // different tags.
    void willShowToastView(QLYToastViewController&, QLYToastView& t) override { add("willShow", t); }
    void didShowToastView(QLYToastViewController&, QLYToastView& t) override { add("didShow", t); }
    void willHideToast(QLYToastViewController&, QLYToastView& t) override { add("willHide", t); }
    void didHideToast(QLYToastViewController&, QLYToastView& t) override { add("didHide", t); }
    void didSelectToast(QLYToastViewController&, QLYToastView& t) override { add("didSelect", t); }
    std::vector<std::string> events;

private:
    void add(const char* what, QLYToastView& toast) {
        events.push_back(std::string(what) + " " + std::to_string(toast.tag()));
    }
};

class QLYToastsTest : public qlytest::QLYHostedScreenTest {
protected:
    std::shared_ptr<QLYToastView> makeToast(long tag, const std::string& text = "Logged in.") {
        auto toast = QLYToastView::make();
        toast->setPromptText(text);
        toast->setTag(tag);
        return toast;
    }
    // std::exchange hands over the events and leaves an empty list, so a check sees what has
    // happened since the previous call. Where a test skips a call, the older events stand at the
    // front of the next result.
    std::vector<std::string> takeEvents() { return std::exchange(log->events, {}); }

    // Members are initialised in declaration order, and the controller's initialiser reads log
    // through this. With the two swapped, setDelegate would be given a log that is not yet
    // constructed.
    std::shared_ptr<QLYToastLog> log = std::make_shared<QLYToastLog>();
    std::shared_ptr<QLYToastViewController> controller = [this] {
        auto c = std::make_shared<QLYToastViewController>();
        c->setDelegate(log);
        return c;
    }();
};

// The clock is moved by hand to just before and just after each expected moment: didShow at about
// 0.5 s, willHide at 5.5 s (0.51 + 4.98 = 5.49, then 5.51) and didHide at 6.0 s. The five seconds
// therefore count from the end of the slide-in, not from the scheduling.
TEST_F(QLYToastsTest, AnUntouchedToastSlidesInStaysFiveSecondsAndSlidesOut) {
    auto window = controller->toastViewControllerWindow();
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->windowLevel(), ui::WindowLevelAlert + 100);
    EXPECT_TRUE(window->clipsToBounds());
    auto toast = makeToast(3);
    controller->scheduleToastForPresentation(toast);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"willShow 3"});
    EXPECT_FALSE(window->isHidden());
    // The height of 85 is 25 points above the toast plus its own 60, and the toast is centred
    // across the width: (320 - 300) / 2 = 10.
    EXPECT_EQ(window->frame(), (gfx::Rect{0, 0, 320, 85}));
    EXPECT_EQ(toast->frame(), (gfx::Rect{10, 25, 300, 60})) << "the model value at once";
    host.advance(0.49);
    EXPECT_TRUE(takeEvents().empty());
    host.advance(0.02);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"didShow 3"});
    host.advance(4.98);
    EXPECT_TRUE(takeEvents().empty());
    host.advance(0.02);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"willHide 3"});
    // visibleToast is empty from willHide on, while isBusy stays true until the slide-out has
    // ended. Code that wants to know whether a turn is over has to ask isBusy.
    EXPECT_FALSE(controller->visibleToast());
    EXPECT_TRUE(controller->isBusy());
    host.advance(0.47);
    EXPECT_TRUE(takeEvents().empty());
    host.advance(0.04);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"didHide 3"});
    EXPECT_FALSE(controller->isBusy());
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->frame(), gfx::Rect{});
    EXPECT_FALSE(toast->superview());
}

// Both ways free the controller within 0.6 s, but after a tap the delegate gets no didHide.
// Clean-up placed in didHideToast alone would not run for a selected toast.
TEST_F(QLYToastsTest, ATapSelectsAndHidesWithoutDidHideWhileTheCloseButtonGivesDidHideOnly) {
    struct Case {
        bool close;
        std::vector<std::string> events;
    } cases[] = {{false, {"didSelect 1", "willHide 1"}}, {true, {"willHide 1", "didHide 1"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.close ? "close button" : "tap");
        auto toast = makeToast(1);
        controller->scheduleToastForPresentation(toast);
        host.advance(1);
        // Drops willShow and didShow, which have both come by 1 s, so that the expected lists need
        // to name the hiding half only.
        takeEvents();
        // The close button is found by its label, as tours and screen readers find it.
        if (c.close) ASSERT_EQ(toast->viewWithAccessibilityLabel("Close"), toast->closeButton());
        // The screen point (60, 55) is (50, 30) inside the toast, whose frame starts at (10, 25):
        // halfway down, and far to the left of the close button.
        ASSERT_TRUE(c.close ? host.tap(toast->closeButton()) : host.tap({60, 55}));
        host.advance(0.6);
        EXPECT_EQ(takeEvents(), c.events);
        EXPECT_FALSE(controller->isBusy());
        // The automatic hide was due 5.5 s after scheduling. The clock now reaches 1 + 0.6 + 6 =
        // 7.6 s, so a timer that was still running would leave an event here.
        host.advance(6);
        EXPECT_TRUE(takeEvents().empty()) << "no leftover automatic hide";
    }
}

TEST_F(QLYToastsTest, TheCloseButtonTakesTouchesJustOutsideItsCross) {
    auto toast = makeToast(0);
    controller->scheduleToastForPresentation(toast);
    host.advance(1);
    toast->layoutIfNeeded();
    auto close = toast->closeButton();
    // The button keeps 5 points from the top and the right edge: 300 - 18 - 5 = 277.
    EXPECT_EQ(close->frame(), (gfx::Rect{277, 5, 18, 18}));
    EXPECT_EQ(close->insets(), (gfx::EdgeInsets{5, 5, 10, 5}));
    // Points are in the button's own coordinates. The insets widen its 18 by 18 bounds to x from
    // -5 to 23 and y from -5 to 28, so (-4, 27) is a hit, while x = -6 and y = 29 each miss by one
    // point.
    EXPECT_TRUE(close->pointInside({-4, 27}, nullptr)) << "left and below, within the insets";
    EXPECT_FALSE(close->pointInside({-6, 9}, nullptr));
    EXPECT_FALSE(close->pointInside({9, 29}, nullptr));
}

TEST_F(QLYToastsTest, ToastsScheduledTogetherFollowOneAnotherEachForItsFullTime) {
    for (long tag : {1, 2, 3}) controller->scheduleToastForPresentation(makeToast(tag));
    // With nothing on screen the first toast is taken at once and does not wait in the queue, so
    // three calls leave two.
    EXPECT_EQ(controller->toastsToPresent().size(), 2u);
    // A turn lasts 0.5 + 5 + 0.5 = 6 s. The extra 0.01 s carries the clock past the end of the
    // first turn, where the next willShow follows directly; the later steps of 6.0 keep that lead,
    // at 12.01 and 18.01 s.
    host.advance(6.01);
    EXPECT_EQ(takeEvents(),
              (std::vector<std::string>{"willShow 1", "didShow 1", "willHide 1", "didHide 1", "willShow 2"}));
    host.advance(6.0);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"didShow 2", "willHide 2", "didHide 2", "willShow 3"}));
    host.advance(6.0);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"didShow 3", "willHide 3", "didHide 3"}));
}

TEST_F(QLYToastsTest, AToastClosedEarlyLeavesTheNextOneItsFullTime) {
    controller->scheduleToastForPresentation(makeToast(1));
    controller->scheduleToastForPresentation(makeToast(2));
    host.advance(1.5);
    controller->hideCurrentToast();
    host.advance(0.51);
    takeEvents();
    // Closed at 1.5 s, the first toast is gone at 2.0 s and the second starts, so its hide is due
    // at 7.5 s. The clock stops at 7.41 s, well past the 5.5 s at which the first toast's timer
    // would have fired and hidden the wrong toast.
    host.advance(5.4);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"didShow 2"}) << "not hidden by the first toast's timer";
    host.advance(0.2);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"willHide 2"});
}

TEST_F(QLYToastsTest, AToastHiddenWhileSlidingInIsNeverShownAndTheNextKeepsItsTime) {
    controller->scheduleToastForPresentation(makeToast(1));
    controller->scheduleToastForPresentation(makeToast(2));
    // At 0.2 s the slide-in is still running, so the hide has to suppress didShow 1 as well. The
    // slide-out takes its usual half second from here and the second toast starts at 0.7 s.
    host.advance(0.2);
    controller->hideCurrentToast();
    host.advance(0.51);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"willShow 1", "willHide 1", "didHide 1", "willShow 2"}));
    // The second toast's hide is due at 0.7 + 5.5 = 6.2 s. This step ends at 6.11 s and the next
    // at 6.31 s, one on each side of it.
    host.advance(5.4);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"didShow 2"});
    host.advance(0.2);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"willHide 2"});
}

TEST_F(QLYToastsTest, WhileTheSDKWindowIsUpTheSlideOutIsQuickButTheSlideInIsNot) {
    QLYWindowManager::showControllerWithJumpInAnimation(std::make_shared<QLYBaseViewController>());
    // Checked first because the quick slide-out depends on it: without the window up, the hide
    // below would take half a second and didHide would be absent from the last list.
    ASSERT_TRUE(QLYWindowManager::isWindowDisplayed());
    controller->scheduleToastForPresentation(makeToast(1));
    host.advance(0.49);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"willShow 1"});
    host.advance(0.02);
    // At 0.51 s the slide-in has just ended at its normal pace. The 0.02 s that follow are enough
    // for both willHide and didHide, against 0.5 s in the other tests.
    controller->hideCurrentToast();
    host.advance(0.02);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"didShow 1", "willHide 1", "didHide 1"}));
}

TEST_F(QLYToastsTest, AToastWithoutTouchesStaysItsFullTimeAndCannotBeClosed) {
    auto toast = makeToast(5);
    toast->setUserInteractionEnabled(false);
    controller->scheduleToastForPresentation(toast);
    host.advance(1);
    // The results of these taps are left unasserted. What counts is the log at 5.3 s, which holds
    // neither a didSelect nor a willHide, although the second tap aims at the close button itself.
    host.tap({60, 55});
    host.tap(toast->closeButton());
    host.advance(4.3);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"willShow 5", "didShow 5"}));
    host.advance(0.2);
    EXPECT_EQ(takeEvents(), std::vector<std::string>{"willHide 5"});
}

TEST_F(QLYToastsTest, HidingWithNothingVisibleDoesNothing) {
    controller->hideCurrentToast();
    controller->removeToastViewWithTag(0);
    auto toast = makeToast(1);
    controller->scheduleToastForPresentation(toast);
    host.advance(1);
    controller->hideCurrentToast();
    // The first call has already emptied visibleToast, so this one finds nothing to hide. A second
    // willHide and didHide pair would otherwise turn up in the log.
    controller->hideCurrentToast(QLYAnimationIdHideToast);
    host.advance(1);
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"willShow 1", "didShow 1", "willHide 1", "didHide 1"}));
}

TEST_F(QLYToastsTest, RemovingByTagTakesTheToastOutSilentlyAndTheAutomaticHideStillEndsTheTurn) {
    auto toast = makeToast(4);
    controller->scheduleToastForPresentation(toast);
    host.advance(1);
    controller->removeToastViewWithTag(3);
    EXPECT_TRUE(toast->superview());
    controller->removeToastViewWithTag(4);
    EXPECT_FALSE(toast->superview());
    // Removal takes the view out of its superview but does not end the turn. The controller stays
    // busy until the automatic hide at 5.5 s has run its course, which is over by 6.0 s.
    EXPECT_TRUE(controller->isBusy());
    host.advance(5.0);
    EXPECT_FALSE(controller->isBusy());
}

TEST_F(QLYToastsTest, TheStripFollowsTheEdgeOnTopAndTheToastJumpsOnRotation) {
    struct Case {
        ui::InterfaceOrientation orientation;
        // The window rectangle is in screen coordinates, the other two are in the window's. Upside
        // down, the window starts at 568 - 85 = 483; y = 85 lies just past its clipped edge, and y
        // = 0 leaves the 25 points free at the device's bottom. In landscape the toast is centred
        // along the long side: (568 - 300) / 2 = 134.
        gfx::Rect window, hidden, presented;
        double angle;
    } cases[] = {
        {ui::InterfaceOrientation::Portrait, {0, 0, 320, 85}, {10, -60, 300, 60}, {10, 25, 300, 60}, 0},
        {ui::InterfaceOrientation::PortraitUpsideDown, {0, 483, 320, 85}, {10, 85, 300, 60}, {10, 0, 300, 60}, -M_PI},
        {ui::InterfaceOrientation::LandscapeRight,
         {235, 0, 85, 568},
         {85, 134, 60, 300},
         {0, 134, 60, 300},
         -3 * M_PI / 2},
        {ui::InterfaceOrientation::LandscapeLeft, {0, 0, 85, 568}, {-60, 134, 60, 300}, {25, 134, 60, 300}, -M_PI / 2},
    };
    // The frames come out of a rotation, so their numbers can differ from the round ones by tiny
    // amounts and are not compared with ==.
    auto near = [](const gfx::Rect& a, const gfx::Rect& b) {
        return std::abs(a.origin.x - b.origin.x) < 1e-6 && std::abs(a.origin.y - b.origin.y) < 1e-6 &&
               std::abs(a.size.width - b.size.width) < 1e-6 && std::abs(a.size.height - b.size.height) < 1e-6;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        host.application().setStatusBarOrientation(c.orientation);
        auto toast = makeToast(1);
        controller->scheduleToastForPresentation(toast);
        EXPECT_EQ(controller->toastViewControllerWindow()->frame(), c.window);
        EXPECT_EQ(toast->bounds().size, (gfx::Size{300, 60}));
        // atan2 answers between -π and π, so the expected angle is folded into the same range:
        // -3π/2 becomes π/2. The bounds stay 300 by 60 in every orientation; it is the frame that
        // swaps its sides.
        EXPECT_NEAR(std::atan2(toast->transform().b, toast->transform().a), std::remainder(c.angle, 2 * M_PI), 1e-9);
        EXPECT_TRUE(near(controller->frameOfHiddenToastForOrientation(c.orientation), c.hidden));
        EXPECT_TRUE(near(toast->frame(), c.presented));
        host.advance(1);
        controller->hideCurrentToast();
        // The frame has the hidden place as soon as the hide begins, before the clock moves. The
        // wait after it lets the slide-out end, so that the next orientation starts with a free
        // controller.
        EXPECT_TRUE(near(toast->frame(), c.hidden));
        host.advance(1);
    }
    // Turned while shown: the toast takes the new orientation's place at once.
    host.application().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    auto toast = makeToast(2);
    controller->scheduleToastForPresentation(toast);
    host.advance(1);
    host.application().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    // Posted after the status bar orientation is set, so that whoever reacts to the notification
    // finds the new value already in place.
    base::NotificationCenter::defaultCenter().post(ui::DeviceOrientationDidChangeNotification);
    EXPECT_EQ(controller->toastViewControllerWindow()->frame(), (gfx::Rect{0, 0, 85, 568}));
    EXPECT_TRUE(near(toast->frame(), {25, 134, 60, 300}));
    host.application().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
}

TEST_F(QLYToastsTest, TheToastIsThemedPressedBlueAndShrinksALongMessage) {
    auto toast = makeToast(0, "Short.");
    EXPECT_EQ(toast->backgroundColor(), gfx::Color(1, 1, 1, 0.8));
    EXPECT_EQ(toast->layer()->cornerRadius(), 10);
    EXPECT_EQ(toast->layer()->borderWidth(), 2);
    EXPECT_EQ(toast->layer()->borderColor(), gfx::Color(0.0, 0.66, 0.8));
    EXPECT_EQ(toast->promptLabel()->textColor(), gfx::Color::darkGrayColor());
    ASSERT_TRUE(toast->logotypeView()->image());
    toast->setHighlighted(true);
    EXPECT_EQ(toast->backgroundColor(), gfx::Color(0.1, 0.1, 1.0, 0.7));
    toast->setHighlighted(false);
    toast->setSelected(true);
    EXPECT_EQ(toast->backgroundColor(), gfx::Color(0.1, 0.1, 1.0, 0.7));
    toast->setSelected(false);
    EXPECT_EQ(toast->backgroundColor(), gfx::Color(1, 1, 1, 0.8));

    // Read before the first layout, because layout takes 2 points off the font even for a text as
    // short as this one.
    double labelFont = toast->promptLabel()->font()->pointSize();
    toast->setFrame({0, 0, 300, 60});
    toast->layoutIfNeeded();
    gfx::Rect logo = toast->logotypeView()->frame();
    // The logo is centred without rounding, at y = 11.75, whereas the label's y below is rounded
    // to a whole point.
    EXPECT_EQ(logo, (gfx::Rect{10, (60 - 36.5) / 2, 41, 36.5}));
    EXPECT_EQ(toast->promptLabel()->font()->pointSize(), labelFont - 2) << "always 2 points below at first";
    gfx::Rect label = toast->promptLabel()->frame();
    EXPECT_EQ(label.origin.x, logo.maxX() + 10);
    EXPECT_EQ(label.origin.y, std::round((60 - label.size.height) / 2));

    toast->setPromptText(
        "A message long enough to need several lines in the narrow space beside the logo, "
        "so that the font has to become smaller more than once before it fits.");
    toast->layoutIfNeeded();
    double shrunk = toast->promptLabel()->font()->pointSize();
    EXPECT_LT(shrunk, labelFont - 2);
    EXPECT_TRUE(toast->promptLabel()->frame().size.height < 50 || toast->promptLabel()->frame().size.height <= 7);
    EXPECT_LE(toast->promptLabel()->frame().maxX(), toast->closeButton()->frame().minX() + 1e-9);

    // A missing text must collapse the label to zero size rather than leave the long message's
    // frame behind.
    toast->setPromptText(std::nullopt);
    toast->layoutIfNeeded();
    EXPECT_EQ(toast->promptLabel()->frame().size, gfx::Size{});
}

}  // namespace
