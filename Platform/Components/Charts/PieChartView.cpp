/*
 * Draws the first data set as a pie or ring and turns touches into rotation and selection.
 * Geometry is not cached: drawing and hit testing both ask circleBox and sliceAngles again, so a
 * tap is judged against the layout shown at rest. Angles are held in degrees, clockwise from the
 * positive x axis, and become radians for the trigonometry and the arcs. Setters store a value and
 * request a redraw, which paints slices, hole, texts and legend in that order.
 */
#include "Platform/Components/Charts/PieChartView.h"

#include "Platform/Components/Charts/ChartDrawing.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace charts {

namespace {
constexpr double Degrees = 180 / std::numbers::pi;
// Brings an angle into one turn. fmod keeps the sign of its input, so negative results are lifted
// by 360: -90 becomes 270, and 450 becomes 90.
double normalized(double degrees) {
    double d = std::fmod(degrees, 360);
    return d < 0 ? d + 360 : d;
}
}  // namespace

PieChartView::PieChartView(const gfx::Rect& frame) : ChartViewBase(frame) {}

// Radius fractions must lie within 0 and 1. Anything else, NaN included, is logged and the
// caller's fallback, its present value, stays in force.
double PieChartView::fraction(double value, double fallback) {
    if (!std::isfinite(value) || value < 0 || value > 1) {
        base::log(base::format("Pie chart: refused radius fraction %g", value));
        return fallback;
    }
    return value;
}

void PieChartView::setUsePercentValues(bool on) {
    usePercentValues_ = on;
    setNeedsDisplay();
}
void PieChartView::setDrawHoleEnabled(bool on) {
    drawHole_ = on;
    setNeedsDisplay();
}
void PieChartView::setHoleTransparent(bool on) {
    holeTransparent_ = on;
    setNeedsDisplay();
}
void PieChartView::setHoleColor(gfx::Color color) {
    holeColor_ = color;
    setNeedsDisplay();
}
void PieChartView::setHoleRadiusPercent(double f) {
    holeRadius_ = fraction(f, holeRadius_);
    setNeedsDisplay();
}
void PieChartView::setTransparentCircleRadiusPercent(double f) {
    translucentRadius_ = fraction(f, translucentRadius_);
    setNeedsDisplay();
}
void PieChartView::setDrawSliceText(bool on) {
    drawSliceText_ = on;
    setNeedsDisplay();
}

void PieChartView::setRotationAngle(double degrees) {
    // NaN or infinity would come out of fmod as NaN and spoil each later angle built on the
    // rotation.
    if (!std::isfinite(degrees)) {
        base::log("Pie chart: refused a rotation that is not a finite number");
        return;
    }
    rotation_ = normalized(degrees);
    setNeedsDisplay();
}

double PieChartView::total() const {
    double sum = 0;
    if (!data_.dataSets.empty()) {
        for (const auto& e : data_.dataSets.front().entries) sum += e.value;
    }
    return sum;
}

// Colours go by an entry's position, names by its x index, so the two can differ when entries skip
// labels. An index past the labels keeps its colour with an empty name.
std::vector<LegendItem> PieChartView::legendItems() const {
    std::vector<LegendItem> items;
    if (data_.dataSets.empty()) return items;
    const auto& set = data_.dataSets.front();
    for (size_t i = 0; i < set.entries.size(); ++i) {
        size_t x = static_cast<size_t>(set.entries[i].xIndex);
        items.push_back({x < data_.xLabels.size() ? data_.xLabels[x] : std::string(), set.colorAt(i)});
    }
    return items;
}

gfx::Rect PieChartView::circleBox() const {
    gfx::Rect area = bounds();
    // The width must match the one drawContent passes for the legend, or the height reserved here
    // would not fit what is drawn.
    double legend = legendHeight(legend_, legendItems(), area.width() - 16);
    double top = 6, bottom = 6;
    if (legend > 0) {
        if (legend_.position == LegendPosition::AboveChartLeft) {
            top += legend + legend_.yOffset;
        } else {
            bottom += legend + legend_.yOffset;
        }
    }
    // A description needs at least 18 points at the bottom; a taller legend there already covers
    // that.
    if (!description_.empty()) bottom = std::max(bottom, 18.0);
    double h = std::max(0.0, area.height() - top - bottom);
    // The largest circle that fits, with 6 points free on either side. With no legend or
    // description, a 200 x 150 view leaves a height of 138, so the box is 138 wide and starts at x
    // 31, y 6.
    double d = std::max(0.0, std::min(area.width() - 12, h));
    return {area.midX() - d / 2, top + (h - d) / 2, d, d};
}

