// The report screen's strip of thumbnails: its geometry with none, some and the most thumbnails,
// presses and removals reported by index, the fade of a removal, and when it lays itself out again.

#include "Platform/Host/HeadlessHost.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/ScrollView.h"
#include "Platform/UIKit/Window.h"
#include "Quillory/PreProduction/Report/QLYScreenshotListView.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace qly;

// Drives the thumbnail strip in a headless host and compares its laid-out frames, delegate calls
// and subviews with worked-out values. The fixture puts a strip into a window, fills it with
// placeholders and lays it out at once, so a test can read frames straight after makeList. The
// recorder is the strip's delegate: it keeps the reported indices and, at the moment of a removal,
// how many thumbnails the strip still holds, which shows whether the list changed before or after
// the call.
struct QLYListRecorder : QLYScreenshotListViewDelegate {
    void onScreenshotPressedAtIndex(std::int32_t index) override { pressed.push_back(index); }
    void onScreenshotRemovedAtIndex(std::int32_t index) override {
        removed.push_back(index);
        countWhenRemoved = list ? list->screenshotViews().size() : 0;
    }
    std::vector<std::int32_t> pressed, removed;
    std::shared_ptr<QLYScreenshotListView> list;
    std::size_t countWhenRemoved = 0;
};

class QLYScreenshotListTest : public testsupport::TempHomeTest {
protected:
    // A 320-point strip, 160 high, in a window, with `count` portrait thumbnails of a 320 x 568 screen.
    void makeList(int count, int maximum = 5) {
        window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
        list = QLYScreenshotListView::screenshotListView();
        list->setMaxNumberOfScreenshots(maximum);
        // The height of 160 less 15 points above and below leaves the 130-point thumbnails that
        // the expected widths are worked out from.
        list->setFrame({0, 408, 320, 160});
        recorder = std::make_shared<QLYListRecorder>();
        recorder->list = list;
        list->setScreenshotsDelegate(recorder);
        for (int i = 0; i < count; ++i) list->addScreenshotPlaceholderOfSize({320, 568});
        window->addSubview(list);
        window->makeKeyAndVisible();
        // Frames are compared without the host's clock running, so the layout has to happen here.
        list->layoutIfNeeded();
    }
    void TearDown() override {
        if (window) window->setHidden(true);
    }

    // Declared before the window, the list and the recorder, so it is built before them and
    // destroyed after them.
    host::HeadlessHost host;
    ui::WindowPtr window;
    std::shared_ptr<QLYScreenshotListView> list;
    std::shared_ptr<QLYListRecorder> recorder;
};

TEST_F(QLYScreenshotListTest, ThumbnailsChevronsAndTheAddTileLineUp) {
    struct Case {
        int count;
        double addX;   // the add tile's left edge
        double alpha;  // of the add tile and the last chevron
        double contentWidth;
    };
    // A 130-point-high thumbnail of a 320 x 568 picture is 73 wide; each chevron takes 30 more.
    const Case cases[] = {{0, 0, 1, 86}, {1, 103, 1, 189}, {2, 206, 1, 292}, {5, 515, 0, 515}};
    // With n thumbnails the add tile starts at 103n and, being 86 wide, ends the content at 103n +
    // 86: two give 206 and 292. At the maximum of five the tile is transparent and no longer
    // counted, so the content ends at 5 x 103 = 515, after the last chevron.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        makeList(c.count);
        EXPECT_EQ(list->scrollView()->frame(), gfx::Rect(15, 0, 290, 160));
        EXPECT_EQ(list->backgroundView()->frame(), gfx::Rect(0, 0, 320, 160));
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(list->screenshotViews()[i]->frame(), gfx::Rect(103.0 * i, 15, 73, 130)) << i;
            // A chevron starts at its thumbnail's right edge and is centred on its height: 15 +
            // (130 - 30) / 2 = 65.
            EXPECT_EQ(list->separatorArray()[i]->frame(), gfx::Rect(103.0 * i + 73, 65, 30, 30)) << i;
        }
        EXPECT_EQ(list->addScreenshotView()->frame(), gfx::Rect(c.addX, 15, 86, 130));
        EXPECT_EQ(list->addScreenshotView()->alpha(), c.alpha);
        // Without thumbnails there is no chevron, and back() on an empty array would be undefined.
        if (c.count) EXPECT_EQ(list->separatorArray().back()->alpha(), c.alpha);
        EXPECT_EQ(list->scrollView()->contentSize(), gfx::Size(c.contentWidth, 160));
        // The next makeList replaces this window, and TearDown hides just the last one.
        window->setHidden(true);
    }
}

