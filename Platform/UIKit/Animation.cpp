/*
 * Works out what a layer animation shows at a given moment. Animation::apply takes the seconds
 * since the animation's begin, decides from the fill mode whether anything shows, bends the
 * elapsed fraction through the timing function and hands it to the subclass's applyAt, which
 * writes into the LayerState passed in. A group feeds its members back through apply on its own
 * time line, so groups can nest. Nothing is scheduled here: the caller supplies the time, and the
 * order of calls on one state decides what builds on what.
 */
#include "Platform/UIKit/Animation.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Format.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Kept per thread, so a FrameMoment held on one thread leaves media time running on the others.
thread_local bool tFrozen = false;
thread_local double tFrozenAt = 0;
}  // namespace

double currentMediaTime() { return tFrozen ? tFrozenAt : base::Clock::now(); }

// The first one on a thread finds time running, stops it and is the one to release it. Nested ones
// must be destroyed before it, or time would run again while they are still held.
FrameMoment::FrameMoment() : outermost_(!tFrozen) {
    if (!outermost_) return;
    tFrozenAt = base::Clock::now();
    tFrozen = true;
}

FrameMoment::~FrameMoment() {
    if (outermost_) tFrozen = false;
}

// ---- timing functions ----

MediaTimingFunction MediaTimingFunction::named(std::string_view name) {
    if (name == TimingFunctionEaseIn) return {0.42, 0, 1, 1};
    if (name == TimingFunctionEaseOut) return {0, 0, 0.58, 1};
    if (name == TimingFunctionEaseInEaseOut) return {0.42, 0, 0.58, 1};
    if (name == TimingFunctionDefault) return {0.25, 0.1, 0.25, 1};
    // With control points (0, 0) and (1, 1) both coordinates follow the same polynomial, so the
    // output equals the input.
    return {0, 0, 1, 1};
}

// Clamping the x coordinates keeps x from turning back as t grows, so evaluate finds a single
// answer for an x. The y coordinates stay free, which lets a curve overshoot 0 or 1.
MediaTimingFunction::MediaTimingFunction(double c1x, double c1y, double c2x, double c2y)
    : c1x_(std::clamp(c1x, 0.0, 1.0)), c1y_(c1y), c2x_(std::clamp(c2x, 0.0, 1.0)), c2y_(c2y) {}

