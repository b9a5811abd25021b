/*
 * Drives a swipeable table row with simulated touches and checks where its content and buttons end
 * up. The fixture is itself the table's data source and delegate: it builds three rows with two
 * right buttons and one left one, and keeps the first row's cell for the tests. Button taps land
 * in a recorder, whose answer decides whether the row closes, and row selections land in a vector,
 * so a test can tell which of the two a touch reached. Time moves only when a test advances it, so
 * a test waits out the animation before it reads a settled state.
 */
#include "Platform/Components/SwipeCell/SwipeTableCell.h"

#include "Platform/Graphics/Context.h"
#include "Platform/UIKit/TableView.h"
#include "tests/Platform/Components/ComponentTesting.h"

namespace {

using swipe::Side;
using swipe::SwipeButton;
using swipe::SwipeTableCell;

// A white tick, 24 points square.
gfx::ImagePtr checkImage() {
    auto context = gfx::Context::makeBitmap({24, 24}, 1, false);
    context->setStrokeColor(gfx::Color::whiteColor());
    context->setLineWidth(3);
    context->beginPath();
    context->moveTo(4, 12);
    context->addLineTo(10, 18);
    context->addLineTo(20, 6);
    context->strokePath();
    return context->makeImage();
}

// Keeps each reported tap in order of arrival and returns `answer`: true lets the cell close,
// false keeps it open. The answer is read at each tap, so a test may change it between two taps.
class Recorder : public swipe::SwipeTableCellDelegate {
public:
    bool tappedButtonAtIndex(SwipeTableCell& cell, long index, Side side) override {
        (void)cell;
        taps.push_back({index, side});
        return answer;
    }
    std::vector<std::pair<long, Side>> taps;
    bool answer = true;
};

// One table of three swipe rows, 92 points high, filling the window.
class SwipeCells : public component_testing::ComponentTest,
                   public ui::TableViewDataSource,
                   public ui::TableViewDelegate {
protected:
    SwipeCells() {
        window = makeWindow();
        table = ui::TableView::make({0, 0, 320, 568});
        table->setRowHeight(92);
        table->registerCellBuilder(
            "vko", [](const std::string& id) { return SwipeTableCell::make(ui::TableViewCellStyle::Subtitle, id); });
        // The rows are handed this recorder as they are built, so it has to exist before SetUp
        // connects the data source.
        delegate = std::make_shared<Recorder>();
        window->addSubview(table);
    }
    void SetUp() override {
        // The table takes shared pointers, but the test framework owns the fixture. The empty
        // deleter keeps this pointer from destroying the fixture a second time.
        self = std::shared_ptr<SwipeCells>(this, [](SwipeCells*) {});
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
        // Gives the table a chance to lay out and ask for its rows before the first one is
        // fetched.
        advance(0);
        cell = std::static_pointer_cast<SwipeTableCell>(table->cellForRowAtIndexPath({0, 0}));
    }
    long numberOfRowsInSection(ui::TableView&, long) override { return 3; }
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& path) override {
        // The unchecked cast holds because the builder registered under this identifier makes
        // nothing but SwipeTableCells.
        auto c = std::static_pointer_cast<SwipeTableCell>(tableView.dequeueReusableCellWithIdentifier("vko", path));
        c->textLabel()->setText("Appliance " + std::to_string(path.row));
        // All of this is set on each call, since a dequeued cell may have served another row
        // before.
        c->setDelegate(delegate);
        c->setRightButtons({SwipeButton::make("Delete", gfx::Color::redColor()),
                            SwipeButton::make("Edit", gfx::Color::lightGrayColor())});
        c->rightSwipeSettings().transition = swipe::Transition::Static;
        auto check = checkImage();
        c->setLeftButtons({SwipeButton::make(check, gfx::Color::blueColor())});
        // Index 0 is the tick, the sole left button, so it is the one a long pull to the right
        // fires.
        c->leftExpansion().buttonIndex = 0;
        return c;
    }
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override { selected.push_back(path.row); }