TEST_F(QLYScreenshotListTest, PressesAndRemovalsAreReportedByIndex) {
    // Five is the maximum, so the add tile starts out transparent and has to come back after one
    // removal.
    makeList(5);
    auto third = list->screenshotViews()[2];
    auto fourth = list->screenshotViews()[3];
    ASSERT_TRUE(host.tap(third));
    EXPECT_EQ(recorder->pressed, std::vector<std::int32_t>{2});

    third->removeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(recorder->removed, std::vector<std::int32_t>{2});
    EXPECT_EQ(recorder->countWhenRemoved, 4u) << "the list dropped it before the delegate hears";
    EXPECT_EQ(list->screenshotViews()[2], fourth);
    EXPECT_EQ(list->separatorArray().size(), 4u);
    EXPECT_EQ(third->alpha(), 0) << "fading";
    // It moves from the fourth slot at 3 x 103 = 309 to the third at 2 x 103 = 206, with no host
    // time passed since the press.
    EXPECT_EQ(fourth->frame().origin.x, 206) << "the rest slide left during the fade";
    EXPECT_EQ(list->addScreenshotView()->alpha(), 1) << "room again";
    EXPECT_TRUE(third->superview()) << "still there while it fades";
    // The extra 0.05 s carries the clock past the end of the fade, when the view leaves its
    // superview.
    host.advance(QLYScreenshotListView::RemoveAnimationDuration + 0.05);
    EXPECT_FALSE(third->superview());

    // A thumbnail that is no longer in the list reports nothing.
    list->screenshotPressed(*third);
    // The one entry is still the tap from the start of the test.
    EXPECT_EQ(recorder->pressed.size(), 1u);

    list->clear();
    EXPECT_TRUE(list->screenshotViews().empty());
    EXPECT_TRUE(list->separatorArray().empty());
    // Clearing takes out thumbnails and chevrons but leaves the add tile; the assertion stops the
    // test before front() could be called on an empty list.
    ASSERT_EQ(list->scrollView()->subviews().size(), 1u);
    EXPECT_EQ(list->scrollView()->subviews().front(), list->addScreenshotView());
}

TEST_F(QLYScreenshotListTest, AnUnchangedFrameLaysOutAgainOnlyWhenAsked) {
    makeList(1);
    auto item = list->screenshotViews()[0];
    item->setImageSize({568, 320});
    // Called directly, with neither a new frame nor a layout request, so the new picture size has
    // no effect on the tiles yet.
    list->layoutSubviews();
    EXPECT_EQ(item->frame().size.width, 73) << "same frame, no request: the tiles stay";
    list->setNeedsLayout();
    list->layoutIfNeeded();
    // 130 x 568 / 320 is 230.75 and is cut to 230; the add tile then follows the 30-point chevron
    // at 260.
    EXPECT_EQ(item->frame().size.width, 230) << "130 high at the picture's proportions";
    EXPECT_EQ(list->addScreenshotView()->frame().origin.x, 260);
}

TEST_F(QLYScreenshotListTest, AThumbnailKeepsItsProportionsAndItsBadgeOverTheCorner) {
    makeList(0);
    // This item stands alone and is not added to the list, so its size comes from adjustToHeight
    // and setFrame alone.
    auto item = QLYScreenshotListItemView::make(nullptr);
    EXPECT_EQ(item->imageSize(), gfx::Size(0, 0));
    item->setImageSize({100, 50});
    item->adjustToHeight(25);
    EXPECT_EQ(item->frame().size, gfx::Size(50, 25));
    item->setImageSize({0, 0});
    item->adjustToHeight(25);
    EXPECT_EQ(item->frame().size, gfx::Size(0, 25)) << "no picture size gives no width";

    item->setFrame({0, 0, 73, 130});
    item->layoutIfNeeded();
    const gfx::Size badge = item->removeButton()->sizeThatFits({});
    // The button sticks out 20 points above and to the left of the thumbnail and is larger than
    // its fitting size by the same 20, so its right and bottom edges lie at the fitting width and
    // height inside the thumbnail.
    EXPECT_EQ(item->removeButton()->frame(), gfx::Rect(-20, -20, badge.width + 20, badge.height + 20));
    EXPECT_EQ(item->imageView()->frame(), gfx::Rect(0, 0, 73, 130));
}

}  // namespace
