/*
 * Turns touches on a control into highlighting, tracking and control events, and runs the actions
 * registered for those events. Each touch handler follows the first touch it is given, updates the
 * flags that state() combines, and passes a mask of events to sendActionsForControlEvents. Actions
 * run arbitrary code that may release the control, so the handlers hold a strong reference to it
 * while they work.
 */
#include "Platform/UIKit/Control.h"

#include "Platform/Graphics/Context.h"
#include "Platform/UIKit/Event.h"
#include "Platform/UIKit/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace ui {

// ---- control ----

Control::Control(const gfx::Rect& frame, LayerPtr layer) : View(frame, std::move(layer)) {}

// A touch in progress is left alone here; touchesEnded clears its tracking and highlight if the
// control is still disabled by then.
void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

// Whether a target was given is stored separately, because an expired weak pointer looks the same
// as one that was never set. Registrations are not merged: adding the same action twice runs it
// twice.
void Control::addTarget(const base::ObjectPtr& target, Action action, unsigned events) {
    if (!action || events == 0) return;
    targets_.push_back({target, target != nullptr, std::move(action), events});
}

// Only the given bits are cleared, so an action for touch down and touch up inside (1 | 64) stays
// for touch down when 64 is removed. An entry goes once no bits are left.
void Control::removeTarget(const base::Object* target, unsigned events) {
    for (auto& t : targets_) {
        if (!target || t.target.lock().get() == target) t.events &= ~events;
    }
    std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

void Control::sendActionsForControlEvents(unsigned events, const Event* event) {
    auto keep = shared_from_this();
    // Looping over a copy lets actions add or remove targets. One removed during the loop still
    // runs this time, unless its target has gone.
    auto targets = targets_;
    for (const auto& t : targets) {
        if ((t.events & events) == 0) continue;
        if (t.hasTarget && t.target.expired()) continue;
        auto target = t.target.lock();  // held while the action runs
        t.action(*this, event);
    }
}

bool Control::beginTrackingWithTouch(const Touch&, const Event*) { return true; }
bool Control::continueTrackingWithTouch(const Touch&, const Event*) { return true; }
void Control::endTrackingWithTouch(const Touch*, const Event*) {}
void Control::cancelTrackingWithEvent(const Event*) {}

void Control::touchesBegan(const TouchSet& touches, const Event* event) {
    if (!enabled_ || touches.empty()) return;
    auto keep = shared_from_this();
    const Touch& touch = *touches.front();
    // Refusing to track stops later move handling, but the highlight and the touch down event
    // still follow.
    tracking_ = beginTrackingWithTouch(touch, event);
    touchInside_ = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    if (touch.tapCount() > 1) events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events, event);
}

void Control::touchesMoved(const TouchSet& touches, const Event* event) {
    if (!enabled_ || touches.empty() || !tracking_) return;
    auto keep = shared_from_this();
    const Touch& touch = *touches.front();
    bool inside = pointInside(touch.locationInView(this), event);
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Compared with the previous position before that is overwritten. Leaving the control sends
    // drag outside and drag exit in one mask (8 | 32 = 40), so an action registered for both runs
    // once.
    if (inside != touchInside_) events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    touchInside_ = inside;
    setHighlighted(inside);
    tracking_ = continueTrackingWithTouch(touch, event);
    sendActionsForControlEvents(events, event);
}

void Control::touchesEnded(const TouchSet& touches, const Event* event) {
    if (!enabled_ || touches.empty()) {
        // Turned off while touched: the touch ends without an action.
        tracking_ = false;
        if (highlighted_) setHighlighted(false);
        return;
    }
    auto keep = shared_from_this();
    const Touch& touch = *touches.front();
    bool inside = pointInside(touch.locationInView(this), event);
    touchInside_ = inside;
    tracking_ = false;
    setHighlighted(false);
    endTrackingWithTouch(&touch, event);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside, event);
}

void Control::touchesCancelled(const TouchSet&, const Event* event) {
    auto keep = shared_from_this();
    // Read before the lines below clear both flags; a cancel that interrupts nothing sends no
    // event.
    bool wasTracking = tracking_ || highlighted_;
    tracking_ = false;
    setHighlighted(false);
    cancelTrackingWithEvent(event);
    if (wasTracking) sendActionsForControlEvents(ControlEventTouchCancel, event);
}

// Double taps, taps with several fingers and other kinds of recogniser are not held back.
bool Control::preventsGestureRecognizer(const GestureRecognizer& recognizer) const {
    if (!enabled_) return false;
    auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer);
    return tap && tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1;
}

}  // namespace ui
