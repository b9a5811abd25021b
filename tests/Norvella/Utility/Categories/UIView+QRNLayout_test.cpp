/*
 * Checks the layout helpers that read, move, centre, stack and stick views, using exact positions.
 * The helpers work out a view's edges from its bounds and centre, so most expected values can be
 * followed by hand from the fixture's two rectangles. Where an offset falls on a half, it is
 * rounded to a whole point away from zero.
 */
#include "Norvella/Utility/Categories/UIView+QRNLayout.h"
#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

using namespace qrn;

namespace {

class QRNLayoutTest : public ::testing::Test {
protected:
    // Centring in the parent and sticking inside it need a superview, so the view is attached
    // before each test.
    void SetUp() override { parent->addSubview(view); }

    ui::ViewPtr parent = std::make_shared<ui::View>(gfx::Rect{0, 0, 300, 200});
    ui::ViewPtr view = std::make_shared<ui::View>(gfx::Rect{10, 20, 50, 30});
};

gfx::Point originOf(const ui::View& view) { return qrn_origin(view); }

}  // namespace

TEST_F(QRNLayoutTest, ReadsGeometryFromBoundsAndCentreEvenUnderATransform) {
    // Turned by a quarter about its centre (35, 35), the view has a frame of about 30 x 50 at (20,
    // 10). The helpers must still report 50 x 30 at (10, 20).
    view->setTransform(gfx::AffineTransform::makeRotation(std::numbers::pi / 2));
    EXPECT_EQ(qrn_width(*view), 50);
    EXPECT_EQ(qrn_height(*view), 30);
    EXPECT_EQ(qrn_x(*view), 10);
    EXPECT_EQ(qrn_y(*view), 20);
    EXPECT_EQ(qrn_rightEdge(*view), 60);
    EXPECT_EQ(qrn_bottomEdge(*view), 50);

    qrn_setWidth(*view, 70);  // grows about the centre
    EXPECT_EQ(view->center().x, 35);
    EXPECT_EQ(qrn_x(*view), 0);
    // The centre moves to the new origin plus half the size: 5 + 70 / 2 = 40 and 6 + 30 / 2 = 21.
    qrn_setOrigin(*view, {5, 6});
    EXPECT_EQ(view->center().x, 40);
    EXPECT_EQ(view->center().y, 21);
    qrn_setY(*view, 100);
    EXPECT_EQ(qrn_x(*view), 5);
    EXPECT_EQ(qrn_topEdge(*view), 100);
}

TEST_F(QRNLayoutTest, CentresOnWholePointsHalvesAwayFromZero) {
    qrn_setWidth(*view, 51);  // (300 - 51) / 2 = 124.5
    qrn_centerHorizontallyInParent(*view);
    EXPECT_EQ(qrn_x(*view), 125);
    qrn_setHeight(*view, 31);  // (200 - 31) / 2 = 84.5
    qrn_centerVerticallyInParent(*view);
    EXPECT_EQ(qrn_y(*view), 85);

    auto other = std::make_shared<ui::View>(gfx::Rect{100, 40, 20, 100});
    qrn_centerVerticallyWithView(*view, *other);
    EXPECT_EQ(qrn_y(*view), 40 + 35);
    // The offset (20 - 51) / 2 = -15.5 is rounded before the other view's x is added: 100 - 16 =
    // 84, whereas rounding the sum 84.5 would give 85.
    qrn_centerHorizontallyWithView(*view, *other);
    EXPECT_EQ(qrn_x(*view), 100 - 16);  // -15.5 rounds away from zero
}

