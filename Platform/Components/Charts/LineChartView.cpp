/*
 * Lays out, draws and navigates a line chart. The data gives a padded value range; the range gives
 * the ticks, the ticks the axis width, and that width helps set the plot rectangle. pointFor
 * combines these with the zoom scale and translation, and drawing and hit testing both go through
 * it, so a tap is matched against the places where entries are drawn. Touch moves change only
 * scale and translation, which are clamped to keep the plot covering its rectangle, and then
 * request a redraw.
 */
#include "Platform/Components/Charts/LineChartView.h"

#include "Platform/Components/Charts/ChartDrawing.h"
#include "Platform/Graphics/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace charts {

namespace {
constexpr double LabelFontSize = 10;
constexpr double MaximumScale = 20;
const gfx::Color GridColor = gfx::Color::withWhite(0.82);
const gfx::Color AxisTextColor = gfx::Color::withWhite(0.25);

double distance(gfx::Point a, gfx::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

LineChartView::LineChartView(const gfx::Rect& frame) : ChartViewBase(frame) {}

void LineChartView::setDrawGridBackground(bool on) {
    drawGridBackground_ = on;
    setNeedsDisplay();
}

// Entries are sorted by x index, so the last one of a set is its furthest. With 5 labels (last
// index 4) and an entry at 7, the answer is 7. The floor of 1 keeps pointFor from dividing by zero
// when everything lies at index 0.
double LineChartView::xMax() const {
    double maxX = data_.xLabels.empty() ? 0 : static_cast<double>(data_.xLabels.size() - 1);
    for (const auto& set : data_.dataSets) {
        if (!set.entries.empty()) maxX = std::max(maxX, static_cast<double>(set.entries.back().xIndex));
    }
    return std::max(maxX, 1.0);
}

// Starts from an inverted range, so an infinite lo afterwards means no entries. Values from 10 to
// 60 give 5 to 65 with the 10% padding, or 0 to 66 with startAtZero, where a bottom at zero gets
// no padding. Limit lines widen the range so that they fall inside it.
std::pair<double, double> LineChartView::yRange() const {
    double lo = INFINITY, hi = -INFINITY;
    for (const auto& set : data_.dataSets) {
        for (const auto& e : set.entries) {
            lo = std::min(lo, e.value);
            hi = std::max(hi, e.value);
        }
    }
    if (!std::isfinite(lo)) return {0, 1};
    if (leftAxis_.startAtZero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    for (const auto& line : leftAxis_.limitLines) {
        lo = std::min(lo, line.value);
        hi = std::max(hi, line.value);
    }
    double span = hi - lo;
    // Equal values would give an empty range and a division by zero in pointFor. When lo and hi
    // are both 5, the span becomes 5, the padding 0.5 and the range 4.5 to 5.5.
    if (span == 0) span = std::max(1.0, std::fabs(hi));
    double pad = span * 0.1;
    if (!(leftAxis_.startAtZero && lo == 0)) lo -= pad;
    hi += pad;
    return {lo, hi};
}

// Aims at about six steps and rounds the step up to 1, 2, 2.5, 5 or 10 times a power of ten. For 0
// to 66, raw is 11 and magnitude 10; 10 is too small, so the step is 20 and the ticks are 0, 20,
// 40 and 60.
std::vector<double> LineChartView::yTicks() const {
    auto [lo, hi] = yRange();
    double raw = (hi - lo) / 6;
    double magnitude = std::pow(10, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (magnitude * m >= raw) {
            step = magnitude * m;
            break;
        }
    }
    std::vector<double> ticks;
    // The tolerance keeps a last tick that summed rounding pushes just past hi. The cap of 50 ends
    // the loop even if step is too small to change v.
    for (double v = std::ceil(lo / step) * step; v <= hi + step * 1e-9 && ticks.size() < 50; v += step) {
        ticks.push_back(std::fabs(v) < step * 1e-9 ? 0 : v);
    }
    return ticks;
}

double LineChartView::leftAxisWidth() const {
    if (!leftAxis_.enabled) return 10;
    auto font = gfx::Font::systemFont(LabelFontSize);
    auto formatter = decimalFormatter(1);
    double width = 0;
    for (double v : yTicks()) width = std::max(width, gfx::sizeOfText(formatter(v), font).width);
    // Labels end 6 points left of the plot, which leaves the other 6 at the view's edge. The width
    // follows the value range and not the zoom, so zooming does not shift the plot.
    return std::ceil(width) + 12;
}

std::vector<LegendItem> LineChartView::legendItems() const {
    std::vector<LegendItem> items;
    for (const auto& set : data_.dataSets) items.push_back({set.label, set.colorAt(0)});
    return items;
}

gfx::Rect LineChartView::contentRect() const {
    gfx::Rect area = bounds();
    double labelHeight = xAxis_.enabled ? gfx::Font::systemFont(LabelFontSize)->lineHeight() + 6 : 4;
    // The same width as drawContent gives the legend, 8 points in from each side; another width
    // could break the lines differently and need another height than the one reserved.
    double legend = legendHeight(legend_, legendItems(), area.width() - 16);
    double top = 10, bottom = 8 + (legend > 0 ? legend + legend_.yOffset : 0);
    if (xAxis_.labelPosition == XAxisLabelPosition::Top) {
        top += labelHeight;
    } else {
        bottom += labelHeight;
    }
    double left = leftAxisWidth();
    double right = rightAxis_.enabled ? leftAxisWidth() : 12;
    return {left, top, std::max(0.0, area.width() - left - right), std::max(0.0, area.height() - top - bottom)};
}

// View y grows downwards, so values are measured up from the plot's bottom edge. With the plot
// starting at x 40, 300 wide, xMax 6 and index 3, x is 190; at a scale of 2 it is 340, and a
// translation of -150 brings it back to 190.
gfx::Point LineChartView::pointFor(double xIndex, double value) const {
    gfx::Rect content = contentRect();
    auto [lo, hi] = yRange();
    double fx = xIndex / xMax();
    double fy = (value - lo) / (hi - lo);
    double x = content.minX() + fx * content.width() * scaleX_ + translation_.x;
    double y = content.maxY() - fy * content.height() * scaleY_ + translation_.y;
    return {x, y};
}

void LineChartView::drawLimitLines(gfx::Context& context, const gfx::Rect& content) const {
    auto font = gfx::Font::systemFont(LabelFontSize);
    for (const auto& line : leftAxis_.limitLines) {
        double y = pointFor(0, line.value).y;
        context.setStrokeColor(line.color);
        context.setLineWidth(line.lineWidth);
        context.strokeLineSegments({{content.minX(), y}, {content.maxX(), y}});
        drawTextAt(context, line.label, {content.maxX() - 4, y - 8}, font, line.color, -1);
    }
    for (const auto& line : xAxis_.limitLines) {
        double x = pointFor(line.value, 0).x;
        context.setStrokeColor(line.color);
        context.setLineWidth(line.lineWidth);
        context.strokeLineSegments({{x, content.minY()}, {x, content.maxY()}});
        drawTextAt(context, line.label, {x + 4, content.minY() + 8}, font, line.color, 1);
    }
}

void LineChartView::drawContent(gfx::Context& context, const gfx::Rect& bounds) {
    gfx::Rect content = contentRect();
    if (content.isEmpty()) return;
    auto font = gfx::Font::systemFont(LabelFontSize);
    auto formatter = data_.valueFormatter ? data_.valueFormatter : decimalFormatter(1);
    auto axisFormatter = decimalFormatter(1);

    if (drawGridBackground_) {
        context.setFillColor(gfx::Color::withWhite(0.94));
        context.fillRect(content);
    }
    // Value axes: labels at the ticks, grid lines across.
    for (double v : yTicks()) {
        double y = pointFor(0, v).y;
        if (y < content.minY() - 0.5 || y > content.maxY() + 0.5) continue;
        if (leftAxis_.enabled && leftAxis_.drawGridLines) {
            context.setStrokeColor(GridColor);
            context.setLineWidth(1);
            context.setLineDash(0, leftAxis_.gridLineDashLengths);
            context.strokeLineSegments({{content.minX(), y}, {content.maxX(), y}});
            context.setLineDash(0, {});
        }
        if (leftAxis_.enabled) drawTextAt(context, axisFormatter(v), {content.minX() - 6, y}, font, AxisTextColor, -1);
        if (rightAxis_.enabled) drawTextAt(context, axisFormatter(v), {content.maxX() + 6, y}, font, AxisTextColor, 1);
    }
    // X labels, every k-th so that they keep their distance.
    if (xAxis_.enabled && !data_.xLabels.empty()) {
        double widest = 0;
        for (const auto& label : data_.xLabels) widest = std::max(widest, gfx::sizeOfText(label, font).width);
        double charWidth = gfx::sizeOfText("0", font).width;
        double needed = widest + charWidth * std::max(0, xAxis_.spaceBetweenLabels);
        double perIndex = content.width() * scaleX_ / xMax();
        // With 54 points needed per label, a plot 300 wide and xMax 30, an index gets 10 points,
        // so every 6th label is drawn; at a scale of 2 it is every 3rd. The minimum of 1 matters
        // because a step of 0 would never end the loop.
        size_t every = static_cast<size_t>(std::max(1.0, std::ceil(needed / std::max(perIndex, 1e-9))));
        double labelY = xAxis_.labelPosition == XAxisLabelPosition::Bottom
                            ? content.maxY() + 4 + font->lineHeight() / 2
                            : content.minY() - 4 - font->lineHeight() / 2;
        for (size_t i = 0; i < data_.xLabels.size(); i += every) {
            double x = pointFor(static_cast<double>(i), 0).x;
            if (x < content.minX() - 0.5 || x > content.maxX() + 0.5) continue;
            if (xAxis_.drawGridLines) {
                context.setStrokeColor(GridColor);
                context.setLineWidth(1);
                context.strokeLineSegments({{x, content.minY()}, {x, content.maxY()}});
            }
            drawTextAt(context, data_.xLabels[i], {x, labelY}, font, AxisTextColor);
        }
    }
    // The axis lines.
    context.setStrokeColor(gfx::Color::withWhite(0.55));
    context.setLineWidth(1);
    context.strokeLineSegments({{content.minX(), content.maxY()}, {content.maxX(), content.maxY()}});
    if (leftAxis_.enabled)
        context.strokeLineSegments({{content.minX(), content.minY()}, {content.minX(), content.maxY()}});

    if (leftAxis_.drawLimitLinesBehindData) drawLimitLines(context, content);

    // The data, revealed along x and grown along y by the animation's phases.
    context.saveGState();
    context.clipToRect(content);
    // EaseOutBack passes 1, and a larger share than all the entries would read past the end of the
    // list. phaseY is not clamped, so its overshoot shows as a bounce.
    double phaseX = std::clamp(animator_.phaseX(), 0.0, 1.0);
    double phaseY = animator_.phaseY();
    auto [lo, hi] = yRange();
    // Lines grow from zero, or from the nearest end of the range when zero lies outside it. In a
    // range of 5 to 65, a value of 30 at phaseY 0.5 is drawn at 17.5.
    double base = std::clamp(0.0, lo, hi);
    for (const auto& set : data_.dataSets) {
        size_t shown = static_cast<size_t>(std::ceil(static_cast<double>(set.entries.size()) * phaseX));
        if (shown == 0) continue;
        context.setStrokeColor(set.colorAt(0));
        context.setLineWidth(set.lineWidth);
        context.setLineJoin(gfx::LineJoin::Round);
        context.beginPath();
        for (size_t i = 0; i < shown; ++i) {
            const auto& e = set.entries[i];
            gfx::Point p = pointFor(static_cast<double>(e.xIndex), base + (e.value - base) * phaseY);
            if (i == 0) {
                context.moveTo(p.x, p.y);
            } else {
                context.addLineTo(p.x, p.y);
            }
        }
        if (shown > 1 && set.lineWidth > 0) context.strokePath();
        context.beginPath();
        if (set.circleRadius > 0) {
            for (size_t i = 0; i < shown; ++i) {
                const auto& e = set.entries[i];
                gfx::Point p = pointFor(static_cast<double>(e.xIndex), base + (e.value - base) * phaseY);
                double r = set.circleRadius;
                context.setFillColor(set.colorAt(i));
                context.fillEllipseInRect({p.x - r, p.y - r, 2 * r, 2 * r});
                if (set.drawCircleHole && r > 2) {
                    context.setFillColor(gfx::Color::whiteColor());
                    context.fillEllipseInRect({p.x - r / 2, p.y - r / 2, r, r});
                }
            }
        }
    }
    if (drawHighlightIndicators_) {
        for (const auto& h : highlighted_) {
            // highlightValues stores positions as given, so they are checked against the current
            // data here.
            if (h.dataSetIndex < 0 || static_cast<size_t>(h.dataSetIndex) >= data_.dataSets.size()) continue;
            const auto& set = data_.dataSets[static_cast<size_t>(h.dataSetIndex)];
            if (h.entryIndex < 0 || static_cast<size_t>(h.entryIndex) >= set.entries.size()) continue;
            const auto& e = set.entries[static_cast<size_t>(h.entryIndex)];
            gfx::Point p = pointFor(static_cast<double>(e.xIndex), e.value);
            context.setStrokeColor(gfx::Color::rgb(0xFFBB73));
            context.setLineWidth(1);
            context.strokeLineSegments(
                {{p.x, content.minY()}, {p.x, content.maxY()}, {content.minX(), p.y}, {content.maxX(), p.y}});
            drawTextAt(context, formatter(e.value), {p.x, p.y - 10}, font, AxisTextColor);
        }
    }
    // Lifts the clip, since the legend lies below the plot.
    context.restoreGState();

    if (!leftAxis_.drawLimitLinesBehindData) drawLimitLines(context, content);

    double legend = legendHeight(legend_, legendItems(), bounds.width() - 16);
    if (legend > 0) {
        drawLegend(context, legend_, legendItems(), {8, bounds.maxY() - 6 - legend, bounds.width() - 16, legend});
    }
}

std::optional<Highlight> LineChartView::highlightAt(gfx::Point point) const {
    std::optional<Highlight> best;
    // Only entries closer than 40 points count. At equal distances the earlier one stays, because
    // the comparison is strict.
    double bestDistance = 40;
    for (size_t s = 0; s < data_.dataSets.size(); ++s) {
        const auto& set = data_.dataSets[s];
        for (size_t i = 0; i < set.entries.size(); ++i) {
            gfx::Point p = pointFor(static_cast<double>(set.entries[i].xIndex), set.entries[i].value);
            double d = distance(p, point);
            if (d < bestDistance) {
                bestDistance = d;
                best = Highlight{static_cast<long>(s), static_cast<long>(i)};
            }
        }
    }
    return best;
}

void LineChartView::zoom(double sx, double sy, gfx::Point center) {
    // Fingers that meet give a ratio of 0, which ends here and leaves the chart as it was.
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx <= 0 || sy <= 0) return;
    gfx::Rect content = contentRect();
    double newX = std::clamp(scaleX_ * sx, 1.0, MaximumScale);
    double newY = std::clamp(scaleY_ * sy, 1.0, MaximumScale);
    // The point under the centre stays where it is.
    double fx = newX / scaleX_, fy = newY / scaleY_;
    // With the centre 100 from the left edge, no translation and a factor of 2, this gives 100 -
    // 100 * 2 = -100, so what was drawn at 100 still is. y is measured from the bottom edge, where
    // its scaling starts.
    translation_.x = (center.x - content.minX()) - ((center.x - content.minX()) - translation_.x) * fx;
    translation_.y = (center.y - content.maxY()) - ((center.y - content.maxY()) - translation_.y) * fy;
    scaleX_ = newX;
    scaleY_ = newY;
    clampTranslation();
    setNeedsDisplay();
}

void LineChartView::fitScreen() {
    scaleX_ = scaleY_ = 1;
    translation_ = {};
    setNeedsDisplay();
}

void LineChartView::clampTranslation() {
    gfx::Rect content = contentRect();
    // Zoomed in, the plot may move only as far as its edges.
    translation_.x = std::clamp(translation_.x, -(scaleX_ - 1) * content.width(), 0.0);
    // At a scale of 2, a plot of 300 by 200 may shift x from -300 to 0 and y from 0 to 200; at 1
    // both ranges shrink to 0.
    translation_.y = std::clamp(translation_.y, 0.0, (scaleY_ - 1) * content.height());
}

void LineChartView::touchesMovedTo(const std::vector<gfx::Point>& before, const std::vector<gfx::Point>& now) {
    if (now.size() == 1 && before.size() == 1) {
        if (dragEnabled_ && (scaleX_ > 1 || scaleY_ > 1)) {
            translation_.x += now[0].x - before[0].x;
            translation_.y += now[0].y - before[0].y;
            clampTranslation();
            setNeedsDisplay();
        }
    } else if (now.size() >= 2 && before.size() >= 2 && scaleEnabled_) {
        gfx::Point center{(now[0].x + now[1].x) / 2, (now[0].y + now[1].y) / 2};
        double was = distance(before[0], before[1]);
        double is = distance(now[0], now[1]);
        if (pinchZoom_) {
            // Fingers a point or less apart would give a huge or undefined ratio.
            if (was > 1) zoom(is / was, is / was, center);
        } else {
            double bx = std::fabs(before[0].x - before[1].x), ax = std::fabs(now[0].x - now[1].x);
            double by = std::fabs(before[0].y - before[1].y), ay = std::fabs(now[0].y - now[1].y);
            // An axis on which the fingers were 10 points apart or less keeps its scale: going
            // from 100 to 150 across and from 4 to 12 down zooms by 1.5 and 1.
            zoom(bx > 10 ? ax / bx : 1, by > 10 ? ay / by : 1, center);
        }
    }
}

}  // namespace charts
