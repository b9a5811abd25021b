/*
 * Tests a table view on its own, in a window but without a controller: which cells it makes and
 * recycles, where rows, headers and separators go, and how touches, edits and reloads change it.
 * One object acts as data source and delegate, serves rows from nested lists and records what the
 * table asks and reports. Tests change those lists first, then tell the table, and run a layout
 * pass before they read cells. Cells are compared by pointer to tell a recycled or moved cell from
 * a new one.
 */
#include "Platform/UIKit/TableView.h"

#include "Platform/UIKit/GestureRecognizer.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using gfx::Color;
using ui::IndexPath;
using uikit_testing::pixelIs;
using uikit_testing::UIKitTest;

// A list of texts in sections, served through the "Cell" identifier, with what the table asked.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    long numberOfSectionsInTableView(ui::TableView&) override { return static_cast<long>(sections.size()); }
    long numberOfRowsInSection(ui::TableView&, long s) override { return static_cast<long>(sections[s].size()); }
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        // With nothing registered for "Cell" the dequeue gives null when no cell is waiting for
        // reuse. That is when one is made here, so made counts the cells created and not the rows
        // shown.
        if (!cell) {
            cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, "Cell");
            ++made;
        }
        // The text is set on new and recycled cells alike, because a recycled one still carries
        // the text of its earlier row.
        cell->textLabel()->setText(sections[path.section][path.row]);
        asked.push_back(path);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, long s) override {
        // Sections past the end of titles have no title, so with the default empty list there are
        // no header bands.
        return s < static_cast<long>(titles.size()) ? titles[s] : std::nullopt;
    }
    // Rows listed in heights get their own height, and 0 is a valid one; the rest use the table's
    // rowHeight.
    double heightForRowAtIndexPath(ui::TableView& table, const IndexPath& path) override {
        auto it = heights.find(path);
        return it == heights.end() ? table.rowHeight() : it->second;
    }
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const IndexPath& path) override {
        // Both values are set, not just true: the cell hidden for row 0 may return for row 10 and
        // has to be shown again there.
        if (hideRowZero) cell.setHidden(path.row == 0);
    }
    void didSelectRowAtIndexPath(ui::TableView&, const IndexPath& path) override { selected.push_back(path); }
    void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, const IndexPath& path) override {
        if (style != ui::TableViewCellEditingStyle::Delete) return;
        auto& rows = sections[path.section];
        // The row leaves the list before the table is told, so that the count it then asks for
        // agrees with one deletion.
        rows.erase(rows.begin() + path.row);
        table.deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Fade);
    }

    static std::vector<std::string> numbered(int count) {
        std::vector<std::string> rows;
        for (int i = 0; i < count; ++i) rows.push_back("Row " + std::to_string(i));
        return rows;
    }

    // A hundred rows are far more than the table can show, so scrolling and recycling have
    // something to work on.
    std::vector<std::vector<std::string>> sections{numbered(100)};
    std::vector<std::optional<std::string>> titles;
    // A path missing here means the default height, which is different from an entry of 0.
    std::map<IndexPath, double> heights;
    bool hideRowZero = false;
    int made = 0;
    std::vector<IndexPath> asked;
    std::vector<IndexPath> selected;
};

class UITableView : public UIKitTest {
protected:
    // A 320 x 220 table (five 44-point rows) at the top of the screen.
    UITableView() {
        window = makeWindow();
        table = ui::TableView::make({0, 0, 320, 220});
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
    }

    // Changes to the data or the offset reach the cells in a layout pass; the tests run one here
    // instead of waiting for the screen to update.
    void layout() { table->layoutIfNeeded(); }

    std::vector<std::string> visibleTexts() {
        std::vector<std::string> texts;
        // A label without a text gives an empty string, so the result keeps one entry for each
        // visible cell.
        for (const auto& cell : table->visibleCells()) texts.push_back(cell->textLabel()->text().value_or(""));
        return texts;
    }

