// The list app on a phone: the list in a navigation controller, the detail screen pushed over it.
#include "Mirelo/Entry.h"
#include "tests/Mirelo/MireloTesting.h"

#include <gtest/gtest.h>

namespace {

using mirelo_testing::MireloTest;

// Checks through taps and swipes what the list shows, how a row is deleted and how a chosen entry
// reaches the detail screen. The tests launch a phone, add entries with the Add button where they
// need them, and compare cells with the list's objects, whose index is the row number. New entries
// go in at the top, so row 0 is the latest. The clock moves only when told to, so a test advances
// it to let an animation finish, or leaves it still to look at one under way.
class MireloPhone : public MireloTest {};

TEST_F(MireloPhone, StartsWithAnEmptyListBetweenEditAndAdd) {
    ASSERT_NO_FATAL_FAILURE(launch(false));
    EXPECT_FALSE(split);
    EXPECT_FALSE(master->detailViewController()) << "no detail screen beside the list on a phone";
    auto table = master->tableView();
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(master->navigationItem()->title(), "Master");
    ASSERT_TRUE(master->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(master->navigationItem()->leftBarButtonItem(), master->editButtonItem());
    ASSERT_TRUE(master->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(master->navigationItem()->rightBarButtonItem()->systemItem(), ui::BarButtonSystemItem::Add);
    EXPECT_TRUE(master->clearsSelectionOnViewWillAppear());
}

TEST_F(MireloPhone, AddsFiveNewestFirstAndDeletingRowTwoFadesOnlyThatRow) {
    ASSERT_NO_FATAL_FAILURE(launch(false));
    ASSERT_NO_FATAL_FAILURE(addEntries(5));
    // A copy taken before the deletion, so that later checks can tell which entry went.
    auto added = master->objects();
    ASSERT_EQ(added.size(), 5u);
    // Compares neighbours, four pairs for five entries. The strict comparison holds because
    // addEntries moves the clock between taps.
    for (size_t i = 0; i + 1 < added.size(); ++i) {
        auto newer = std::dynamic_pointer_cast<mirelo::Entry>(added[i]);
        auto older = std::dynamic_pointer_cast<mirelo::Entry>(added[i + 1]);
        ASSERT_TRUE(newer && older);
        EXPECT_GT(newer->added(), older->added()) << "the newest entry stands at the top";
    }
    for (long row = 0; row < 5; ++row) {
        ASSERT_TRUE(cellAt(row)) << row;
        EXPECT_EQ(cellAt(row)->textLabel()->text(), added[static_cast<size_t>(row)]->description()) << row;
        EXPECT_EQ(cellAt(row)->reuseIdentifier(), mirelo::CellIdentifier);
    }

    // Only a deletion changes the list.
    master->commitEditingStyle(*master->tableView(), ui::TableViewCellEditingStyle::Insert,
                               ui::IndexPath::forRow(2, 0));
    EXPECT_EQ(master->objects(), added);

    // Edit, the row's delete control, then its Delete button.
    ASSERT_TRUE(tapLabel("Edit"));
    EXPECT_TRUE(master->tableView()->isEditing());
    // The cells are kept from before the deletion, since afterwards cellAt(2) answers with the
    // cell of another row.
    std::vector<ui::TableViewCellPtr> cells;
    for (long row = 0; row < 5; ++row) cells.push_back(cellAt(row));
    // This first tap only brings up the confirmation; the entry is removed by the tap on the
    // button it shows.
    ASSERT_TRUE(host->tap(cells[2]->editingControl()));
    host->advance(0.5);
    ASSERT_TRUE(cells[2]->showingDeleteConfirmation());
    // The clock stands still after this tap, so the next checks see the fade at its start: alpha
    // already holds its final 0 while the cell is still in the table.
    ASSERT_TRUE(host->tap(cells[2]->deleteConfirmationButton()));

    // The third entry is gone at once; its row fades while the other four keep their cells.
    std::vector<base::ObjectPtr> expected{added[0], added[1], added[3], added[4]};
    EXPECT_EQ(master->objects(), expected);
    EXPECT_EQ(cells[2]->alpha(), 0) << "fading out";
    EXPECT_TRUE(cells[2]->superview()) << "still on screen while it fades";
    for (size_t i : {0u, 1u, 3u, 4u}) EXPECT_EQ(cells[i]->alpha(), 1) << i;
    host->advance(1);
    ASSERT_EQ(master->tableView()->numberOfRowsInSection(0), 4);
    for (long row = 0; row < 4; ++row) {
        // Rows 0 and 1 keep their cells, and rows 2 and 3 now hold the former cells 3 and 4.
        // Comparing pointers shows that the cells moved up and were not rebuilt.
        EXPECT_EQ(cellAt(row), cells[static_cast<size_t>(row < 2 ? row : row + 1)]) << row;
        EXPECT_EQ(cellAt(row)->textLabel()->text(), expected[static_cast<size_t>(row)]->description()) << row;
    }
    EXPECT_EQ(cells[2]->superview(), nullptr);
}

// Swiped to delete, a row shows its Delete button where its arrow was, and the arrow is gone.
TEST_F(MireloPhone, ASwipedRowShowsDeleteInsteadOfItsArrow) {
    launch(false);
    ASSERT_NO_FATAL_FAILURE(addEntries(2));
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    // Fetched before the swipe, so its frame can mark the same area before, during and after the
    // confirmation.
    auto button = cell->deleteConfirmationButton();
    // What the row shows at its right end, besides the Delete button.
    auto rightEnd = [&] {
        std::vector<ui::ViewPtr> shown;
        for (const auto& view : cell->subviews()) {
            if (view == button || view == cell->separatorView() || view == cell->contentView() || view->isHidden())
                continue;
            // Overlap with the button's frame is what counts as standing at the right end.
            if (view->frame().intersects(button->frame())) shown.push_back(view);
        }
        return shown;
    };
    ASSERT_EQ(rightEnd().size(), 1u) << "the arrow";
    ASSERT_TRUE(host->swipe(cell, ui::SwipeGestureRecognizerDirectionLeft));
    host->advance(0.5);
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(rightEnd().empty()) << "nothing over the Delete button";
    // Backs out without deleting. The layout is then forced, as the clock is not advanced to let
    // it happen.
    cell->setShowingDeleteConfirmation(false);
    cell->layoutIfNeeded();
    EXPECT_EQ(rightEnd().size(), 1u) << "the arrow comes back";
}

TEST_F(MireloPhone, ChoosingARowPushesTheDetailScreenShowingItsEntry) {
    ASSERT_NO_FATAL_FAILURE(launch(false));
    ASSERT_NO_FATAL_FAILURE(addEntries(3));
    ASSERT_TRUE(host->tap(cellAt(1)));
    // Gives the push time to finish before the top controller is read.
    host->advance(1);
    auto shown = std::dynamic_pointer_cast<mirelo::rovikDetailViewController>(masterNavigation->topViewController());
    ASSERT_TRUE(shown) << "the showDetail segue pushed the detail screen";
    EXPECT_EQ(shown->navigationItem()->title(), "Detail");
    EXPECT_EQ(shown->detailItem(), master->objects()[1]);
    auto label = host->application().viewWithAccessibilityLabel("Detail description");
    ASSERT_TRUE(label);
    // The label found on screen is the controller's own, so the text checked next is the text on
    // display.
    EXPECT_EQ(label, shown->detailDescriptionLabel());
    EXPECT_EQ(shown->detailDescriptionLabel()->text(), master->objects()[1]->description());
    EXPECT_FALSE(shown->masterPopoverController());

    // Back to the list: the selection is cleared, and another row shows its own entry.
    ASSERT_TRUE(tapLabel("Master", 1));
    EXPECT_EQ(masterNavigation->topViewController(), master);
    EXPECT_FALSE(master->tableView()->indexPathForSelectedRow());
    ASSERT_TRUE(host->tap(cellAt(2)));
    host->advance(1);
    // Looked up again, because the first detail screen was popped and the pointer still refers to
    // it.
    shown = std::dynamic_pointer_cast<mirelo::rovikDetailViewController>(masterNavigation->topViewController());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->detailDescriptionLabel()->text(), master->objects()[2]->description());
}

}  // namespace
