/*
 * Draws pie charts over a dark window and checks slice angles, colours, value texts, easing and
 * touch. states() turns a list of counts into one data set, and colorAt() reads the drawn colour
 * at an angle and a distance from the centre. Angles grow clockwise from 3 o'clock, which is where
 * the first slice begins while the rotation is 0. The tests work out where a slice must lie from
 * its share of the sum and then sample that spot or tap it.
 */
#include "Platform/Components/Charts/PieChartView.h"

#include "tests/Platform/Components/ComponentTesting.h"

#include <cmath>
#include <numbers>

namespace {

using charts::ChartData;
using charts::DataSet;
using charts::PieChartView;

const gfx::Color Blue = gfx::Color::rgb(0x4274B9);
const gfx::Color Red = gfx::Color::rgb(0xE32226);
const gfx::Color Green = gfx::Color::rgb(0x50B048);
const gfx::Color Grey = gfx::Color::rgb(0x919191);
const gfx::Color Yellow = gfx::Color::rgb(0xFFC81D);

// The dashboard's managed-system chart: counts per state.
ChartData states(std::vector<double> counts) {
    ChartData data;
    DataSet set{"", {}, {Blue, Red, Green, Grey, Yellow}};
    // The x index is the position in counts, so a delegate's pick can be compared with the list
    // passed in.
    for (size_t i = 0; i < counts.size(); ++i) {
        data.xLabels.push_back("state " + std::to_string(i));
        set.entries.push_back({counts[i], static_cast<long>(i)});
    }
    data.dataSets.push_back(set);
    data.valueFormatter = charts::decimalFormatter(1);
    data.valueTextColor = gfx::Color::whiteColor();
    data.valueFont = gfx::Font::named("HelveticaNeue", 12);
    return data;
}

class PieCharts : public component_testing::ComponentTest {
protected:
    PieCharts() {
        // The dark window shows through the transparent hole and makes it distinct from the slices
        // and from the lighter ring around it.
        window = makeWindow({0, 0, 320, 568}, ui::WindowLevelNormal, gfx::Color::rgb(0x202020));
        chart = std::make_shared<PieChartView>(gfx::Rect{0, 20, 320, 300});
        chart->setBackgroundColor(std::nullopt);
        chart->setDescriptionText("");
        chart->setUsePercentValues(false);
        chart->setDrawHoleEnabled(true);
        chart->setHoleTransparent(true);
        chart->setHoleRadiusPercent(0.54);
        chart->setTransparentCircleRadiusPercent(0.58);
        chart->setRotationAngle(0);
        chart->setRotationEnabled(true);
        chart->setRotationWithTwoFingers(true);
        chart->setDrawSliceText(false);
        chart->legend().position = charts::LegendPosition::AboveChartLeft;
        chart->legend().xEntrySpace = 0.8;
        chart->legend().yEntrySpace = 0.8;
        chart->legend().yOffset = 18;
        window->addSubview(chart);
    }
    // The colour at an angle (degrees clockwise from the positive x axis) and a fraction of the radius.
    gfx::Color colorAt(double degrees, double fraction) {
        gfx::Rect box = chart->circleBox();
        double a = degrees * std::numbers::pi / 180;
        // y grows downwards, so adding the sine turns clockwise on screen. A fraction of 1 is the
        // circle's rim.
        gfx::Point p{box.midX() + std::cos(a) * box.width() / 2 * fraction,
                     box.midY() + std::sin(a) * box.width() / 2 * fraction};
        gfx::Point s = chart->convertPointToView(p, nullptr);
        return host.snapshot()->colorAt(int(std::lround(s.x)), int(std::lround(s.y)));
    }
    ui::WindowPtr window;
    std::shared_ptr<PieChartView> chart;
};

TEST_F(PieCharts, SlicesShareTheCircleByValueAndTakeTheColoursByPositionAgainFromTheStart) {
    chart->setData(states({3, 1, 2, 1, 1, 4}));
    chart->highlightValues({});
    auto angles = chart->sliceAngles();
    ASSERT_EQ(angles.size(), 6u);
    // The counts add up to 12: 3 of 12 is 90 degrees, and the last count, 4 of 12, is 120.
    EXPECT_NEAR(angles[0], 90, 1e-9);
    EXPECT_NEAR(angles[5], 120, 1e-9);
    EXPECT_EQ(chart->data().dataSets[0].colorAt(5), Blue) << "the sixth slice starts the list again";
    EXPECT_EQ(chart->valueText(chart->data().dataSets[0].entries[0]), "3") << "raw counts, no percent sign";
    advance(0);
    // Outside the value texts, which sit in the middle of the slices' ring.
    EXPECT_TRUE(uikit_testing::colorNear(colorAt(45, 0.95), Blue, 0.03));
    // The sixth slice runs from 240 to 360 degrees, so 300 is its middle.
    EXPECT_TRUE(uikit_testing::colorNear(colorAt(360 - 60, 0.95), Blue, 0.03)) << "the sixth slice";
    // The second slice has 1 of 12, or 30 degrees, and runs from 90 to 120.
    EXPECT_TRUE(uikit_testing::colorNear(colorAt(105, 0.95), Red, 0.03));
    EXPECT_TRUE(uikit_testing::colorNear(colorAt(45, 0.2), gfx::Color::rgb(0x202020), 0.03)) << "a transparent hole";
    // The translucent ring between 54 % and 58 % lightens the slice.
    gfx::Color ring = colorAt(45, 0.56);
    EXPECT_GT(ring.red, Blue.red + 0.1);
    chart->setUsePercentValues(true);
    chart->setData(states({1, 3}));
    // 3 of 4 is 75 per cent; the text holds the number without a sign.
    EXPECT_EQ(chart->valueText(chart->data().dataSets[0].entries[1]), "75");
}

TEST_F(PieCharts, BadEntriesAreLeftOutAndNothingToShareDrawsNoSlices) {
    takeLog();
    chart->setData(states({2, std::nan(""), -1, INFINITY, 2}));
    EXPECT_EQ(takeLog().size(), 1u);
    // Only the two counts of 2 remain, and each takes half of the circle; the three refused ones
    // share a single log line.
    EXPECT_EQ(chart->sliceAngles(), std::vector<double>({180, 180}));
    // A sum of zero leaves no share to work out, so there are no angles at all and the window's
    // colour stays where a slice would be.
    chart->setData(states({0, 0}));
    EXPECT_TRUE(chart->sliceAngles().empty());
    advance(0);
    EXPECT_TRUE(uikit_testing::colorNear(colorAt(45, 0.95), gfx::Color::rgb(0x202020), 0.03));
    chart->setHoleRadiusPercent(std::nan(""));
    chart->setRotationAngle(INFINITY);
    // Values that are not finite are refused, and the settings from the fixture stay in force.
    EXPECT_EQ(chart->holeRadiusPercent(), 0.54);
    EXPECT_EQ(chart->rotationAngle(), 0);
}

TEST_F(PieCharts, TheBuildUpEasesOutWithAnOvershootAndSettles) {
    chart->setData(states({1, 1}));
    chart->animateXY(1.5, 1.5, charts::Easing::EaseOutBack);
    advance(0.3);
    double early = chart->animator().phaseX();
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 1);
    advance(0.6);
    // 0.9 of 1.5 seconds is 0.6 of the way, where this curve with its usual constant stands at
    // about 1.10.
    EXPECT_GT(chart->animator().phaseX(), 1) << "ease-out-back passes its end before settling";
    // The clock is now at 1.6 seconds, past the end, so the phase must be exactly 1.
    advance(0.7);
    EXPECT_EQ(chart->animator().phaseX(), 1);
}