    ui::WindowPtr window;
    std::shared_ptr<ui::TableView> table;
    // Initialised before the constructor body runs, although declared last, so the table is given
    // a live data source and delegate.
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

TEST_F(UITableView, LaysOutOnlyTheRowsInView) {
    layout();
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 100);
    // 100 rows of 44 points.
    EXPECT_DOUBLE_EQ(table->contentSize().height, 4400);
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"Row 0", "Row 1", "Row 2", "Row 3", "Row 4"}));
    // 220 points hold exactly five rows of 44, so five cells are enough at offset 0.
    EXPECT_EQ(rows->made, 5);
    auto cell = table->cellForRowAtIndexPath({0, 3});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->superview(), table);
    // Row 3 starts at 3 * 44 = 132.
    EXPECT_EQ(cell->frame(), gfx::Rect(0, 132, 320, 44));
    EXPECT_EQ(table->indexPathForCell(*cell), (IndexPath{0, 3}));
    // Row 5 would start at y 220, the first point below the visible area, so it has no cell.
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 5}));
    // 200 / 44 is 4.5, which falls in row 4 (176 to 220).
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 200}), (IndexPath{0, 4}));
    // A row's lower edge is not part of it: the last row covers 4356 up to but not including 4400.
    EXPECT_FALSE(table->indexPathForRowAtPoint({10, 4400}));
}

TEST_F(UITableView, ACellScrolledOffComesBackForANewRow) {
    layout();
    auto first = table->cellForRowAtIndexPath({0, 0});
    // Three whole rows move out at the top, which frees their cells for rows 5 to 7.
    table->setContentOffset({0, 44 * 3});
    layout();
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"Row 3", "Row 4", "Row 5", "Row 6", "Row 7"}));
    // Which of the new rows gets the old cell is left open; the test just needs to find the same
    // pointer among the visible cells.
    bool reused = false;
    for (const auto& cell : table->visibleCells()) reused = reused || cell == first;
    EXPECT_TRUE(reused) << "row 0's cell shows one of the rows that came into view";

    // Scrolling through the whole list keeps to a screenful of cells (plus the partly shown one).
    for (double y = 0; y <= 4400 - 220; y += 30) {
        table->setContentOffset({0, y});
        layout();
    }
    // The loop stops at y 4170, so the view ends at 4390, inside row 99 (4356 to 4400).
    EXPECT_EQ(visibleTexts().back(), "Row 99");
    // At an offset such as 30 the view cuts across six rows (0 to 5), so six cells are in use at
    // once; the limit leaves room for one more.
    EXPECT_LE(rows->made, 7);
}

TEST_F(UITableView, DraggingScrollsAndATapSelectsTheRowUnderIt) {
    host.drag({160, 200}, {160, 100});  // 100 points up
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 100);
    EXPECT_TRUE(rows->selected.empty()) << "a drag selects nothing";
    EXPECT_FALSE(table->indexPathForSelectedRow());

    // Screen y 30 is content y 130: row 2 (88 to 132).
    ASSERT_TRUE(host.tap(gfx::Point{160, 30}));
    ASSERT_EQ(rows->selected, (std::vector<IndexPath>{{0, 2}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());

    // Another tap moves the one selection.
    ASSERT_TRUE(host.tap(gfx::Point{160, 100}));
    // Screen y 100 is content y 200 at this offset, which is in row 4 (176 to 220).
    EXPECT_EQ(rows->selected.back(), (IndexPath{0, 4}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->isSelected());
    // Deselecting from code has to clear both records of the selection, the table's path and the
    // cell's own flag.
    table->deselectRowAtIndexPath({0, 4}, false);
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 4})->isSelected());
}

