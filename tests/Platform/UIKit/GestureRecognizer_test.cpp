/*
 * Drives taps, drags, swipes and multi-finger touches through a test host and checks which
 * recognisers act, in which states, and what the view underneath still hears. The fixture puts one
 * touch-logging view in a window. watch() attaches a recogniser to it and appends the state seen
 * by each action to a vector the test owns, so that vector records the gesture while view->log
 * records the touch. Both build up during a test, so a count covers earlier gestures too unless
 * the test clears it.
 */
#include "Platform/UIKit/GestureRecognizer.h"

#include "Platform/UIKit/Button.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

namespace {

using ui::GestureRecognizer;
using ui::GestureRecognizerState;
using uikit_testing::UIKitTest;
using State = GestureRecognizerState;

// Notes the touch calls a view gets.
class TouchLog : public ui::View {
public:
    using View::View;
    void touchesBegan(const ui::TouchSet&, const ui::Event*) override { log.push_back("began"); }
    // Moves are counted apart from the log, so a test can compare the log exactly however many
    // moves a drag is split into.
    void touchesMoved(const ui::TouchSet&, const ui::Event*) override { moves++; }
    void touchesEnded(const ui::TouchSet&, const ui::Event*) override { log.push_back("ended"); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event*) override { log.push_back("cancelled"); }
    std::vector<std::string> log;
    int moves = 0;
};

class UIGestures : public UIKitTest {
protected:
    UIGestures() {
        window = makeWindow();
        // The view sits at the window's origin, so a point has the same coordinates in both.
        view = std::make_shared<TouchLog>(gfx::Rect(0, 0, 320, 568));
        window->addSubview(view);
    }
    // Adds the recogniser to the view and records the states its actions see.
    template <typename R>
    std::shared_ptr<R> watch(std::shared_ptr<R> recognizer, std::vector<State>* states) {
        // A null target ties the action to no object's life. The lambda keeps the raw pointer, so
        // the vector must outlive each gesture that can still reach the recogniser.
        recognizer->addTarget(nullptr, [states](GestureRecognizer& r) { states->push_back(r.state()); });
        view->addGestureRecognizer(recognizer);
        return recognizer;
    }
    ui::WindowPtr window;
    std::shared_ptr<TouchLog> view;
};

TEST_F(UIGestures, TapRecognisesAndCancelsTheTouchInTheView) {
    std::vector<State> states;
    auto tap = watch(std::make_shared<ui::TapGestureRecognizer>(), &states);
    host.tap({100, 100});
    // A tap goes straight to Ended, so its action runs once. The view had already heard "began"
    // when the finger landed, which is why it gets "cancelled" in place of "ended".
    EXPECT_EQ(states, std::vector<State>({State::Ended}));
    EXPECT_EQ(view->log, std::vector<std::string>({"began", "cancelled"}));
    EXPECT_EQ(tap->state(), State::Possible) << "ready for the next gesture";

    tap->setCancelsTouchesInView(false);
    view->log.clear();
    host.tap({100, 100});
    EXPECT_EQ(view->log, std::vector<std::string>({"began", "ended"}));
    // The first tap's entry is still there, so two entries mean one new action.
    EXPECT_EQ(states.size(), 2u);

    // A touch that wanders off is no tap.
    host.drag({100, 100}, {100, 150});
    EXPECT_EQ(states.size(), 2u);
}

TEST_F(UIGestures, DoubleTapNeedsTwoQuickTaps) {
    std::vector<State> states;
    auto tap = watch(std::make_shared<ui::TapGestureRecognizer>(), &states);
    tap->setNumberOfTapsRequired(2);
    host.tap({50, 50});
    EXPECT_TRUE(states.empty());
    // Landing 2 points away, with no wait in between, still completes the pair, and the pair makes
    // one action rather than two.
    host.tap({52, 50});
    EXPECT_EQ(states, std::vector<State>({State::Ended}));
    host.tap({50, 50});
    // The wait discards the tap just made. The next tap is then the first of a new pair and leaves
    // the count at 1; the one after it completes that pair and makes 2.
    advance(ui::TapGestureRecognizer::MaximumTapInterval + 0.01);  // the second never comes
    host.tap({50, 50});
    EXPECT_EQ(states.size(), 1u);
    host.tap({50, 50});
    EXPECT_EQ(states.size(), 2u);
}

TEST_F(UIGestures, LongPressBeginsAfterItsDurationUnlessTheTouchMoves) {
    std::vector<State> states;
    watch(std::make_shared<ui::LongPressGestureRecognizer>(), &states);
    host.touchDown({{100, 100}});
    // The checks at 0.4 s and 0.6 s bracket the default duration. No touch event comes between
    // them, so it is time alone that begins the press.
    advance(0.4);
    EXPECT_TRUE(states.empty());
    advance(0.2);
    EXPECT_EQ(states, std::vector<State>({State::Began}));
    EXPECT_EQ(view->log, std::vector<std::string>({"began", "cancelled"})) << "taken from the view when it began";
    // Once begun, the press follows the finger: 30 points of travel gives Changed. Before it
    // begins, the 15 points used below are enough to fail it.
    host.touchMove({{130, 100}});
    host.touchUp();
    EXPECT_EQ(states, std::vector<State>({State::Began, State::Changed, State::Ended}));

    states.clear();
    host.touchDown({{100, 100}});
    host.touchMove({{115, 100}});  // beyond the allowed movement
    // A full second is well past the 0.6 s that sufficed above, so an empty vector shows that the
    // move failed the press, not that the wait was short.
    advance(1);
    host.touchUp();
    EXPECT_TRUE(states.empty());
}

TEST_F(UIGestures, SwipesAreRecognisedOnlyInTheirDirections) {
    struct Case {
        unsigned direction;
        gfx::Point to;
        bool recognised;
    };
    const gfx::Point from{160, 300};
    // The direction is a bit mask, so Up | Down accepts a stroke 100 points down. A little drift
    // is allowed: 100 left with 10 down still counts as left, while 100 down with 100 right does
    // not count as down.
    const Case cases[] = {
        {ui::SwipeGestureRecognizerDirectionRight, {260, 300}, true},
        {ui::SwipeGestureRecognizerDirectionRight, {60, 300}, false},
        {ui::SwipeGestureRecognizerDirectionLeft, {60, 310}, true},
        {ui::SwipeGestureRecognizerDirectionUp, {160, 200}, true},
        {ui::SwipeGestureRecognizerDirectionDown, {160, 400}, true},
        {ui::SwipeGestureRecognizerDirectionDown, {260, 400}, false},   // too much sideways
        {ui::SwipeGestureRecognizerDirectionRight, {190, 300}, false},  // too short
        {ui::SwipeGestureRecognizerDirectionUp | ui::SwipeGestureRecognizerDirectionDown, {160, 400}, true},
    };
    for (const Case& c : cases) {
        std::vector<State> states;
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
        swipe->setDirection(c.direction);
        watch(swipe, &states);
        host.swipe(from, c.to);
        EXPECT_EQ(!states.empty(), c.recognised) << c.direction << " to " << c.to.x << ", " << c.to.y;
        // The action holds a pointer to this round's states, so the recogniser must leave the view
        // before the vector goes out of scope and the next case swipes.
        view->removeGestureRecognizer(swipe);
    }
    // A slow stroke is a drag, not a swipe.
    std::vector<State> states;
    watch(std::make_shared<ui::SwipeGestureRecognizer>(), &states);
    // This covers the same 100 points to the right as the first case, so only its pace sets it
    // apart. No direction is set, and the default accepts strokes to the right.
    host.drag(from, {260, 300}, 2.0, 20);
    EXPECT_TRUE(states.empty());
}

TEST_F(UIGestures, PanReportsTranslationFromWhereItBegan) {
    std::vector<State> states;
    std::vector<gfx::Point> translations;
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    // This takes the place of watch() so that both vectors grow in step: translations[i] is the
    // value seen in states[i].
    pan->addTarget(nullptr, [&](GestureRecognizer& r) {
        states.push_back(r.state());
        translations.push_back(static_cast<ui::PanGestureRecognizer&>(r).translationInView(view.get()));
    });
    view->addGestureRecognizer(pan);
    host.touchDown({{100, 100}});
    host.touchMove({{105, 100}});
    EXPECT_TRUE(states.empty()) << "not yet past the threshold";
    advance(0.1);
    // Counting from the touch-down at (100, 100) gives (20, 10), so the travel made before the pan
    // began is included.
    host.touchMove({{120, 110}});
    advance(0.1);
    host.touchMove({{140, 130}});
    // The last step moved 20 points along x in 0.1 s: 20 / 0.1 = 200 points a second.
    EXPECT_NEAR(pan->velocityInView(view.get()).x, 200, 1e-6);
    host.touchUp();
    EXPECT_EQ(states, std::vector<State>({State::Began, State::Changed, State::Ended}));
    EXPECT_EQ(translations.front(), gfx::Point({20, 10}));
    EXPECT_EQ(translations[1], gfx::Point({40, 30}));
}

TEST_F(UIGestures, TwoFingerPanIgnoresOneFinger) {
    std::vector<State> states;
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->setMinimumNumberOfTouches(2);
    pan->setMaximumNumberOfTouches(2);
    watch(pan, &states);
    host.drag({100, 500}, {100, 300});
    EXPECT_TRUE(states.empty());

    std::vector<gfx::Point> fingers;
    // This second action runs beside the one from watch(). Asking for touch 1 makes sense when the
    // pan begins because its minimum is two fingers.
    pan->addTarget(nullptr, [&](GestureRecognizer& r) {
        fingers = {r.locationOfTouch(0, view.get()), r.locationOfTouch(1, view.get())};
    });
    host.touchDown({{20, 550}});
    host.touchDown({{300, 550}});  // the second finger comes later
    // Both fingers rise 50 points in one event, which is the first the pan acts on. Its
    // translation is (0, -50) although the fingers landed at different times.
    host.touchMove({{20, 500}, {300, 500}});
    EXPECT_EQ(states, std::vector<State>({State::Began}));
    EXPECT_EQ(pan->numberOfTouches(), 2u);
    EXPECT_EQ(fingers, std::vector<gfx::Point>({{20, 500}, {300, 500}}));
    EXPECT_EQ(pan->translationInView(view.get()), gfx::Point({0, -50}));
    host.touchUp();
    EXPECT_EQ(states.back(), State::Ended);
}

TEST_F(UIGestures, AFingerOverTheMaximumFailsAPanThatHasNotBegun) {
    std::vector<State> states;
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->setMinimumNumberOfTouches(2);
    pan->setMaximumNumberOfTouches(2);
    watch(pan, &states);
    host.touchDown({{20, 550}, {300, 550}, {160, 550}});
    host.touchMove({{20, 500}, {300, 500}, {160, 500}});
    EXPECT_TRUE(states.empty()) << "three fingers are no two-finger pan";
    // Lifting the fingers ends the failed attempt, so the same pan can begin afresh below.
    host.touchUp();

    // A third finger on a pan under way is left out of it.
    host.touchDown({{20, 550}, {300, 550}});
    host.touchMove({{20, 500}, {300, 500}});
    host.touchDown({{160, 550}});
    // The pan's own two fingers rise another 50 points and give Changed. The third neither ends
    // the pan nor raises its touch count.
    host.touchMove({{20, 450}, {300, 450}, {160, 500}});
    EXPECT_EQ(states, std::vector<State>({State::Began, State::Changed}));
    EXPECT_EQ(pan->numberOfTouches(), 2u);
    host.touchUp();
}

class Filter : public ui::GestureRecognizerDelegate {
public:
    bool shouldReceiveTouch(GestureRecognizer&, const ui::Touch& touch) override {
        // A null view asks for window coordinates. Strokes at y 400 are refused and those at y 100
        // let through.
        return touch.locationInView(nullptr).y < 300;
    }
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&, GestureRecognizer&) override {
        return together;
    }
    bool together = false;
};

