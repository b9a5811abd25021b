/*
 * Draws a two-state control and flips it when a touch ends inside it. A tap and a direct setOn
 * share one stored flag, and drawRect reads that flag afresh, so a state change needs only a
 * redraw request.
 */
#include "Platform/UIKit/Switch.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Graphics/Path.h"

#include <algorithm>

namespace ui {

namespace {
const gfx::Color DefaultOnTint(0.3, 0.85, 0.39);
const gfx::Color OffTrack = gfx::Color::withWhite(0.9);
}  // namespace

// Only the origin of the frame is used; the size is fixed at 51 x 31.
Switch::Switch(const gfx::Rect& frame) : Control(gfx::Rect(frame.origin.x, frame.origin.y, Size.width, Size.height)) {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
    setAccessibilityTraits(AccessibilityTraitButton);
}

void Switch::setOn(bool on, bool) {
    if (on_ == on) return;
    on_ = on;
    setNeedsDisplay();
}

void Switch::setOnTintColor(std::optional<gfx::Color> color) {
    onTint_ = std::move(color);
    setNeedsDisplay();
}

gfx::Size Switch::sizeThatFits(gfx::Size) const { return Size; }

// The flag flips before the action is sent, so a receiver that calls isOn reads the new state.
void Switch::endTrackingWithTouch(const Touch* touch, const Event* event) {
    Control::endTrackingWithTouch(touch, event);
    if (!touch || !isTouchInside()) return;
    setOn(!on_, true);
    sendActionsForControlEvents(ControlEventValueChanged, event);
}

void Switch::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    gfx::Rect b = bounds();
    double h = std::min(b.size.height, Size.height);
    gfx::Rect track(b.origin.x, b.midY() - h / 2, std::min(b.size.width, Size.width), h);
    context->setFillColor(on_ ? onTint_.value_or(DefaultOnTint) : OffTrack);
    context->addPath(gfx::Path::roundedRect(track, h / 2));
    context->fillPath();
    // At full height the knob is 31 - 4 = 27 wide, so its left edge is at 2 when off and 51 - 27 -
    // 2 = 22 when on.
    double knob = h - 4;
    double x = on_ ? track.maxX() - knob - 2 : track.minX() + 2;
    context->setFillColor(gfx::Color::withWhite(0.8));
    context->fillEllipseInRect(gfx::Rect(x - 0.5, track.minY() + 1.5, knob + 1, knob + 1));
    context->setFillColor(gfx::Color::whiteColor());
    context->fillEllipseInRect(gfx::Rect(x, track.minY() + 2, knob, knob));
    if (!isEnabled()) {
        context->setFillColor(gfx::Color::withWhite(1, 0.5));
        context->fillRect(track);
    }
}

}  // namespace ui
