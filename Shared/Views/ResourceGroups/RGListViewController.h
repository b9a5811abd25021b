#pragma once
// RGListViewController: the resource groups of one appliance ("Group" feed): each row the group's
// name, its colour tag, how many resources it holds, and how many of its member systems,
// partitions and virtual I/O servers are in a good, off, alert or error state. The members'
// states are asked of the appliance once per list (a member of several groups once), side by side
// and off the main thread, as soon as the groups show; the rows show their counts once all have
// answered. Leaving the list cuts the lookups under way off.

#include "Platform/UIKit/ImageView.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TableViewCell.h"
#include "Shared/Views/Lists/FeedListViewController.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vko {

// Good, off, alert, error.
using StateCounts = std::array<long, 4>;

// The count a member's state adds to (0 good ... 3 error); none for any other text.
std::optional<size_t> stateCountIndex(const std::string& state);
// The tag picture of a group colour ("Cyan" is "rg_cyan"); none for a colour not in the table.
std::optional<std::string> groupColorImageName(const std::string& color);

class RGListCell : public ui::TableViewCell {
public:
    static constexpr const char* Identifier = "resourceCell";
    static constexpr double RowHeight = 75;
    explicit RGListCell(std::string reuseIdentifier = Identifier);

    // "1 Resource", else "%li Resources".
    void setResourceCount(long count);
    // The tag picture of the colour; none for "Black" or any other colour without one, so that a
    // reused row never keeps another group's tag.
    void setGroupColor(const std::string& color);
    void setStateCounts(const StateCounts& counts);
    // While the member states are asked: no counts.
    void clearStateCounts();

    std::shared_ptr<ui::Label> groupNameLabel;
    std::shared_ptr<ui::Label> goodCountLabel;
    std::shared_ptr<ui::Label> offCountLabel;
    std::shared_ptr<ui::Label> alertCountLabel;
    std::shared_ptr<ui::Label> errorCountLabel;
    std::shared_ptr<ui::Label> resourceCountLabel;
    std::shared_ptr<ui::ImageView> groupTag;

    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<ui::View>> countDots_;
};

class RGListViewController : public FeedListViewController {
public:
    static constexpr const char* SceneIdentifier = "resourceGroupsView";

    RGListViewController();

    void fetchResourceGroups() { fetchFirst(); }
    void filterContentForSearchText(const std::string&, const std::string&) override {}

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The state links of a group's members, partitions and servers ("/quick/PartitionState") then
    // systems ("/quick/State"); a link without `href` has none.
    static std::vector<std::string> memberStateLinks(const xml::Element& group);
    // Asks every member state of the groups shown and puts each group's counts in place.
    void lookUpMemberStates();

    std::vector<xml::Element> groups;
    // Each group's counts, once the list's lookups have answered; empty until then.
    std::vector<StateCounts> groupCounts;

protected:
    Builder contentBuilder() override;
    void resetLists() override;
    void registerCells(ui::TableView& table) override;

private:
    // Bumped by every new list: the answers of lookups for an older one are dropped.
    unsigned long lookupGeneration_ = 0;
};

}  // namespace vko
