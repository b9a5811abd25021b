#pragma once
// VKOOverviewTableViewController: the menu of one appliance (scene "vkoTasksViewController"),
// titled with its name. Its rows open the appliance's data screens: managed systems, virtual I/O
// servers, logical partitions, resource groups, serviceable events and the management console.

#include "Platform/UIKit/TableViewController.h"
#include "Shared/Controllers/REST/VKO.h"
#include "Shared/Views/Lists/SceneInputs.h"

#include <optional>
#include <string>

namespace vko {

class VKOOverviewTableViewController : public ui::TableViewController, public SceneInputsReceiver {
public:
    static constexpr const char* SceneIdentifier = "vkoTasksViewController";

    VKOOverviewTableViewController();

    void receiveSceneInputs(const SceneInputs& inputs) override { vko = inputs.vko; }
    void viewDidLoad() override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The scene a row opens; none for a row without one.
    static std::optional<std::string> sceneForRow(const ui::IndexPath& indexPath);

    VKOPtr vko;
};

}  // namespace vko
