/*
 * Drives layer animations on the test fixture's clock and compares what the layer shows with what
 * its model holds. A test typically builds an animation, adds it to a layer under a key, calls
 * advance to move time, then reads presentationState. Adding under a key already in use ends the
 * earlier animation, and removal lets the shown value fall back to the model. Delegate callbacks
 * are gathered by recorders and arrive during advance, not during the call that causes them.
 * Transform interpolation and timing curves are also checked directly, without a running
 * animation.
 */
#include "Platform/UIKit/Animation.h"

#include "Platform/UIKit/Layer.h"
#include "Platform/UIKit/Transform3D.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using ui::AnimationValue;
using ui::BasicAnimation;
using ui::FillMode;
using uikit_testing::AnimationRecorder;
using uikit_testing::UIKitTest;

// The layer's opacity of 0.5 differs from both 0 and 1, the usual ends of the animations here, so
// a reading of 0.5 after an end tells that the model value is showing again. GoogleTest builds a
// new fixture for each test, so no animation carries over from one test to the next.
class UILayerAnimation : public UIKitTest {
protected:
    UILayerAnimation() {
        layer = std::make_shared<ui::Layer>();
        layer->setBounds({0, 0, 100, 100});
        layer->setPosition({50, 50});
        layer->setOpacity(0.5);
    }
    // Reads the animated value at the current time. layer->opacity() would give the model value,
    // which a running animation leaves alone.
    double opacityNow() const { return layer->presentationState().opacity; }

    ui::LayerPtr layer;
};

