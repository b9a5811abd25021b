// The list app on a pad: a split view whose list hides in a popover while the pad stands upright.
#include "tests/Mirelo/MireloTesting.h"

#include <gtest/gtest.h>

namespace {

using mirelo_testing::MireloTest;

class MireloPad : public MireloTest {
protected:
    // The split's button for the list, on the detail screen's bar while the list is hidden.
    ui::BarButtonItemPtr masterButton() const { return detail->navigationItem()->leftBarButtonItem(); }
};

TEST_F(MireloPad, TheDetailScreenIsTheSplitsDelegateAndTheListsNeighbour) {
    ASSERT_NO_FATAL_FAILURE(launch(true, sys::DeviceOrientation::LandscapeLeft));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->delegate(), detail);
    EXPECT_EQ(master->detailViewController(), detail);
    EXPECT_FALSE(master->clearsSelectionOnViewWillAppear());
    EXPECT_EQ(master->contentSizeForViewInPopover(), gfx::Size(320, 600));
    EXPECT_FALSE(split->isMasterHidden());
    EXPECT_FALSE(masterButton());

    // Beside the list a chosen row goes straight to the detail screen; nothing is pushed.
    ASSERT_NO_FATAL_FAILURE(addEntries(2));
    ASSERT_TRUE(host->tap(cellAt(1)));
    host->advance(0.5);
    EXPECT_EQ(detail->detailDescriptionLabel()->text(), master->objects()[1]->description());
    EXPECT_EQ(masterNavigation->viewControllers().size(), 1u);
    EXPECT_EQ(detailNavigation->viewControllers().size(), 1u);
}

TEST_F(MireloPad, TurningHidesAndShowsTheListsButtonAndPopover) {
    ASSERT_NO_FATAL_FAILURE(launch(true));
    ASSERT_TRUE(split->isMasterHidden());
    ASSERT_TRUE(masterButton());
    EXPECT_EQ(masterButton(), split->masterBarButtonItem());
    EXPECT_EQ(masterButton()->title(), "Master");
    EXPECT_EQ(detail->masterPopoverController(), split->masterPopoverController());

    host->rotate(sys::DeviceOrientation::LandscapeLeft);
    host->advance(0.5);
    EXPECT_FALSE(split->isMasterHidden());
    EXPECT_FALSE(masterButton()) << "the list stands beside the detail";
    EXPECT_FALSE(detail->masterPopoverController());
    EXPECT_EQ(masterNavigation->view()->superview(), split->view());
    EXPECT_EQ(masterNavigation->view()->frame().size.width, ui::SplitViewController::MasterWidth);

    host->rotate(sys::DeviceOrientation::PortraitUpsideDown);
    host->advance(0.5);
    EXPECT_TRUE(split->isMasterHidden());
    ASSERT_TRUE(masterButton());
    EXPECT_EQ(masterButton()->title(), "Master");
    EXPECT_EQ(detail->masterPopoverController(), split->masterPopoverController());
}

TEST_F(MireloPad, ChoosingARowInThePopoverShowsItAndClosesThePopoverEvenWhenAlreadyShown) {
    ASSERT_NO_FATAL_FAILURE(launch(true));
    auto popover = detail->masterPopoverController();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(tapLabel("Master"));
    ASSERT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverContentSize(), gfx::Size(320, 600));
    EXPECT_EQ(master->detailViewController(), detail) << "found once the list loaded in the popover";
    ASSERT_NO_FATAL_FAILURE(addEntries(3));

    ASSERT_TRUE(host->tap(cellAt(1)));
    host->advance(0.5);
    EXPECT_EQ(detail->detailDescriptionLabel()->text(), master->objects()[1]->description());
    EXPECT_FALSE(popover->isPopoverVisible());

    // The same row again: the label stays as it is, the popover still closes, the row stays chosen.
    detail->detailDescriptionLabel()->setText("as shown");
    ASSERT_TRUE(tapLabel("Master"));
    ASSERT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(master->tableView()->indexPathForSelectedRow(), ui::IndexPath::forRow(1, 0));
    ASSERT_TRUE(host->tap(cellAt(1)));
    host->advance(0.5);
    EXPECT_EQ(detail->detailDescriptionLabel()->text(), "as shown");
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(detail->detailItem(), master->objects()[1]);
}

// Both screens answer alike: every orientation on a pad, all but upside down on a phone; the
// interface follows the device only where they allow it.
TEST_F(MireloTest, RotationFollowsTheIdiom) {
    using D = sys::DeviceOrientation;
    using I = ui::InterfaceOrientation;
    struct Case {
        bool pad;
        D device;
        I interface;
        bool allowed;
    };
    const Case cases[] = {
        {false, D::Portrait, I::Portrait, true},
        {false, D::PortraitUpsideDown, I::PortraitUpsideDown, false},
        {false, D::LandscapeLeft, I::LandscapeRight, true},
        {false, D::LandscapeRight, I::LandscapeLeft, true},
        {true, D::Portrait, I::Portrait, true},
        {true, D::PortraitUpsideDown, I::PortraitUpsideDown, true},
        {true, D::LandscapeLeft, I::LandscapeRight, true},
        {true, D::LandscapeRight, I::LandscapeLeft, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pad ? "pad " : "phone ") + std::to_string(static_cast<int>(c.device)));
        ASSERT_NO_FATAL_FAILURE(launch(c.pad, c.device == D::Portrait ? D::LandscapeLeft : D::Portrait));
        I before = host->application().statusBarOrientation();
        auto detailScreen = std::make_shared<mirelo::rovikDetailViewController>();
        EXPECT_EQ(master->shouldAutorotateToInterfaceOrientation(c.interface), c.allowed);
        EXPECT_EQ(detailScreen->shouldAutorotateToInterfaceOrientation(c.interface), c.allowed);
        host->rotate(c.device);
        EXPECT_EQ(host->application().statusBarOrientation(), c.allowed ? c.interface : before);
    }
}

}  // namespace
