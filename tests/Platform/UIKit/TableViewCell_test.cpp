/*
 * Lays out single table cells without a table around them and checks where their parts sit, how
 * they stack and what selection and editing change. Cells come from one helper that gives them a
 * fixed size and texts; a second helper forces a layout and returns a view's place in cell
 * coordinates, so results can be compared whatever the view's direct parent is. Frames are
 * meaningful only after a layout, which is why the tests ask for one before reading them. The
 * animated deselection also needs the clock to be advanced.
 */
#include "Platform/UIKit/TableViewCell.h"

#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using ui::TableViewCellStyle;
using uikit_testing::UIKitTest;

class UITableViewCell : public UIKitTest {
protected:
    // A 320 x 60 cell with both texts set.
    static std::shared_ptr<ui::TableViewCell> cellOf(TableViewCellStyle style) {
        auto cell = ui::TableViewCell::make(style, "Cell");
        cell->setFrame({0, 0, 320, 60});
        cell->textLabel()->setText("Title");
        // The default style has no detail label, so the pointer is null there.
        if (cell->detailTextLabel()) cell->detailTextLabel()->setText("Detail");
        return cell;
    }
    // Marks the cell first, because layoutIfNeeded alone does nothing when no layout is pending.
    // The bounds are converted since the frame of a nested view is relative to its parent, not to
    // the cell.
    static gfx::Rect laidOut(const std::shared_ptr<ui::TableViewCell>& cell, const ui::ViewPtr& view) {
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        return view->convertRectToView(view->bounds(), cell.get());
    }
    // For a view that is not a child this returns the number of subviews, larger than any real
    // index, so check the superview before comparing positions.
    static size_t indexOf(const ui::View& parent, const ui::ViewPtr& child) {
        const auto& subs = parent.subviews();
        return static_cast<size_t>(std::find(subs.begin(), subs.end(), child) - subs.begin());
    }
};

