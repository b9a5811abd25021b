#pragma once
// Touches and events. A touch keeps the window and the view it began in (the view found by hit
// testing) for its whole life, its location in the window now and before the last change, and its
// phase; the gesture recognisers that were given it. An event carries the touches that exist at
// one moment (those that did not change are stationary) or one motion.

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/Responder.h"

#include <memory>
#include <vector>

namespace ui {

class View;
class Window;
class GestureRecognizer;
using ViewPtr = std::shared_ptr<View>;
using WindowPtr = std::shared_ptr<Window>;
using GestureRecognizerPtr = std::shared_ptr<GestureRecognizer>;

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

class Touch : public base::Object {
    struct Private {
        explicit Private() = default;
    };

public:
    Touch(Private) {}
    // For the application's event system and tests.
    static TouchPtr make(const WindowPtr& window, const ViewPtr& view, gfx::Point locationInWindow, double timestamp);

    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    // Taps in quick succession at about the same place count up.
    unsigned tapCount() const { return tapCount_; }
    WindowPtr window() const { return window_; }
    ViewPtr view() const { return view_; }
    // In the view's coordinates (the window's when the view is none).
    gfx::Point locationInView(const View* view) const;
    gfx::Point previousLocationInView(const View* view) const;
    gfx::Point locationInWindow() const { return location_; }
    const std::vector<GestureRecognizerPtr>& gestureRecognizers() const { return recognizers_; }

    // Event-system side.
    void setPhase(TouchPhase phase) { phase_ = phase; }
    void setTimestamp(double t) { timestamp_ = t; }
    void setTapCount(unsigned count) { tapCount_ = count; }
    void moveTo(gfx::Point locationInWindow);
    void setGestureRecognizers(std::vector<GestureRecognizerPtr> recognizers) { recognizers_ = std::move(recognizers); }
    // The view no longer gets this touch (a recogniser took it and cancelled it in the view).
    bool isCancelledInView() const { return cancelledInView_; }
    void setCancelledInView() { cancelledInView_ = true; }
    // The view got touchesBegan for it (so it is owed an end or a cancel).
    bool wasDeliveredToView() const { return deliveredToView_; }
    void setDeliveredToView() { deliveredToView_ = true; }

private:
    TouchPhase phase_ = TouchPhase::Began;
    double timestamp_ = 0;
    unsigned tapCount_ = 1;
    WindowPtr window_;
    ViewPtr view_;
    gfx::Point location_;
    gfx::Point previous_;
    std::vector<GestureRecognizerPtr> recognizers_;
    bool cancelledInView_ = false;
    bool deliveredToView_ = false;
};

enum class EventType { Touches = 0, Motion = 1 };

class Event : public base::Object {
public:
    Event(EventType type, EventSubtype subtype, double timestamp, TouchSet touches = {});

    EventType type() const { return type_; }
    EventSubtype subtype() const { return subtype_; }
    double timestamp() const { return timestamp_; }
    const TouchSet& allTouches() const { return touches_; }
    TouchSet touchesForView(const View* view) const;
    TouchSet touchesForWindow(const Window* window) const;
    TouchSet touchesForGestureRecognizer(const GestureRecognizer* recognizer) const;

private:
    EventType type_;
    EventSubtype subtype_;
    double timestamp_;
    TouchSet touches_;
};

}  // namespace ui