std::vector<double> PieChartView::sliceAngles() const {
    std::vector<double> angles;
    double sum = total();
    // Without a positive total there are no shares. The empty result makes drawContent show its
    // no-data notice and highlightAt find nothing.
    if (data_.dataSets.empty() || sum <= 0) return angles;
    for (const auto& e : data_.dataSets.front().entries) angles.push_back(e.value / sum * 360);
    return angles;
}

// With percentages on, 1 out of a total of 4 is formatted as 25. The percent sign is added for the
// default formatter alone; a custom one supplies its own unit.
std::string PieChartView::valueText(const Entry& entry) const {
    auto formatter = data_.valueFormatter ? data_.valueFormatter : decimalFormatter(1);
    double sum = total();
    double value = usePercentValues_ && sum > 0 ? entry.value / sum * 100 : entry.value;
    return formatter(value) + (usePercentValues_ && !data_.valueFormatter ? " %" : "");
}

void PieChartView::drawContent(gfx::Context& context, const gfx::Rect& bounds) {
    gfx::Rect box = circleBox();
    auto angles = sliceAngles();
    if (box.isEmpty() || angles.empty()) {
        if (angles.empty()) drawNoData(context, bounds);
        return;
    }
    const auto& set = data_.dataSets.front();
    gfx::Point c{box.midX(), box.midY()};
    double radius = box.width() / 2;
    // A transparent hole has to be left out of the slices themselves. A filled one is painted over
    // full wedges later, so the inner radius stays 0.
    double inner = drawHole_ && holeTransparent_ ? radius * holeRadius_ : 0;
    // The build-up sweeps the slices open along x and y together.
    double phase = std::clamp(animator_.phaseX() * animator_.phaseY(), 0.0, 1.2);
    double start = rotation_;
    for (size_t i = 0; i < angles.size(); ++i) {
        // The phase may overshoot 1, so a slice is cut to what remains of the turn. At phase 1.1,
        // two slices of 180 become 198 and 162 instead of overlapping.
        double sweep = std::min(angles[i] * phase, 360.0 - (start - rotation_));
        if (sweep <= 0) break;
        double r = radius;
        gfx::Point center = c;
        bool highlighted = std::find(highlighted_.begin(), highlighted_.end(), Highlight{0, static_cast<long>(i)}) !=
                           highlighted_.end();
        if (highlighted) {
            // A selected slice stands out a little from the centre.
            double mid = (start + sweep / 2) / Degrees;
            // Shifts this slice alone by 6 points along its middle angle; its neighbours stay on
            // the true centre.
            center = {c.x + std::cos(mid) * 6, c.y + std::sin(mid) * 6};
        }
        context.setFillColor(set.colorAt(i));
        context.beginPath();
        double a0 = start / Degrees, a1 = (start + sweep) / Degrees;
        // The outer arc runs forwards and the inner one backwards, so closing the path bounds a
        // ring segment. Without an inner radius, a line to the centre makes a wedge.
        context.addArc(center.x, center.y, r, a0, a1, true);
        if (inner > 0) {
            context.addArc(center.x, center.y, inner, a1, a0, false);
        } else {
            context.addLineTo(center.x, center.y);
        }
        context.closePath();
        context.fillPath();
        start += sweep;
    }
    if (drawHole_) {
        // Both circles share one path, and the even-odd fill leaves the inner one unpainted. With
        // a radius of 100 and the default fractions, the band covers 50 to 55 points.
        if (translucentRadius_ > holeRadius_) {
            context.setFillColor(gfx::Color::withWhite(1, 0.4));
            context.beginPath();
            context.addArc(c.x, c.y, radius * translucentRadius_, 0, 2 * std::numbers::pi, true);
            context.addArc(c.x, c.y, radius * holeRadius_, 2 * std::numbers::pi, 0, false);
            context.closePath();
            context.eoFillPath();
        }
        if (!holeTransparent_) {
            context.setFillColor(holeColor_);
            double h = radius * holeRadius_;
            context.fillEllipseInRect({c.x - h, c.y - h, 2 * h, 2 * h});
        }
    }
    // Value texts (and slice texts) in the middle of each slice's ring.
    if (phase >= 1) {
        auto font = fontOr(data_.valueFont, 11);
        // Halfway between the rim and the wider of the two inner circles: radius 100 with the
        // default fractions gives 77.5, and 65 without a hole.
        double textRadius =
            drawHole_ ? (radius + radius * std::max(holeRadius_, translucentRadius_)) / 2 : radius * 0.65;
        double angle = rotation_;
        for (size_t i = 0; i < angles.size(); ++i) {
            double mid = (angle + angles[i] / 2) / Degrees;
            gfx::Point p{c.x + std::cos(mid) * textRadius, c.y + std::sin(mid) * textRadius};
            const auto& e = set.entries[i];
            size_t x = static_cast<size_t>(e.xIndex);
            bool sliceText = drawSliceText_ && x < data_.xLabels.size();
            double lineH = font->lineHeight();
            // Slices with no sweep get no text, which would otherwise land on the border between
            // their neighbours.
            if (angles[i] > 0) {
                drawTextAt(context, valueText(e), {p.x, sliceText ? p.y - lineH / 2 : p.y}, font, data_.valueTextColor);
                if (sliceText)
                    drawTextAt(context, data_.xLabels[x], {p.x, p.y + lineH / 2}, font, data_.valueTextColor);
            }
            angle += angles[i];
        }
    }
    double legend = legendHeight(legend_, legendItems(), bounds.width() - 16);
    if (legend > 0) {
        // The 6 point margins mirror those in circleBox; change both together or the legend runs
        // into the pie.
        double y = legend_.position == LegendPosition::AboveChartLeft ? 6 : bounds.maxY() - 6 - legend;
        drawLegend(context, legend_, legendItems(), {8, y, bounds.width() - 16, legend});
    }
}

