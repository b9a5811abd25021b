#pragma once
// Controls: views that track a touch (highlighted while it is inside) and send the actions of
// their targets for control events (touch down, up inside, ...). Buttons are in Button.h.

#include "Platform/UIKit/View.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllTouchEvents = 0x0FFFu,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum class ControlContentVerticalAlignment : int { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

// A bit set; Normal is none of them.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

class Control : public View {
public:
    using Action = std::function<void(Control& sender, const Event* event)>;

    explicit Control(const gfx::Rect& frame = {}, LayerPtr layer = nullptr);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // The target is held weakly (a missing target always runs); one target may have several actions.
    void addTarget(const base::ObjectPtr& target, Action action, unsigned events);
    template <typename T>
    void addTarget(const std::shared_ptr<T>& target, void (T::*method)(Control& sender), unsigned events) {
        std::weak_ptr<T> weak = target;
        addTarget(
            target,
            [weak, method](Control& sender, const Event*) {
                if (auto strong = weak.lock()) ((*strong).*method)(sender);
            },
            events);
    }
    // Removes the target's actions for those events (no target: every target's).
    void removeTarget(const base::Object* target, unsigned events = ControlEventAllEvents);
    size_t targetCount() const { return targets_.size(); }
    // Runs the actions registered for any of the events, in the order they were added.
    void sendActionsForControlEvents(unsigned events, const Event* event = nullptr);

    // Tracking; a subclass may refuse to track (false) or stop.
    virtual bool beginTrackingWithTouch(const Touch& touch, const Event* event);
    virtual bool continueTrackingWithTouch(const Touch& touch, const Event* event);
    virtual void endTrackingWithTouch(const Touch* touch, const Event* event);
    virtual void cancelTrackingWithEvent(const Event* event);

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

    // A single tap of a recogniser on another view does not take a touch from an enabled control.
    bool preventsGestureRecognizer(const GestureRecognizer& recognizer) const override;

private:
    struct Target {
        std::weak_ptr<base::Object> target;
        bool hasTarget = false;
        Action action;
        unsigned events = 0;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

}  // namespace ui
