#pragma once
// ZUMRViewController: the virtual I/O servers of one appliance ("VirtualIOServer" feed) in one
// section per managed system; each row the server's name and state in its state colour, with
// swipe buttons that only show; a search by name; a tap opens the server's detail.

#include "Platform/Components/SwipeCell/SwipeTableCell.h"
#include "Shared/Views/Lists/FeedListViewController.h"
#include "Shared/Views/Lists/SystemGroups.h"

#include <optional>
#include <string>

namespace vko {

enum ZUMRCellTag : long { ZUMRNameTag = 1, ZUMRStateTag = 2 };

// The left swipe buttons of a server's row: picture name and background, by state.
struct SwipeButtonLook {
    std::string imageName;
    gfx::Color background;
};
std::vector<SwipeButtonLook> serverSwipeButtons(const std::string& state);

class ZUMRViewController : public FeedListViewController, public swipe::SwipeTableCellDelegate {
public:
    static constexpr const char* SceneIdentifier = "zumrView";
    static constexpr const char* CellIdentifier = "zumrPartition";
    static constexpr double RowHeight = 50;

    ZUMRViewController();

    void fetchPartitions() { fetchFirst(); }
    void filterContentForSearchText(const std::string& text, const std::string& scope) override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, long section) override;
    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    SystemGroups partitions;
    SystemGroups filteredPartitions;

protected:
    Builder contentBuilder() override;
    void resetLists() override;
    void registerCells(ui::TableView& table) override;

private:
    const std::vector<xml::Element>* sectionGroup(const ui::TableView& table, long section) const;
};

}  // namespace vko
