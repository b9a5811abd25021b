/*
 * Feeds a sectioned table from two lists of groups: the whole list and the matches of a search.
 * The builder groups a feed in the background, its applier puts the result into the whole list,
 * and a search derives the filtered list from that. The table callbacks choose the list by the
 * table that asks, so a section or row number has meaning only together with its table.
 */
#include "Shared/Views/Lists/GroupedFeedListViewController.h"

#include "Platform/UIKit/TableView.h"

namespace vko {

GroupedFeedListViewController::GroupedFeedListViewController(Settings settings, std::string elementType,
                                                             std::string detailScene)
    : FeedListViewController(std::move(settings)),
      elementType_(std::move(elementType)),
      detailScene_(std::move(detailScene)) {}

FeedListViewController::Builder GroupedFeedListViewController::contentBuilder() {
    // Copied here so that the returned builder reads no member of the screen while it runs on
    // another thread.
    auto record = vko;
    auto type = elementType_;
    auto screenName = settings().screenName;
    auto lookups = lookupCancellation();
    return [record, type, screenName, lookups](const xml::Element& root) -> Applier {
        auto groups = groupBySystem(root, type, record, screenName, lookups);
        return [groups](FeedListViewController& screen) {
            // No groups means the lookups were cancelled, and the list stays as it is; an empty
            // but present result does replace it.
            if (groups) static_cast<GroupedFeedListViewController&>(screen).partitions = *groups;
        };
    };
}

void GroupedFeedListViewController::resetLists() {
    // Both lists go together, so the results table keeps no matches from a list that has been
    // emptied.
    partitions.clear();
    filteredPartitions.clear();
}

void GroupedFeedListViewController::filterContentForSearchText(const std::string& text, const std::string&) {
    filteredPartitions = filterGroupsByPartitionName(partitions, text);
}

const SystemGroups& GroupedFeedListViewController::groupsOf(const ui::TableView& table) const {
    return isSearchResultsTable(table) ? filteredPartitions : partitions;
}

const std::vector<xml::Element>* GroupedFeedListViewController::sectionGroup(const ui::TableView& table,
                                                                             long section) const {
    const auto& groups = groupsOf(table);
    // The sign is tested before the cast, since -1 as a size_t would be a huge index. With two
    // groups, sections 0 and 1 pass and 2 gives none. The returned pointer leads into the list
    // itself and must not be kept across a reload or a new search.
    if (section < 0 || section >= static_cast<long>(groups.size())) return nullptr;
    return &groups[static_cast<size_t>(section)].second;
}

const xml::Element* GroupedFeedListViewController::elementAt(const ui::TableView& table,
                                                             const ui::IndexPath& indexPath) const {
    auto group = sectionGroup(table, indexPath.section);
    if (!group || indexPath.row < 0 || indexPath.row >= static_cast<long>(group->size())) return nullptr;
    return &(*group)[static_cast<size_t>(indexPath.row)];
}

long GroupedFeedListViewController::numberOfSectionsInTableView(ui::TableView& table) {
    return static_cast<long>(groupsOf(table).size());
}

long GroupedFeedListViewController::numberOfRowsInSection(ui::TableView& table, long section) {
    auto group = sectionGroup(table, section);
    return group ? static_cast<long>(group->size()) : 0;
}

std::optional<std::string> GroupedFeedListViewController::titleForHeaderInSection(ui::TableView& table, long section) {
    const auto& groups = groupsOf(table);
    if (section < 0 || section >= static_cast<long>(groups.size())) return std::nullopt;
    return groups[static_cast<size_t>(section)].first;
}

void GroupedFeedListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (auto element = elementAt(table, indexPath)) pushScene(*this, detailScene_, {.rootXML = *element});
    // Runs even when no element was found or no scene could be pushed, so the row never stays
    // highlighted.
    table.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace vko
