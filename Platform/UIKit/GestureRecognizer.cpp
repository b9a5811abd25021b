/*
 * Runs the shared state machine of touch gestures and the tap, long press, swipe and pan built on
 * it. handleTouches keeps the list of touches held and passes each phase to the hooks a subclass
 * overrides; the hooks measure movement, time and touch counts and report through setState. A
 * gesture leaves Possible for Began or Ended only past shouldBegin, and then fails its rivals,
 * cancels its touches in the views and runs the actions. Once over, it ignores further touches
 * until resetIfFinished finds none held and returns it to Possible.
 */
#include "Platform/UIKit/GestureRecognizer.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double distance(gfx::Point a, gfx::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// An empty set gives the zero point, which also keeps the division below from being by zero.
gfx::Point centroid(const TouchSet& touches) {
    if (touches.empty()) return {};
    double x = 0;
    double y = 0;
    for (const auto& t : touches) {
        x += t->locationInWindow().x;
        y += t->locationInWindow().y;
    }
    return {x / static_cast<double>(touches.size()), y / static_cast<double>(touches.size())};
}

// Possible is neither active nor over, so it fails both this test and the next.
bool isActive(GestureRecognizerState s) {
    return s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed;
}

bool isOver(GestureRecognizerState s) {
    return s == GestureRecognizerState::Ended || s == GestureRecognizerState::Cancelled ||
           s == GestureRecognizerState::Failed;
}

}  // namespace

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(const base::ObjectPtr& target, Action action) {
    if (!action) return;
    // The flag tells an action added without a target from one whose target has since died: both
    // lock to null, but only the first still runs.
    targets_.push_back({target, target != nullptr, std::move(action)});
}

void GestureRecognizer::removeTarget(const base::Object* target) {
    // An entry whose target has died locks to null and so does not match a given target; it stays
    // in the list and sendActions passes over it.
    std::erase_if(targets_, [&](const Target& t) { return !target || t.target.lock().get() == target; });
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled) {
        // Cancelling comes before the touches are cleared, so the actions it sends can still read
        // where the gesture is.
        if (isActive(state_)) setState(GestureRecognizerState::Cancelled);
        touches_.clear();
        state_ = GestureRecognizerState::Possible;
        reset();
    }
}

// With no touches held it answers from the place and window that handleTouches remembered. Without
// a window or a view the point stays in window coordinates.
gfx::Point GestureRecognizer::locationInView(const View* view) const {
    gfx::Point inWindow = touches_.empty() ? lastLocation_ : centroid(touches_);
    auto window = touches_.empty() ? lastWindow_.lock() : touches_.front()->window();
    if (!window || !view) return inWindow;
    return window->convertPointToView(inWindow, view);
}

gfx::Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const {
    if (index >= touches_.size()) return {};
    return touches_[index]->locationInView(view);
}

void GestureRecognizer::attachToView(const std::shared_ptr<View>& view) { view_ = view; }

void GestureRecognizer::detachFromView() {
    // The view is let go only after the cancel, so an action can still ask for view().
    if (isActive(state_)) setState(GestureRecognizerState::Cancelled);
    view_.reset();
    touches_.clear();
    state_ = GestureRecognizerState::Possible;
    reset();
}

bool GestureRecognizer::acceptsTouch(const Touch& touch) {
    if (!enabled_ || view_.expired()) return false;
    if (touches_.size() >= maximumTouches()) return false;
    // The delegate is asked last, only about a touch that the recogniser could otherwise take.
    if (auto d = delegate()) return d->shouldReceiveTouch(*this, touch);
    return true;
}

