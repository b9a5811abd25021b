#pragma once
// LPListViewController: the logical partitions of one appliance ("LogicalPartition" feed) in one
// section per managed system, or, opened from a system's menu with `partitionName`, that system's
// partitions alone. Rows show name, type, state (in its colour) and reference code; a search by
// name; a tap opens the partition's detail.

#include "Shared/Views/Lists/GroupedFeedListViewController.h"

#include <optional>
#include <string>

namespace vko {

// The row's labels, by tag.
enum LPCellTag : long { LPNameTag = 44, LPTypeTag = 45, LPStateTag = 46, LPReferenceCodeTag = 47 };

class LPListViewController : public GroupedFeedListViewController {
public:
    static constexpr const char* SceneIdentifier = "logicalPartitionsView";
    static constexpr const char* CellIdentifier = "logicalPartition";
    static constexpr double RowHeight = 50;

    LPListViewController();

    void receiveSceneInputs(const SceneInputs& inputs) override;
    void viewDidLoad() override;
    void fetchLogicalPartitions() { fetchFirst(); }

    // Opened for one system: that system's group alone, in one section.
    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The managed system whose partitions are shown; none shows every system.
    std::optional<std::string> partitionName;

protected:
    void registerCells(ui::TableView& table) override;
    const std::vector<xml::Element>* sectionGroup(const ui::TableView& table, long section) const override;
};

}  // namespace vko
