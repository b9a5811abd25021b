/*
 * Checks how touches, shakes and typed text find their way to views. The host feeds in raw input;
 * recording views write what reaches them to the fixture's log, and those told to pass events on
 * hand them to the next responder, so the log's order shows the path taken. Text and the keyboard
 * follow the first responder, whose changes are watched through keyboard notifications. The hook
 * on motions and the notification centre are shared beyond a single test, so the tests that use
 * them take their closures out again at the end.
 */
#include "Platform/UIKit/Event.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/ViewController.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using ui::EventSubtype;
using ui::TouchPhase;
using uikit_testing::UIKitTest;

// Records the touches and motions it gets; passes them on when told to.
class Recorder : public ui::View {
public:
    // The log is not owned and must outlive the view. Without passOn an event stops here, as the
    // base class is what sends it further up.
    Recorder(gfx::Rect frame, std::vector<std::string>* log, std::string name, bool passOn = false)
        : View(frame), log_(log), name_(std::move(name)), passOn_(passOn) {}

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override {
        // Noted before it is passed on, so a view stands in the log ahead of the responders above
        // it.
        note("began", touches);
        if (passOn_) View::touchesBegan(touches, event);
    }
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override {
        note("moved", touches);
        if (passOn_) View::touchesMoved(touches, event);
    }
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override {
        note("ended", touches);
        if (passOn_) View::touchesEnded(touches, event);
    }
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override {
        note("cancelled", touches);
        if (passOn_) View::touchesCancelled(touches, event);
    }
    void motionEnded(EventSubtype motion, const ui::Event* event) override {
        log_->push_back(name_ + " shake");
        if (passOn_) View::motionEnded(motion, event);
    }
    bool canBecomeFirstResponder() const override { return true; }
    gfx::Point last;

private:
    void note(const char* what, const ui::TouchSet& touches) {
        // Only the first touch is kept, in this view's own coordinates, so a transform on the view
        // shows in the numbers. The set must not be empty.
        last = touches.front()->locationInView(this);
        log_->push_back(name_ + " " + what);
    }
    std::vector<std::string>* log_;
    std::string name_;
    bool passOn_;
};

class UIEvents : public UIKitTest {
protected:
    UIEvents() { window = makeWindow(); }
    ui::WindowPtr window;
    std::vector<std::string> log;
};

TEST_F(UIEvents, TouchesArriveInPhasesAtTheirPlaceInTheView) {
    auto view = std::make_shared<Recorder>(gfx::Rect(100, 100, 100, 100), &log, "view");
    view->setTransform(gfx::AffineTransform::makeScale(2, 2));  // covers 50..250
    window->addSubview(view);
    host.touchDown({{60, 60}});
    EXPECT_EQ(log.back(), "view began");
    // Back from window to view: (60 - 50) / 2 = 5, as the doubled view starts at 50. The move to
    // 100,150 gives 25 and 50 in the same way.
    EXPECT_NEAR(view->last.x, 5, 1e-9);
    EXPECT_NEAR(view->last.y, 5, 1e-9);
    host.touchMove({{100, 150}});
    EXPECT_NEAR(view->last.x, 25, 1e-9);
    EXPECT_NEAR(view->last.y, 50, 1e-9);
    // A touch keeps its view even when it leaves it.
    host.touchMove({{300, 300}});
    host.touchUp();
    EXPECT_EQ(log, std::vector<std::string>({"view began", "view moved", "view moved", "view ended"}));
    // (300 - 50) / 2 = 125, beyond the view's own width of 100: the place is not clamped to the
    // bounds.
    EXPECT_NEAR(view->last.x, 125, 1e-9);
}

