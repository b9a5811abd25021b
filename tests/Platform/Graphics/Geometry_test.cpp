/*
 * Checks the affine transform and rectangle arithmetic of the graphics layer against results
 * worked out by hand, in coordinates where y grows downwards. Results that pass through sines and
 * cosines are compared within a small tolerance by the two expectNear helpers, while plain
 * rectangle arithmetic is compared exactly. The transform tests fix the order in which steps
 * combine, and the rectangle tests fix how negative, empty and null rectangles behave. Each test
 * builds its own values, so they can run in any order.
 */
#include "Platform/Graphics/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using gfx::AffineTransform;
using gfx::EdgeInsets;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

constexpr double Pi = std::numbers::pi;

// The tolerance absorbs rounding: the cosine of Pi / 2 comes out as a tiny non-zero number, so
// exact equality would fail after a quarter turn.
void expectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9) << actual.description();
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9) << actual.description();
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9) << actual.description();
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9) << actual.description();
}

TEST(GfxAffineTransform, BuildersApplyTheNewStepBeforeTheExistingTransform) {
    // Translate, then rotate a quarter turn clockwise (on screen), as a view's transform would.
    AffineTransform t = AffineTransform::makeRotation(Pi / 2).translated(10, 0);
    // The origin first moves to (10, 0) and the turn then carries it to (0, 10); in the opposite
    // order it would end at (10, 0).
    expectNear(t.apply(Point{0, 0}), Point{0, 10});
    expectNear(t.apply(Point{1, 0}), Point{0, 11});

    AffineTransform s = AffineTransform::makeTranslation(5, 5).scaled(2, 3);
    // Scaling gives (2, 3), then the move adds 5 to each coordinate.
    expectNear(s.apply(Point{1, 1}), Point{7, 8});

    // concat: the receiver first, then the argument.
    AffineTransform scaleThenMove = AffineTransform::makeScale(2, 2).concat(AffineTransform::makeTranslation(1, 0));
    expectNear(scaleThenMove.apply(Point{1, 1}), Point{3, 2});
    // Swapping the operands changes the answer: (1, 1) moves to (2, 1) and doubles to (4, 2),
    // against (3, 2) above.
    AffineTransform moveThenScale = AffineTransform::makeTranslation(1, 0).concat(AffineTransform::makeScale(2, 2));
    expectNear(moveThenScale.apply(Point{1, 1}), Point{4, 2});
}

TEST(GfxAffineTransform, InverseUndoesTheTransformAndASingularOneAnswersItself) {
    AffineTransform t = AffineTransform::makeRotation(0.7).scaled(2, -0.5).translated(13, -4);
    AffineTransform round = t.concat(t.inverted());
    EXPECT_NEAR(round.a, 1, 1e-12);
    EXPECT_NEAR(round.b, 0, 1e-12);
    EXPECT_NEAR(round.c, 0, 1e-12);
    EXPECT_NEAR(round.d, 1, 1e-12);
    EXPECT_NEAR(round.tx, 0, 1e-12);
    EXPECT_NEAR(round.ty, 0, 1e-12);
    expectNear(t.inverted().apply(t.apply(Point{3, 9})), Point{3, 9});

    AffineTransform flat = AffineTransform::makeScale(0, 1);
    EXPECT_FALSE(flat.isInvertible());
    // A zero x scale flattens the plane onto a line and can't be undone. Since inverted() then
    // returns its receiver, only isInvertible() tells a caller that no inverse exists.
    EXPECT_EQ(flat.inverted(), flat);
    EXPECT_TRUE(AffineTransform::identity().isIdentity());
}

TEST(GfxAffineTransform, SizesIgnoreTheTranslationAndRectsGiveTheBoundsOfTheirCorners) {
    AffineTransform t = AffineTransform::makeTranslation(100, 100).scaled(2, 3);
    // Were the translation included, the size would come out as 108 x 115.
    Size s = t.apply(Size{4, 5});
    EXPECT_DOUBLE_EQ(s.width, 8);
    EXPECT_DOUBLE_EQ(s.height, 15);

    // A 10 x 20 rectangle turned a quarter turn about the origin lies on the negative x side.
    expectNear(AffineTransform::makeRotation(Pi / 2).apply(Rect(0, 0, 10, 20)), Rect(-20, 0, 20, 10));
    // An eighth turn: the bounding box of the diamond.
    double half = 10 * std::sqrt(2.0) / 2;
    // The corners sit 5√2, about 7.07, from the centre and land on the axes, so the box runs from
    // -7.07 to 7.07 both ways.
    expectNear(AffineTransform::makeRotation(Pi / 4).apply(Rect(-5, -5, 10, 10)),
               Rect(-half, -half, 2 * half, 2 * half));
    EXPECT_TRUE(t.apply(Rect::null()).isNull());
}

