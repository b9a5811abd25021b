/*
 * Drives a scroll view with simulated finger drags, plain and animated offset sets, direct bounds
 * changes and scrollRectToVisible, then checks where the content offset ends up. The fixture puts
 * the view into a window and makes a recorder its delegate. The recorder stores the offset at each
 * scroll callback, so a test can tell a real movement from a call that changed nothing by looking
 * at the length of that list. Animated moves progress when the test advances the clock.
 */
#include "Platform/UIKit/ScrollView.h"

#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

namespace {

using uikit_testing::UIKitTest;

class ScrollRecorder : public ui::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ui::ScrollView& view) override { offsets.push_back(view.contentOffset()); }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { ++dragsBegun; }
    std::vector<gfx::Point> offsets;
    int dragsBegun = 0;
};

class UIScrollView : public UIKitTest {
protected:
    // A 320 x 400 scroll view at the top of the screen over 2000 points of content.
    UIScrollView() {
        auto window = makeWindow();
        scroll = ui::ScrollView::make({0, 0, 320, 400});
        scroll->setContentSize({320, 2000});
        scroll->setDelegate(recorder);
        window->addSubview(scroll);
    }
    std::shared_ptr<ui::ScrollView> scroll;
    // Default member initialisers run before the constructor body, so the recorder already exists
    // when setDelegate receives it.
    std::shared_ptr<ScrollRecorder> recorder = std::make_shared<ScrollRecorder>();
};

TEST_F(UIScrollView, DraggingMovesTheContentWithinItsSizeAndInsets) {
    struct Case {
        const char* name;
        double startY;
        gfx::EdgeInsets inset;
        double dragY;  // positive: the finger moves up, the content scrolls down
        double expectedY;
    };
    // Without insets the largest offset is 2000 - 400 = 1600, so starting at 1500 and dragging 300
    // gives 1600, not 1800. A bottom inset of 20 raises that limit to 1620, and a top inset of 50
    // lowers the other limit from 0 to -50.
    const Case cases[] = {
        {"follows the finger", 0, {}, 300, 300},
        {"stops at the top", 0, {}, -150, 0},
        {"top inset can be pulled into view", 0, {50, 0, 0, 0}, -150, -50},
        {"stops at the end", 1500, {}, 300, 1600},
        {"bottom inset extends the end", 1500, {0, 0, 20, 0}, 300, 1620},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentInset(c.inset);
        scroll->setContentOffset({0, c.startY});
        // Setting the inset and offset can reach the delegate as well, so the list is emptied
        // after them. The drag counter keeps running across cases, hence the comparison with its
        // value before the drag.
        recorder->offsets.clear();
        int drags = recorder->dragsBegun;
        // Keeps the finger inside the 400 point high view: an upward drag of 300 runs from 380 to
        // 80, a downward one of 150 from 20 to 170.
        double from = c.dragY > 0 ? 380 : 20;
        ASSERT_TRUE(host.drag({160, from}, {160, from - c.dragY}));
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y, c.expectedY);
        EXPECT_DOUBLE_EQ(scroll->contentOffset().x, 0) << "no sideways content to move into";
        EXPECT_EQ(recorder->dragsBegun, drags + 1);
        // A drag against a limit still counts as begun but reports no scroll: pulling down at
        // offset 0 leaves the list empty.
        EXPECT_EQ(recorder->offsets.empty(), c.expectedY == c.startY) << "the delegate hears each movement";
        EXPECT_FALSE(scroll->isDragging());
    }
}

TEST_F(UIScrollView, ContentThatFitsOrScrollingTurnedOffStaysPut) {
    scroll->setContentSize({320, 300});
    host.drag({160, 380}, {160, 100});
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);

    scroll->setContentSize({320, 2000});
    scroll->setScrollEnabled(false);
    // Read after the first drag, because this test leaves open whether a drag over content that
    // fits counts as begun. The offsets are not cleared, so the final check covers both drags.
    int drags = recorder->dragsBegun;
    host.drag({160, 380}, {160, 100});
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(recorder->dragsBegun, drags);
    EXPECT_TRUE(recorder->offsets.empty());
}