TEST_F(UIEvents, UnhandledTouchesAndMotionsGoUpTheResponderChain) {
    auto controller = std::make_shared<ui::ViewController>();
    window->setRootViewController(controller);
    auto outer = std::make_shared<Recorder>(gfx::Rect(0, 0, 200, 200), &log, "outer");
    auto inner = std::make_shared<Recorder>(gfx::Rect(10, 10, 50, 50), &log, "inner", true);
    controller->view()->addSubview(outer);
    outer->addSubview(inner);
    // The point lies in both views and the inner one is hit. The outer one hears of it because the
    // inner passes on, and the touch stops there since the outer does not.
    host.tap({20, 20});
    EXPECT_EQ(log, std::vector<std::string>({"inner began", "outer began", "inner ended", "outer ended"}));

    // The chain: inner → outer → the controller's view → the controller → the window → the app.
    EXPECT_EQ(inner->nextResponder(), outer);
    EXPECT_EQ(controller->view()->nextResponder(), controller);
    EXPECT_EQ(controller->nextResponder(), window);
    EXPECT_EQ(window->nextResponder(), host.application().sharedPtr());
}

// A controller that hears the shake when its views pass it on.
class ShakeController : public ui::ViewController {
public:
    void motionEnded(EventSubtype motion, const ui::Event*) override {
        // The base class is not called, so the shake ends at this controller.
        if (motion == EventSubtype::MotionShake) ++shakes;
    }
    int shakes = 0;
};

TEST_F(UIEvents, ShakeReachesTheFirstResponderAndThroughItTheController) {
    auto controller = std::make_shared<ShakeController>();
    window->setRootViewController(controller);
    // Told to pass on; otherwise the second shake would stop at the field and the controller's
    // count would stay at 1.
    auto field = std::make_shared<Recorder>(gfx::Rect(0, 0, 10, 10), &log, "field", true);
    controller->view()->addSubview(field);
    window->makeKeyWindow();

    // No first responder: the key window's root controller gets it.
    host.shake();
    EXPECT_EQ(controller->shakes, 1);
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(field->becomeFirstResponder());
    host.shake();
    EXPECT_EQ(log, std::vector<std::string>({"field shake"}));
    EXPECT_EQ(controller->shakes, 2) << "the field passed it on to its superview and then the controller";
}

TEST_F(UIEvents, MotionHookSeesEveryResponderBeforeItsOwnHandling) {
    std::vector<std::string> seen;
    ASSERT_TRUE(ui::Responder::installMotionEndedHook([&](ui::Responder& r, EventSubtype, const ui::Event*) {
        // The app is neither a window nor a recorder, so it comes out as "other".
        seen.push_back(dynamic_cast<ui::Window*>(&r) ? "window" : dynamic_cast<Recorder*>(&r) ? "field" : "other");
    }));
    // There is room for one hook: a second is refused and the first stays in place, as the list
    // below proves.
    EXPECT_FALSE(ui::Responder::installMotionEndedHook([](ui::Responder&, EventSubtype, const ui::Event*) {}));
    auto field = std::make_shared<Recorder>(gfx::Rect(0, 0, 10, 10), &log, "field", true);
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    host.shake();
    // The hook holds a reference to the local list, so it has to go before the test returns.
    ui::Responder::removeMotionEndedHook();
    EXPECT_EQ(seen, std::vector<std::string>({"field", "window", "other"}));  // the app last
    EXPECT_FALSE(ui::Responder::isMotionEndedHookInstalled());
}

// Takes text; counts what it gets.
class TextField : public ui::View {
public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
    bool acceptsTextInput() const override { return true; }
    void insertText(const std::string& t) override { text += t; }
    void deleteBackward() override {
        // Taking the last character off an empty string is undefined, so deleting in an empty
        // field does nothing.
        if (!text.empty()) text.pop_back();
    }
    std::string text;
};

class Stubborn : public TextField {
public:
    using TextField::TextField;
    // Makes the polite way of ending editing fail, so that the forced one can be told from it.
    bool canResignFirstResponder() const override { return false; }
};

