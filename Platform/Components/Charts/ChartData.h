#pragma once
// The data model of the charts: entries (a value at an x index), data sets of entries with a label
// and colours, the chart data (x labels and data sets), value formatting, easing curves, and the
// animator that moves a chart's build-up phases on the run loop's clock.

#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace charts {

struct Entry {
    double value = 0;
    // Where the entry lies along x; it may lie past the last x label.
    long xIndex = 0;
    friend bool operator==(const Entry&, const Entry&) = default;
};

struct DataSet {
    std::string label;
    std::vector<Entry> entries;
    // Given to entries (slices) by position, starting again from the first when they run out.
    std::vector<gfx::Color> colors{gfx::Color::rgb(0x8CEAFF)};
    // Lines only.
    double lineWidth = 1;
    double circleRadius = 4;
    bool drawCircleHole = true;

    const gfx::Color& colorAt(size_t index) const { return colors[index % colors.size()]; }
};

using ValueFormatter = std::function<std::string(double value)>;
// A decimal with at most that many fraction digits, trailing zeros left out: 3 -> "3", 2.5 -> "2.5".
ValueFormatter decimalFormatter(int maximumFractionDigits);

struct ChartData {
    std::vector<std::string> xLabels;
    std::vector<DataSet> dataSets;
    // None: one fraction digit.
    ValueFormatter valueFormatter;
    gfx::FontPtr valueFont;
    gfx::Color valueTextColor = gfx::Color::blackColor();

    size_t entryCount() const;
    bool isEmpty() const { return entryCount() == 0; }
};

// Keeps the finite entries with an x index of 0 or more (pie slices also need a value of 0 or more);
// answers how many it dropped.
size_t sanitize(ChartData& data, bool nonNegativeValues);

enum class Easing { Linear, EaseInOutSine, EaseInOutQuart, EaseOutBack, EaseOutCubic };
double ease(Easing easing, double t);

// The build-up of a chart: phases from 0 to 1 along x and y, driven by a timer on the main run loop
// and measured on the clock, so a virtual clock moves them in tests. 1 and 1 when idle.
class Animator {
public:
    explicit Animator(std::function<void()> onUpdate) : onUpdate_(std::move(onUpdate)) {}
    ~Animator() { stop(); }
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    // A duration of 0 leaves that axis at 1.
    void animate(double durationX, double durationY, Easing easing);
    void stop();
    double phaseX() const { return phaseX_; }
    double phaseY() const { return phaseY_; }
    bool isRunning() const { return timer_ != nullptr; }

private:
    void tick();
    std::function<void()> onUpdate_;
    std::shared_ptr<base::Timer> timer_;
    double start_ = 0;
    double durationX_ = 0;
    double durationY_ = 0;
    Easing easing_ = Easing::Linear;
    double phaseX_ = 1;
    double phaseY_ = 1;
};

enum class LegendPosition { BelowChartLeft, AboveChartLeft };
enum class LegendForm { Square, Circle, Line };

struct Legend {
    bool enabled = true;
    LegendPosition position = LegendPosition::BelowChartLeft;
    LegendForm form = LegendForm::Square;
    double formSize = 8;
    // Between entries side by side, between lines, and from the chart's edge.
    double xEntrySpace = 6;
    double yEntrySpace = 0;
    double yOffset = 5;
    gfx::FontPtr font;
    gfx::Color textColor = gfx::Color::blackColor();
};

// One legend entry.
struct LegendItem {
    std::string label;
    gfx::Color color;
};

class ChartViewDelegate {
public:
    virtual ~ChartViewDelegate() = default;
    virtual void chartValueSelected(const Entry& entry, long dataSetIndex) {
        (void)entry;
        (void)dataSetIndex;
    }
    virtual void chartValueNothingSelected() {}
};

struct Highlight {
    long dataSetIndex = 0;
    // The entry's position in its data set.
    long entryIndex = 0;
    friend bool operator==(const Highlight&, const Highlight&) = default;
};

}  // namespace charts
