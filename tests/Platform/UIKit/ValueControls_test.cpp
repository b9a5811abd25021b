/*
 * Drives a switch, a segmented control and a page control through simulated taps and through their
 * setters, counting the value-changed actions each one sends. The fixture holds the count and the
 * window, and a test attaches the counter to its control before the taps it wants counted. The
 * shared rule is that a user's change sends one action, while a change from code or a touch that
 * changes nothing sends none.
 */
#include "Platform/UIKit/PageControl.h"
#include "Platform/UIKit/SegmentedControl.h"
#include "Platform/UIKit/Switch.h"

#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

namespace {

using uikit_testing::UIKitTest;

class UIValueControls : public UIKitTest {
protected:
    // Counts the value-changed actions of the control.
    int* counting(ui::Control& control) {
        control.addTarget(
            nullptr, [this](ui::Control&, const ui::Event*) { ++changes; }, ui::ControlEventValueChanged);
        return &changes;
    }
    // The base class is built first, so the host already exists when this initialiser makes the
    // window.
    ui::ViewPtr root = [this] { return makeWindow(); }();
    int changes = 0;
};

TEST_F(UIValueControls, ASwitchFlipsOnATapAndNotInCode) {
    auto toggle = std::make_shared<ui::Switch>(gfx::Rect{20, 20, 0, 0});
    root->addSubview(toggle);
    EXPECT_EQ(toggle->frame().size, ui::Switch::Size);
    counting(*toggle);
    ASSERT_TRUE(host.tap(toggle));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes, 1);
    toggle->setOn(false, true);
    EXPECT_EQ(changes, 1);
    // A touch that leaves the switch before lifting changes nothing.
    host.drag(host.screenPointOf(toggle), {200, 300});
    // The switch was off before the drag, so still being off shows that the touch did not flip it.
    EXPECT_FALSE(toggle->isOn());
    toggle->setEnabled(false);
    host.tap(toggle);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(changes, 1);
}

TEST_F(UIValueControls, ASegmentTappedIsSelectedOnce) {
    auto control = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Processor", "Memory"});
    control->setFrame({20, 100, 200, 29});
    root->addSubview(control);
    EXPECT_EQ(control->selectedSegmentIndex(), ui::SegmentedControl::NoSegment);
    counting(*control);
    control->setSelectedSegmentIndex(0);
    EXPECT_EQ(changes, 0);
    // Two segments share 200 points from x = 20, so the second spans 120 to 220 and 170 is its
    // middle.
    ASSERT_TRUE(host.tap(gfx::Point(170, 114)));
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    EXPECT_EQ(changes, 1);
    host.tap(gfx::Point(170, 114));
    EXPECT_EQ(changes, 1) << "the selected segment again sends nothing";
    // An index past the last segment clears the selection instead of being clamped to it.
    control->setSelectedSegmentIndex(7);
    EXPECT_EQ(control->selectedSegmentIndex(), ui::SegmentedControl::NoSegment);
    control->insertSegmentWithTitle("Disk", 0);
    EXPECT_EQ(control->titleForSegmentAtIndex(1), "Processor");
}

TEST_F(UIValueControls, APageControlStepsTowardsTheTapAndKeepsWithinItsPages) {
    auto dots = std::make_shared<ui::PageControl>(gfx::Rect{60, 400, 200, 50});
    root->addSubview(dots);
    dots->setNumberOfPages(5);
    dots->setCurrentPage(9);
    EXPECT_EQ(dots->currentPage(), 4);
    dots->setCurrentPage(2);
    counting(*dots);
    // The control spans x = 60 to 260, so 250 lies near its right end and 70 near its left. Each
    // tap moves one page, however far out it lands.
    ASSERT_TRUE(host.tap(gfx::Point(250, 425)));
    EXPECT_EQ(dots->currentPage(), 3);
    host.tap(gfx::Point(70, 425));
    EXPECT_EQ(dots->currentPage(), 2);
    EXPECT_EQ(changes, 2);
    dots->setNumberOfPages(2);
    // Page 2 no longer exists with two pages, so the current page falls back to the last one, 1.
    EXPECT_EQ(dots->currentPage(), 1);
    // The dots are centred and drawn in their colours.
    dots->setPageIndicatorTintColor(gfx::Color(0.74, 0.74, 0.73));
    dots->setCurrentPageIndicatorTintColor(gfx::Color::withWhite(0.11));
    auto image = host.snapshot();
    // Converting to no view gives window coordinates, which match the snapshot's pixels.
    gfx::Rect current = dots->convertRectToView(dots->dotRect(1), nullptr);
    EXPECT_TRUE(uikit_testing::pixelIs(image, int(current.midX()), int(current.midY()), gfx::Color::withWhite(0.11)));
    // Equal margins on both sides make the first dot's left edge and the last dot's right edge add
    // up to the width, as 90 + 110 = 200 would.
    EXPECT_EQ(dots->dotRect(0).minX() + dots->dotRect(1).maxX(), 200.0);
}

}  // namespace
