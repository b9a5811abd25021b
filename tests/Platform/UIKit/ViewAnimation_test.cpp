/*
 * Plays view animations on a test clock and compares two values at chosen moments: the model,
 * which a view reports as soon as the block has run, and the presentation state, which is what the
 * screen shows. The fixture puts one 100 by 100 view at the window's origin, so its centre starts
 * at (50, 50). Tests change it inside an animation, move time with advance() and collect
 * completions in logs or counters, so both the fact and the moment of a completion can be checked.
 * advance(0) makes a pass without moving time, which is enough for a cut-off or empty animation to
 * report its end.
 */
#include "Platform/UIKit/View.h"

#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

namespace {

using ui::View;
using uikit_testing::UIKitTest;

class UIViewAnimation : public UIKitTest {
protected:
    UIViewAnimation() {
        window = makeWindow();
        view = makeView({0, 0, 100, 100}, gfx::Color::redColor());
        window->addSubview(view);
    }
    // Reads the layer and not the view, because view->center() gives the target from the moment
    // the block has run.
    gfx::Point presentedCenter() const { return view->layer()->presentationState().position; }
    double presentedAlpha() const { return view->layer()->presentationState().opacity; }

    ui::WindowPtr window;
    ui::ViewPtr view;
};

// The curve is linear so that half the time means half the way: 50 + 0.5 × (150 − 50) = 100.
TEST_F(UIViewAnimation, BlockAnimatesFromOldToNewAndCompletesFinished) {
    std::vector<bool> completions;
    View::animateWithDuration(
        1.0, 0, ui::ViewAnimationOptionCurveLinear,
        [&] {
            view->setCenter({150, 50});
        },
        [&](bool finished) { completions.push_back(finished); });
    EXPECT_EQ(view->center().x, 150) << "the model takes the new value at once";
    // No time has passed yet, so the screen still shows the starting point.
    EXPECT_EQ(presentedCenter().x, 50);
    advance(0.5);
    EXPECT_NEAR(presentedCenter().x, 100, 1e-6);
    EXPECT_TRUE(completions.empty());
    advance(0.5);
    EXPECT_EQ(presentedCenter().x, 150);
    EXPECT_EQ(completions, std::vector<bool>({true}));
}

TEST_F(UIViewAnimation, InterruptedAnimationCompletesWithFinishedNo) {
    std::vector<std::string> log;
    View::animateWithDuration(
        1.0, [&] { view->setAlpha(0); }, [&](bool finished) { log.push_back(finished ? "first YES" : "first NO"); });
    advance(0.3);
    // This change hits the same property while the first fade has 0.7 s left, so the first one
    // ends early and reports false.
    View::animateWithDuration(
        0.5, [&] { view->setAlpha(1); }, [&](bool finished) { log.push_back(finished ? "second YES" : "second NO"); });
    // Lets the cut-off completion come through while the clock stays at 0.3 s, so the second fade
    // cannot have ended yet.
    advance(0);
    EXPECT_EQ(log, std::vector<std::string>({"first NO"}));
    // The clock reaches 0.8 s here, the end of the second fade but still short of the 1.0 s the
    // first one was given.
    advance(0.5);
    EXPECT_EQ(log, std::vector<std::string>({"first NO", "second YES"}));

    // Removing the layer's animations cuts them off as well.
    View::animateWithDuration(
        1.0,
        [&] {
            view->setFrame({10, 10, 50, 50});
        },
        [&](bool finished) { log.push_back(finished ? "third YES" : "third NO"); });
    // Only the animation goes; the model keeps the target frame, so the screen jumps to it instead
    // of going back.
    view->layer()->removeAllAnimations();
    advance(0);
    EXPECT_EQ(log.back(), "third NO");
    EXPECT_EQ(view->frame(), gfx::Rect(10, 10, 50, 50));
    EXPECT_EQ(view->layer()->presentationState().frame(), gfx::Rect(10, 10, 50, 50));
}

TEST_F(UIViewAnimation, BeginFromCurrentStateStartsWhereTheScreenIs) {
    // One set of options for the second move, and the x that must show at its very start.
    struct Case {
        unsigned options;
        double startsAt;
    };
    // Half-way through a move from x 50 to 150, a move back to 50 starts from 150 (the old
    // animation's target, the model) or from 100 (what is on screen).
    for (const Case& c :
         {Case{ui::ViewAnimationOptionCurveLinear, 150},
          Case{ui::ViewAnimationOptionCurveLinear | ui::ViewAnimationOptionBeginFromCurrentState, 100}}) {
        // Set outside a block, so each round begins at 50 with no animation for this step.
        view->setCenter({50, 50});
        View::animateWithDuration(1.0, 0, ui::ViewAnimationOptionCurveLinear, [&] { view->setCenter({150, 50}); }, {});
        advance(0.5);
        View::animateWithDuration(1.0, 0, c.options, [&] { view->setCenter({50, 50}); }, {});
        // No time passes between the second block and this check, so it reads the starting value
        // of the new move.
        EXPECT_NEAR(presentedCenter().x, c.startsAt, 1e-6) << c.options;
        advance(1.0);
        EXPECT_EQ(presentedCenter().x, 50);
    }
}

TEST_F(UIViewAnimation, DelayHoldsTheOldValueUntilTheStart) {
    bool done = false;
    // The first number is the duration and the second the delay, so the fade runs from 0.6 s to
    // 1.0 s.
    View::animateWithDuration(
        0.4, 0.6, ui::ViewAnimationOptionCurveLinear, [&] { view->setAlpha(0); },
        [&](bool finished) { done = finished; });
    advance(0.5);
    // At 0.5 s the delay still has 0.1 s to go.
    EXPECT_DOUBLE_EQ(presentedAlpha(), 1.0);
    advance(0.3);
    // At 0.8 s the fade is (0.8 − 0.6) / 0.4 = half done, so alpha is 0.5.
    EXPECT_NEAR(presentedAlpha(), 0.5, 1e-6);
    EXPECT_FALSE(done);
    advance(0.2);
    EXPECT_TRUE(done);
}

TEST_F(UIViewAnimation, NothingToAnimateCompletesOnTheNextPass) {
    struct Case {
        const char* name;
        double duration;
        bool changes;
    };
    // Two ways to have nothing to run: a block that changes no property although it has a
    // duration, and a real change that is given no time.
    for (const Case& c : {Case{"no change", 0.5, false}, Case{"zero duration", 0, true}}) {
        int calls = 0;
        bool finished = false;
        View::animateWithDuration(
            c.duration,
            [&] {
                if (c.changes) view->setAlpha(0.25);
            },
            [&](bool f) {
                ++calls;
                finished = f;
            });
        // The completion never runs inside the call itself, so the caller's next statements come
        // before it even when nothing moves.
        EXPECT_EQ(calls, 0) << c.name;
        advance(0);
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_TRUE(finished) << c.name;
        EXPECT_FALSE(view->layer()->hasAnimations()) << c.name;
    }
}

TEST_F(UIViewAnimation, OldStyleCommitTellsItsIdentifierContextAndEnd) {
    auto context = view;  // any object
    std::vector<std::string> log;
    // Opens a pair; the settings that follow belong to the innermost open pair until its commit.
    View::beginAnimations("slide", context);
    View::setAnimationDuration(0.5);
    View::setAnimationCurve(ui::ViewAnimationCurve::Linear);
    View::setAnimationWillStartCallback([&](const std::string& id, const base::ObjectPtr& ctx) {
        log.push_back("start " + id + (ctx == context ? " with context" : ""));
    });
    View::setAnimationDidStopCallback([&](const std::string& id, bool finished, const base::ObjectPtr& ctx) {
        log.push_back("stop " + id + (finished ? " finished" : " cut off") + (ctx == context ? " with context" : ""));
    });
    view->setCenter({100, 100});
    // A nested pair commits its own change with its own settings.
    View::beginAnimations("inner");
    // Applies to the inner pair only; the outer one keeps its 0.5 s.
    View::setAnimationDuration(2.0);
    view->setAlpha(0.5);
    // Closes the inner pair; the next commit closes "slide".
    View::commitAnimations();
    View::commitAnimations();
    // Layer animations are found by the layer's property name: the view's centre is "position" and
    // its alpha is "opacity".
    EXPECT_EQ(view->layer()->animationForKey("position")->duration(), 0.5);
    EXPECT_EQ(view->layer()->animationForKey("opacity")->duration(), 2.0);
    advance(0.25);
    // Half of 0.5 s on a linear curve: 50 + 0.5 × (100 − 50) = 75.
    EXPECT_NEAR(presentedCenter().x, 75, 1e-6);
    advance(0.25);
    // The inner pair was given no callbacks and its fade still has 1.5 s to run, so only "slide"
    // appears.
    EXPECT_EQ(log, std::vector<std::string>({"start slide with context", "stop slide finished with context"}));
    // Settings outside a begin/commit pair change nothing.
    View::setAnimationDuration(9);
    View::commitAnimations();
}

TEST_F(UIViewAnimation, WithoutAnimationChangesApplyAtOnce) {
    View::animateWithDuration(1.0, [&] {
        // Exempts just the changes made in the inner block; the setCenter() after it is animated
        // again.
        View::performWithoutAnimation([&] { view->setAlpha(0.2); });
        view->setCenter({10, 10});
    });
    EXPECT_FALSE(view->layer()->animationForKey("opacity"));
    EXPECT_TRUE(view->layer()->animationForKey("position"));
    // The switch belongs to the class and not to one view, so it must be turned on again or later
    // blocks would not animate either.
    View::setAnimationsEnabled(false);
    View::animateWithDuration(1.0, [&] { view->setBackgroundColor(gfx::Color::blueColor()); });
    View::setAnimationsEnabled(true);
    EXPECT_FALSE(view->layer()->animationForKey("backgroundColor"));
}

TEST_F(UIViewAnimation, AnimatingViewTakesNoTouchesUnlessAllowed) {
    struct Case {
        unsigned options;
        bool takesTouches;
    };
    for (const Case& c : {Case{0, false}, Case{ui::ViewAnimationOptionAllowUserInteraction, true}}) {
        View::animateWithDuration(1.0, 0, c.options, [&] { view->setAlpha(0.9); }, {});
        // The point is the middle of the view, so only the running animation can keep the view
        // from being hit.
        EXPECT_EQ(window->hitTest({50, 50}, nullptr) == view, c.takesTouches);
        advance(1.0);
        EXPECT_EQ(window->hitTest({50, 50}, nullptr), view);
    }
}

TEST_F(UIViewAnimation, FrameChangesAnimateBoundsAndPositionTogether) {
    int completions = 0;
    View::animateWithDuration(
        1.0, 0, ui::ViewAnimationOptionCurveLinear,
        [&] {
            view->setFrame({100, 100, 200, 50});
        },
        [&](bool) { ++completions; });
    advance(0.5);
    // The frame is worked out from position and bounds. Half-way the centre is (125, 87.5) and the
    // size 150 by 75, which puts the origin at (50, 50).
    gfx::Rect mid = view->layer()->presentationState().frame();
    EXPECT_NEAR(mid.origin.x, 50, 1e-6);
    EXPECT_NEAR(mid.origin.y, 50, 1e-6);
    EXPECT_NEAR(mid.size.width, 150, 1e-6);
    EXPECT_NEAR(mid.size.height, 75, 1e-6);
    advance(0.5);
    // The frame change moves two layer properties, yet the block reports its end only once.
    EXPECT_EQ(completions, 1) << "one completion for the whole block";
}

}  // namespace
