#include "Shared/Views/LogicalPartitions/LPListViewController.h"

#include "Platform/UIKit/Label.h"
#include "Shared/Application/UIFont+System.h"
#include "Shared/Views/Lists/FeedEntries.h"
#include "Shared/Views/Lists/StateColours.h"

namespace vko {

namespace {

// The row of the "logicalPartition" prototype: name and type over state and reference code.
ui::TableViewCellPtr makePartitionCell(const std::string& identifier) {
    auto cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, identifier);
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
        auto label = ui::Label::make(place.frame);
        label->setTag(place.tag);
        label->setFont(systemFontOfSize(place.size));
        label->setTextAlignment(place.alignment);
        if (place.tag != LPNameTag && place.tag != LPStateTag) label->setTextColor(gfx::Color::grayColor());
        if (place.tag == LPStateTag || place.tag == LPReferenceCodeTag) {
            label->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
        } else {
            label->setAutoresizingMask(ui::ViewAutoresizingFlexibleRightMargin);
        }
        cell->contentView()->addSubview(label);
    }
    return cell;
}

void setTaggedText(const ui::TableViewCellPtr& cell, long tag, const std::string& text) {
    if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(tag))) label->setText(text);
}

}  // namespace

LPListViewController::LPListViewController()
    : FeedListViewController(Settings{.screenName = "LPListViewController",
                                      .headerTitle = "Logical Partitions",
                                      .feedType = "LogicalPartition"}) {}

void LPListViewController::receiveSceneInputs(const SceneInputs& inputs) {
    FeedListViewController::receiveSceneInputs(inputs);
    partitionName = inputs.partitionName;
}

void LPListViewController::viewDidLoad() {
    // The demo names no systems: it always shows all its partitions.
    if (vko && vko->isDemo()) partitionName.reset();
    FeedListViewController::viewDidLoad();
}

FeedListViewController::Builder LPListViewController::contentBuilder() {
    auto record = vko;
    return [record](const xml::Element& root) -> Applier {
        auto groups = groupBySystem(root, "LogicalPartition", record, "LPListViewController");
        return [groups](FeedListViewController& screen) { static_cast<LPListViewController&>(screen).partitions = groups; };
    };
}

void LPListViewController::resetLists() {
    partitions.clear();
    filteredPartitions.clear();
}

void LPListViewController::registerCells(ui::TableView& table) { table.registerCellBuilder(CellIdentifier, makePartitionCell); }

void LPListViewController::filterContentForSearchText(const std::string& text, const std::string&) {
    filteredPartitions = filterGroupsByPartitionName(partitions, text);
}

const SystemGroups& LPListViewController::groupsOf(const ui::TableView& table) const {
    return isSearchResultsTable(table) ? filteredPartitions : partitions;
}

const std::vector<xml::Element>* LPListViewController::sectionGroup(const ui::TableView& table, long section) const {
    const auto& groups = groupsOf(table);
    if (partitionName) return groupNamed(groups, *partitionName);
    if (section < 0 || section >= static_cast<long>(groups.size())) return nullptr;
    return &groups[static_cast<size_t>(section)].second;
}

long LPListViewController::numberOfSectionsInTableView(ui::TableView& table) {
    return partitionName ? 1 : static_cast<long>(groupsOf(table).size());
}

long LPListViewController::numberOfRowsInSection(ui::TableView& table, long section) {
    auto group = sectionGroup(table, section);
    return group ? static_cast<long>(group->size()) : 0;
}

std::optional<std::string> LPListViewController::titleForHeaderInSection(ui::TableView& table, long section) {
    const auto& groups = groupsOf(table);
    if (partitionName && groupNamed(groups, *partitionName)) return *partitionName;
    if (groups.empty()) return std::string("Demo VKO");
    // A system without partitions of its own is still named, not another system's name.
    if (partitionName) return *partitionName;
    if (section < 0 || section >= static_cast<long>(groups.size())) return std::nullopt;
    return groups[static_cast<size_t>(section)].first;
}

ui::TableViewCellPtr LPListViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(CellIdentifier, indexPath);
    auto group = sectionGroup(table, indexPath.section);
    if (!cell || !group || indexPath.row < 0 || indexPath.row >= static_cast<long>(group->size())) return cell;
    const auto& partition = (*group)[static_cast<size_t>(indexPath.row)];
    setTaggedText(cell, LPNameTag, textAt(partition, "PartitionName"));
    setTaggedText(cell, LPTypeTag, textAt(partition, "PartitionType"));
    setTaggedText(cell, LPReferenceCodeTag, textAt(partition, "ReferenceCode"));
    std::string state = textAt(partition, "PartitionState");
    if (auto label = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(LPStateTag))) {
        label->setText(state);
        label->setTextColor(partitionStateColor(state));
    }
    cell->setAccessibilityLabel(textAt(partition, "PartitionName"));
    cell->setHidden(false);
    return cell;
}

double LPListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return RowHeight; }

void LPListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto group = sectionGroup(table, indexPath.section);
    if (group && indexPath.row >= 0 && indexPath.row < static_cast<long>(group->size())) {
        pushScene(*this, "logicalPartitionsDetail", {.rootXML = (*group)[static_cast<size_t>(indexPath.row)]});
    }
    table.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace vko
