#pragma once
// Gesture recognisers: attached to a view, they see the touches that begin in it or its subviews
// before the views do. Discrete ones (tap, swipe) go from possible to recognised; continuous ones
// (long press, pan) from began through changed to ended. Recognising cancels the touches in the
// views (unless cancelsTouchesInView is off) and makes the other recognisers of those touches fail,
// unless a delegate lets them recognise together. Each state change that matters sends the
// actions of the targets. Timers run on the main run loop.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/Event.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class View;
class GestureRecognizer;

enum class GestureRecognizerState { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5 };
inline constexpr GestureRecognizerState GestureRecognizerStateRecognized = GestureRecognizerState::Ended;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
        (void)recognizer;
        return true;
    }
    // Asked for each touch before the recogniser is given it.
    virtual bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) {
        (void)recognizer;
        (void)touch;
        return true;
    }
    virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer& recognizer,
                                                                    GestureRecognizer& other) {
        (void)recognizer;
        (void)other;
        return false;
    }
};

class GestureRecognizer : public base::Object {
public:
    using Action = std::function<void(GestureRecognizer& recognizer)>;

    ~GestureRecognizer() override;

    // The target is held weakly: its action runs while it exists. A missing target always runs.
    void addTarget(const base::ObjectPtr& target, Action action);
    template <typename T, typename R>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(R& recognizer)) {
        std::weak_ptr<T> weak = target;
        addTarget(target, [weak, method](GestureRecognizer& r) {
            if (auto strong = weak.lock()) ((*strong).*method)(static_cast<R&>(r));
        });
    }
    // Removes every action of the target (none: of all targets).
    void removeTarget(const base::Object* target);

    GestureRecognizerState state() const { return state_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    // Turning a recogniser off cancels what it is recognising.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
    // Kept for the apps that set it; views always get their touches as they begin. Ended touches
    // reach the recognisers first, so a recognition at the end cancels them in the view instead.
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool on) { delaysTouchesBegan_ = on; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool on) { delaysTouchesEnded_ = on; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Where the gesture is: the centre of its touches (the last one when none is down).
    virtual gfx::Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return touches_.size(); }
    gfx::Point locationOfTouch(size_t index, const View* view) const;

    // ---- event system ----
    void attachToView(const std::shared_ptr<View>& view);
    void detachFromView();
    // Whether the touch may be given to it (enabled, the delegate agrees, not over-full).
    bool acceptsTouch(const Touch& touch);
    void handleTouches(const TouchSet& touches, const Event& event, TouchPhase phase);
    // The touches it was given that are still down.
    const TouchSet& touches() const { return touches_; }
    // Back to possible once a gesture is over (ended, failed or cancelled) and its touches are up.
    void resetIfFinished();
    bool canRecognizeSimultaneouslyWith(GestureRecognizer& other);

protected:
    GestureRecognizer() = default;

    virtual void touchesBegan(const TouchSet& touches, const Event& event) {
        (void)touches;
        (void)event;
    }
    virtual void touchesMoved(const TouchSet& touches, const Event& event) {
        (void)touches;
        (void)event;
    }
    virtual void touchesEnded(const TouchSet& touches, const Event& event) {
        (void)touches;
        (void)event;
    }
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Back to the start of a gesture.
    virtual void reset() {}
    // The largest number of touches it takes at once.
    virtual size_t maximumTouches() const { return 1000; }

    // Changes the state: beginning is checked with the delegate and the view (refused: failed),
    // recognition makes rivals fail and cancels the touches in the views, and began, changed,
    // ended and cancelled send the actions.
    void setState(GestureRecognizerState state);
    // A one-shot timer on the main run loop that holds the recogniser weakly.
    std::shared_ptr<base::Timer> scheduleTimer(double interval, std::function<void(GestureRecognizer&)> fire);
    gfx::Point lastLocationInWindow() const { return lastLocation_; }

private:
    struct Target {
        std::weak_ptr<base::Object> target;
        bool hasTarget = false;
        Action action;
    };
    void sendActions();
    bool shouldBegin();
    void preventRivals();

    std::vector<Target> targets_;
    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    std::weak_ptr<View> view_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool delaysTouchesEnded_ = true;
    TouchSet touches_;
    gfx::Point lastLocation_;
    // Weak: a recogniser on a window must not keep that window alive.
    std::weak_ptr<Window> lastWindow_;
};

