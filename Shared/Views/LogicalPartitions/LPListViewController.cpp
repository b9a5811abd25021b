/*
 * Builds partition rows from four tagged labels and narrows the grouped list of its base class to
 * one system when partitionName is set. The name arrives through receiveSceneInputs and is dropped
 * in viewDidLoad for a demo vko. The section count, the section title and sectionGroup each test
 * it, so the three must agree on the one-section case; without a name they defer to
 * GroupedFeedListViewController. The tags join the two halves of the row: makePartitionCell sets
 * them and cellForRowAtIndexPath finds the labels by them.
 */
#include "Shared/Views/LogicalPartitions/LPListViewController.h"

#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Views/Lists/FeedEntries.h"
#include "Shared/Views/Lists/StateColours.h"

namespace vko {

namespace {

// The row of the "logicalPartition" prototype: name and type over state and reference code.
ui::TableViewCellPtr makePartitionCell(const std::string& identifier) {
    auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, identifier);
    // Two columns that meet at x = 205 (15 + 190). The right one ends at 305, which leaves the
    // same margin of 15 in a row 320 wide. The lower line ends at 27 + 18 = 45, inside the
    // RowHeight of 50.
    struct Place {
        long tag;
        gfx::Rect frame;
        double size;
        gfx::TextAlignment alignment;
    } places[] = {
        {LPNameTag, {15, 5, 190, 22}, 16, gfx::TextAlignment::Left},
        {LPTypeTag, {15, 27, 190, 18}, 12, gfx::TextAlignment::Left},
        {LPStateTag, {205, 5, 100, 22}, 14, gfx::TextAlignment::Right},
        {LPReferenceCodeTag, {205, 27, 100, 18}, 12, gfx::TextAlignment::Right},
    };
    for (const auto& place : places) {
        auto label = std::make_shared<ui::Label>(place.frame);
        label->setTag(place.tag);
        label->setFont(systemFontOfSize(place.size));
        label->setTextAlignment(place.alignment);
        if (place.tag != LPNameTag && place.tag != LPStateTag) label->setTextColor(gfx::Color::grayColor());
        // The right column keeps its distance from the right edge when the row is wider than these
        // frames assume; the left column stays at its left edge.
        if (place.tag == LPStateTag || place.tag == LPReferenceCodeTag) {
            label->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
        } else {
            label->setAutoresizingMask(ui::ViewAutoresizingFlexibleRightMargin);
        }
        cell->contentView()->addSubview(label);
    }
    return cell;
}

// A missing tag or a view that is not a Label is passed over, so a cell without these labels stays
// as it is.
void setTaggedText(const ui::TableViewCellPtr& cell, long tag, const std::string& text) {
    if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(tag))) label->setText(text);
}

}  // namespace

LPListViewController::LPListViewController()
    : GroupedFeedListViewController(Settings{.screenName = "LPListViewController",
                                             .headerTitle = "Logical Partitions",
                                             .feedType = "LogicalPartition"},
                                    "LogicalPartition", "logicalPartitionsDetail") {}

void LPListViewController::receiveSceneInputs(const SceneInputs& inputs) {
    GroupedFeedListViewController::receiveSceneInputs(inputs);
    partitionName = inputs.partitionName;
}

void LPListViewController::viewDidLoad() {
    // The demo names no systems: it always shows all its partitions.
    if (vko && vko->isDemo()) partitionName.reset();
    GroupedFeedListViewController::viewDidLoad();
}

void LPListViewController::registerCells(ui::TableView& table) {
    // The identifier must be the one cellForRowAtIndexPath dequeues with.
    table.registerCellBuilder(CellIdentifier, makePartitionCell);
}

const std::vector<xml::Element>* LPListViewController::sectionGroup(const ui::TableView& table, long section) const {
    // The section number plays no part here: with a name set there is one section, and its group
    // is found by name.
    if (partitionName) return groupNamed(groupsOf(table), *partitionName);
    return GroupedFeedListViewController::sectionGroup(table, section);
}

long LPListViewController::numberOfSectionsInTableView(ui::TableView& table) {
    return partitionName ? 1 : GroupedFeedListViewController::numberOfSectionsInTableView(table);
}

std::optional<std::string> LPListViewController::titleForHeaderInSection(ui::TableView& table, long section) {
    // A system without partitions of its own is still named, never by another system's name.
    if (partitionName) return groupsOf(table).empty() ? std::string("Demo VKO") : *partitionName;
    return GroupedFeedListViewController::titleForHeaderInSection(table, section);
}

ui::TableViewCellPtr LPListViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(CellIdentifier, indexPath);
    auto element = elementAt(table, indexPath);
    // A cell without an element is returned unfilled.
    if (!cell || !element) return cell;
    const auto& partition = *element;
    setTaggedText(cell, LPNameTag, textAt(partition, "PartitionName"));
    setTaggedText(cell, LPTypeTag, textAt(partition, "PartitionType"));
    setTaggedText(cell, LPReferenceCodeTag, textAt(partition, "ReferenceCode"));
    std::string state = textAt(partition, "PartitionState");
    if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(LPStateTag))) {
        label->setText(state);
        // The colour is set on each fill because a reused cell still carries that of its former
        // row.
        label->setTextColor(partitionStateColor(state));
    }
    cell->setAccessibilityLabel(textAt(partition, "PartitionName"));
    cell->setHidden(false);
    return cell;
}

double LPListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return RowHeight; }

}  // namespace vko
