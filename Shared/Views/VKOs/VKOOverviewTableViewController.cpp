/*
 * Shows a fixed three-section menu and turns a tapped row into a scene name. The titles in the
 * constructor and the index checks in sceneForRow are tied only by position, so a row added or
 * moved in one must be changed in the other. A tap asks sceneForRow for the scene, pushes it with
 * the appliance taken from the scene inputs, and then clears the selection.
 */
#include "Shared/Views/VKOs/VKOOverviewTableViewController.h"

#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Views/FormRows.h"
#include "Shared/Application/VKOLog.h"

namespace vko {

VKOOverviewTableViewController::VKOOverviewTableViewController()
    : ui::TableViewController(ui::TableViewStyle::Grouped) {
    setStaticSections({{std::string("Inventory"),
                        {titledRow("Managed Systems", true), titledRow("Virtual I/O Servers", true),
                         titledRow("Logical Partitions", true), titledRow("Resource Groups", true)}},
                       {std::string("Events"), {titledRow("Serviceable Events", true)}},
                       {std::string("Console"), {titledRow("Management Console", true)}}});
}

void VKOOverviewTableViewController::viewDidLoad() {
    tableView()->setSeparatorInset({0, 10, 0, 15});
    // The back item shows on the screen pushed above this one, so it is there that the back button
    // has no text.
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::makeWithTitle("", ui::BarButtonItemStyle::Plain, nullptr, [](ui::BarButtonItem&) {}));
    // Read once at load, so the inputs must have arrived by then; without an appliance or a name
    // the title is empty.
    setTitle(vko ? vko->name().value_or("") : std::string());
}

std::optional<std::string> VKOOverviewTableViewController::sceneForRow(const ui::IndexPath& indexPath) {
    constexpr const char* Inventory[] = {"managedSystemsView", "zumrView", "logicalPartitionsView"};
    if (indexPath.section == 0 && indexPath.row >= 0) {
        // Row 1 gives "zumrView"; row 3 and above give the last name, so the array is not read
        // past its end.
        return std::string(indexPath.row < 3 ? Inventory[indexPath.row] : "resourceGroupsView");
    }
    if (indexPath.section == 1 && indexPath.row == 0) return std::string("serviceableEventsView");
    if (indexPath.section == 2 && indexPath.row == 0) return std::string("managementConsoleView");
    return std::nullopt;
}

void VKOOverviewTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (auto scene = sceneForRow(indexPath)) {
        pushScene(*this, *scene, SceneInputs{.vko = vko});
    }
    table.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace vko