void GestureRecognizer::handleTouches(const TouchSet& touches, const Event& event, TouchPhase phase) {
    // An action run from a hook may drop the last outside reference; this one keeps the object
    // alive until the touch list is updated.
    auto keep = shared_from_this();
    // A gesture that is over sees no more of its touches; they only leave.
    bool deliver = !isOver(state_) && enabled_;
    switch (phase) {
        case TouchPhase::Began: {
            TouchSet added;
            for (const auto& t : touches) {
                // A touch already held is not added again, so subclasses count it once.
                if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) {
                    touches_.push_back(t);
                    added.push_back(t);
                }
            }
            if (!touches_.empty()) lastWindow_ = touches_.front()->window();
            if (deliver && !added.empty()) touchesBegan(added, event);
            break;
        }
        case TouchPhase::Moved:
            if (deliver) touchesMoved(touches, event);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            if (deliver) {
                if (phase == TouchPhase::Ended) {
                    touchesEnded(touches, event);
                } else {
                    touchesCancelled(touches, event);
                }
            }
            if (!touches.empty()) {
                // Taken before the lifted touches leave the list, so they still count: with
                // touches at x 0 and 10, lifting one remembers 5. An action may have emptied the
                // list by disabling the recogniser, and then the incoming touches are used.
                lastLocation_ = centroid(touches_.empty() ? touches : touches_);
                lastWindow_ = touches.front()->window();
            }
            // Removal comes after the hooks, so in touchesEnded touches() still includes the
            // lifting ones. The subclasses rely on this to work out how many remain.
            std::erase_if(touches_, [&](const TouchPtr& t) {
                return std::find(touches.begin(), touches.end(), t) != touches.end();
            });
            break;
        default: break;
    }
}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
    if (isActive(state_)) {
        setState(GestureRecognizerState::Cancelled);
    } else if (state_ == GestureRecognizerState::Possible) {
        setState(GestureRecognizerState::Failed);
    }
}

// Both conditions matter: a finished gesture with a finger still down must stay over, or that
// finger could start it again halfway through.
void GestureRecognizer::resetIfFinished() {
    if (!touches_.empty() || !isOver(state_)) return;
    state_ = GestureRecognizerState::Possible;
    reset();
}

// A yes from either delegate is enough. Each is asked with its own recogniser as the first
// argument.
bool GestureRecognizer::canRecognizeSimultaneouslyWith(GestureRecognizer& other) {
    if (auto d = delegate(); d && d->shouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other)) return true;
    if (auto d = other.delegate(); d && d->shouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this))
        return true;
    return false;
}

bool GestureRecognizer::shouldBegin() {
    auto view = view_.lock();
    if (!view) return false;
    for (const auto& touch : touches_) {
        ViewPtr hit = touch->view();
        // A view that was hit below the recogniser's own view can veto the gesture, as a control
        // inside a larger area may need to.
        if (hit && hit != view && hit->preventsGestureRecognizer(*this)) return false;
        // A rival that is already under way keeps the touch.
        for (const auto& rival : touch->gestureRecognizers()) {
            if (rival.get() != this && isActive(rival->state()) && !canRecognizeSimultaneouslyWith(*rival))
                return false;
        }
    }
    if (auto d = delegate(); d && !d->gestureRecognizerShouldBegin(*this)) return false;
    return view->gestureRecognizerShouldBegin(*this);
}

void GestureRecognizer::preventRivals() {
    for (const auto& touch : touches_) {
        for (const auto& rival : touch->gestureRecognizers()) {
            // Only undecided rivals are failed. One already under way was either allowed alongside
            // by shouldBegin or has kept this gesture from beginning. Failing a rival sends no
            // actions and does not come back here.
            if (rival.get() == this || rival->state() != GestureRecognizerState::Possible) continue;
            if (!canRecognizeSimultaneouslyWith(*rival)) rival->setState(GestureRecognizerState::Failed);
        }
    }
}