TEST(GfxRect, EdgesStandardizeNegativeSizes) {
    // The rectangle extends left and up from its origin: x spans 10 - 4 = 6 to 10, and y spans 20
    // - 6 = 14 to 20.
    Rect r(10, 20, -4, -6);
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.midX(), 8);
    EXPECT_EQ(r.midY(), 17);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
}

TEST(GfxRect, IntersectionUnionAndContainment) {
    struct Case {
        Rect a, b;
        Rect intersection;
        bool intersects;
    };
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), Rect(5, 5, 5, 5), true},
        {Rect(0, 0, 10, 10), Rect(2, 2, 3, 3), Rect(2, 2, 3, 3), true},
        // Touching edges: a zero-width meeting line, no shared area.
        {Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), Rect(10, 0, 0, 10), false},
        {Rect(0, 0, 10, 10), Rect(11, 0, 10, 10), Rect::null(), false},
        {Rect(0, 0, 10, 10), Rect::null(), Rect::null(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.description() + " & " + c.b.description());
        Rect i = c.a.intersection(c.b);
        // Null is asked for through isNull(), so the test doesn't depend on which coordinates a
        // null rectangle holds.
        if (c.intersection.isNull()) {
            EXPECT_TRUE(i.isNull());
        } else {
            EXPECT_EQ(i, c.intersection);
        }
        // Checked separately because touching edges give a non-null intersection and yet don't
        // count as intersecting.
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    }

    EXPECT_EQ(Rect(0, 0, 10, 10).unionWith(Rect(20, -5, 5, 5)), Rect(0, -5, 25, 15));
    // Null adds nothing to a union, so it can be the starting value when accumulating bounds.
    EXPECT_EQ(Rect::null().unionWith(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));

    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_FALSE(r.contains(Point{10, 5}));  // the maximum edge is outside
    // A rectangle contains itself, even though its maximum edges are outside for points.
    EXPECT_TRUE(r.contains(Rect(0, 0, 10, 10)));
    EXPECT_FALSE(r.contains(Rect(5, 5, 10, 1)));
    EXPECT_FALSE(Rect::null().contains(Point{0, 0}));
}

TEST(GfxRect, InsetsOffsetsAndIntegral) {
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(2, 3), Rect(2, 3, 6, 4));
    // Taking 6 from both sides would leave a width of -2; the answer is null, not a rectangle of
    // negative width.
    EXPECT_TRUE(Rect(0, 0, 10, 10).insetBy(6, 0).isNull());
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(-1, -1), Rect(-1, -1, 12, 12));
    // The insets are top, left, bottom, right: the width is 100 - 2 - 4 = 94 and the height 50 - 1
    // - 3 = 46.
    EXPECT_EQ(Rect(0, 0, 100, 50).inset(EdgeInsets{1, 2, 3, 4}), Rect(2, 1, 94, 46));
    EXPECT_EQ(Rect(1, 1, 2, 2).offsetBy(-1, 5), Rect(0, 6, 2, 2));
    // Edges round outwards, not the size: x spans 0.5 to 10.7 and becomes 0 to 11, y spans 1.2 to
    // 4.5 and becomes 1 to 5.
    EXPECT_EQ(Rect(0.5, 1.2, 10.2, 3.3).integral(), Rect(0, 1, 11, 4));
    EXPECT_EQ(Rect(-0.5, -0.5, 1, 1).integral(), Rect(-1, -1, 2, 2));
    EXPECT_TRUE(Rect::zero().isEmpty());
    // Empty and null are distinct: a zero rectangle has no area but still isn't null.
    EXPECT_FALSE(Rect::zero().isNull());
}

}  // namespace
