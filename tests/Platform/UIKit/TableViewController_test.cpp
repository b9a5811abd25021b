/*
 * Puts table view controllers in a window, drives them with simulated touches and checks what the
 * table shows and what the controller's data holds. Most tests use one controller that serves as
 * data source and delegate over a plain list of strings. The list is filled before the controller
 * is shown, and a touch then runs through the table into the controller's callbacks, which change
 * the list and tell the table. Calls to advance move the clock between steps, so that cells and
 * animations have caught up before they are touched or read.
 */
#include "Platform/UIKit/RefreshControl.h"
#include "Platform/UIKit/TableView.h"
#include "Platform/UIKit/TableViewController.h"

#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

namespace {

using ui::IndexPath;
using uikit_testing::UIKitTest;
using Texts = std::vector<std::string>;

// A master list: one section of objects, rows from the "Cell" prototype, every row editable,
// deletion removes the object and fades its row out.
class Master : public ui::TableViewController {
public:
    // cellForRowAtIndexPath uses the dequeued cell without a null check, so it relies on this
    // registration having run first.
    void viewDidLoad() override { tableView()->registerClass<ui::TableViewCell>("Cell"); }
    long numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(objects.size()); }
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Cell", path);
        cell->textLabel()->setText(objects[static_cast<size_t>(path.row)]);
        return cell;
    }
    void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, const IndexPath& path) override {
        if (style != ui::TableViewCellEditingStyle::Delete) return;
        // The object goes before the row. When the table handles the deletion,
        // numberOfRowsInSection must already be one lower, or the count would not match the
        // change.
        objects.erase(objects.begin() + path.row);
        table.deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Fade);
    }
    void didSelectRowAtIndexPath(ui::TableView&, const IndexPath& path) override { selected.push_back(path); }
    Texts objects;
    std::vector<IndexPath> selected;
};

class UITableController : public UIKitTest {
protected:
    void show(const std::shared_ptr<ui::ViewController>& controller) {
        makeWindow()->setRootViewController(controller);
        advance(0);
    }
    Texts visibleTexts() {
        Texts texts;
        // The pointers and texts are dereferenced unchecked: a visible path must have a cell, and
        // that cell must have a text, which Master sets for the rows it serves.
        for (auto& path : master->tableView()->indexPathsForVisibleRows()) {
            texts.push_back(*master->tableView()->cellForRowAtIndexPath(path)->textLabel()->text());
        }
        return texts;
    }
    // The controller is made with the fixture, so a test can fill objects before show puts the
    // table on screen.
    std::shared_ptr<Master> master = std::make_shared<Master>();
};

TEST_F(UITableController, TheTableAsksItsControllerAndStartsEmpty) {
    show(master);
    auto table = master->tableView();
    EXPECT_EQ(master->view(), table);
    EXPECT_EQ(table->dataSource().get(), static_cast<ui::TableViewDataSource*>(master.get()));
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
}

TEST_F(UITableController, EditButtonEntersEditModeAndADeletionFadesOnlyThatRow) {
    master->objects = {"a", "b", "c", "d", "e"};
    show(master);
    auto edit = master->editButtonItem();
    edit->press();
    EXPECT_TRUE(master->tableView()->isEditing());
    advance(0);
    auto third = master->tableView()->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(host.tap(std::static_pointer_cast<ui::View>(third->editingControl())));
    advance(0);
    ASSERT_TRUE(host.tap(std::static_pointer_cast<ui::View>(third->deleteConfirmationButton())));
    EXPECT_EQ(master->objects, Texts({"a", "b", "d", "e"}));
    // The fade needs time to run out; after 0.4 the four remaining rows are read in their final
    // places.
    advance(0.4);
    EXPECT_EQ(visibleTexts(), Texts({"a", "b", "d", "e"}));
    edit->press();
    EXPECT_FALSE(master->tableView()->isEditing());
}

