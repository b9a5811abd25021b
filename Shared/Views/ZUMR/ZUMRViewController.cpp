/*
 * Fills one table row per server from reusable swipe cells. registerCells hands the table a
 * builder that creates the bare cell with two tagged labels; cellForRowAtIndexPath then takes a
 * cell, finds the labels by those tags and writes the entry's name and state into them. The state
 * text also decides the colour of its label and, through serverSwipeButtons, the buttons behind
 * the row.
 */
#include "Shared/Views/ZUMR/ZUMRViewController.h"

#include "Platform/Components/SwipeCell/SwipeTableCell.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/BundleImage.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Views/Lists/FeedEntries.h"
#include "Shared/Views/Lists/StateColours.h"

namespace vko {

namespace {

// Sets only what is the same for every server. The name spans x 15 to 195 and the state 195 to
// 305. When the content view grows by 55 points, the name takes all of it (width 235) and the
// state keeps its width and moves to x 250.
ui::TableViewCellPtr makeServerCell(const std::string& identifier) {
    auto cell = swipe::SwipeTableCell::make(ui::TableViewCellStyle::Default, identifier);
    auto name = std::make_shared<ui::Label>(gfx::Rect{15, 14, 180, 22});
    name->setTag(ZUMRNameTag);
    name->setFont(systemFontOfSize(16));
    name->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    auto state = std::make_shared<ui::Label>(gfx::Rect{195, 14, 110, 22});
    state->setTag(ZUMRStateTag);
    state->setFont(systemFontOfSize(14));
    state->setTextAlignment(gfx::TextAlignment::Right);
    state->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    cell->contentView()->addSubview(name);
    cell->contentView()->addSubview(state);
    return cell;
}

}  // namespace

std::vector<SwipeButtonLook> serverSwipeButtons(const std::string& state) {
    // An exact match of the whole text: any other state, the empty one included, gets both
    // buttons.
    if (state == "not activated") return {{"check", tarnoLightGreen()}};
    return {{"check", tarnoBlue()}, {"fav", errorRed()}};
}

ZUMRViewController::ZUMRViewController()
    : GroupedFeedListViewController(Settings{.screenName = "ZUMRViewController",
                                             .headerTitle = "Virtual IO Servers",
                                             .feedType = "VirtualIOServer",
                                             .zone = PublishedZone::UTC,
                                             .createsRestData = false},
                                    "VirtualIOServer", "zumrDetail") {}

void ZUMRViewController::registerCells(ui::TableView& table) {
    table.registerCellBuilder(CellIdentifier, makeServerCell);
}

ui::TableViewCellPtr ZUMRViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<swipe::SwipeTableCell>(
        table.dequeueReusableCellWithIdentifier(CellIdentifier, indexPath));
    auto element = elementAt(table, indexPath);
    // A cell of another type ends as null here, and a path without an entry returns the cell
    // without filling it.
    if (!cell || !element) return cell;
    const auto& server = *element;
    std::string name = textAt(server, "PartitionName");
    std::string state = textAt(server, "PartitionState");
    if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(ZUMRNameTag))) label->setText(name);
    if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(ZUMRStateTag))) {
        label->setText(state);
        label->setTextColor(partitionStateColor(state));
    }
    // Built anew at each fill, because a reused cell may still carry the buttons of a server in
    // another state.
    std::vector<swipe::SwipeButtonPtr> buttons;
    for (const auto& look : serverSwipeButtons(state)) {
        buttons.push_back(swipe::SwipeButton::make(bundleImageNamed(look.imageName), look.background));
    }
    cell->setLeftButtons(std::move(buttons));
    cell->leftSwipeSettings().transition = swipe::Transition::Static;
    // Index 0 is the "check" button. serverSwipeButtons puts it first for every state and never
    // returns an empty list, so the index is valid.
    cell->leftExpansion().buttonIndex = 0;
    cell->setDelegate(sharedAs<swipe::SwipeTableCellDelegate>());
    cell->setAccessibilityLabel(name);
    cell->setHidden(false);
    return cell;
}

double ZUMRViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return RowHeight; }

}  // namespace vko