double PieChartView::angleAt(gfx::Point point) const {
    gfx::Rect box = circleBox();
    // With y growing downwards, atan2 already runs clockwise, so a point straight below the centre
    // gives 90.
    return normalized(std::atan2(point.y - box.midY(), point.x - box.midX()) * Degrees);
}

std::optional<Highlight> PieChartView::highlightAt(gfx::Point point) const {
    gfx::Rect box = circleBox();
    double r = std::hypot(point.x - box.midX(), point.y - box.midY());
    // The hole does not select anything, whether filled or transparent.
    double inner = drawHole_ ? box.width() / 2 * holeRadius_ : 0;
    if (r > box.width() / 2 || r < inner) return std::nullopt;
    // Measures from the first slice's start instead of the x axis. At rotation 270, a touch
    // straight to the right has angle 0 and becomes 90; with slices of 90 and 270 degrees that is
    // the second one, because a slice includes its start but not its end.
    double angle = normalized(angleAt(point) - rotation_);
    auto angles = sliceAngles();
    double start = 0;
    for (size_t i = 0; i < angles.size(); ++i) {
        if (angle >= start && angle < start + angles[i]) return Highlight{0, static_cast<long>(i)};
        start += angles[i];
    }
    return std::nullopt;
}

void PieChartView::touchesMovedTo(const std::vector<gfx::Point>& before, const std::vector<gfx::Point>& now) {
    if (!rotationEnabled_) return;
    if (now.size() == 1 && before.size() == 1) {
        // The slice under the finger stays under it.
        setRotationAngle(rotation_ + angleAt(now[0]) - angleAt(before[0]));
    } else if (rotationWithTwoFingers_ && now.size() >= 2 && before.size() >= 2) {
        // Follows the direction of the line between the first two fingers, so moving both in
        // parallel does not turn the pie.
        double was = std::atan2(before[1].y - before[0].y, before[1].x - before[0].x);
        double is = std::atan2(now[1].y - now[0].y, now[1].x - now[0].x);
        setRotationAngle(rotation_ + (is - was) * Degrees);
    }
}

}  // namespace charts