void GestureRecognizer::setState(GestureRecognizerState state) {
    auto keep = shared_from_this();
    // A discrete gesture goes straight from Possible to Ended, so that step counts as beginning
    // too and gets the same checks.
    bool beginning = state_ == GestureRecognizerState::Possible &&
                     (state == GestureRecognizerState::Began || state == GestureRecognizerState::Ended);
    if (beginning && !shouldBegin()) {
        state_ = GestureRecognizerState::Failed;
        return;
    }
    // Stored before rivals, views and actions are called, so whatever they read is already the new
    // state.
    state_ = state;
    if (beginning) {
        preventRivals();
        if (cancelsTouchesInView_) {
            double now = base::Clock::now();
            for (const auto& touch : touches_) {
                // The mark is set before the view is told, so gestures recognising together on one
                // touch send its view a single cancel.
                if (touch->isCancelledInView()) continue;
                touch->setCancelledInView();
                ViewPtr view = touch->view();
                if (view && touch->wasDeliveredToView()) {
                    Event cancel(EventType::Touches, EventSubtype::None, now, {touch});
                    view->touchesCancelled({touch}, &cancel);
                }
            }
        }
    }
    if (state == GestureRecognizerState::Failed || state == GestureRecognizerState::Possible) return;
    sendActions();
}

void GestureRecognizer::sendActions() {
    // Works on a copy because an action may add or remove targets, which would upset the loop. A
    // target removed during the round can therefore still get this call.
    auto targets = targets_;
    for (const auto& t : targets) {
        if (t.hasTarget) {
            auto target = t.target.lock();
            if (!target) continue;
            t.action(*this);
        } else {
            t.action(*this);
        }
    }
}

std::shared_ptr<base::Timer> GestureRecognizer::scheduleTimer(double interval,
                                                              std::function<void(GestureRecognizer&)> fire) {
    // Held weakly so that a pending timer does not keep the recogniser alive. The caller keeps the
    // returned timer in order to stop it early.
    auto weak = weakAs<GestureRecognizer>();
    auto timer = base::Timer::make(interval, false, [weak, fire = std::move(fire)](base::Timer&) {
        if (auto self = weak.lock()) fire(*self);
    });
    base::RunLoop::main().addTimer(timer);
    return timer;
}

// ---- tap ----

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
    // A new touch arrived in time, so the wait for the next tap is over.
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    // Set at the first touch of each tap, so every tap has its own movement allowance.
    if (touchesSeen_ == 0) start_ = centroid(this->touches());
    touchesSeen_ += touches.size();
    if (this->touches().size() > touchesRequired_) setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (distance(centroid(this->touches()), start_) > AllowableMovement) setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
    // The tap counts when the last of its touches lifts.
    if (this->touches().size() > touches.size()) return;
    // Counts every touch since the tap started, not those still down, so two fingers may lift one
    // after the other. Where two are needed, a lone finger gives 1 and fails, as does lifting one
    // and putting down another, which gives 3.
    if (touchesSeen_ != touchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    ++taps_;
    touchesSeen_ = 0;
    // For a double tap the first lift makes taps_ 1 and starts the timer; the second makes it 2
    // and recognises.
    if (taps_ >= tapsRequired_) {
        setState(GestureRecognizerState::Ended);
        return;
    }
    // Waits for the next tap; it fails when none comes in time.
    timer_ = scheduleTimer(MaximumTapInterval, [](GestureRecognizer& r) {
        if (r.state() == GestureRecognizerState::Possible) {
            static_cast<TapGestureRecognizer&>(r).setState(GestureRecognizerState::Failed);
            // The failure comes from the timer with no touch down, so the recogniser returns
            // itself to Possible here, ready for a new first tap.
            r.resetIfFinished();
        }
    });
}

void TapGestureRecognizer::reset() {
    taps_ = 0;
    touchesSeen_ = 0;
    if (timer_) timer_->invalidate();
    timer_.reset();
}

