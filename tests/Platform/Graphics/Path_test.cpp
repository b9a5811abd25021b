#include "Platform/Graphics/Path.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using gfx::FillRule;
using gfx::Path;
using gfx::Point;
using gfx::Rect;

constexpr double PathPi = std::numbers::pi;

// An outer square with an inner one, the inner drawn clockwise or against the outer's direction.
Path ring(bool innerReversed) {
    Path p;
    p.addRect(Rect(0, 0, 100, 100));
    if (innerReversed) {
        p.moveTo({25, 25});
        p.lineTo({25, 75});
        p.lineTo({75, 75});
        p.lineTo({75, 25});
        p.close();
    } else {
        p.addRect(Rect(25, 25, 50, 50));
    }
    return p;
}

TEST(GfxPath, ContainmentDependsOnTheFillRule) {
    struct Case {
        const char* name;
        bool innerReversed;
        Point point;
        bool nonZero;
        bool evenOdd;
    };
    const Case cases[] = {
        {"hole, same direction", false, {50, 50}, true, false},
        {"hole, reversed", true, {50, 50}, false, false},
        {"band, same direction", false, {10, 50}, true, true},
        {"band, reversed", true, {10, 50}, true, true},
        {"outside", false, {150, 50}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path p = ring(c.innerReversed);
        EXPECT_EQ(p.contains(c.point, FillRule::NonZero), c.nonZero);
        EXPECT_EQ(p.contains(c.point, FillRule::EvenOdd), c.evenOdd);
    }

    // The path's own rule applies when none is given.
    Path hole = ring(false);
    EXPECT_TRUE(hole.contains({50, 50}));
    hole.setUsesEvenOddFillRule(true);
    EXPECT_FALSE(hole.contains({50, 50}));
}

TEST(GfxPath, CurvesCountAsTheirOutlinesForContainment) {
    // A circle of radius 50: the corner of its bounding square is outside, a point near the rim inside.
    Path circle = Path::ovalInRect(Rect(0, 0, 100, 100));
    EXPECT_TRUE(circle.contains({50, 50}));
    EXPECT_TRUE(circle.contains({50, 2}));
    EXPECT_FALSE(circle.contains({5, 5}));

    // Rounded corners leave the very corner out; square corners keep it.
    Path rounded = Path::roundedRect(Rect(0, 0, 100, 60), gfx::RectCornerTopLeft, gfx::Size{20, 20});
    EXPECT_FALSE(rounded.contains({1, 1}));
    EXPECT_TRUE(rounded.contains({99, 1}));
    EXPECT_TRUE(rounded.contains({1, 59}));

    // An open sub-path fills as if closed.
    Path triangle;
    triangle.moveTo({0, 0});
    triangle.lineTo({100, 0});
    triangle.lineTo({0, 100});
    EXPECT_TRUE(triangle.contains({10, 10}));
    EXPECT_FALSE(triangle.contains({90, 90}));
}

TEST(GfxPath, BoundsFollowTheCurvesNotTheirControlPoints) {
    Path p;
    p.moveTo({0, 0});
    p.curveTo({100, 0}, {0, -100}, {100, -100});
    Rect b = p.bounds();
    EXPECT_NEAR(b.minX(), 0, 1e-9);
    EXPECT_NEAR(b.maxX(), 100, 1e-9);
    // The curve reaches three quarters of the control points' height.
    EXPECT_NEAR(b.minY(), -75, 1e-9);
    EXPECT_NEAR(b.maxY(), 0, 1e-9);

    Rect oval = Path::ovalInRect(Rect(10, 20, 30, 40)).bounds();
    EXPECT_NEAR(oval.minX(), 10, 1e-6);
    EXPECT_NEAR(oval.maxY(), 60, 1e-6);
    EXPECT_TRUE(Path().bounds().isNull());
}

TEST(GfxPath, ArcsRunClockwiseForGrowingAnglesAndJoinTheCurrentPoint) {
    // A quarter from 0 to π/2 clockwise runs through the lower right (y grows downwards).
    Path quarter = Path::arc({0, 0}, 10, 0, PathPi / 2, true);
    Rect b = quarter.bounds();
    EXPECT_NEAR(b.minX(), 0, 1e-9);
    EXPECT_NEAR(b.maxX(), 10, 1e-9);
    EXPECT_NEAR(b.maxY(), 10, 1e-9);
    EXPECT_NEAR(quarter.currentPoint().x, 0, 1e-9);
    EXPECT_NEAR(quarter.currentPoint().y, 10, 1e-9);

    // The same angles counter-clockwise take the long way, three quarters round.
    Rect longWay = Path::arc({0, 0}, 10, 0, PathPi / 2, false).bounds();
    EXPECT_NEAR(longWay.minX(), -10, 1e-9);
    EXPECT_NEAR(longWay.minY(), -10, 1e-9);

    Path joined;
    joined.moveTo({-50, 0});
    joined.addArc({0, 0}, 10, 0, PathPi, true);
    ASSERT_GE(joined.elements().size(), 2u);
    EXPECT_EQ(joined.elements()[1].kind, Path::Element::Kind::LineTo);
    EXPECT_NEAR(joined.elements()[1].points[0].x, 10, 1e-9);
}

TEST(GfxPath, RoundedRectRadiusIsKeptToHalfTheShorterSide) {
    Path pill = Path::roundedRect(Rect(0, 0, 100, 20), 50);
    // With the radius cut to 10 the ends are half circles: their extreme points stay inside.
    EXPECT_TRUE(pill.contains({1, 10}));
    EXPECT_FALSE(pill.contains({1, 1}));
    EXPECT_TRUE(pill.contains({50, 1}));
}

TEST(GfxPath, TransformMovesEveryPoint) {
    Path p = Path::rect(Rect(0, 0, 10, 10));
    p.apply(gfx::AffineTransform::makeTranslation(5, 5).scaled(2, 2));
    // Scaled first, then moved.
    EXPECT_EQ(p.bounds(), Rect(5, 5, 20, 20));
    EXPECT_TRUE(p.contains({24, 24}));
    EXPECT_FALSE(p.contains({4, 4}));
}

}  // namespace
