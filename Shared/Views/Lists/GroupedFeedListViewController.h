#pragma once
// The lists grouped by managed system (logical partitions, virtual I/O servers): one section per
// system in the order the systems first appear, titled with the system's name; a search by
// `PartitionName` that keeps only the groups with a match; a tap opens the element's detail. The
// systems' names are looked up side by side, and the lookups end with the screen.

#include "Shared/Views/Lists/FeedListViewController.h"
#include "Shared/Views/Lists/SystemGroups.h"

#include <memory>
#include <optional>
#include <string>

namespace vko {

class GroupedFeedListViewController : public FeedListViewController {
public:
    // `elementType`: the element of each entry's content; `detailScene`: the scene a tap opens.
    GroupedFeedListViewController(Settings settings, std::string elementType, std::string detailScene);

    void filterContentForSearchText(const std::string& text, const std::string& scope) override;
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    SystemGroups partitions;
    SystemGroups filteredPartitions;

protected:
    Builder contentBuilder() override;
    void resetLists() override;

    // The groups of the table asking: the search results' or the whole list's.
    const SystemGroups& groupsOf(const ui::TableView& table) const;
    // The elements of a section; none past the groups.
    virtual const std::vector<xml::Element>* sectionGroup(const ui::TableView& table, long section) const;
    // The element of a row; none past its group.
    const xml::Element* elementAt(const ui::TableView& table, const ui::IndexPath& indexPath) const;

private:
    std::string elementType_;
    std::string detailScene_;
};

}  // namespace vko
