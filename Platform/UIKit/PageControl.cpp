/*
 * Holds a page count and a current index, draws a row of dots from them and turns the end of a
 * touch into a step of one page. The setters store a value and ask for a redraw, so drawRect works
 * from the fields alone. Drawing and touch handling both place dots through dotRect, so a tap is
 * judged against the dot as drawn.
 */
#include "Platform/UIKit/PageControl.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/Event.h"

#include <algorithm>

namespace ui {

PageControl::PageControl(const gfx::Rect& frame) : Control(frame) {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
    setAccessibilityTraits(AccessibilityTraitAdjustable);
}

void PageControl::setNumberOfPages(long pages) {
    pages_ = std::max(0L, pages);
    // A smaller count pulls the current page back: on page 4, a count of 3 gives page 2. With no
    // pages the upper bound stays 0, since std::clamp needs bounds in order.
    current_ = std::clamp(current_, 0L, std::max(0L, pages_ - 1));
    setNeedsDisplay();
}

void PageControl::setCurrentPage(long page) {
    current_ = std::clamp(page, 0L, std::max(0L, pages_ - 1));
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool on) {
    hidesForSinglePage_ = on;
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(std::optional<gfx::Color> color) {
    dotColor_ = std::move(color);
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(std::optional<gfx::Color> color) {
    currentColor_ = std::move(color);
    setNeedsDisplay();
}

gfx::Size PageControl::sizeForNumberOfPages(long pages) const {
    if (pages <= 0) return {0, 0};
    // The gaps lie between dots only: 3 pages take 3 * 7 + 2 * 9 = 39.
    return {static_cast<double>(pages) * DotDiameter + static_cast<double>(pages - 1) * DotSpacing, 37};
}

gfx::Size PageControl::sizeThatFits(gfx::Size) const { return sizeForNumberOfPages(pages_); }

gfx::Rect PageControl::dotRect(long page) const {
    gfx::Rect b = bounds();
    gfx::Size all = sizeForNumberOfPages(pages_);
    double x = b.midX() - all.width / 2 + static_cast<double>(page) * (DotDiameter + DotSpacing);
    return gfx::Rect(x, b.midY() - DotDiameter / 2, DotDiameter, DotDiameter);
}

void PageControl::endTrackingWithTouch(const Touch* touch, const Event* event) {
    Control::endTrackingWithTouch(touch, event);
    if (!touch || !isTouchInside() || pages_ < 2) return;
    double x = touch->locationInView(this).x;
    // Only the side of the current dot's centre counts, not which dot was hit.
    long next = x < dotRect(current_).midX() ? current_ - 1 : current_ + 1;
    // At either end the tap returns here, so no action is sent without a change of page.
    if (next < 0 || next >= pages_) return;
    setCurrentPage(next);
    sendActionsForControlEvents(ControlEventValueChanged, event);
}

void PageControl::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context || pages_ <= 0 || (hidesForSinglePage_ && pages_ == 1)) return;
    for (long i = 0; i < pages_; ++i) {
        context->setFillColor(i == current_ ? currentColor_.value_or(gfx::Color::whiteColor())
                                            : dotColor_.value_or(gfx::Color::withWhite(1, 0.2)));
        context->fillEllipseInRect(dotRect(i));
    }
}

}  // namespace ui
