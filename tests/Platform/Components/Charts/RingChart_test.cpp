/*
 * Draws ring charts on a white window and follows their stroke animation by moving the test clock.
 * addRing() places a ring at a fixed spot, strokeChart() starts the arc and the counting label
 * together, and onRing() reads the colour in the middle of the stroke. The tests check both
 * progress values, the arc's direction, and the refusal of totals that give no share.
 */
#include "Platform/Components/Charts/RingChartView.h"

#include "tests/Platform/Components/ComponentTesting.h"

#include <cmath>
#include <numbers>

namespace {

using charts::RingChartView;

class RingCharts : public component_testing::ComponentTest {
protected:
    RingCharts() { window = makeWindow(); }
    std::shared_ptr<RingChartView> addRing(double total, double current) {
        auto ring = RingChartView::make({15, 28, 110, 110}, total, current, false);
        ring->setBackgroundColor(gfx::Color::clearColor());
        ring->setStrokeColor(gfx::Color::rgb(0xF55E4E));
        window->addSubview(ring);
        return ring;
    }
    // The colour on the ring's circle at an angle clockwise from the top.
    gfx::Color onRing(const std::shared_ptr<RingChartView>& ring, double degrees) {
        // Taking off 90 moves the zero from the top to the positive x axis, where cosine and sine
        // start.
        double a = (degrees - 90) * std::numbers::pi / 180;
        // 55 is half of the 110-point frame; half a line width less is the middle of the stroke.
        // The centre below uses addRing's frame, so both have to change together.
        double radius = 55 - ring->lineWidth() / 2;
        gfx::Point p{15 + 55 + std::cos(a) * radius, 28 + 55 + std::sin(a) * radius};
        return host.snapshot()->colorAt(int(std::lround(p.x)), int(std::lround(p.y)));
    }
    ui::WindowPtr window;
};

TEST_F(RingCharts, TheLabelCountsUpToTheShareOnTheClockWhileTheArcGrows) {
    auto ring = addRing(100, 90);
    ring->strokeChart();
    EXPECT_EQ(ring->countingLabel()->text(), "0%");
    advance(0.5);
    double halfway = ring->countingLabel()->currentValue();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 90);
    EXPECT_GT(ring->progress(), 0);
    EXPECT_LT(ring->progress(), 1);
    // 1.1 seconds in all, by which time both the count and the arc must have ended.
    advance(0.6);
    EXPECT_EQ(ring->countingLabel()->text(), "90%");
    EXPECT_EQ(ring->progress(), 1);
    EXPECT_FALSE(ring->countingLabel()->isCounting());
}

TEST_F(RingCharts, CounterClockwiseTheArcRunsFromTheTopToTheLeft) {
    auto ring = addRing(100, 60);
    ring->strokeChart();
    advance(1.1);
    EXPECT_TRUE(uikit_testing::colorNear(onRing(ring, 270), gfx::Color::rgb(0xF55E4E), 0.05)) << "9 o'clock";
    EXPECT_TRUE(uikit_testing::colorNear(onRing(ring, 200), gfx::Color::rgb(0xF55E4E), 0.05));
    // 60 per cent is 216 degrees. Run backwards from the top, the arc covers 360 down to 144,
    // which takes in 270 and 200 but not 90.
    EXPECT_TRUE(uikit_testing::colorNear(onRing(ring, 90), ring->trackColor(), 0.05)) << "3 o'clock is past 60 %";
}

TEST_F(RingCharts, BadTotalsDrawNothingAndLogOneLine) {
    struct Case {
        double total, current;
    } cases[] = {{0, 10}, {-5, 1}, {std::nan(""), 1}, {100, std::nan("")}, {INFINITY, 1}};
    for (const auto& c : cases) {
        auto ring = addRing(c.total, c.current);
        takeLog();
        ring->strokeChart();
        EXPECT_EQ(takeLog().size(), 1u) << c.total << " " << c.current;
        advance(1.1);
        EXPECT_EQ(ring->progress(), 0);
        EXPECT_TRUE(uikit_testing::colorNear(onRing(ring, 270), gfx::Color::whiteColor(), 0.02));
        // The rings share one frame, so an earlier one left in place could show in the next case's
        // sample.
        ring->removeFromSuperview();
    }
    // A current value past the total is held at it.
    auto full = addRing(100, 150);
    // 150 of 100 would be 150 per cent; the share stops at 100.
    EXPECT_EQ(full->percentage(), 100);
}

}  // namespace