TEST_F(UITableViewCell, EachStylePlacesItsLabels) {
    struct Case {
        const char* name;
        TableViewCellStyle style;
        std::function<void(const gfx::Rect& text, const gfx::Rect& detail)> check;
    };
    // The margin is 15 on both sides of the 320 wide cell, which gives 320 - 30 = 290 for the full
    // text and 320 - 15 = 305 as the right edge. In value 2 the text column ends at 15 + 67 = 82
    // and the detail starts 6 further on, at 88.
    const Case cases[] = {
        {"default: the text fills the row from the margin", TableViewCellStyle::Default,
         [](const gfx::Rect& text, const gfx::Rect&) { EXPECT_EQ(text, gfx::Rect(15, 0, 290, 60)); }},
        {"value 1: text left, detail right, both centred", TableViewCellStyle::Value1,
         [](const gfx::Rect& text, const gfx::Rect& detail) {
             EXPECT_DOUBLE_EQ(text.minX(), 15);
             EXPECT_DOUBLE_EQ(detail.maxX(), 305);
             EXPECT_LE(text.maxX(), detail.minX());
             EXPECT_NEAR(text.midY(), 30, 0.5);
             EXPECT_NEAR(detail.midY(), 30, 0.5);
             EXPECT_GT(detail.width(), 0);
         }},
        {"value 2: a right-aligned column, the detail beside it", TableViewCellStyle::Value2,
         [](const gfx::Rect& text, const gfx::Rect& detail) {
             EXPECT_DOUBLE_EQ(text.minX(), 15);
             EXPECT_DOUBLE_EQ(text.width(), 67);
             EXPECT_DOUBLE_EQ(detail.minX(), 88);
             EXPECT_NEAR(detail.midY(), 30, 0.5);
         }},
        {"subtitle: the detail under the text, centred together", TableViewCellStyle::Subtitle,
         [](const gfx::Rect& text, const gfx::Rect& detail) {
             EXPECT_DOUBLE_EQ(text.minX(), 15);
             EXPECT_DOUBLE_EQ(detail.minX(), 15);
             EXPECT_DOUBLE_EQ(detail.minY(), text.maxY());
             EXPECT_LT(detail.height(), text.height()) << "a smaller font";
             // The space above the text should equal the space below the detail, to within a
             // point.
             EXPECT_NEAR(text.minY(), 60 - detail.maxY(), 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = cellOf(c.style);
        EXPECT_EQ(cell->detailTextLabel() == nullptr, c.style == TableViewCellStyle::Default);
        gfx::Rect text = laidOut(cell, cell->textLabel());
        // Without a detail label the check receives an empty rect, which the default case ignores.
        gfx::Rect detail = cell->detailTextLabel() ? laidOut(cell, cell->detailTextLabel()) : gfx::Rect();
        c.check(text, detail);
        EXPECT_EQ(cell->imageView()->frame().width(), 0) << "no image, no room for one";
    }
}

TEST_F(UITableViewCell, AnImageMovesTheTextAside) {
    auto cell = cellOf(TableViewCellStyle::Default);
    cell->imageView()->setImage(gfx::Image::make(40, 40, 1));
    // The image is centred in the 60 point row: (60 - 40) / 2 = 10. It ends at 15 + 40 = 55, and
    // the text follows after another 15, at 70.
    EXPECT_EQ(laidOut(cell, cell->imageView()), gfx::Rect(15, 10, 40, 40));
    EXPECT_DOUBLE_EQ(laidOut(cell, cell->textLabel()).minX(), 70);
}

TEST_F(UITableViewCell, AccessoriesSitAtTheRightAndNarrowTheContent) {
    auto cell = cellOf(TableViewCellStyle::Value1);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->layoutIfNeeded();
    // The chevron is found by position: it is the last subview, or the one before it when the
    // separator comes last.
    auto chevron = cell->subviews().back() == cell->separatorView() ? cell->subviews()[cell->subviews().size() - 2]
                                                                    : cell->subviews().back();
    // Its right edge is at 297 + 8 = 305, the usual margin. Centring a height of 13 in 60 gives
    // 23.5, and the expected frame has the whole point 24.
    EXPECT_EQ(chevron->frame(), gfx::Rect(297, 24, 8, 13));
    EXPECT_DOUBLE_EQ(laidOut(cell, cell->detailTextLabel()).maxX(), 287) << "10 points before the chevron";

    // A view of the app's own takes the accessory's place.
    auto custom = std::make_shared<ui::View>(gfx::Rect{0, 0, 30, 30});
    cell->setAccessoryView(custom);
    // Right-aligned to the same edge and centred: 305 - 30 = 275 and (60 - 30) / 2 = 15. The
    // chevron is hidden, not removed, while this view stands in for it.
    EXPECT_EQ(laidOut(cell, custom), gfx::Rect(275, 15, 30, 30));
    EXPECT_TRUE(chevron->isHidden());
    cell->setAccessoryView(nullptr);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    EXPECT_DOUBLE_EQ(laidOut(cell, cell->detailTextLabel()).maxX(), 305);
}

TEST_F(UITableViewCell, TheSelectedBackgroundShowsBehindTheContent) {
    auto cell = cellOf(TableViewCellStyle::Default);
    cell->layoutIfNeeded();
    // Passes both when no background has been made yet and when one exists but is not attached.
    EXPECT_FALSE(cell->selectedBackgroundView() && cell->selectedBackgroundView()->superview());

    cell->setHighlighted(true);
    auto background = cell->selectedBackgroundView();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->superview(), cell);
    // Earlier subviews are drawn first, so the lower index puts the background behind the content.
    EXPECT_LT(indexOf(*cell, background), indexOf(*cell, cell->contentView()));
    cell->setHighlighted(false);
    EXPECT_FALSE(background->superview());

    // An animated deselection fades the background out before it goes.
    cell->setSelected(true);
    cell->setSelected(false, true);
    // At 0.1 seconds the fade is under way, so the background is still attached and its
    // presentation opacity is below 1. After 0.4 in all it must be gone.
    advance(0.1);
    EXPECT_EQ(background->superview(), cell);
    EXPECT_LT(background->layer()->presentationState().opacity, 1);
    advance(0.3);
    EXPECT_FALSE(background->superview());

    // No selection style: selected, but nothing shows.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setSelected(true);
    EXPECT_TRUE(cell->isSelected());
    EXPECT_FALSE(background->superview());
}

TEST_F(UITableViewCell, SelectedRowsDrawTheirLabelsInTheHighlightedColours) {
    auto cell = cellOf(TableViewCellStyle::Value1);
    cell->textLabel()->setTextColor(gfx::Color::blackColor());
    cell->textLabel()->setHighlightedTextColor(gfx::Color::whiteColor());
    // Asks the label for the style it would draw with at the moment of the call, which takes the
    // highlighted state into account; textColor itself stays black throughout.
    auto drawnColour = [&] { return cell->textLabel()->textStyleForBounds(cell->textLabel()->bounds()).color; };
    EXPECT_EQ(drawnColour(), gfx::Color::blackColor());

    cell->setSelected(true);
    EXPECT_TRUE(cell->textLabel()->isHighlighted());
    EXPECT_TRUE(cell->detailTextLabel()->isHighlighted());
    EXPECT_EQ(drawnColour(), gfx::Color::whiteColor());
    cell->setSelected(false);
    EXPECT_EQ(drawnColour(), gfx::Color::blackColor());

    // Without a highlighted colour, or with no selection style, the text colour stays.
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setSelected(true);
    EXPECT_FALSE(cell->textLabel()->isHighlighted());
    // Highlights the label by hand, since the cell no longer does so with this style. With no
    // highlighted colour set, drawing falls back to the text colour.
    cell->textLabel()->setHighlighted(true);
    cell->textLabel()->setHighlightedTextColor(std::nullopt);
    EXPECT_EQ(drawnColour(), gfx::Color::blackColor());
}

// The Delete button of a swipe or of edit mode covers the accessory's place: the accessory
// hides under it, and comes back when it goes.
TEST_F(UITableViewCell, TheAccessoryHidesWhileTheDeleteButtonShows) {
    struct Case {
        const char* what;
        bool editing;
        bool confirming;
        bool accessoryShown;
    } cases[] = {
        {"at rest", false, false, true},
        {"swiped to delete", false, true, false},
        {"editing", true, false, false},
        {"editing, delete asked", true, true, false},
    };
    for (bool custom : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (custom ? ", a view of the app's own" : ", the chevron"));
            // A new cell for each combination, so no editing state carries over from the case
            // before.
            auto cell = cellOf(TableViewCellStyle::Default);
            cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
            if (custom) cell->setAccessoryView(std::make_shared<ui::View>(gfx::Rect{0, 0, 30, 30}));
            cell->setEditing(c.editing);
            cell->setShowingDeleteConfirmation(c.confirming);
            cell->layoutIfNeeded();
            ui::ViewPtr accessory = custom ? cell->accessoryView() : nullptr;
            if (!accessory) {
                // The chevron is recognised by the frame it has in a 320 x 60 cell. A hidden view
                // keeps its frame and its place among the subviews, so this finds it in the hidden
                // cases too; if its layout changes, the ASSERT below fails first.
                for (const auto& view : cell->subviews())
                    if (view->frame() == gfx::Rect(297, 24, 8, 13)) accessory = view;
            }
            ASSERT_TRUE(accessory);
            EXPECT_EQ(!accessory->isHidden(), c.accessoryShown);
            // The button follows the confirmation alone, whereas the accessory also hides during
            // plain editing, when the button is not showing.
            EXPECT_EQ(cell->deleteConfirmationButton()->isHidden(), !c.confirming);
            // Either state is enough to hide the accessory, so both are cleared before it is
            // expected back.
            cell->setShowingDeleteConfirmation(false);
            cell->setEditing(false);
            cell->layoutIfNeeded();
            EXPECT_FALSE(accessory->isHidden()) << "back once the button goes";
        }
    }
}

TEST_F(UITableViewCell, PrepareForReuseClearsSelectionAndEditingState) {
    auto cell = cellOf(TableViewCellStyle::Default);
    cell->setSelected(true);
    cell->setHighlighted(true);
    cell->setEditing(true);
    cell->setShowingDeleteConfirmation(true);
    cell->prepareForReuse();
    EXPECT_FALSE(cell->isSelected());
    EXPECT_FALSE(cell->isHighlighted());
    EXPECT_FALSE(cell->showingDeleteConfirmation());
    // The background made by the earlier selection still exists after the reset; it is merely
    // detached from the cell.
    EXPECT_FALSE(cell->selectedBackgroundView()->superview());
    // Texts survive reuse, so a data source has to set them each time it hands out a dequeued
    // cell, or the old row's text shows.
    EXPECT_EQ(cell->textLabel()->text(), "Title") << "the content is the data source's to change";
}

}  // namespace