TEST_F(PieCharts, TouchesTurnThePieAndATapSelectsTheSliceUnderIt) {
    chart->setData(states({1, 1, 1, 1}));
    advance(0);
    gfx::Rect box = chart->circleBox();
    gfx::Point c = chart->convertPointToView({box.midX(), box.midY()}, nullptr);
    // At 0.8 of the radius the finger is on the slices, outside the hole's 0.54.
    double r = box.width() / 2 * 0.8;
    // A quarter turn with one finger, from 3 o'clock to 6 o'clock.
    host.touchDown({{c.x + r, c.y}});
    // Nine steps of 10 degrees add up to the quarter turn, the way a real finger moves through the
    // angles in between.
    for (int step = 1; step <= 9; ++step) {
        double a = step * 10 * std::numbers::pi / 180;
        host.touchMove({{c.x + std::cos(a) * r, c.y + std::sin(a) * r}});
    }
    host.touchUp();
    EXPECT_NEAR(chart->rotationAngle(), 90, 0.5);
    // Two fingers turning by 45 degrees.
    host.touchDown({{c.x - 40, c.y}, {c.x + 40, c.y}});
    // 28.28 is 40 times the cosine of 45 degrees, so the fingers keep their distance and only
    // turn. The 45 degrees add to the 90 from before.
    host.touchMove({{c.x - 28.28, c.y - 28.28}, {c.x + 28.28, c.y + 28.28}});
    host.touchUp();
    EXPECT_NEAR(chart->rotationAngle(), 135, 0.5);

    struct Recorder : charts::ChartViewDelegate {
        void chartValueSelected(const charts::Entry& e, long) override { picks.push_back(e.xIndex); }
        void chartValueNothingSelected() override { nothing++; }
        std::vector<long> picks;
        int nothing = 0;
    };
    auto recorder = std::make_shared<Recorder>();
    chart->setDelegate(recorder);
    // Back to 0, so that the four equal slices start at 3 o'clock again and the second covers 90
    // to 180 degrees.
    chart->setRotationAngle(0);
    double a = 135 * std::numbers::pi / 180;  // in the second slice
    host.tap({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    EXPECT_EQ(recorder->picks, std::vector<long>({1}));
    host.tap(c);
    EXPECT_EQ(recorder->nothing, 1) << "the hole is no slice";
    // The tap in the hole also clears the slice selected just before.
    EXPECT_TRUE(chart->highlighted().empty());
}

}  // namespace