TEST_F(UIEvents, FirstResponderTakesTextAndBringsTheKeyboard) {
    std::vector<std::string> notes;
    auto observer = std::make_shared<base::Object>();
    auto& center = base::NotificationCenter::defaultCenter();
    for (const char* name : {ui::KeyboardWillShowNotification, ui::KeyboardDidShowNotification,
                             ui::KeyboardWillHideNotification, ui::KeyboardDidHideNotification}) {
        center.addObserver(
            observer,
            [&notes, name](const base::Notification& n) {
                auto end = ui::rectFromValue(n.userInfo()[ui::KeyboardFrameEndUserInfoKey]);
                // The number is the keyboard's top edge once the change is over: 352 when shown
                // and 568 when hidden, a travel of 216 points. A notification without a frame
                // would leave its bare name.
                notes.push_back(std::string(name) + (end ? " " + std::to_string(static_cast<int>(end->origin.y)) : ""));
            },
            name);
    }
    auto first = std::make_shared<TextField>(gfx::Rect(0, 0, 10, 10));
    auto second = std::make_shared<TextField>(gfx::Rect(0, 20, 10, 10));
    auto detached = std::make_shared<TextField>();
    window->addSubview(first);
    window->addSubview(second);

    EXPECT_FALSE(detached->becomeFirstResponder()) << "a view must be in a window";
    // With no first responder there is nobody to take the text, and the host says so.
    EXPECT_FALSE(host.typeText("x"));
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_TRUE(host.typeText("ab"));
    EXPECT_TRUE(host.deleteBackward());
    EXPECT_EQ(first->text, "a");
    // Lets the keyboard finish coming up, so that its "did show" is sent before the focus moves
    // on.
    advance(ui::KeyboardAnimationDuration);
    // Moving between fields keeps the keyboard up.
    ASSERT_TRUE(second->becomeFirstResponder());
    EXPECT_FALSE(first->isFirstResponder());
    // Time enough for a needless hide and show to be sent, which would then turn up as extra notes
    // in the list below.
    advance(1);
    EXPECT_TRUE(window->endEditing(false));
    advance(1);
    EXPECT_EQ(notes, std::vector<std::string>({"KeyboardWillShowNotification 352", "KeyboardDidShowNotification 352",
                                               "KeyboardWillHideNotification 568", "KeyboardDidHideNotification 568"}));
    EXPECT_FALSE(host.application().isKeyboardVisible());

    // One that refuses to resign keeps its status unless forced; removed from its window, it goes.
    auto stubborn = std::make_shared<Stubborn>(gfx::Rect(0, 40, 10, 10));
    window->addSubview(stubborn);
    ASSERT_TRUE(stubborn->becomeFirstResponder());
    // The new field cannot take over while the present one refuses to let go, so the status stays
    // where it was.
    EXPECT_FALSE(first->becomeFirstResponder());
    EXPECT_FALSE(window->endEditing(false));
    EXPECT_TRUE(window->endEditing(true));
    ASSERT_TRUE(first->becomeFirstResponder());
    first->removeFromSuperview();
    EXPECT_FALSE(host.application().firstResponder());
    // The observer's closures write to the local notes through a reference, and the centre
    // outlives this test.
    center.removeObserver(observer.get());
}

TEST_F(UIEvents, TapCountsRiseForQuickTapsInOnePlace) {
    struct Counter : ui::View {
        using View::View;
        void touchesBegan(const ui::TouchSet& touches, const ui::Event*) override {
            counts.push_back(touches.front()->tapCount());
        }
        std::vector<unsigned> counts;
    };
    // Covers all the places tapped below, so each tap is counted here.
    auto view = std::make_shared<Counter>(gfx::Rect(0, 0, 320, 568));
    window->addSubview(view);
    host.tap({100, 100});
    host.tap({102, 101});
    host.tap({200, 300});  // elsewhere
    advance(1);
    host.tap({200, 300});  // too late
    // The second tap is about 2 points from the first and counts as 2. The third is far away and
    // starts again at 1, and so does the fourth, in the same place but a second later.
    EXPECT_EQ(view->counts, std::vector<unsigned>({1, 2, 1, 1}));
}

}  // namespace
