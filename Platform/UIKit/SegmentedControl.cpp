/*
 * Keeps a row of titles and the index of the selected one, and both draws and hit-tests them as
 * equal shares of the bounds. A finished touch goes through segmentAtPoint to
 * setSelectedSegmentIndex, and only that path sends value-changed. Edits to the titles leave the
 * selection on a valid index or on NoSegment, and ask for a redraw without changing the frame.
 */
#include "Platform/UIKit/SegmentedControl.h"

#include "Platform/Graphics/Context.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/TextLayout.h"
#include "Platform/UIKit/Event.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr double Height = 29;
constexpr double MinimumSegmentWidth = 60;
}  // namespace

SegmentedControl::SegmentedControl(std::vector<std::string> items) : Control(), titles_(std::move(items)) {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
    // Measures the titles given here; segments added later do not widen the control, so its owner
    // has to size it again.
    gfx::Size size = sizeThatFits({});
    setFrame(gfx::Rect(0, 0, size.width, size.height));
}

std::string SegmentedControl::titleForSegmentAtIndex(long index) const {
    if (index < 0 || index >= numberOfSegments()) return {};
    return titles_[static_cast<size_t>(index)];
}

void SegmentedControl::setTitle(std::string title, long segment) {
    if (segment < 0 || segment >= numberOfSegments()) return;
    titles_[static_cast<size_t>(segment)] = std::move(title);
    setNeedsDisplay();
}

void SegmentedControl::insertSegmentWithTitle(std::string title, long index, bool) {
    // An index past the end appends: 9 with three segments becomes 3.
    index = std::clamp(index, 0L, numberOfSegments());
    titles_.insert(titles_.begin() + index, std::move(title));
    // Keeps the same title selected: with B of A, B, C selected (1), inserting at 1 moves the
    // selection to 2. NoSegment is below any clamped index, so it stays.
    if (selected_ >= index) ++selected_;
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments() {
    titles_.clear();
    selected_ = NoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentIndex(long index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : NoSegment;
    setNeedsDisplay();
}

long SegmentedControl::segmentAtPoint(gfx::Point point) const {
    gfx::Rect b = bounds();
    if (titles_.empty() || !b.contains(point)) return NoSegment;
    double width = b.size.width / static_cast<double>(titles_.size());
    // At 180 points and three segments each is 60 wide, so x = 125 gives 125 / 60 = 2.08 and
    // segment 2. The clamp keeps a quotient that reaches the count inside the last segment.
    return std::clamp(static_cast<long>(std::floor((point.x - b.origin.x) / width)), 0L, numberOfSegments() - 1);
}

gfx::Size SegmentedControl::sizeThatFits(gfx::Size) const {
    double widest = MinimumSegmentWidth;
    auto font = gfx::Font::systemFont(13);
    // The widest title sets the width of every segment: titles 40 and 70 wide need 56 and 86, so
    // two segments take 172. An empty control is measured as one segment, 60 wide.
    for (auto& title : titles_) widest = std::max(widest, gfx::sizeOfText(title, font).width + 16);
    return {std::ceil(widest * static_cast<double>(std::max<size_t>(1, titles_.size()))), Height};
}

void SegmentedControl::endTrackingWithTouch(const Touch* touch, const Event* event) {
    Control::endTrackingWithTouch(touch, event);
    if (!touch || !isTouchInside()) return;
    long segment = segmentAtPoint(touch->locationInView(this));
    // A tap on the segment already selected sends nothing. Otherwise the index is stored before
    // the actions go out, so their targets read the new selection.
    if (segment == NoSegment || segment == selected_) return;
    setSelectedSegmentIndex(segment);
    sendActionsForControlEvents(ControlEventValueChanged, event);
}

void SegmentedControl::drawRect(const gfx::Rect&) {
    auto context = gfx::currentContext();
    if (!context || titles_.empty()) return;
    // Half a point in on each side, so that the outline, 1 wide and centred on its path, stays
    // inside the bounds.
    gfx::Rect b = bounds().insetBy(0.5, 0.5);
    gfx::Color tint = isEnabled() ? tintColor() : gfx::Color::withWhite(0.7);
    double width = b.size.width / static_cast<double>(titles_.size());
    auto font = gfx::Font::systemFont(13);
    for (size_t i = 0; i < titles_.size(); ++i) {
        gfx::Rect segment(b.origin.x + width * static_cast<double>(i), b.origin.y, width, b.size.height);
        bool selected = static_cast<long>(i) == selected_;
        if (selected) {
            context->saveGState();
            // Clipping to the whole outline rounds the outer corners of the first and last
            // segments and leaves inner edges straight. The saved state confines the clip to this
            // fill.
            context->addPath(gfx::Path::roundedRect(b, 4));
            context->clip();
            context->setFillColor(tint);
            context->fillRect(segment);
            context->restoreGState();
        }
        gfx::TextStyle style;
        style.font = font;
        style.color = selected ? gfx::Color::whiteColor() : tint;
        style.alignment = gfx::TextAlignment::Center;
        gfx::Size text = gfx::sizeOfText(titles_[i], font);
        style.numberOfLines = 1;
        style.lineBreakMode = gfx::LineBreakMode::TruncateTail;
        context->drawText(
            titles_[i],
            gfx::Rect(segment.origin.x + 2, segment.midY() - text.height / 2, segment.size.width - 4, text.height),
            style);
        if (i > 0) {
            context->setFillColor(tint);
            // Centred on the boundary and drawn after the fills on both sides of it, so neither
            // covers the line.
            context->fillRect(gfx::Rect(segment.origin.x - 0.5, b.origin.y, 1, b.size.height));
        }
    }
    context->setStrokeColor(tint);
    context->setLineWidth(1);
    context->addPath(gfx::Path::roundedRect(b, 4));
    context->strokePath();
}

}  // namespace ui
