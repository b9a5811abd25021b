/*
 * Builds and moves touches, converts their locations into a view's coordinates, and picks out an
 * event's touches by view, window or gesture recogniser. The picking methods return the matching
 * touches in the event's order, or an empty set.
 */
#include "Platform/UIKit/Event.h"

#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/Window.h"

#include <algorithm>

namespace ui {

TouchPtr Touch::make(const WindowPtr& window, const ViewPtr& view, gfx::Point locationInWindow, double timestamp) {
    // The Private argument keeps construction to this function, although std::make_shared needs
    // the constructor to be public.
    auto touch = std::make_shared<Touch>(Private{});
    touch->window_ = window;
    touch->view_ = view;
    touch->location_ = locationInWindow;
    touch->previous_ = locationInWindow;
    touch->timestamp_ = timestamp;
    return touch;
}

void Touch::moveTo(gfx::Point locationInWindow) {
    // The old location is saved before it is overwritten. Each call shifts the pair, so moving
    // twice to the same point leaves no difference between them.
    previous_ = location_;
    location_ = locationInWindow;
}

gfx::Point Touch::locationInView(const View* view) const {
    // Without a view or a window there is nothing to convert to, and the point stays in window
    // coordinates.
    if (!view || !window_) return location_;
    return window_->convertPointToView(location_, view);
}

gfx::Point Touch::previousLocationInView(const View* view) const {
    if (!view || !window_) return previous_;
    return window_->convertPointToView(previous_, view);
}

Event::Event(EventType type, EventSubtype subtype, double timestamp, TouchSet touches)
    : type_(type), subtype_(subtype), timestamp_(timestamp), touches_(std::move(touches)) {}

TouchSet Event::touchesForView(const View* view) const {
    TouchSet result;
    for (const auto& touch : touches_) {
        // Matches by identity, so touches in a subview are left out.
        if (touch->view().get() == view) result.push_back(touch);
    }
    return result;
}

TouchSet Event::touchesForWindow(const Window* window) const {
    TouchSet result;
    for (const auto& touch : touches_) {
        if (touch->window().get() == window) result.push_back(touch);
    }
    return result;
}

TouchSet Event::touchesForGestureRecognizer(const GestureRecognizer* recognizer) const {
    TouchSet result;
    for (const auto& touch : touches_) {
        const auto& recognizers = touch->gestureRecognizers();
        if (std::any_of(recognizers.begin(), recognizers.end(),
                        [&](const GestureRecognizerPtr& r) { return r.get() == recognizer; })) {
            result.push_back(touch);
        }
    }
    return result;
}

}  // namespace ui
