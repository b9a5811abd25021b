#pragma once
// A line chart: data sets drawn as lines (with optional point circles) over an x axis of labels
// and a left and a right value axis with grid lines and limit lines, a legend and a description.
// Entries whose x index lies past the last label are still plotted (the axis reaches them; they
// have no label). One finger drags the zoomed plot, two fingers scale it (both axes together with
// pinch zoom, else each by its own direction), a tap selects the nearest entry.

#include "Platform/Components/Charts/ChartViewBase.h"

#include <optional>
#include <vector>

namespace charts {

struct LimitLine {
    double value = 0;
    std::string label;
    gfx::Color color = gfx::Color::redColor();
    double lineWidth = 1;
};

enum class XAxisLabelPosition { Top, Bottom };

struct XAxis {
    bool enabled = true;
    XAxisLabelPosition labelPosition = XAxisLabelPosition::Top;
    // The least room between two labels, in characters.
    int spaceBetweenLabels = 4;
    bool drawGridLines = true;
    std::vector<LimitLine> limitLines;
    void removeAllLimitLines() { limitLines.clear(); }
};

struct YAxis {
    bool enabled = true;
    bool startAtZero = true;
    bool drawGridLines = true;
    // Empty: solid grid lines.
    std::vector<double> gridLineDashLengths;
    bool drawLimitLinesBehindData = false;
    std::vector<LimitLine> limitLines;
    void removeAllLimitLines() { limitLines.clear(); }
};

class LineChartView : public ChartViewBase {
public:
    explicit LineChartView(const gfx::Rect& frame = {});

    XAxis& xAxis() { return xAxis_; }
    YAxis& leftAxis() { return leftAxis_; }
    YAxis& rightAxis() { return rightAxis_; }

    bool isDragEnabled() const { return dragEnabled_; }
    void setDragEnabled(bool on) { dragEnabled_ = on; }
    bool isScaleEnabled() const { return scaleEnabled_; }
    void setScaleEnabled(bool on) { scaleEnabled_ = on; }
    bool isPinchZoomEnabled() const { return pinchZoom_; }
    void setPinchZoomEnabled(bool on) { pinchZoom_ = on; }
    bool drawsGridBackground() const { return drawGridBackground_; }
    void setDrawGridBackground(bool on);
    bool drawsHighlightIndicators() const { return drawHighlightIndicators_; }
    void setDrawHighlightIndicators(bool on) { drawHighlightIndicators_ = on; }

    // The visible part: 1 is all of it; the translation is in points of the plot area.
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    gfx::Point translation() const { return translation_; }
    void zoom(double scaleX, double scaleY, gfx::Point center);
    void fitScreen();

    // The plot area within the bounds, and the x and y ranges it shows at scale 1.
    gfx::Rect contentRect() const;
    double xMax() const;
    std::pair<double, double> yRange() const;
    // Where a value at an x index lies in the view.
    gfx::Point pointFor(double xIndex, double value) const;

protected:
    void drawContent(gfx::Context& context, const gfx::Rect& bounds) override;
    std::optional<Highlight> highlightAt(gfx::Point point) const override;
    void touchesMovedTo(const std::vector<gfx::Point>& before, const std::vector<gfx::Point>& now) override;
    void dataDidChange() override { fitScreen(); }

private:
    std::vector<double> yTicks() const;
    std::vector<LegendItem> legendItems() const;
    double leftAxisWidth() const;
    void drawLimitLines(gfx::Context& context, const gfx::Rect& content) const;
    void clampTranslation();

    XAxis xAxis_;
    YAxis leftAxis_;
    YAxis rightAxis_;
    bool dragEnabled_ = true;
    bool scaleEnabled_ = true;
    bool pinchZoom_ = false;
    bool drawGridBackground_ = true;
    bool drawHighlightIndicators_ = true;
    double scaleX_ = 1;
    double scaleY_ = 1;
    gfx::Point translation_;
};

}  // namespace charts
