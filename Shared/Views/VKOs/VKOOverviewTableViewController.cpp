#include "Shared/Views/VKOs/VKOOverviewTableViewController.h"

#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/NavigationItem.h"
#include "Shared/Views/FormRows.h"
#include "Shared/Application/VKOLog.h"

namespace vko {


bool pushScene(ui::ViewController& from, const std::string& identifier,
               const std::function<bool(const ui::ViewControllerPtr& screen)>& handOff) {
    auto nav = from.navigationController();
    auto screen = instantiateScene(from.storyboard(), identifier);
    if (!nav || !screen) return false;
    if (!handOff(screen)) {
        VKOLog("The screen of %@ takes nothing of what is handed on", identifier);
        return false;
    }
    nav->pushViewController(screen, true);
    return true;
}

VKOOverviewTableViewController::VKOOverviewTableViewController() : ui::TableViewController(ui::TableViewStyle::Grouped) {
    setStaticSections({{std::string("Inventory"),
                        {titledRow("Managed Systems", true), titledRow("Virtual I/O Servers", true),
                         titledRow("Logical Partitions", true), titledRow("Resource Groups", true)}},
                       {std::string("Events"), {titledRow("Serviceable Events", true)}},
                       {std::string("Console"), {titledRow("Management Console", true)}}});
}

void VKOOverviewTableViewController::viewDidLoad() {
    tableView()->setSeparatorInset({0, 10, 0, 15});
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::makeWithTitle("", ui::BarButtonItemStyle::Plain, nullptr, [](ui::BarButtonItem&) {}));
    setTitle(vko ? vko->name().value_or("") : std::string());
}

std::optional<std::string> VKOOverviewTableViewController::sceneForRow(const ui::IndexPath& indexPath) {
    constexpr const char* Inventory[] = {"managedSystemsView", "zumrView", "logicalPartitionsView"};
    if (indexPath.section == 0 && indexPath.row >= 0) {
        return std::string(indexPath.row < 3 ? Inventory[indexPath.row] : "resourceGroupsView");
    }
    if (indexPath.section == 1 && indexPath.row == 0) return std::string("serviceableEventsView");
    if (indexPath.section == 2 && indexPath.row == 0) return std::string("managementConsoleView");
    return std::nullopt;
}

void VKOOverviewTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (auto scene = sceneForRow(indexPath)) {
        auto record = vko;
        pushScene(*this, *scene, [record](const ui::ViewControllerPtr& screen) {
            auto target = std::dynamic_pointer_cast<ApplianceScene>(screen);
            if (target) target->vko = record;
            return target != nullptr;
        });
    }
    table.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace vko