TEST_F(UITableView, RowsThatTakeNoTouchesOrATapRecogniserKeepTheSelection) {
    layout();
    table->cellForRowAtIndexPath({0, 1})->setUserInteractionEnabled(false);
    // y 66 is the middle of row 1, the one just disabled.
    host.tap(gfx::Point{160, 66});
    EXPECT_TRUE(rows->selected.empty()) << "a disabled row is not chosen";

    // A tap recogniser on the table (one that hides the keyboard) takes the touch from the rows.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    table->addGestureRecognizer(tap);
    host.tap(gfx::Point{160, 22});
    EXPECT_TRUE(rows->selected.empty());
    // A recogniser cancels the touches of the views below it by default. With that off, the same
    // tap at the same point reaches row 0.
    tap->setCancelsTouchesInView(false);
    host.tap(gfx::Point{160, 22});
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 0}}));
}

TEST_F(UITableView, ReloadDataShowsTheChangedData) {
    layout();
    // Selected so that the reload has a selection to clear.
    table->selectRowAtIndexPath(IndexPath{0, 1}, false);
    rows->sections = {{"alpha", "beta"}, {"gamma"}};
    EXPECT_EQ(visibleTexts()[0], "Row 0") << "nothing changes before the reload";
    table->reloadData();
    layout();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_FALSE(table->indexPathForSelectedRow()) << "a reload clears the selection";
    // Three rows of 44 points; neither section has a title, so no band adds to the height.
    EXPECT_DOUBLE_EQ(table->contentSize().height, 132);
    // Three rows need fewer cells than the five already made.
    EXPECT_EQ(rows->made, 5) << "the cells came from the pool";

    // Reloading one row asks for that row only.
    rows->sections[0][1] = "BETA";
    // Forgets the requests of the earlier layouts, so that what is recorded next belongs to the
    // single-row reload.
    rows->asked.clear();
    table->reloadRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::None);
    layout();
    EXPECT_EQ(rows->asked, (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"alpha", "BETA", "gamma"}));
}

TEST_F(UITableView, HeightsHeadersAndTableViewsPlaceTheRows) {
    // The passcode form: row 0 hidden with height 0, row 3 shorter.
    rows->sections = {Rows::numbered(5), {"x"}, {"y"}};
    rows->heights = {{{0, 0}, 0}, {{0, 3}, 30}};
    // Three kinds of title: none, a text, and an empty text, which is expected to act like none.
    rows->titles = {std::nullopt, "Second", ""};
    auto header = makeView({0, 0, 100, 40});
    table->setTableHeaderView(header);
    auto footer = makeView({0, 0, 100, 10});
    table->setTableFooterView(footer);
    // Tall enough for the whole 322 points of content, so a missing cell cannot be put down to its
    // row being out of view.
    table->setFrame({0, 0, 320, 568});
    layout();

    struct Case {
        IndexPath path;
        gfx::Rect rect;
    };
    // The offsets add up from the top: the table header ends at 40, row 0 adds nothing, rows 1 and
    // 2 end at 84 and 128, row 3 at 158 and row 4 at 202. The band takes 202 to 224, then the
    // single rows of sections 1 and 2 end at 268 and 312, where the footer begins.
    const Case cases[] = {
        {{0, 0}, {0, 40, 320, 0}},  // below the table header
        {{0, 1}, {0, 40, 320, 44}},  {{0, 3}, {0, 128, 320, 30}},
        {{0, 4}, {0, 158, 320, 44}}, {{1, 0}, {0, 224, 320, 44}},  // after the 22-point band of "Second"
        {{2, 0}, {0, 268, 320, 44}},                               // an empty title makes no band
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.description());
        EXPECT_EQ(table->rectForRowAtIndexPath(c.path), c.rect);
        // The row of height 0 has a rectangle but no cell, so the frame is compared where a cell
        // exists.
        if (auto cell = table->cellForRowAtIndexPath(c.path)) {
            EXPECT_EQ(cell->frame(), c.rect);
        }
    }
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})) << "a row without height needs no cell";
    // There is no section 3; the answer is the null rectangle, which differs from a real row of
    // height 0.
    EXPECT_TRUE(table->rectForRowAtIndexPath({3, 0}).isNull());
    // The header was made 100 wide; the table stretches the width and keeps the height, which
    // moves the rows down by 40.
    EXPECT_EQ(header->frame(), gfx::Rect(0, 0, 320, 40)) << "as wide as the table";
    EXPECT_EQ(footer->frame(), gfx::Rect(0, 312, 320, 10));
    EXPECT_DOUBLE_EQ(table->contentSize().height, 322);
    auto band = table->headerViewForSection(1);
    ASSERT_TRUE(band);
    EXPECT_EQ(band->frame(), gfx::Rect(0, 202, 320, 22));
    EXPECT_FALSE(table->headerViewForSection(2));
    // y 210 lies in the band from 202 to 224.
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 210}), std::nullopt) << "the header band is no row";
}