TEST_F(QRNLayoutTest, StacksAndCentresGroups) {
    auto a = std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 20});
    auto b = std::make_shared<ui::View>(gfx::Rect{0, 0, 30, 40});
    // The heights and one gap make 20 + 10 + 40 = 70, leaving (200 - 70) / 2 = 65 above. With the
    // offset the first view is at 68 and the second at 68 + 20 + 10 = 98.
    qrn_centerVerticallyGroupOfViews(*parent, {a, b}, 10, 3);  // total 70: start 65 + 3
    EXPECT_EQ(qrn_y(*a), 68);
    EXPECT_EQ(qrn_y(*b), 98);
    qrn_centerHorizontallyGroupOfViews(*parent, {a, b}, 5, 1000);  // total 45: start round(127.5), no offset
    EXPECT_EQ(qrn_x(*a), 128);
    EXPECT_EQ(qrn_x(*b), 143);
}

TEST_F(QRNLayoutTest, SticksToEdgesInsideTheParentAndOutsideAnotherView) {
    struct Case {
        std::uint32_t edges;
        gfx::EdgeInsets insets;
        gfx::Point inside, outside;
    };
    // The other view: x 100..140, y 50..110; this one is 50 x 30 starting at (10, 20).
    const std::vector<Case> cases = {
        {QRNViewEdgeTop | QRNViewEdgeLeft, {1, 2, 3, 4}, {2, 1}, {48, 19}},
        {QRNViewEdgeBottom | QRNViewEdgeRight, {1, 2, 3, 4}, {246, 167}, {144, 113}},
        {QRNViewEdgeBottom, {0, 0, 5, 0}, {10, 165}, {10, 115}},
    };
    auto other = std::make_shared<ui::View>(gfx::Rect{100, 50, 40, 60});
    for (const auto& c : cases) {
        // Only the axes named by the edges are moved, so each call starts from the same origin;
        // the bottom-only case expects x to stay 10.
        qrn_setOrigin(*view, {10, 20});
        qrn_stickToEdges(*view, c.edges, c.insets);
        // Inside, insets push away from the parent's edges: for bottom and right, x = 300 - 50 - 4
        // = 246 and y = 200 - 30 - 3 = 167.
        EXPECT_EQ(originOf(*view), c.inside) << c.edges;
        qrn_setOrigin(*view, {10, 20});
        qrn_stickToEdges(*view, c.edges, *other, c.insets);
        // Outside, the view lies beyond the other one's edges: for top and left, x = 100 - 50 - 2
        // = 48 and y = 50 - 30 - 1 = 19; for bottom and right, x = 140 + 4 and y = 110 + 3.
        EXPECT_EQ(originOf(*view), c.outside) << c.edges;
    }
    qrn_stickToEdges(*view, QRNViewEdgeTop | QRNViewEdgeLeft, gfx::Point{7, 9});
    EXPECT_EQ(originOf(*view), (gfx::Point{7, 9}));
    // A single number is the distance from each named edge: 300 - 50 - 4 = 246 and 200 - 30 - 4 =
    // 166.
    qrn_stickToEdges(*view, QRNViewEdgeBottom | QRNViewEdgeRight, 4.0);
    EXPECT_EQ(originOf(*view), (gfx::Point{246, 166}));
}

TEST_F(QRNLayoutTest, RefusesBothEdgesOfOneAxis) {
    std::vector<std::string> lines;
    base::setLogHook([&](const std::string& line) { lines.push_back(line); });
    auto other = std::make_shared<ui::View>(gfx::Rect{100, 50, 40, 60});
    qrn_stickToEdges(*view, QRNViewEdgeLeft | QRNViewEdgeRight | QRNViewEdgeTop);
    qrn_stickToEdges(*view, QRNViewEdgeTop | QRNViewEdgeBottom, *other);
    // The hook refers to the local vector, so it has to be removed before the test returns.
    base::setLogHook(nullptr);
    // A refused call moves nothing, not even along the axis whose single edge, the top in the
    // first call, would have been possible.
    EXPECT_EQ(originOf(*view), (gfx::Point{10, 20}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Cannot stick to the edges on the same axis, provided edges: 11"), std::string::npos);
    EXPECT_NE(lines[1].find("provided edges: 5"), std::string::npos);
}