TEST_F(UITableController, ASwipeShowsDeleteAndTheNextTouchHidesIt) {
    master->objects = {"a", "b", "c"};
    show(master);
    auto table = master->tableView();
    auto second = table->cellForRowAtIndexPath({0, 1});
    // Rows are 44 points high, so y 66 is the middle of row 1 (44 to 88); the stroke goes 150
    // points to the left.
    ASSERT_TRUE(host.swipe(gfx::Point(250, 66), gfx::Point(100, 66)));
    // forRow takes the row first and then the section, while the brace form gives the section
    // first: forRow(1, 0) is {0, 1}.
    EXPECT_EQ(table->indexPathShowingDeleteConfirmation(), IndexPath::forRow(1, 0));
    EXPECT_FALSE(table->isEditing()) << "a swipe is not edit mode";
    EXPECT_EQ(table->contentOffset().x, 0) << "the sideways stroke does not scroll";
    advance(0);
    EXPECT_FALSE(second->deleteConfirmationButton()->isHidden());

    // A tap on another row only takes the button away.
    host.tap(gfx::Point(160, 22));
    EXPECT_FALSE(table->indexPathShowingDeleteConfirmation());
    EXPECT_TRUE(master->selected.empty());

    // The tap took the button away, so the row is swiped again before its Delete button can be
    // pressed.
    host.swipe(gfx::Point(250, 66), gfx::Point(100, 66));
    advance(0);
    ASSERT_TRUE(host.tap(std::static_pointer_cast<ui::View>(second->deleteConfirmationButton())));
    EXPECT_EQ(master->objects, Texts({"a", "c"}));
}

TEST_F(UITableController, PullingPastTheThresholdRefreshesUntilToldToEnd) {
    master->objects = {"a", "b"};
    auto refresh = ui::RefreshControl::make();
    int changes = 0;
    refresh->addTarget(
        nullptr, [&](ui::Control&, const ui::Event*) { ++changes; }, ui::ControlEventValueChanged);
    master->setRefreshControl(refresh);
    show(master);
    auto table = master->tableView();
    EXPECT_EQ(refresh->superview(), table);
    // The control sits just above the content: at offset 0 it is out of view, at offset -60 it
    // fills the top 60 points.
    EXPECT_EQ(refresh->frame(), gfx::Rect(0, -60, 320, 60));

    // A short pull springs back without refreshing.
    host.drag({160, 100}, {160, 140});
    // A pull of 40 points sends nothing while the pull of 100 below sends one change, so the
    // threshold lies between the two.
    EXPECT_EQ(changes, 0);
    advance(0.3);
    EXPECT_EQ(table->contentOffset().y, 0);

    host.drag({160, 100}, {160, 200});
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(refresh->isRefreshing());
    advance(0.3);
    EXPECT_EQ(table->contentOffset().y, -60) << "the control stays in view";
    // Pulling again while refreshing sends nothing more.
    host.drag({160, 100}, {160, 200});
    EXPECT_EQ(changes, 1);

    refresh->endRefreshing();
    advance(0.3);
    // The resting offset at the top is the negated top inset, so the inset has to return to 0 for
    // the table to settle at 0.
    EXPECT_EQ(table->contentInset().top, 0);
    EXPECT_EQ(table->contentOffset().y, 0);
    // Begun in code it sends no action.
    refresh->beginRefreshing();
    EXPECT_EQ(changes, 1);
}

TEST_F(UITableController, AStaticTableShowsItsCellsAndTheSelectionClearsOnReturn) {
    auto settings = std::make_shared<ui::TableViewController>(ui::TableViewStyle::Grouped);
    auto passcode = ui::TableViewCell::make(ui::TableViewCellStyle::Default, "");
    auto version = ui::TableViewCell::make(ui::TableViewCellStyle::Default, "");
    auto licences = ui::TableViewCell::make(ui::TableViewCellStyle::Default, "");
    settings->setStaticSections({{"Security", {passcode}}, {"About", {version, licences}}});
    show(settings);
    auto table = settings->tableView();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 2);
    // The table hands out the very cell it was given, here row 1 of section 1.
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 1}), licences);
    EXPECT_EQ(table->headerViewForSection(0) != nullptr, true);

    table->selectRowAtIndexPath(IndexPath::forRow(0, 1), false);
    settings->beginAppearanceTransition(false, false);
    settings->endAppearanceTransition();
    // The selection is already gone when the return begins; endAppearanceTransition is not needed
    // for it.
    settings->beginAppearanceTransition(true, false);
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

}  // namespace