TEST_F(UITableView, WillDisplayCellRunsEachTimeARowComesIntoView) {
    rows->hideRowZero = true;
    layout();
    auto first = table->cellForRowAtIndexPath({0, 0});
    EXPECT_TRUE(first->isHidden());
    // Ten rows down, so rows 0 to 4 are all out of view and their cells are free for rows 10 to
    // 14.
    table->setContentOffset({0, 440});
    layout();
    // The hidden cell came back for a later row and was shown again.
    for (const auto& cell : table->visibleCells()) EXPECT_FALSE(cell->isHidden());
}

TEST_F(UITableView, SeparatorsFollowTheInsetInPixels) {
    struct Case {
        const char* name;
        std::optional<gfx::EdgeInsets> inset;
        int firstRed, lastRed;  // x range of the line on the row's bottom pixel row
    };
    // The table is 320 wide, so a right inset of 15 ends the line before x 305 and its last red
    // pixel is 304. Without a right inset it runs to pixel 319.
    const Case cases[] = {
        {"default: 15 at the left", std::nullopt, 15, 319},
        {"left 10, right 15", gfx::EdgeInsets{0, 10, 0, 15}, 10, 304},
    };
    table->setSeparatorColor(Color::redColor());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The inset stays set from one case to the next, so the case that checks the default has
        // to come first.
        if (c.inset) table->setSeparatorInset(*c.inset);
        auto shot = host.snapshot();
        // Row 0 covers pixel rows 0 to 43, so its line is at y 43; the line of row 1 is at 87.
        EXPECT_TRUE(pixelIs(shot, c.firstRed, 43, Color::redColor()));
        EXPECT_TRUE(pixelIs(shot, c.lastRed, 43, Color::redColor()));
        EXPECT_TRUE(pixelIs(shot, c.firstRed - 1, 43, Color::whiteColor()));
        // A line that reaches pixel 319 has no pixel to its right to check.
        if (c.lastRed < 319) {
            EXPECT_TRUE(pixelIs(shot, c.lastRed + 1, 43, Color::whiteColor()));
        }
        EXPECT_TRUE(pixelIs(shot, 100, 42, Color::whiteColor())) << "one pixel thick";
        EXPECT_TRUE(pixelIs(shot, 100, 87, Color::redColor())) << "under every row";
    }
}

TEST_F(UITableView, DeletingInEditModeAnimatesOnlyThatRowOut) {
    rows->sections = {{"a", "b", "c", "d", "e"}};
    table->reloadData();
    layout();
    // Kept to show later that the surviving rows still use these same cells.
    auto before = table->visibleCells();
    table->setEditing(true);
    layout();
    auto third = table->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(third->isEditing());
    EXPECT_FALSE(third->editingControl()->isHidden());
    // The red circle shows the Delete button; the button asks the data source to commit.
    ASSERT_TRUE(host.tap(std::static_pointer_cast<ui::View>(third->editingControl())));
    ASSERT_TRUE(third->showingDeleteConfirmation());
    // Places the Delete button after it has been brought out, before the tap goes to its position.
    layout();
    ASSERT_TRUE(host.tap(std::static_pointer_cast<ui::View>(third->deleteConfirmationButton())));

    EXPECT_EQ(rows->sections[0], (std::vector<std::string>{"a", "b", "d", "e"}));
    // The count drops at once, while the deleted cell stays in the table until its fade ends.
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(third->superview(), table) << "still fading out";
    // The presentation state gives the value on screen at this moment. Strictly between 0 and 1
    // means the fade is running, neither skipped nor finished.
    advance(0.1);
    EXPECT_LT(third->layer()->presentationState().opacity, 1);
    EXPECT_GT(third->layer()->presentationState().opacity, 0);
    advance(0.3);
    EXPECT_FALSE(third->superview());
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"a", "b", "d", "e"}));
    // The others are the same cells, moved up into place.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), before[3]);
    // Old rows 3 and 4 are now rows 2 and 3, and row 3 starts at 3 * 44 = 132.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), before[4]);
    EXPECT_EQ(before[4]->frame(), gfx::Rect(0, 132, 320, 44));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), before[0]);

    // Out of edit mode a tap selects again and the controls go.
    table->setEditing(false);
    layout();
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->editingControl()->isHidden());
    host.tap(gfx::Point{160, 22});
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 0}}));
}

