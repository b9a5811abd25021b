#pragma once
// ZUMRViewController: the virtual I/O servers of one appliance ("VirtualIOServer" feed) in one
// section per managed system; each row the server's name and state in its state colour, with
// swipe buttons that only show; a search by name; a tap opens the server's detail.

#include "Platform/Components/SwipeCell/SwipeTableCellDelegate.h"
#include "Shared/Views/Lists/GroupedFeedListViewController.h"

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

class ZUMRViewController : public GroupedFeedListViewController, public swipe::SwipeTableCellDelegate {
public:
    static constexpr const char* SceneIdentifier = "zumrView";
    static constexpr const char* CellIdentifier = "zumrPartition";
    static constexpr double RowHeight = 50;

    ZUMRViewController();

    void fetchPartitions() { fetchFirst(); }

    ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    void registerCells(ui::TableView& table) override;
};

}  // namespace vko