    // Drags across the first row, from x to x + dx, at its middle.
    void dragRow(double x, double dx) {
        host.drag({x, 46}, {x + dx, 46}, 0.3, 10);
        // Lets the opening or closing animation finish, so that the offset read afterwards is the
        // final one.
        advance(swipe::AnimationDuration);
    }

    ui::WindowPtr window;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<Recorder> delegate;
    std::shared_ptr<SwipeCells> self;
    std::shared_ptr<SwipeTableCell> cell;
    // Rows the table reported as selected, in order; while it is empty, the touches so far
    // selected nothing.
    std::vector<long> selected;
};

TEST_F(SwipeCells, APanToTheLeftOpensTheRightButtonsAndAShortOneSnapsBack) {
    ASSERT_TRUE(cell);
    double total = cell->buttonsWidth(Side::Right);
    EXPECT_GE(total, 120);
    // The buttons are at least 120 points wide, so 30 points stays below half of that, 60, and the
    // row goes back to 0.
    dragRow(300, -30);
    EXPECT_EQ(cell->swipeOffset(), 0) << "less than half the buttons: closes again";
    // The row settles at the buttons' full width, not at the 200 points dragged. The offset is
    // negative because the content moves left.
    dragRow(300, -200);
    EXPECT_EQ(cell->swipeOffset(), -total);
    EXPECT_EQ(cell->contentView()->frame().minX(), -total);
    // The static transition: the buttons sit at the right edge, in order.
    auto del = cell->rightButtons()[0];
    auto edit = cell->rightButtons()[1];
    EXPECT_EQ(cell->buttonsView(Side::Right)->frame().maxX(), 320);
    EXPECT_LT(del->frame().minX(), edit->frame().minX());
    EXPECT_TRUE(selected.empty()) << "a pan selects no row";
    // A pan back to the right closes.
    dragRow(100, 150);
    EXPECT_EQ(cell->swipeOffset(), 0);
}

TEST_F(SwipeCells, ATappedButtonTellsTheDelegateAndItsAnswerDecidesTheClosing) {
    // Opens the row at once, so the button can be tapped without advancing the time first.
    cell->showSwipe(Side::Right, false);
    auto edit = cell->rightButtons()[1];
    delegate->answer = false;
    EXPECT_TRUE(host.tap(edit));
    advance(swipe::AnimationDuration);
    ASSERT_EQ(delegate->taps.size(), 1u);
    EXPECT_EQ(delegate->taps[0], std::make_pair(1L, Side::Right));
    EXPECT_TRUE(cell->isOpen()) << "NO keeps the buttons";
    delegate->answer = true;
    // The refused closing left the row open, so the same row takes this second tap.
    EXPECT_TRUE(host.tap(cell->rightButtons()[0]));
    advance(swipe::AnimationDuration);
    EXPECT_EQ(delegate->taps.back(), std::make_pair(0L, Side::Right));
    EXPECT_FALSE(cell->isOpen()) << "YES closes them";
    EXPECT_TRUE(selected.empty());
}

TEST_F(SwipeCells, ATapOnAnOpenRowClosesItAndAClosedRowIsSelectedAsUsual) {
    cell->showSwipe(Side::Right, false);
    EXPECT_TRUE(host.tap({60, 46}));
    advance(swipe::AnimationDuration);
    EXPECT_FALSE(cell->isOpen());
    EXPECT_TRUE(selected.empty());
    // The same point as before: the first tap was used up by the closing, and only this one
    // reaches the table as a selection.
    EXPECT_TRUE(host.tap({60, 46}));
    EXPECT_EQ(selected, std::vector<long>({0}));
}