// An empty AnimationValue means that end is not set, and the missing end comes from "by" or from
// the layer. With to 1.0 and by 0.4 the start is 1.0 - 0.4 = 0.6, so half-way shows 0.8. With by
// 0.5 alone the run goes from 0.5 to 1.0, so half-way shows 0.75.
TEST_F(UILayerAnimation, BasicValuesCombineFromToAndByAsThePlatformDoes) {
    struct Case {
        const char* name;
        AnimationValue from, to, by;
        double atStart, atHalf;
    };
    // The layer's own opacity is 0.5.
    const Case cases[] = {
        {"from and to", 0.0, 1.0, {}, 0.0, 0.5},
        {"from and by", 0.2, {}, 0.4, 0.2, 0.4},
        {"to and by", {}, 1.0, 0.4, 0.6, 0.8},
        {"from only runs to the layer's value", 1.0, {}, {}, 1.0, 0.75},
        {"to only runs from the layer's value", {}, 0.0, {}, 0.5, 0.25},
        {"by only adds to the layer's value", {}, {}, 0.5, 0.5, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto animation = BasicAnimation::withKeyPath("opacity");
        animation->setFromValue(c.from);
        animation->setToValue(c.to);
        animation->setByValue(c.by);
        animation->setDuration(1.0);
        layer->addAnimation(animation, "fade");
        EXPECT_NEAR(opacityNow(), c.atStart, 1e-6);
        // The duration is one second, so this is the exact midpoint. The expected values are plain
        // averages of the two ends, which holds because an animation with no timing function set
        // runs linearly.
        advance(0.5);
        EXPECT_NEAR(opacityNow(), c.atHalf, 1e-6);
        EXPECT_DOUBLE_EQ(layer->opacity(), 0.5) << "the model value is untouched";
        // Brings the total to 1.1 s, past the 1.0 s end, so the animation is removed. That also
        // frees the key "fade" and puts the layer back at 0.5 for the next case.
        advance(0.6);
        EXPECT_DOUBLE_EQ(opacityNow(), 0.5) << "removed on completion";
        EXPECT_FALSE(layer->animationForKey("fade"));
    }
}

// Three endings are compared. On the test's clock, "replaced" starts at 0 and loses its key at
// 0.1, "removed" starts at 0.1 and is taken away at 0.2, and "natural" runs from 0.1 to its end at
// 0.4. The last advance reaches 0.5, so "natural" has finished by itself while the other two were
// cut off before their one second was up.
TEST_F(UILayerAnimation, DelegateHearsStartThenStopFinishedOrCutOff) {
    auto natural = std::make_shared<AnimationRecorder>();
    auto replaced = std::make_shared<AnimationRecorder>();
    auto removed = std::make_shared<AnimationRecorder>();
    // Sets only the from-value, so the run goes from 0 to the layer's own opacity. The values do
    // not matter here, only the events that each recorder collects.
    auto make = [](const std::shared_ptr<AnimationRecorder>& delegate, double duration) {
        auto a = BasicAnimation::withKeyPath("opacity");
        a->setFromValue(0.0);
        a->setDuration(duration);
        a->setDelegate(delegate);
        return a;
    };
    layer->addAnimation(make(replaced, 1.0), "k");
    advance(0.1);
    layer->addAnimation(make(natural, 0.3), "k");  // takes the key over
    auto other = std::make_shared<ui::Layer>();
    other->addAnimation(make(removed, 1.0), "gone");
    advance(0.1);
    other->removeAnimationForKey("gone");
    EXPECT_EQ(removed->events, std::vector<std::string>({"start"})) << "the cut-off is told on a later pass";
    // Zero seconds still runs a pass, which delivers the waiting stop event without moving any
    // animation on.
    advance(0);
    advance(0.3);

    EXPECT_EQ(replaced->events, std::vector<std::string>({"start", "stop cut off"}));
    EXPECT_EQ(natural->events, std::vector<std::string>({"start", "stop finished"}));
    EXPECT_EQ(removed->events, std::vector<std::string>({"start", "stop cut off"}));
}

// The inner scope holds the sole reference the test has to the layer, so leaving it lets the layer
// go while its animation is still running. The recorder is declared outside to outlive it. The
// short advance inside the scope lets "start" be delivered first, and the zero advance afterwards
// delivers the stop.
TEST_F(UILayerAnimation, AnimationOfAFreedLayerStopsCutOff) {
    auto delegate = std::make_shared<AnimationRecorder>();
    {
        auto shortLived = std::make_shared<ui::Layer>();
        auto a = BasicAnimation::withKeyPath("opacity");
        a->setDelegate(delegate);
        shortLived->addAnimation(a, "k");
        advance(0.01);
    }
    advance(0);
    EXPECT_EQ(delegate->events, std::vector<std::string>({"start", "stop cut off"}));
}

// Each animation begins 0.5 s after it is added and lasts 0.2 s, so it is active from 0.5 to 0.7.
// The readings at 0.25 and 0.85 lie on either side of that span. Backwards fill shows the
// from-value 0.0 early, forwards fill shows the to-value 1.0 late, and without the matching fill
// the layer's 0.5 shows.
TEST_F(UILayerAnimation, FillModesHoldValuesOutsideTheActiveTime) {
    struct Case {
        FillMode fill;
        bool removedOnCompletion;
        double beforeBegin, afterEnd;
    };
    const Case cases[] = {
        {FillMode::Removed, true, 0.5, 0.5},
        {FillMode::Backwards, true, 0.0, 0.5},
        {FillMode::Forwards, false, 0.5, 1.0},
        {FillMode::Both, false, 0.0, 1.0},
        // Forwards fill is lost when the animation goes at its end.
        {FillMode::Forwards, true, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        auto a = BasicAnimation::withKeyPath("opacity");
        a->setFromValue(0.0);
        a->setToValue(1.0);
        a->setDuration(0.2);
        // For an animation added straight to a layer the begin time is on the media clock, so the
        // delay is added to the current time. It must be computed anew in each pass, as the clock
        // has moved on.
        a->setBeginTime(ui::currentMediaTime() + 0.5);
        a->setFillMode(c.fill);
        a->setRemovedOnCompletion(c.removedOnCompletion);
        layer->addAnimation(a, "k");
        advance(0.25);
        EXPECT_NEAR(opacityNow(), c.beforeBegin, 1e-6) << static_cast<int>(c.fill);
        advance(0.6);
        EXPECT_NEAR(opacityNow(), c.afterEnd, 1e-6) << static_cast<int>(c.fill);
        // The cases that are not removed on completion would otherwise stay on the layer and keep
        // supplying their held value.
        layer->removeAllAnimations();
    }
}

TEST_F(UILayerAnimation, GroupPresentationValuesAtChosenTimes) {
    // A flash: a member that starts 0.3 s into a 0.6 s group, filling backwards from white to the
    // layer's own clear background.
    layer->setBackgroundColor(gfx::Color::clearColor());
    auto member = BasicAnimation::withKeyPath("backgroundColor");
    member->setFromValue(gfx::Color::whiteColor());
    // Inside a group the begin time counts from the group's start, so no media time is added here.
    member->setBeginTime(0.3);
    member->setDuration(0.3);
    member->setFillMode(FillMode::Backwards);
    auto scale = BasicAnimation::withKeyPath("transform.scale");
    // Grows from 0 to 2 over 0.4 s, or 5 per second: 0.5 at 0.1 s and 1.0 at 0.2 s. It has no fill
    // mode set, so after 0.4 s the layer's own scale of 1 shows although the group is still
    // running.
    scale->setFromValue(0.0);
    scale->setToValue(2.0);
    scale->setDuration(0.4);
    auto group = ui::AnimationGroup::make();
    group->setAnimations({member, scale});
    group->setDuration(0.6);
    auto delegate = std::make_shared<AnimationRecorder>();
    group->setDelegate(delegate);
    layer->addAnimation(group, "flash");

    struct Sample {
        double at;
        double alpha;  // of the background
        double scale;
    };
    // The times count from the start of the group. At 0.45 the member is (0.45 - 0.3) / 0.3 =
    // half-way, so alpha is 0.5. At 0.55 it is 5/6 through, which leaves 1/6.
    const Sample samples[] = {
        {0.1, 1.0, 0.5},                           // the member has not begun: its from-value shows
        {0.2, 1.0, 1.0},        {0.45, 0.5, 1.0},  // half-way through the member; the scale ended at 0.4
        {0.55, 1.0 / 6.0, 1.0}, {0.7, 0.0, 1.0},   // the group is over and gone
    };
    double t = 0;
    for (const Sample& s : samples) {
        // The samples are absolute while advance takes a step, so t remembers how far the clock
        // has come. The samples must therefore stay in rising order.
        advance(s.at - t);
        t = s.at;
        ui::LayerState p = layer->presentationState();
        // The colour is optional and is dereferenced below, so the test must stop here when there
        // is none.
        ASSERT_TRUE(p.backgroundColor);
        EXPECT_NEAR(p.backgroundColor->alpha, s.alpha, 1e-6) << "at " << s.at;
        EXPECT_NEAR(ui::decompose(p.transform.affine()).scaleX, s.at < 0.6 ? s.scale : 1.0, 1e-6) << "at " << s.at;
    }
    // The group reports one start and one stop for the whole set, however many members it has.
    EXPECT_EQ(delegate->events, std::vector<std::string>({"start", "stop finished"}));
    EXPECT_TRUE(layer->backgroundColor()->isClear()) << "the model kept its value";
}

TEST_F(UILayerAnimation, KeyframesFollowKeyTimesAndSegmentTimingFunctions) {
    auto jump = ui::KeyframeAnimation::withKeyPath("transform");
    ui::Transform3D t = ui::Transform3D::identity();
    jump->setValues({t.scaled(0.1, 0.1, 1), t.scaled(1.2, 1.2, 1), t.scaled(1, 1, 1)});
    // Key times are fractions of the duration. With 0.6 s they fall at 0, 0.24 and 0.6 s, so the
    // first segment lasts 0.24 s and the second 0.36 s.
    jump->setKeyTimes({0, 0.4, 1});
    // Three values make two segments, and each segment takes one timing function, in order.
    jump->setTimingFunctions({ui::MediaTimingFunction::named(ui::TimingFunctionEaseIn),
                              ui::MediaTimingFunction::named(ui::TimingFunctionEaseOut)});
    jump->setDuration(0.6);
    layer->addAnimation(jump, "show");
    // With pure scaling and no rotation, m11 is the horizontal scale itself.
    auto scaleNow = [&] { return layer->presentationState().transform.m11; };
    EXPECT_NEAR(scaleNow(), 0.1, 1e-6);
    advance(0.12);  // half-way through the first segment; easing in lags behind linear
    EXPECT_LT(scaleNow(), 0.1 + (1.2 - 0.1) / 2);
    EXPECT_GT(scaleNow(), 0.1);
    advance(0.12);  // the second key time
    EXPECT_NEAR(scaleNow(), 1.2, 1e-6);
    // The clock is now at 0.42 s, which is 0.18 of 0.36 s or half the second segment. Linear
    // motion would show 1.1 there, and easing out must already be below that.
    advance(0.18);  // easing out runs ahead of linear on the way back
    EXPECT_LT(scaleNow(), 1.2 - (1.2 - 1.0) / 2);
    advance(0.2);
    EXPECT_NEAR(scaleNow(), 1.0, 1e-6);
}

// Averaging the matrix entries of 0 and 90 degrees would give columns of length about 0.71, so the
// picture would shrink half-way. Interpolating the decomposed parts gives 45 degrees at full size
// instead.
TEST_F(UILayerAnimation, TransformsTurnRatherThanShrinkWhenInterpolated) {
    auto from = ui::Transform3D::identity();
    auto to = ui::Transform3D::makeRotation(std::numbers::pi / 2, 0, 0, 1);
    ui::Transform3D mid = ui::interpolate(from, to, 0.5);
    ui::AffineParts parts = ui::decompose(mid.affine());
    EXPECT_NEAR(parts.rotation, std::numbers::pi / 4, 1e-6);
    EXPECT_NEAR(parts.scaleX, 1, 1e-6);
    EXPECT_NEAR(parts.scaleY, 1, 1e-6);
    // Across the ±π seam the shorter way is taken.
    auto a = ui::Transform3D::makeRotation(3 * std::numbers::pi / 4 + 0.1, 0, 0, 1);
    // The two angles are about 141 and -141 degrees. Their plain mean is 0, the long way round,
    // while the shorter way of about 79 degrees passes through 180. The midpoint may come out as
    // plus or minus π, hence the absolute value.
    auto b = ui::Transform3D::makeRotation(-3 * std::numbers::pi / 4 - 0.1, 0, 0, 1);
    EXPECT_NEAR(std::fabs(ui::decompose(ui::interpolate(a, b, 0.5).affine()).rotation), std::numbers::pi, 1e-6);
    // Decomposing and recomposing gives the transform back, mirrored ones included.
    for (gfx::AffineTransform m :
         {gfx::AffineTransform{2, 0.5, -0.3, 1.5, 4, 5}, gfx::AffineTransform{-1, 0, 0, 1, 0, 0}}) {
        // The second matrix flips x and so has a negative determinant, which rotation and positive
        // scales alone cannot rebuild. Comparing the recomposed entries leaves open how the parts
        // carry the flip.
        gfx::AffineTransform r = ui::recompose(ui::decompose(m));
        EXPECT_NEAR(r.a, m.a, 1e-6);
        EXPECT_NEAR(r.b, m.b, 1e-6);
        EXPECT_NEAR(r.c, m.c, 1e-6);
        EXPECT_NEAR(r.d, m.d, 1e-6);
    }
}

// The curves are plain functions of a fraction from 0 to 1, so no fixture, layer or clock is
// needed.
TEST(UIMediaTimingFunction, CurvesMeetTheirEndsAndBendTheRightWay) {
    for (auto name : {ui::TimingFunctionLinear, ui::TimingFunctionEaseIn, ui::TimingFunctionEaseOut,
                      ui::TimingFunctionEaseInEaseOut, ui::TimingFunctionDefault}) {
        auto f = ui::MediaTimingFunction::named(name);
        EXPECT_DOUBLE_EQ(f.evaluate(0), 0);
        EXPECT_DOUBLE_EQ(f.evaluate(1), 1);
        // Compares each point with the one 0.05 before it, so a curve may level off but not turn
        // back.
        for (double x = 0.1; x < 1; x += 0.1) EXPECT_LE(f.evaluate(x - 0.05), f.evaluate(x)) << name;
    }
    EXPECT_NEAR(ui::MediaTimingFunction::named(ui::TimingFunctionLinear).evaluate(0.3), 0.3, 1e-6);
    EXPECT_LT(ui::MediaTimingFunction::named(ui::TimingFunctionEaseIn).evaluate(0.5), 0.5);
    EXPECT_GT(ui::MediaTimingFunction::named(ui::TimingFunctionEaseOut).evaluate(0.5), 0.5);
    // This curve is symmetric about its centre, so it meets the linear one at one half.
    EXPECT_NEAR(ui::MediaTimingFunction::named(ui::TimingFunctionEaseInEaseOut).evaluate(0.5), 0.5, 1e-6);
}

TEST_F(UILayerAnimation, AddedAnimationIsACopyWithItsBeginTime) {
    auto a = BasicAnimation::withKeyPath("opacity");
    a->setValueForKey("animationName", "fade");
    layer->addAnimation(a, "k");
    a->setDuration(10);  // later changes do not reach the running copy
    auto running = layer->animationForKey("k");
    ASSERT_TRUE(running);
    EXPECT_NE(running, a);
    EXPECT_EQ(running->valueForKey("animationName"), "fade");
    // The duration was never set before the copy was made, so it reads back as 0. It still plays
    // for DefaultDuration, as the last step shows: after that long the layer has no animations
    // left.
    EXPECT_DOUBLE_EQ(running->duration(), 0);
    // No begin time was set, so adding the animation filled in the current one. The values can be
    // compared directly because the clock stands still until advance is called.
    EXPECT_DOUBLE_EQ(running->beginTime(), ui::currentMediaTime());
    EXPECT_TRUE(running->valueForKey("missing").is_null());
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string>({"k"}));
    advance(ui::Animation::DefaultDuration);
    EXPECT_FALSE(layer->hasAnimations());
}

}  // namespace