TEST_F(UITableView, InsertedRowsPushTheOthersDownAndBadCountsReload) {
    rows->sections = {{"a", "b"}};
    table->reloadData();
    layout();
    auto a = table->cellForRowAtIndexPath({0, 0});
    // Row 1 is "b". The insertion above moves it to row 2, and the selection has to follow the
    // row, not the number.
    table->selectRowAtIndexPath(IndexPath{0, 1}, false);
    // The list grows before the table is told, the same order as for a deletion.
    rows->sections[0].insert(rows->sections[0].begin(), "new");
    table->insertRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Automatic);
    advance(0.5);
    layout();
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"new", "a", "b"}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1}), a);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2})) << "the selection moves with its row";

    // A data source whose counts do not match the change is reloaded instead of trusted.
    rows->sections[0].push_back("x");
    rows->sections[0].push_back("y");
    // The table knows three rows, so one deletion should leave two, but the data source now
    // reports five. The table drops the change and reads everything again, which is why "new" is
    // still there.
    table->deleteRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
    layout();
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"new", "a", "b", "x", "y"}));
    // Row 9 does not exist among the five; the call must leave the count as the data source gives
    // it.
    table->deleteRowsAtIndexPaths({{0, 9}}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
}

TEST_F(UITableView, PrototypeCellsComeFromTheirBuilder) {
    // A storyboard prototype: a cell with a tagged label in its content view.
    class Prototypes : public ui::TableViewDataSource {
    public:
        // The number of sections is not overridden, so the base class's answer applies; three
        // cells built for three rows shows that it is one.
        long numberOfRowsInSection(ui::TableView&, long) override { return 3; }
        ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const IndexPath& path) override {
            auto cell = table.dequeueReusableCellWithIdentifier("logicalPartition", path);
            // The label is in the content view, not directly in the cell, so the lookup by tag has
            // to search below the first level.
            if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(44))) {
                label->setText("partition " + std::to_string(path.row));
            }
            return cell;
        }
    };
    int built = 0;
    table->registerCellBuilder("logicalPartition", [&](const std::string& id) {
        // Counts cells built, not requests: a recycled cell would not pass through here.
        ++built;
        auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, id);
        auto label = std::make_shared<ui::Label>(gfx::Rect{10, 5, 200, 20});
        label->setTag(44);
        cell->contentView()->addSubview(label);
        return cell;
    });
    auto source = std::make_shared<Prototypes>();
    // Replaces the data source alone; rows remains the delegate and still answers for heights.
    table->setDataSource(source);
    layout();
    EXPECT_EQ(built, 3);
    auto label = std::dynamic_pointer_cast<ui::Label>(table->cellForRowAtIndexPath({0, 2})->viewWithTag(44));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "partition 2");
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->reuseIdentifier(), "logicalPartition");
    // With neither a registration nor a builder for the identifier, even the form that takes a
    // path gives null, so a caller unsure of the identifier must check.
    EXPECT_FALSE(table->dequeueReusableCellWithIdentifier("unknown", IndexPath{0, 0}));
}

}  // namespace
