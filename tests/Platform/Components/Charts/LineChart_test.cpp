/*
 * Draws line charts into a test window and checks them through their geometry and through the
 * pixels of a snapshot. The fixture sets the chart up the way a performance screen does, and
 * metrics() supplies three series with a gap in them. The tests feed data in, ask the chart where
 * a value lies, and then look for the series' colour at that place. Others cover refused values,
 * limit lines, the timed reveal and touch. Data has to be set before positions or ranges are asked
 * for, since both follow from it.
 */
#include "Platform/Components/Charts/LineChartView.h"

#include "Platform/Graphics/Context.h"
#include "tests/Platform/Components/ComponentTesting.h"

#include <cmath>
#include <limits>

namespace {

using charts::ChartData;
using charts::DataSet;
using charts::Entry;
using charts::LineChartView;

// The screen's three series: 8 samples, one skipped (so its x index is missing and the last
// index lies past the label count).
ChartData metrics() {
    ChartData data;
    DataSet total{"Total Processors", {}, {gfx::Color::orangeColor()}};
    DataSet allocated{"Processors Allocated", {}, {gfx::Color::greenColor()}};
    DataSet used{"Processors Used", {}, {gfx::Color::blueColor()}};
    for (long i = 0; i < 8; ++i) {
        if (i == 3) continue;
        data.xLabels.push_back(std::to_string(i));
        total.entries.push_back({16, i});
        allocated.entries.push_back({11.5, i});
        // i % 3 moves this series between 3.25 and 5.25, which makes 3.25 the lowest value in the
        // data; the other two series are flat.
        used.entries.push_back({3.25 + static_cast<double>(i % 3), i});
    }
    for (auto* set : {&total, &allocated, &used}) {
        // The set is copied into data below, so its style has to be in place before the push_back.
        set->lineWidth = 1;
        set->circleRadius = 0;
        set->drawCircleHole = false;
        data.dataSets.push_back(*set);
    }
    return data;
}

class LineCharts : public component_testing::ComponentTest {
protected:
    LineCharts() {
        window = makeWindow();
        chart = std::make_shared<LineChartView>(gfx::Rect{0, 40, 320, 300});
        chart->setDescriptionText("");
        chart->setNoDataText("No performance data available.");
        chart->setHighlightPerTapEnabled(false);
        chart->setDrawHighlightIndicators(false);
        chart->setPinchZoomEnabled(true);
        chart->setDrawGridBackground(false);
        chart->xAxis().removeAllLimitLines();
        chart->xAxis().labelPosition = charts::XAxisLabelPosition::Bottom;
        chart->xAxis().spaceBetweenLabels = 1;
        chart->xAxis().drawGridLines = false;
        chart->leftAxis().removeAllLimitLines();
        chart->leftAxis().startAtZero = false;
        chart->leftAxis().gridLineDashLengths = {5, 5};
        chart->leftAxis().drawLimitLinesBehindData = true;
        chart->rightAxis().enabled = false;
        chart->legend().form = charts::LegendForm::Line;
        window->addSubview(chart);
    }
    // The colour at a point of the chart.
    gfx::Color colorAt(gfx::Point p) {
        // Each call takes a new snapshot; its pixels are in window coordinates, hence the
        // conversion from the chart's own.
        auto image = host.snapshot();
        gfx::Point s = chart->convertPointToView(p, nullptr);
        return image->colorAt(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    // Whether a one-point line of that colour crosses the column through the point, within a
    // pixel: a pixel there is the colour blended at least half-way into the white background.
    bool lineNear(gfx::Point p, const gfx::Color& color) {
        // A one-point line at a fractional height is spread over two pixel rows, one of which
        // holds at least half of it, so the neighbouring rows are tried too.
        for (double dy : {-1.0, 0.0, 1.0}) {
            gfx::Color c = colorAt({p.x, p.y + dy});
            // Ink is the distance from white in each channel. For the colour (1, 0.5, 0) full is
            // (0, 0.5, 1); a half-covered pixel (1, 0.75, 0.5) has ink (0, 0.25, 0.5), so dot is
            // 0.625, norm 1.25 and t 0.5.
            double ink[3] = {1 - c.red, 1 - c.green, 1 - c.blue};
            double full[3] = {1 - color.red, 1 - color.green, 1 - color.blue};
            double dot = 0, norm = 0;
            for (int i = 0; i < 3; ++i) {
                dot += ink[i] * full[i];
                norm += full[i] * full[i];
            }
            // t is the share of the line's colour in the pixel, and residual is the largest
            // channel error left after taking that share out, which rejects other hues. White as
            // the colour would make norm zero, so it can't be looked for.
            double t = dot / norm, residual = 0;
            for (int i = 0; i < 3; ++i) residual = std::max(residual, std::fabs(ink[i] - t * full[i]));
            if (t >= 0.45 && residual < 0.08) return true;
        }
        return false;
    }
    ui::WindowPtr window;
    std::shared_ptr<LineChartView> chart;
};

TEST_F(LineCharts, EntriesPastTheLabelsStayOnTheAxisAndEachLineShowsInItsColour) {
    chart->setData(metrics());
    EXPECT_EQ(chart->data().xLabels.size(), 7u);
    EXPECT_EQ(chart->xMax(), 7) << "the last entry's x index, past the 7 labels";
    gfx::Rect content = chart->contentRect();
    EXPECT_NEAR(chart->pointFor(7, 16).x, content.maxX(), 0.01);
    auto [lo, hi] = chart->yRange();
    EXPECT_LT(lo, 3.25);
    EXPECT_GT(hi, 16);
    advance(0);
    struct Case {
        // x 5.5 lies between samples 5 and 6, where both series are flat, so the line passes
        // exactly at the value.
        double x, value;
        gfx::Color color;
    } cases[] = {{5.5, 16, gfx::Color::orangeColor()}, {5.5, 11.5, gfx::Color::greenColor()}};
    for (const auto& c : cases) {
        EXPECT_TRUE(lineNear(chart->pointFor(c.x, c.value), c.color)) << c.value;
    }
    EXPECT_TRUE(uikit_testing::colorNear(colorAt({content.midX(), content.minY() + 2}), gfx::Color::whiteColor(), 0.05))
        << "no grid background";
}

TEST_F(LineCharts, BadValuesAreLeftOutWithOneLogLineAndEmptyDataDrawsOnlyTheNoDataText) {
    auto data = metrics();
    data.dataSets[0].entries.push_back({std::nan(""), 8});
    data.dataSets[1].entries.push_back({std::numeric_limits<double>::infinity(), 9});
    data.dataSets[2].entries.push_back({-std::numeric_limits<double>::infinity(), 10});
    // A negative x index is refused just as a value that is not finite is; the four bad entries
    // together give a single log line.
    data.dataSets[2].entries.push_back({1, -2});
    takeLog();
    chart->setData(data);
    EXPECT_EQ(takeLog().size(), 1u);
    EXPECT_EQ(chart->data().dataSets[0].entries.size(), 7u);
    // The refused entries had x indexes 8, 9, 10 and -2, and none of them may stretch the axis.
    EXPECT_EQ(chart->xMax(), 7);
    auto [lo, hi] = chart->yRange();
    EXPECT_TRUE(std::isfinite(lo) && std::isfinite(hi));

    chart->setData({});
    advance(0);
    auto image = host.snapshot();
    int ink = 0;
    for (int y = 40; y < 340; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (image->colorAt(x, y).blue < 0.8) ++ink;
        }
    }
    EXPECT_GT(ink, 20) << "the no-data text";
    gfx::Point middle = chart->convertPointToView({160, 150}, nullptr);
    for (int y = 40; y < 340; ++y) {
        // The chart covers window rows 40 to 339 and its middle is row 190, so rows 179 to 201 are
        // left to the text and the others must be white.
        if (std::abs(y - int(middle.y)) < 12) continue;
        for (int x = 0; x < 320; x += 3)
            ASSERT_TRUE(uikit_testing::pixelIs(image, x, y, gfx::Color::whiteColor())) << y;
    }
}

TEST_F(LineCharts, LimitLinesCrossThePlotAndWidenTheRange) {
    // The limit of 30 is far above the largest value, 16, so only the limit line can lift the
    // range past it.
    chart->leftAxis().limitLines.push_back({30, "", gfx::Color::redColor(), 2});
    chart->xAxis().limitLines.push_back({2, "", gfx::Color::magentaColor(), 2});
    chart->setData(metrics());
    EXPECT_GT(chart->yRange().second, 30) << "the value axis reaches the limit";
    advance(0);
    gfx::Rect content = chart->contentRect();
    double y = chart->pointFor(0, 30).y;
    EXPECT_TRUE(uikit_testing::colorNear(colorAt({content.midX(), y}), gfx::Color::redColor(), 0.1));
    double x = chart->pointFor(2, 0).x;
    EXPECT_TRUE(uikit_testing::colorNear(colorAt({x, content.minY() + 5}), gfx::Color::magentaColor(), 0.1));
    chart->leftAxis().removeAllLimitLines();
    // The data is set again so that the range is worked out without the limit.
    chart->setData(metrics());
    EXPECT_LT(chart->yRange().second, 30);
}

TEST_F(LineCharts, AZeroSizedChartDrawsNothingAndSaysSo) {
    auto zero = std::make_shared<LineChartView>(gfx::Rect{0, 0, 0, 0});
    zero->setData(metrics());
    auto context = gfx::Context::makeBitmap({10, 10}, 1, false);
    // Emptied after setData, so that the one line counted below comes from drawChart.
    takeLog();
    EXPECT_FALSE(zero->drawChart(*context));
    EXPECT_EQ(takeLog().size(), 1u);
    EXPECT_TRUE(uikit_testing::pixelIs(context->makeImage(), 5, 5, gfx::Color::clearColor()));
}

TEST_F(LineCharts, TheRevealRunsOnTheClock) {
    chart->setData(metrics());
    chart->animateX(2.5, charts::Easing::EaseInOutQuart);
    EXPECT_EQ(chart->animator().phaseX(), 0);
    // Half of the 2.5 seconds; this curve is symmetric, so half the time gives half the phase.
    // phaseY stays at 1 because only x is animated.
    advance(1.25);
    EXPECT_NEAR(chart->animator().phaseX(), 0.5, 0.05);
    EXPECT_EQ(chart->animator().phaseY(), 1);
    advance(1.3);
    EXPECT_EQ(chart->animator().phaseX(), 1);
    EXPECT_FALSE(chart->animator().isRunning());
    EXPECT_NEAR(charts::ease(charts::Easing::EaseInOutSine, 0.5), 0.5, 1e-9);
    // With the usual overshoot constant 1.70158 the curve gives about 1.047 at 0.8.
    EXPECT_GT(charts::ease(charts::Easing::EaseOutBack, 0.8), 1) << "overshoots before settling";
}

TEST_F(LineCharts, PinchScalesDragMovesTheScaledPlotAndATapSelectsOnlyWhenAllowed) {
    chart->setData(metrics());
    advance(0);
    // The fingers start 80 points apart and end 160 apart, which gives the scale of 2. They stay
    // on one level, yet the y scale must follow as well.
    host.touchDown({{120, 200}, {200, 200}});
    host.touchMove({{100, 200}, {220, 200}});
    host.touchMove({{80, 200}, {240, 200}});
    host.touchUp();
    EXPECT_NEAR(chart->scaleX(), 2, 0.01);
    EXPECT_NEAR(chart->scaleY(), 2, 0.01) << "pinch zoom scales both axes";
    gfx::Point before = chart->translation();
    host.drag({160, 200}, {220, 200});
    // Scaled to 2, the plot is wider than the area that shows it, which leaves room for the drag
    // to move it.
    EXPECT_GT(chart->translation().x, before.x);

    struct Recorder : charts::ChartViewDelegate {
        void chartValueSelected(const Entry& e, long set) override { picks.push_back({e.xIndex, set}); }
        void chartValueNothingSelected() override { nothing++; }
        std::vector<std::pair<long, long>> picks;
        int nothing = 0;
    };
    auto recorder = std::make_shared<Recorder>();
    chart->setDelegate(recorder);
    // Undoes the zoom before onLine is worked out; a point taken earlier would belong to the
    // scaled plot.
    chart->fitScreen();
    gfx::Point onLine = chart->convertPointToView(chart->pointFor(4, 16), nullptr);
    host.tap(onLine);
    EXPECT_TRUE(recorder->picks.empty()) << "highlighting by touch is off";
    chart->setHighlightPerTapEnabled(true);
    host.tap(onLine);
    ASSERT_EQ(recorder->picks.size(), 1u);
    // The pick is the x index 4 and not the entry's position, which is 3 because sample 3 was
    // skipped; 0 is the first series.
    EXPECT_EQ(recorder->picks[0], std::make_pair(4L, 0L));
    EXPECT_EQ(chart->highlighted().size(), 1u);
}

}  // namespace