TEST_F(SwipeCells, PulledFarTheExpansionButtonFillsTheRowAndFiresOnRelease) {
    double total = cell->buttonsWidth(Side::Left);
    host.touchDown({gfx::Point{20, 46}});
    // Twelve moves, from 40 to 260, pull the row 240 points past the touch at 20, with a little
    // time between them as in a real drag.
    for (int x = 40; x <= 260; x += 20) {
        host.touchMove({gfx::Point{double(x), 46}});
        advance(0.02);
    }
    // Checked while the finger is still down, because the release fires the button and closes the
    // row.
    EXPECT_TRUE(cell->isExpanding());
    auto check = cell->leftButtons()[0];
    EXPECT_GT(check->frame().width(), total * swipe::ExpansionThreshold);
    host.touchUp();
    advance(swipe::AnimationDuration);
    ASSERT_EQ(delegate->taps.size(), 1u);
    // No button was tapped: the release alone reports index 0 on the left, and the recorder's
    // default answer then closes the row.
    EXPECT_EQ(delegate->taps[0], std::make_pair(0L, Side::Left));
    EXPECT_FALSE(cell->isOpen());
}

TEST_F(SwipeCells, ASideWithoutButtonsDoesNotOpenAndBadIndexesCallNothing) {
    auto plain = SwipeTableCell::make();
    plain->setFrame({0, 0, 320, 44});
    // Drops the lines logged so far, so that the count below covers just the refused opening.
    takeLog();
    plain->showSwipe(Side::Left, false);
    EXPECT_FALSE(plain->isOpen());
    EXPECT_EQ(takeLog().size(), 1u);
    // There are two right buttons, so index 2 is one past the end, and -1 lies before the start.
    // Each call logs one line and tells the delegate nothing.
    cell->tapButton(Side::Right, 2);
    cell->tapButton(Side::Left, -1);
    EXPECT_EQ(takeLog().size(), 2u);
    EXPECT_TRUE(delegate->taps.empty());
    // A vertical drag scrolls the table and leaves the row shut.
    host.drag({200, 300}, {200, 200});
    EXPECT_FALSE(cell->isOpen());
    // A reused row comes back closed.
    cell->showSwipe(Side::Right, false);
    cell->prepareForReuse();
    EXPECT_FALSE(cell->isOpen());
    EXPECT_EQ(cell->contentView()->frame().minX(), 0);
}

TEST_F(SwipeCells, ButtonsShowTheirColoursBesideTheSlidRow) {
    cell->showSwipe(Side::Right, false);
    advance(0);
    auto image = host.snapshot();
    // Converting to no view gives window coordinates, which are those of the snapshot. The small
    // offsets below keep the sample near the button's corner, away from its title.
    auto del = cell->rightButtons()[0]->convertRectToView(cell->rightButtons()[0]->bounds(), nullptr);
    EXPECT_TRUE(uikit_testing::pixelIs(image, int(del.minX()) + 3, int(del.minY()) + 5, gfx::Color::redColor()));
    EXPECT_TRUE(uikit_testing::pixelIs(image, 10, 5, gfx::Color::whiteColor())) << "the row's content stays solid";
    // Half pulled, the row's solid content still covers the part of the buttons not yet revealed.
    cell->hideSwipe(false);
    host.touchDown({gfx::Point{300, 46}});
    // A pull of 60 points ends the row's content near x = 260, so 200 is still covered by it while
    // 300 shows the rightmost button.
    for (int x = 290; x >= 240; x -= 10) host.touchMove({gfx::Point{double(x), 46}});
    advance(0);
    image = host.snapshot();
    EXPECT_TRUE(uikit_testing::pixelIs(image, 200, 10, gfx::Color::whiteColor()));
    EXPECT_TRUE(uikit_testing::pixelIs(image, 300, 10, gfx::Color::lightGrayColor()));
    host.touchUp();
    advance(swipe::AnimationDuration);
    EXPECT_EQ(cell->contentView()->backgroundColor(), gfx::Color::clearColor()) << "closed, it is see-through again";
}

}  // namespace