TEST_F(UIGestures, DelegatesFilterTouchesAndAllowRecognisingTogether) {
    auto filter = std::make_shared<Filter>();
    std::vector<State> swipeStates;
    std::vector<State> panStates;
    auto swipe = watch(std::make_shared<ui::SwipeGestureRecognizer>(), &swipeStates);
    auto pan = watch(std::make_shared<ui::PanGestureRecognizer>(), &panStates);
    pan->setDelegate(filter);
    host.swipe({100, 400}, {250, 400});
    EXPECT_TRUE(panStates.empty()) << "the pan was not given the touch";
    EXPECT_EQ(swipeStates.size(), 1u);

    // Both given the touch: the first to recognise makes the other fail.
    host.swipe({100, 100}, {250, 100});
    EXPECT_FALSE(panStates.empty());
    EXPECT_EQ(swipeStates.size(), 1u) << "the pan began first and kept the touch";

    // The swipe has no delegate, so one yes, from the pan's side, is enough for both to act.
    filter->together = true;
    panStates.clear();
    host.swipe({100, 100}, {250, 100});
    EXPECT_FALSE(panStates.empty());
    EXPECT_EQ(swipeStates.size(), 2u);
}

TEST_F(UIGestures, ControlsKeepTheirTapsFromRecognisersAbove) {
    std::vector<State> states;
    watch(std::make_shared<ui::TapGestureRecognizer>(), &states);
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame({10, 10, 80, 40});
    view->addSubview(button);
    int presses = 0;
    button->addTarget(
        nullptr, [&](ui::Control&, const ui::Event*) { ++presses; }, ui::ControlEventTouchUpInside);
    // The button covers x 10 to 90 and y 10 to 50, so (50, 30) hits it and (200, 300) below
    // reaches the bare view.
    host.tap({50, 30});
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(states.empty());
    host.tap({200, 300});
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(UIGestures, DisabledOrDetachedRecognisersSeeNothing) {
    std::vector<State> states;
    // The action stays registered while the recogniser is disabled and then removed, so an empty
    // vector shows that no touch got through.
    auto tap = watch(std::make_shared<ui::TapGestureRecognizer>(), &states);
    tap->setEnabled(false);
    host.tap({10, 10});
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(view->log, std::vector<std::string>({"began", "ended"}));
    tap->setEnabled(true);
    view->removeGestureRecognizer(tap);
    EXPECT_FALSE(tap->view());
    host.tap({10, 10});
    EXPECT_TRUE(states.empty());
    // Moving to another view takes it from the first.
    auto other = std::make_shared<ui::View>();
    view->addGestureRecognizer(tap);
    other->addGestureRecognizer(tap);
    EXPECT_TRUE(view->gestureRecognizers().empty());
    EXPECT_EQ(tap->view(), other);
}

TEST_F(UIGestures, TargetsAreHeldWeakly) {
    int calls = 0;
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    {
        // This block holds the target's only lasting strong pointer. When it closes the object
        // dies, and the recogniser, though still attached, drops the action, so calls stays at 1.
        auto target = std::make_shared<base::Object>();
        tap->addTarget(target, [&](GestureRecognizer&) { ++calls; });
        view->addGestureRecognizer(tap);
        host.tap({10, 10});
        EXPECT_EQ(calls, 1);
    }
    host.tap({10, 10});
    EXPECT_EQ(calls, 1);
}

}  // namespace
