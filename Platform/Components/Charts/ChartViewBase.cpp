#include "Platform/Components/Charts/ChartViewBase.h"

#include "Platform/Components/Charts/ChartDrawing.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Graphics/ImageContext.h"

namespace charts {

ChartViewBase::ChartViewBase(const gfx::Rect& frame) : View(frame), animator_([this] { setNeedsDisplay(); }) {
    setBackgroundColor(gfx::Color::whiteColor());
    setMultipleTouchEnabled(true);
}

void ChartViewBase::setData(ChartData data) {
    size_t dropped = sanitize(data, checksNonNegativeValues());
    if (dropped > 0) {
        base::log(base::format("Chart: left out %lu entries that are not finite numbers at x indexes of 0 or more",
                               static_cast<unsigned long>(dropped)));
    }
    data_ = std::move(data);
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
    highlighted_ = {*hit};
    setNeedsDisplay();
    const auto& set = data_.dataSets[static_cast<size_t>(hit->dataSetIndex)];
    if (delegate) delegate->chartValueSelected(set.entries[static_cast<size_t>(hit->entryIndex)], hit->dataSetIndex);
}

}  // namespace charts