// Taps: the required number of touches down and up, the required number of times, each within
// the allowed movement (10 points) and 0.35 s of the previous tap.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double MaximumTapInterval = 0.35;
    static constexpr double AllowableMovement = 10;

    unsigned numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(unsigned n) { tapsRequired_ = n == 0 ? 1 : n; }
    unsigned numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(unsigned n) { touchesRequired_ = n == 0 ? 1 : n; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;
    size_t maximumTouches() const override { return touchesRequired_; }

private:
    unsigned tapsRequired_ = 1;
    unsigned touchesRequired_ = 1;
    unsigned taps_ = 0;
    size_t touchesSeen_ = 0;
    gfx::Point start_;
    std::shared_ptr<base::Timer> timer_;
};

// A press held in place: begins after the minimum duration (0.5 s) unless the touch moved more
// than the allowed movement (10 points) first; then changes with each move and ends on release.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double d) { minimumPressDuration_ = d; }
    double allowableMovement() const { return allowableMovement_; }
    void setAllowableMovement(double m) { allowableMovement_ = m; }
    unsigned numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(unsigned n) { touchesRequired_ = n == 0 ? 1 : n; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;
    size_t maximumTouches() const override { return touchesRequired_; }

private:
    double minimumPressDuration_ = 0.5;
    double allowableMovement_ = 10;
    unsigned touchesRequired_ = 1;
    gfx::Point start_;
    std::shared_ptr<base::Timer> timer_;
};

enum SwipeGestureRecognizerDirection : unsigned {
    SwipeGestureRecognizerDirectionRight = 1u << 0,
    SwipeGestureRecognizerDirectionLeft = 1u << 1,
    SwipeGestureRecognizerDirectionUp = 1u << 2,
    SwipeGestureRecognizerDirectionDown = 1u << 3,
};

// A quick stroke in one of the allowed directions: recognised once the touches have travelled
// the minimum distance (50 points) along it, within 0.5 s of touching down and straying sideways
// by less than half the distance travelled.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double MinimumDistance = 50;
    static constexpr double MaximumDuration = 0.5;

    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    unsigned numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(unsigned n) { touchesRequired_ = n == 0 ? 1 : n; }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;
    size_t maximumTouches() const override { return touchesRequired_; }

private:
    void check(const Event& event);
    unsigned direction_ = SwipeGestureRecognizerDirectionRight;
    unsigned touchesRequired_ = 1;
    gfx::Point start_;
    double startTime_ = 0;
    bool started_ = false;
};

// Dragging: begins once the touches (between the minimum and maximum number) have moved 10
// points, changes with each move, ends when they lift. Translation and velocity are in the
// coordinates of a view.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double Hysteresis = 10;

    unsigned minimumNumberOfTouches() const { return minimumTouches_; }
    void setMinimumNumberOfTouches(unsigned n) { minimumTouches_ = n == 0 ? 1 : n; }
    unsigned maximumNumberOfTouches() const { return maximumTouches_; }
    void setMaximumNumberOfTouches(unsigned n) { maximumTouches_ = n; }

    gfx::Point translationInView(const View* view) const;
    void setTranslation(gfx::Point translation, const View* view);
    // Points per second, from the last move.
    gfx::Point velocityInView(const View* view) const;

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void reset() override;
    // While the pan has not begun it takes one finger over its maximum, so that the extra finger
    // fails it rather than being left out of a pan that then begins without it.
    size_t maximumTouches() const override {
        size_t limit = touchLimit();
        return limit < 1000 && state() == GestureRecognizerState::Possible ? limit + 1 : limit;
    }

private:
    gfx::Point centroidInWindow() const;
    size_t touchLimit() const { return maximumTouches_ == 0 ? 1000 : maximumTouches_; }
    unsigned minimumTouches_ = 1;
    unsigned maximumTouches_ = 1000;
    gfx::Point origin_;    // in the window, where the translation counts from
    gfx::Point previous_;  // the centroid at the previous move
    double previousTime_ = 0;
    gfx::Point velocity_;  // window points per second
    bool tracking_ = false;
};

}  // namespace ui