TEST_F(UIScrollView, TheOffsetIsTheBoundsOriginAndMovesSubviewsOnScreen) {
    // With the offset at 480 the box, at 500 in the content, appears at 500 - 480 = 20 and reaches
    // down to 70. The pixel at height 30 therefore lies in it and the one at 10 above it.
    auto box = makeView({0, 500, 320, 50}, gfx::Color::redColor());
    scroll->addSubview(box);
    // Set by code the offset is not clamped; the bounds origin is the same value.
    scroll->setContentOffset({0, 480});
    EXPECT_DOUBLE_EQ(scroll->bounds().origin.y, 480);
    ASSERT_EQ(recorder->offsets.size(), 1u);
    auto shot = host.snapshot();
    EXPECT_TRUE(uikit_testing::pixelIs(shot, 160, 30, gfx::Color::redColor()));
    EXPECT_TRUE(uikit_testing::pixelIs(shot, 160, 10, gfx::Color::whiteColor()));
    // Moving the bounds origin directly is a scroll too.
    scroll->setBounds({{0, -44}, scroll->bounds().size});
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -44);
    EXPECT_EQ(recorder->offsets.size(), 2u);
    // The same offset again is no scroll.
    scroll->setContentOffset({0, -44});
    EXPECT_EQ(recorder->offsets.size(), 2u);
}

TEST_F(UIScrollView, AnimatedOffsetMovesInStepsAndEndsOnTheTarget) {
    scroll->setContentOffset({0, 600}, true);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 0) << "nothing moves before the clock does";
    advance(0.15);
    double midway = scroll->contentOffset().y;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 600);
    // Brings the total to 0.35 seconds, by which time the animation must have landed exactly on
    // 600.
    advance(0.2);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 600);
    EXPECT_GE(recorder->offsets.size(), 5u) << "the delegate hears every step";
    size_t heard = recorder->offsets.size();
    advance(0.5);
    EXPECT_EQ(recorder->offsets.size(), heard) << "the animation is over";

    // A plain set during an animation wins.
    scroll->setContentOffset({0, 0}, true);
    advance(0.1);
    // Had the animation towards 0 survived this call, the next advance would carry the offset away
    // from 50.
    scroll->setContentOffset({0, 50});
    advance(0.5);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 50);
}

TEST_F(UIScrollView, ScrollRectToVisibleScrollsTheLeastWithinTheContent) {
    struct Case {
        const char* name;
        gfx::Point start;
        gfx::Rect rect;
        gfx::Point expected;
    };
    // Below: the bottom of the rect is at 900 + 100 = 1000, and 1000 - 400 gives 600. Past the
    // end: 2150 - 400 would be 1750, which is cut to 1600. Sideways: 680 - 320 = 360, still under
    // the limit of 700 - 320 = 380.
    const Case cases[] = {
        {"already visible", {0, 100}, {0, 150, 320, 50}, {0, 100}},
        {"below: its bottom meets the bottom", {0, 0}, {0, 900, 320, 100}, {0, 600}},
        {"above: its top meets the top", {0, 800}, {0, 300, 320, 100}, {0, 300}},
        {"past the end: clamped", {0, 0}, {0, 1950, 320, 200}, {0, 1600}},
        {"sideways within wider content", {0, 0}, {600, 0, 80, 80}, {360, 0}},
    };
    scroll->setContentSize({700, 2000});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scroll->setContentOffset(c.start);
        scroll->scrollRectToVisible(c.rect, false);
        EXPECT_DOUBLE_EQ(scroll->contentOffset().x, c.expected.x);
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y, c.expected.y);
    }
    // A left inset lets the start of the content be shown past the edge.
    scroll->setContentInset({0, 18, 0, 18});
    // Starts to the right so that the call has to move left. The rect begins at -18, which is
    // exactly the lowest offset a left inset of 18 allows.
    scroll->setContentOffset({300, 0});
    scroll->scrollRectToVisible({-18, 0, 40, 40}, false);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().x, -18);
}

}  // namespace
