#pragma once
// Layer animations on the run loop's clock: basic (from/to/by), key-frame and group animations,
// with begin times, durations, timing functions, fill modes and a delegate told when an
// animation starts and stops (finished, or cut off by removal or by another animation under the
// same key). Media time is Clock::now(), so a virtual clock drives them in tests.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UIKit/LayerState.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// The time animations are measured in (seconds on the clock's steady timeline).
double currentMediaTime();

// While one is held on a thread, media time there stands at the moment it was made: a frame shows
// every layer as of one instant however long drawing it takes, and the areas worked out for it
// are where its layers are drawn. One made while another is held changes nothing.
class FrameMoment {
public:
    FrameMoment();
    ~FrameMoment();
    FrameMoment(const FrameMoment&) = delete;
    FrameMoment& operator=(const FrameMoment&) = delete;

private:
    bool outermost_;
};

class Animation;
using AnimationPtr = std::shared_ptr<Animation>;

// A cubic Bézier from (0, 0) to (1, 1) through two control points, mapping the fraction of time
// elapsed to the fraction of the change applied.
class MediaTimingFunction {
public:
    // "linear", "easeIn", "easeOut", "easeInEaseOut" and "default"; an unknown name is linear.
    static MediaTimingFunction named(std::string_view name);
    MediaTimingFunction(double c1x, double c1y, double c2x, double c2y);
    MediaTimingFunction() : MediaTimingFunction(0, 0, 1, 1) {}

    double evaluate(double t) const;
    friend bool operator==(const MediaTimingFunction&, const MediaTimingFunction&) = default;

private:
    double c1x_, c1y_, c2x_, c2y_;
};

inline constexpr std::string_view TimingFunctionLinear = "linear";
inline constexpr std::string_view TimingFunctionEaseIn = "easeIn";
inline constexpr std::string_view TimingFunctionEaseOut = "easeOut";
inline constexpr std::string_view TimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr std::string_view TimingFunctionDefault = "default";

// What an animation shows outside its active time: before its begin (backwards), after its end
// (forwards, when it is not removed on completion).
enum class FillMode { Removed, Forwards, Backwards, Both };

// Told of an animation's start and stop; the animation holds its delegate strongly until it has
// stopped. Both methods are optional.
class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation& animation) { (void)animation; }
    virtual void animationDidStop(Animation& animation, bool finished) {
        (void)animation;
        (void)finished;
    }
};

class Animation : public base::Object {
public:
    // The duration a duration of 0 stands for.
    static constexpr double DefaultDuration = 0.25;

    ~Animation() override = default;

    // 0 starts at the moment the animation is added; otherwise the media time it starts at (in a
    // group: seconds after the group's start).
    double beginTime() const { return beginTime_; }
    void setBeginTime(double t) { beginTime_ = t; }
    double duration() const { return duration_; }
    void setDuration(double d) { duration_ = d; }
    double effectiveDuration() const { return duration_ > 0 ? duration_ : DefaultDuration; }
    const std::optional<MediaTimingFunction>& timingFunction() const { return timing_; }
    void setTimingFunction(std::optional<MediaTimingFunction> f) { timing_ = std::move(f); }
    FillMode fillMode() const { return fillMode_; }
    void setFillMode(FillMode mode) { fillMode_ = mode; }
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }
    const std::shared_ptr<AnimationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<AnimationDelegate> delegate) { delegate_ = std::move(delegate); }

    // Arbitrary values carried with the animation ("animationName" and the like).
    void setValueForKey(const std::string& key, base::Value value);
    // Null when missing.
    const base::Value& valueForKey(const std::string& key) const;

    // A copy (the layer keeps a copy of what is added to it).
    virtual AnimationPtr copy() const = 0;
    // Applies the animation at `localTime` seconds after its begin to the presentation `state`
    // (already holding the model values and the animations added before this one).
    void apply(LayerState& state, double localTime) const;

protected:
    Animation() = default;
    Animation(const Animation& other);
    // Applies the animation's effect at a fraction of its duration (after the timing function,
    // 0..1 for the active time); `localTime` is in the animation's own seconds.
    virtual void applyAt(LayerState& state, double fraction, double localTime) const = 0;
    double timed(double fraction) const { return timing_ ? timing_->evaluate(fraction) : fraction; }