// ---- long press ----

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
    if (touches().size() > touchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    if (touches().size() < touchesRequired_) return;
    // Place and time count from when the last required finger lands, not the first.
    start_ = centroid(touches());
    if (timer_) timer_->invalidate();
    timer_ = scheduleTimer(minimumPressDuration_, [](GestureRecognizer& r) {
        auto& press = static_cast<LongPressGestureRecognizer&>(r);
        // A press that failed by moving leaves its timer running until reset, so the state is
        // tested again when it fires.
        if (press.state() == GestureRecognizerState::Possible && press.touches().size() == press.touchesRequired_) {
            press.setState(GestureRecognizerState::Began);
        }
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
    if (state() == GestureRecognizerState::Possible) {
        // The movement limit holds only until the press begins; afterwards any move, however long,
        // is a change.
        if (distance(centroid(touches()), start_) > allowableMovement_) setState(GestureRecognizerState::Failed);
        return;
    }
    if (isActive(state())) setState(GestureRecognizerState::Changed);
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
    // One finger lifting is enough to end a press of several.
    if (isActive(state())) {
        setState(GestureRecognizerState::Ended);
    } else if (state() == GestureRecognizerState::Possible) {
        setState(GestureRecognizerState::Failed);
    }
}

void LongPressGestureRecognizer::reset() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

// ---- swipe ----

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
    if (touches().size() > touchesRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    if (touches().size() == touchesRequired_) {
        start_ = centroid(touches());
        startTime_ = event.timestamp();
        started_ = true;
    }
}

void SwipeGestureRecognizer::check(const Event& event) {
    if (!started_ || state() != GestureRecognizerState::Possible) return;
    // Time is tested before distance, so a stroke that gets far enough too late still fails.
    if (event.timestamp() - startTime_ > MaximumDuration) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    gfx::Point now = centroid(touches());
    double dx = now.x - start_.x;
    double dy = now.y - start_.y;
    // The movement seen from one direction: along is positive when heading that way, across is the
    // sideways drift. Window y grows downwards, so up uses -dy.
    struct Way {
        unsigned bit;
        double along;
        double across;
    };
    for (const Way& way :
         {Way{SwipeGestureRecognizerDirectionRight, dx, dy}, Way{SwipeGestureRecognizerDirectionLeft, -dx, dy},
          Way{SwipeGestureRecognizerDirectionUp, -dy, dx}, Way{SwipeGestureRecognizerDirectionDown, dy, dx}}) {
        if (!(direction_ & way.bit)) continue;
        // With dx 60 and dy 20, right matches: 60 reaches 50 and 20 is under 30. A dy of 30 would
        // not match, and the swipe stays possible for a later move.
        if (way.along >= MinimumDistance && std::fabs(way.across) < way.along / 2) {
            setState(GestureRecognizerState::Ended);
            return;
        }
    }
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) { check(event); }

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event& event) {
    // The lifting touches are still in touches(), so their final position gets one last test
    // before the swipe fails.
    check(event);
    if (state() == GestureRecognizerState::Possible) setState(GestureRecognizerState::Failed);
}

void SwipeGestureRecognizer::reset() {
    started_ = false;
    startTime_ = 0;
}

// ---- pan ----

gfx::Point PanGestureRecognizer::centroidInWindow() const { return centroid(touches()); }

void PanGestureRecognizer::touchesBegan(const TouchSet& added, const Event& event) {
    // Reached while the pan is still possible, when maximumTouches lets one finger too many in so
    // that it can fail the pan here.
    if (touches().size() > touchLimit()) {
        if (state() == GestureRecognizerState::Possible) setState(GestureRecognizerState::Failed);
        return;
    }
    TouchSet before;
    for (const auto& t : touches()) {
        if (std::find(added.begin(), added.end(), t) == added.end()) before.push_back(t);
    }
    gfx::Point now = centroidInWindow();
    if (!tracking_) {
        tracking_ = true;
        origin_ = now;
    } else if (!before.empty()) {
        // Another finger moves the centre; the translation carries on from where it was.
        gfx::Point old = centroid(before);
        // Moving the origin by the same step as the centre keeps the translation. With origin 0
        // and a finger at 20, a second at 40 moves the centre to 30 and the origin to 10: still
        // 20.
        origin_.x += now.x - old.x;
        origin_.y += now.y - old.y;
    }
    previous_ = now;
    previousTime_ = event.timestamp();
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
    gfx::Point now = centroidInWindow();
    double dt = event.timestamp() - previousTime_;
    // Two events with the same time would divide by zero; the earlier velocity is kept instead.
    if (dt > 0) velocity_ = {(now.x - previous_.x) / dt, (now.y - previous_.y) / dt};
    previous_ = now;
    previousTime_ = event.timestamp();
    size_t count = touches().size();
    if (state() == GestureRecognizerState::Possible) {
        if (count < minimumTouches_ || count > touchLimit()) return;
        // The origin stays where it was, so the first translation reported already includes the
        // distance needed to begin.
        if (distance(now, origin_) >= Hysteresis) setState(GestureRecognizerState::Began);
        return;
    }
    if (isActive(state())) setState(GestureRecognizerState::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& ended, const Event&) {
    // The min keeps the unsigned subtraction from wrapping below zero.
    size_t remaining = touches().size() - std::min(touches().size(), ended.size());
    if (isActive(state())) {
        if (remaining < minimumTouches_) {
            setState(GestureRecognizerState::Ended);
        } else {
            TouchSet rest;
            for (const auto& t : touches()) {
                if (std::find(ended.begin(), ended.end(), t) == ended.end()) rest.push_back(t);
            }
            // The reverse of a finger joining: with fingers at 0 and 20, lifting the second moves
            // the centre from 10 to 0, and the origin follows by -10 so the translation does not
            // jump.
            gfx::Point old = centroidInWindow();
            gfx::Point now = centroid(rest);
            origin_.x += now.x - old.x;
            origin_.y += now.y - old.y;
            previous_ = now;
        }
        return;
    }
    if (state() == GestureRecognizerState::Possible && remaining == 0) setState(GestureRecognizerState::Failed);
}

void PanGestureRecognizer::reset() {
    tracking_ = false;
    // Cleared here rather than on lifting, so the actions sent at the end can still read the speed
    // of the last move.
    velocity_ = {};
}

// With no touches held it measures to the last tracked centre and, having no window to convert
// with, answers in window coordinates.
gfx::Point PanGestureRecognizer::translationInView(const View* view) const {
    gfx::Point now = touches().empty() ? previous_ : centroidInWindow();
    gfx::Point delta{now.x - origin_.x, now.y - origin_.y};
    auto window = touches().empty() ? nullptr : touches().front()->window();
    if (!view || !window) return delta;
    // A vector: the difference of two converted points.
    gfx::Point a = window->convertPointToView(origin_, view);
    gfx::Point b = window->convertPointToView(now, view);
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view) {
    gfx::Point now = touches().empty() ? previous_ : centroidInWindow();
    auto window = touches().empty() ? nullptr : touches().front()->window();
    gfx::Point inWindow = translation;
    if (view && window) {
        gfx::Point a = window->convertPointFromView({0, 0}, view);
        gfx::Point b = window->convertPointFromView(translation, view);
        inWindow = {b.x - a.x, b.y - a.y};
    }
    // Translation is measured from the origin, so setting it moves the origin: with the centre at
    // 30, a translation of 5 puts it at 25. Setting zero after each change makes the next one
    // report only the new movement.
    origin_ = {now.x - inWindow.x, now.y - inWindow.y};
}

gfx::Point PanGestureRecognizer::velocityInView(const View* view) const {
    auto window = touches().empty() ? nullptr : touches().front()->window();
    if (!view || !window) return velocity_;
    // Subtracting the converted zero point removes the view's offset, leaving only its scale and
    // rotation to act on the velocity.
    gfx::Point a = window->convertPointToView({0, 0}, view);
    gfx::Point b = window->convertPointToView(velocity_, view);
    return {b.x - a.x, b.y - a.y};
}

}  // namespace ui
