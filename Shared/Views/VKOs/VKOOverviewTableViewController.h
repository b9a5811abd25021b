#pragma once
// VKOOverviewTableViewController: the menu of one appliance (scene "vkoTasksViewController"),
// titled with its name. Its rows open the appliance's data screens: managed systems, virtual I/O
// servers, logical partitions, resource groups, serviceable events and the management console.

#include "Platform/UIKit/TableViewController.h"
#include "Shared/Views/SceneHandOff.h"

#include <functional>
#include <optional>
#include <string>

namespace vko {

class VKOOverviewTableViewController : public ui::TableViewController, public ApplianceScene {
public:
    static constexpr const char* SceneIdentifier = "vkoTasksViewController";

    VKOOverviewTableViewController();

    void viewDidLoad() override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The scene a row opens; none for a row without one.
    static std::optional<std::string> sceneForRow(const ui::IndexPath& indexPath);
};

// Pushes the scene on the controller's navigation stack once `handOff` accepted the new screen;
// false (nothing pushed) when the scene is missing or the screen takes none of what is handed on.
bool pushScene(ui::ViewController& from, const std::string& identifier,
               const std::function<bool(const ui::ViewControllerPtr& screen)>& handOff);

}  // namespace vko
