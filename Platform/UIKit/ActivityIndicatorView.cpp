/*
 * Draws a spinner whose look at a given moment depends on one counter, the index of the bright
 * spoke. Starting, stopping and moving in or out of a window all go through updateTimer, which
 * makes or drops the repeating timer to match the current state. A tick only advances the counter
 * and asks for a redraw; drawRect then works out every spoke's opacity afresh.
 */
#include "Platform/UIKit/ActivityIndicatorView.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(gfx::Rect(gfx::Point{}, sizeForStyle(style))), style_(style) {
    // A new spinner is stopped and hides when stopped by default, so it begins hidden.
    setHidden(true);
}

ActivityIndicatorView::ActivityIndicatorView(const gfx::Rect& frame)
    : View(frame), style_(ActivityIndicatorViewStyle::White) {
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    if (timer_) timer_->invalidate();
}

gfx::Size ActivityIndicatorView::sizeForStyle(ActivityIndicatorViewStyle style) {
    return style == ActivityIndicatorViewStyle::WhiteLarge ? gfx::Size{37, 37} : gfx::Size{20, 20};
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
    style_ = style;
    gfx::Rect b = bounds();
    b.size = sizeForStyle(style);
    setBounds(b);
    setNeedsDisplay();
}

gfx::Color ActivityIndicatorView::color() const {
    if (color_) return *color_;
    return style_ == ActivityIndicatorViewStyle::Gray ? gfx::Color::grayColor() : gfx::Color::whiteColor();
}

void ActivityIndicatorView::setColor(std::optional<gfx::Color> color) {
    color_ = color;
    setNeedsDisplay();
}

void ActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    setHidden(false);
    updateTimer();
}

void ActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    updateTimer();
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // Has no visible effect while spinning; on a stopped spinner, passing false brings it back
    // into view at once.
    if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::didMoveToWindow() { updateTimer(); }

void ActivityIndicatorView::updateTimer() {
    bool wanted = animating_ && window() != nullptr;
    // Nothing to do when the timer already matches, so repeated calls never leave two timers
    // running.
    if (wanted == (timer_ != nullptr)) return;
    if (!wanted) {
        timer_->invalidate();
        timer_.reset();
        return;
    }
    // shared_from_this needs the view to be owned by a shared_ptr already, so this path can't be
    // taken from a constructor.
    auto self = std::static_pointer_cast<ActivityIndicatorView>(shared_from_this());
    timer_ = base::Timer::scheduledWithWeakTarget(
        StepInterval, true, self, [](ActivityIndicatorView& view, base::Timer&) { view.advanceStep(); });
}

void ActivityIndicatorView::advanceStep() {
    step_ = (step_ + 1) % SpokeCount;
    setNeedsDisplay();
}

gfx::Size ActivityIndicatorView::sizeThatFits(gfx::Size) const { return sizeForStyle(style_); }

void ActivityIndicatorView::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context) return;
    gfx::Rect b = bounds();
    double side = sizeForStyle(style_).width;
    double outer = side * 0.48;
    double inner = side * 0.25;
    double width = side * 0.09;
    gfx::Point centre{b.midX(), b.midY()};
    gfx::Color base = color();
    context->saveGState();
    context->setLineWidth(width);
    context->setLineCap(gfx::LineCap::Round);
    for (int spoke = 0; spoke < SpokeCount; ++spoke) {
        // Spokes behind the bright one (counter-clockwise from it) fade with their distance.
        int behind = (step_ - spoke + SpokeCount) % SpokeCount;
        // With 12 spokes the bright one gets 1, the third behind it 1 - 3 * 0.75 / 6 = 0.625, and
        // from the sixth on all stay at 0.25.
        double alpha = std::max(0.25, 1.0 - behind * 0.75 / (SpokeCount / 2.0));
        double angle = spoke * 2 * std::numbers::pi / SpokeCount;
        double dx = std::sin(angle);
        // Negative because y grows downwards: spoke 0 points up and spoke 3 to the right.
        double dy = -std::cos(angle);
        context->setStrokeColor(base.withAlpha(base.alpha * alpha));
        context->beginPath();
        // Round caps add half the line width at both ends, so the line is shortened by that much.
        // At side 20 it runs from 5.9 to 8.7 and paints from 5 to 9.6.
        context->moveTo(centre.x + dx * (inner + width / 2), centre.y + dy * (inner + width / 2));
        context->addLineTo(centre.x + dx * (outer - width / 2), centre.y + dy * (outer - width / 2));
        context->strokePath();
    }
    context->restoreGState();
}

}  // namespace ui