private:
    double beginTime_ = 0;
    double duration_ = 0;
    std::optional<MediaTimingFunction> timing_;
    FillMode fillMode_ = FillMode::Removed;
    bool removedOnCompletion_ = true;
    std::shared_ptr<AnimationDelegate> delegate_;
    base::Value values_ = base::Value::object();
};

class PropertyAnimation : public Animation {
public:
    const std::string& keyPath() const { return keyPath_; }
    void setKeyPath(std::string keyPath) { keyPath_ = std::move(keyPath); }

protected:
    explicit PropertyAnimation(std::string keyPath) : keyPath_(std::move(keyPath)) {}
    PropertyAnimation(const PropertyAnimation&) = default;

private:
    std::string keyPath_;
};

// From, to and by values as the platform combines them: from and to; from and from + by; to − by
// and to; from and the layer's own value; the layer's own value and to; the own value and own + by.
class BasicAnimation final : public PropertyAnimation {
    struct Private {
        explicit Private() = default;
    };

public:
    BasicAnimation(Private, std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}
    static std::shared_ptr<BasicAnimation> withKeyPath(std::string keyPath);

    const AnimationValue& fromValue() const { return from_; }
    void setFromValue(AnimationValue v) { from_ = std::move(v); }
    const AnimationValue& toValue() const { return to_; }
    void setToValue(AnimationValue v) { to_ = std::move(v); }
    const AnimationValue& byValue() const { return by_; }
    void setByValue(AnimationValue v) { by_ = std::move(v); }

    AnimationPtr copy() const override;
    std::string description() const override;

protected:
    void applyAt(LayerState& state, double fraction, double localTime) const override;

private:
    BasicAnimation(const BasicAnimation&) = default;
    AnimationValue from_, to_, by_;
};

enum class CalculationMode { Linear, Discrete };

// Values at key times (fractions of the duration, one per value; spread evenly when missing or
// of the wrong count), with one timing function per segment.
class KeyframeAnimation final : public PropertyAnimation {
    struct Private {
        explicit Private() = default;
    };

public:
    KeyframeAnimation(Private, std::string keyPath) : PropertyAnimation(std::move(keyPath)) {}
    static std::shared_ptr<KeyframeAnimation> withKeyPath(std::string keyPath);

    const std::vector<AnimationValue>& values() const { return values_; }
    void setValues(std::vector<AnimationValue> values) { values_ = std::move(values); }
    const std::vector<double>& keyTimes() const { return keyTimes_; }
    void setKeyTimes(std::vector<double> times) { keyTimes_ = std::move(times); }
    const std::vector<MediaTimingFunction>& timingFunctions() const { return timingFunctions_; }
    void setTimingFunctions(std::vector<MediaTimingFunction> functions) { timingFunctions_ = std::move(functions); }
    CalculationMode calculationMode() const { return mode_; }
    void setCalculationMode(CalculationMode mode) { mode_ = mode; }

    AnimationPtr copy() const override;
    std::string description() const override;

protected:
    void applyAt(LayerState& state, double fraction, double localTime) const override;

private:
    KeyframeAnimation(const KeyframeAnimation&) = default;
    std::vector<AnimationValue> values_;
    std::vector<double> keyTimes_;
    std::vector<MediaTimingFunction> timingFunctions_;
    CalculationMode mode_ = CalculationMode::Linear;
};

// Animations run together on the group's time line: each member's begin time counts from the
// group's start, and the group's duration cuts them off.
class AnimationGroup final : public Animation {
    struct Private {
        explicit Private() = default;
    };

public:
    explicit AnimationGroup(Private) {}
    static std::shared_ptr<AnimationGroup> make();

    const std::vector<AnimationPtr>& animations() const { return animations_; }
    void setAnimations(std::vector<AnimationPtr> animations) { animations_ = std::move(animations); }

    AnimationPtr copy() const override;
    std::string description() const override;

protected:
    void applyAt(LayerState& state, double fraction, double localTime) const override;

private:
    AnimationGroup(const AnimationGroup& other);
    std::vector<AnimationPtr> animations_;
};

}  // namespace ui
