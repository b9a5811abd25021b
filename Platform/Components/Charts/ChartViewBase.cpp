/*
 * Runs what chart views have in common: it filters incoming data, chooses between the no-data text
 * and the subclass's content, and turns touches into taps or moves. Changes to data, texts or
 * highlights and animation steps request a redraw, and drawRect later reads the stored state
 * through drawChart. Touch handling carries the last live positions and a moved flag from one
 * event to the next.
 */
#include "Platform/Components/Charts/ChartViewBase.h"

#include "Platform/Components/Charts/ChartDrawing.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/UIKit/Event.h"

#include <cmath>

namespace charts {

ChartViewBase::ChartViewBase(const gfx::Rect& frame) : View(frame), animator_([this] { setNeedsDisplay(); }) {
    setBackgroundColor(gfx::Color::whiteColor());
    setMultipleTouchEnabled(true);
}

void ChartViewBase::setData(ChartData data) {
    // Must run before the data is stored: drawing and hit testing rely on finite values and sorted
    // entries.
    size_t dropped = sanitize(data, checksNonNegativeValues());
    if (dropped > 0) {
        base::log(base::format("Chart: left out %lu entries that are not finite numbers at x indexes of 0 or more",
                               static_cast<unsigned long>(dropped)));
    }
    data_ = std::move(data);
    // Highlights are positions in the old data and could point past the end of the new.
    highlighted_.clear();
    dataDidChange();
    setNeedsDisplay();
}

void ChartViewBase::clear() {
    data_ = {};
    highlighted_.clear();
    dataDidChange();
    setNeedsDisplay();
}

void ChartViewBase::setDescriptionText(std::string text) {
    description_ = std::move(text);
    setNeedsDisplay();
}

void ChartViewBase::setNoDataText(std::string text) {
    noDataText_ = std::move(text);
    setNeedsDisplay();
}

void ChartViewBase::highlightValues(std::vector<Highlight> highlights) {
    highlighted_ = std::move(highlights);
    setNeedsDisplay();
}

bool ChartViewBase::drawChart(gfx::Context& context) {
    gfx::Rect area = bounds();
    if (area.isEmpty()) {
        base::log(base::format("Chart %@: no area to draw in", this));
        return false;
    }
    if (data_.isEmpty()) {
        drawNoData(context, area);
        return true;
    }
    // Keeps clips, dashes and colours set by the subclass from reaching the description drawn
    // afterwards.
    context.saveGState();
    drawContent(context, area);
    context.restoreGState();
    drawDescription(context, area);
    return true;
}

void ChartViewBase::drawRect(const gfx::Rect& rect) {
    (void)rect;
    if (auto context = gfx::currentContext()) drawChart(*context);
}

void ChartViewBase::drawNoData(gfx::Context& context, const gfx::Rect& bounds) const {
    drawTextAt(context, noDataText_, {bounds.midX(), bounds.midY()}, gfx::Font::systemFont(12),
               gfx::Color::rgb(0xF7BD33));
}

void ChartViewBase::drawDescription(gfx::Context& context, const gfx::Rect& bounds) const {
    drawTextAt(context, description_, {bounds.maxX() - 8, bounds.maxY() - 10}, gfx::Font::systemFont(9),
               gfx::Color::blackColor(), -1);
}

void ChartViewBase::tapAt(gfx::Point point) {
    if (!highlightPerTap_ || data_.isEmpty()) return;
    auto hit = highlightAt(point);
    auto delegate = delegate_.lock();
    if (!hit) {
        highlighted_.clear();
        setNeedsDisplay();
        if (delegate) delegate->chartValueNothingSelected();
        return;
    }
    // Stored before the delegate is told, so a delegate reading highlighted() sees the new
    // selection.
    highlighted_ = {*hit};
    setNeedsDisplay();
    // highlightAt's indexes are used unchecked, so an override must answer only positions that
    // exist in data_.
    const auto& set = data_.dataSets[static_cast<size_t>(hit->dataSetIndex)];
    if (delegate) delegate->chartValueSelected(set.entries[static_cast<size_t>(hit->entryIndex)], hit->dataSetIndex);
}

std::vector<gfx::Point> ChartViewBase::liveTouchPoints(const ui::Event* event) const {
    std::vector<gfx::Point> points;
    if (!event) return points;
    for (const auto& t : event->touchesForView(this)) {
        if (t->phase() != ui::TouchPhase::Ended && t->phase() != ui::TouchPhase::Cancelled) {
            points.push_back(t->locationInView(this));
        }
    }
    return points;
}

void ChartViewBase::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    (void)touches;
    lastTouches_ = liveTouchPoints(event);
    // A second finger makes it a gesture: no tap follows, even if the fingers stay still.
    moved_ = lastTouches_.size() != 1;
    if (!lastTouches_.empty()) touchStart_ = lastTouches_[0];
}

void ChartViewBase::touchesMoved(const ui::TouchSet& touches, const ui::Event* event) {
    (void)touches;
    auto now = liveTouchPoints(event);
    // Up to 5 points of drift still counts as a tap: a shift of 3 across and 4 down is exactly 5
    // and passes. Once set, the flag lasts until the next touchesBegan, so moving back to the
    // start does not make a tap.
    if (now.size() != 1 || std::hypot(now[0].x - touchStart_.x, now[0].y - touchStart_.y) > 5) moved_ = true;
    touchesMovedTo(lastTouches_, now);
    lastTouches_ = now;
}

void ChartViewBase::touchesEnded(const ui::TouchSet& touches, const ui::Event* event) {
    (void)event;
    if (!moved_ && !touches.empty()) tapAt(touches.front()->locationInView(this));
    // When one of two fingers lifts, the next move starts with no earlier positions, so the
    // remaining finger does not make the chart jump.
    lastTouches_.clear();
}

void ChartViewBase::touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) {
    (void)touches;
    (void)event;
    lastTouches_.clear();
}

}  // namespace charts