// Solves x(t) = x for the curve parameter t, then returns y(t). For ease-in, t = 0.5 gives x =
// 0.1575 + 0.375 + 0.125 = 0.6575 and y = 0.5, so evaluate(0.6575) is about 0.5.
double MediaTimingFunction::evaluate(double x) const {
    // Written as a negation so that NaN also gives 0.
    if (!(x > 0)) return 0;
    if (x >= 1) return 1;
    auto bezier = [](double p1, double p2, double t) {
        double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    auto slope = [](double p1, double p2, double t) {
        double u = 1 - t;
        return 3 * u * u * p1 + 6 * u * t * (p2 - p1) + 3 * t * t * (1 - p2);
    };
    // Newton's method from x itself, falling back to bisection where the curve is flat.
    double t = x;
    for (int i = 0; i < 8; ++i) {
        double error = bezier(c1x_, c2x_, t) - x;
        if (std::fabs(error) < 1e-9) return bezier(c1y_, c2y_, t);
        double d = slope(c1x_, c2x_, t);
        if (std::fabs(d) < 1e-9) break;
        t -= error / d;
        if (t < 0 || t > 1) break;
    }
    double lo = 0;
    double hi = 1;
    t = x;
    // Also reached when eight Newton steps were not enough. It relies on x(t) rising: too small a
    // value means the answer lies above t.
    for (int i = 0; i < 60; ++i) {
        double value = bezier(c1x_, c2x_, t);
        if (std::fabs(value - x) < 1e-10) break;
        if (value < x) {
            lo = t;
        } else {
            hi = t;
        }
        t = (lo + hi) / 2;
    }
    return bezier(c1y_, c2y_, t);
}

// ---- animation ----

Animation::Animation(const Animation& other)
    : base::Object(),
      beginTime_(other.beginTime_),
      duration_(other.duration_),
      timing_(other.timing_),
      fillMode_(other.fillMode_),
      removedOnCompletion_(other.removedOnCompletion_),
      delegate_(other.delegate_),
      values_(other.values_) {}

void Animation::setValueForKey(const std::string& key, base::Value value) { values_[key] = std::move(value); }

// A missing key yields a shared static null, so the lookup adds nothing to the stored values and
// can still return a reference.
const base::Value& Animation::valueForKey(const std::string& key) const {
    static const base::Value null;
    auto it = values_.find(key);
    return it == values_.end() ? null : *it;
}

// The active time is half open: at localTime == d the animation is already over. Without a
// matching fill mode the state is left as it was. An unset duration gives d = 0.25, so 0.1 s in is
// fraction 0.4.
void Animation::apply(LayerState& state, double localTime) const {
    double d = effectiveDuration();
    if (localTime < 0) {
        if (fillMode_ == FillMode::Backwards || fillMode_ == FillMode::Both) applyAt(state, timed(0), 0);
        return;
    }
    if (localTime >= d) {
        if (fillMode_ == FillMode::Forwards || fillMode_ == FillMode::Both) applyAt(state, timed(1), d);
        return;
    }
    applyAt(state, timed(localTime / d), localTime);
}

// ---- basic ----

std::shared_ptr<BasicAnimation> BasicAnimation::withKeyPath(std::string keyPath) {
    return std::make_shared<BasicAnimation>(Private{}, std::move(keyPath));
}

// Uses new because the copy constructor is private and make_shared could not reach it.
AnimationPtr BasicAnimation::copy() const { return std::shared_ptr<BasicAnimation>(new BasicAnimation(*this)); }

void BasicAnimation::applyAt(LayerState& state, double fraction, double) const {
    // The layer's own value is read from the state as it stands now, so it includes what earlier
    // animations wrote.
    AnimationValue own = valueForKeyPath(state, keyPath());
    if (!hasValue(own)) return;
    AnimationValue start;
    AnimationValue end;
    bool f = hasValue(from_);
    bool t = hasValue(to_);
    bool b = hasValue(by_);
    // The order of the tests matters: with from and to both set, by is ignored. To 20 with by 5
    // runs from 15 to 20.
    if (f && t) {
        start = from_;
        end = to_;
    } else if (f && b) {
        start = from_;
        end = add(from_, by_);
    } else if (t && b) {
        start = subtract(to_, by_);
        end = to_;
    } else if (f) {
        start = from_;
        end = own;
    } else if (t) {
        start = own;
        end = to_;
    } else if (b) {
        start = own;
        end = add(own, by_);
    } else {
        return;
    }
    setValueForKeyPath(state, keyPath(), interpolate(start, end, fraction));
}

std::string BasicAnimation::description() const {
    return base::format("<BasicAnimation %s from %s to %s>", keyPath(), ui::describe(from_), ui::describe(to_));
}

// ---- key frames ----

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::withKeyPath(std::string keyPath) {
    return std::make_shared<KeyframeAnimation>(Private{}, std::move(keyPath));
}

AnimationPtr KeyframeAnimation::copy() const {
    return std::shared_ptr<KeyframeAnimation>(new KeyframeAnimation(*this));
}

void KeyframeAnimation::applyAt(LayerState& state, double fraction, double) const {
    size_t n = values_.size();
    if (n == 0) return;
    if (n == 1) {
        setValueForKeyPath(state, keyPath(), values_[0]);
        return;
    }
    std::vector<double> times = keyTimes_;
    if (times.size() != n) {
        times.resize(n);
        // Five values get times 0, 0.25, 0.5, 0.75 and 1. At least two values remain here, so the
        // divisor is not 0.
        for (size_t i = 0; i < n; ++i) times[i] = static_cast<double>(i) / static_cast<double>(n - 1);
    }
    if (fraction <= times.front()) {
        setValueForKeyPath(state, keyPath(), values_.front());
        return;
    }
    if (fraction >= times.back()) {
        setValueForKeyPath(state, keyPath(), values_.back());
        return;
    }
    // Stops at n - 2 at the latest, so i + 1 stays a valid index. With times 0, 0.5 and 1,
    // fraction 0.5 already belongs to the second segment.
    size_t i = 0;
    while (i + 2 < n && fraction >= times[i + 1]) ++i;
    if (mode_ == CalculationMode::Discrete) {
        setValueForKeyPath(state, keyPath(), values_[i]);
        return;
    }
    double span = times[i + 1] - times[i];
    double local = span > 0 ? (fraction - times[i]) / span : 1.0;
    // This comes on top of the animation's own timing function, already applied to the fraction.
    // Segments beyond the end of the list run linearly.
    if (i < timingFunctions_.size()) local = timingFunctions_[i].evaluate(local);
    setValueForKeyPath(state, keyPath(), interpolate(values_[i], values_[i + 1], local));
}

std::string KeyframeAnimation::description() const {
    return base::format("<KeyframeAnimation %s, %lu values>", keyPath(), static_cast<unsigned long>(values_.size()));
}

// ---- groups ----

std::shared_ptr<AnimationGroup> AnimationGroup::make() { return std::make_shared<AnimationGroup>(Private{}); }

// Members are copied too, so changing the originals later does not reach this group; null members
// are dropped.
AnimationGroup::AnimationGroup(const AnimationGroup& other) : Animation(other) {
    for (const auto& member : other.animations_) {
        if (member) animations_.push_back(member->copy());
    }
}

AnimationPtr AnimationGroup::copy() const { return std::shared_ptr<AnimationGroup>(new AnimationGroup(*this)); }

void AnimationGroup::applyAt(LayerState& state, double fraction, double) const {
    // The group's timing function warps the members' shared time line.
    double groupTime = fraction * effectiveDuration();
    // Members run in order on one state, so a later one builds on an earlier one's result. Halfway
    // through a 2 s group, a member beginning at 0.5 gets local time 0.5.
    for (const auto& member : animations_) {
        if (member) member->apply(state, groupTime - member->beginTime());
    }
}

std::string AnimationGroup::description() const {
    return base::format("<AnimationGroup %lu animations>", static_cast<unsigned long>(animations_.size()));
}

}  // namespace ui
