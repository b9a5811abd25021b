/*
 * Fills the storyboard "Main" with factories, one under each scene identifier, so a screen is
 * built when its factory runs and not at registration. Every scene but one is just its
 * controller's default constructor; the main view is put together from two other scenes of the
 * same board. The passcode screen comes first, and its segue swaps the window's root for the main
 * view. Registration has to happen before the board is asked for by name.
 */
#include "Shared/Application/MainStoryboard.h"

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/TabBarController.h"
#include "Platform/UIKit/TabBarItem.h"
#include "Platform/UIKit/Window.h"
#include "Shared/Application/BundleImage.h"
#include "Shared/Views/Details/MCViewController.h"
#include "Shared/Views/Details/MSDetailViewController.h"
#include "Shared/Views/Details/PartitionDetailViewControllers.h"
#include "Shared/Views/Plots/KPXViewController.h"
#include "Shared/Views/Settings/AboutViewControllers.h"
#include "Shared/Views/Settings/LoginViewController.h"
#include "Shared/Views/Settings/PasswordCreationViewController.h"
#include "Shared/Views/Settings/SettingsViewController.h"
#include "Shared/Views/Dashboard/DashboardTableViewController.h"
#include "Shared/Views/VKOs/DeltaVKOViewController.h"
#include "Shared/Views/VKOs/VKOListViewController.h"
#include "Shared/Views/VKOs/VKOOverviewTableViewController.h"
// The inventory lists of one appliance.
#include "Shared/Views/LogicalPartitions/LPListViewController.h"
#include "Shared/Views/ManagedSystems/MSListViewController.h"
#include "Shared/Views/ResourceGroups/RGListViewController.h"
#include "Shared/Views/ServiceableEvents/SEDetailViewController.h"
#include "Shared/Views/ServiceableEvents/SEListViewController.h"
#include "Shared/Views/ZUMR/ZUMRViewController.h"

namespace vko {

namespace {

// The controller type must offer a SceneIdentifier and a constructor without arguments. Its
// factory makes a new controller each time it runs and ignores the board; a scene that needs the
// board is registered by hand, as MainViewScene is below.
template <typename Controller>
void registerPlainScene(ui::Storyboard& board) {
    board.registerScene(Controller::SceneIdentifier, [](ui::Storyboard&) { return std::make_shared<Controller>(); });
}

// The main view takes the passcode screen's place as the window's root, so the screen hierarchy
// behind the passcode never stays alive under it.
void showInWindowOfSource(ui::StoryboardSegue& segue) {
    auto source = segue.sourceViewController();
    // The loaded check comes before view(), which as in UIKit would otherwise create the view of a
    // controller that was never shown.
    auto window = source && source->isViewLoaded() ? source->view()->window() : nullptr;
    // A missing source, or one outside any window, falls back to the key window. With neither
    // there is nothing to change and the segue has no effect.
    if (!window) window = ui::Application::shared().keyWindow();
    if (window) window->setRootViewController(segue.destinationViewController());
}

}  // namespace

void registerMainStoryboard() {
    ui::Storyboard::registerStoryboard(MainStoryboardName, [](ui::Storyboard& board) {
        registerPlainScene<LoginViewController>(board);
        registerPlainScene<VKOListViewController>(board);
        registerPlainScene<SettingsViewController>(board);
        registerPlainScene<PasswordCreationViewController>(board);
        registerPlainScene<OpenSourceViewController>(board);
        registerPlainScene<ZEVLicenseViewController>(board);
        registerPlainScene<VersionViewController>(board);
        // The appliance list's editor and menu, and the dashboard tab.
        registerPlainScene<DeltaVKOViewController>(board);
        registerPlainScene<VKOOverviewTableViewController>(board);
        registerPlainScene<DashboardTableViewController>(board);
        // The inventory lists of one appliance.
        registerPlainScene<MSListViewController>(board);
        registerPlainScene<LPListViewController>(board);
        registerPlainScene<SEListViewController>(board);
        registerPlainScene<SEDetailViewController>(board);
        registerPlainScene<ZUMRViewController>(board);
        registerPlainScene<RGListViewController>(board);
        // The detail, console-information and performance screens.
        registerPlainScene<MSDetailViewController>(board);
        registerPlainScene<LPDetailViewController>(board);
        registerPlainScene<ZUMRDetailViewController>(board);
        registerPlainScene<MCViewController>(board);
        registerPlainScene<KPXViewController>(board);
        // The list and the dashboard are looked up by identifier when this factory runs, so they
        // come out the same as if requested on their own.
        board.registerScene(MainViewScene, [](ui::Storyboard& b) {
            auto list = b.instantiateViewControllerWithIdentifier(VKOListViewController::SceneIdentifier);
            auto navigation = ui::NavigationController::make(list);
            auto item = std::make_shared<ui::TabBarItem>("VKOs", bundleImageNamed("tab-vkos"), 0);
            // A tab bar takes its items from its direct children, so the item belongs on the
            // navigation controller and not on the list inside it.
            navigation->setTabBarItem(item);
            auto dashboard = ui::NavigationController::make(
                b.instantiateViewControllerWithIdentifier(DashboardTableViewController::SceneIdentifier));
            dashboard->setTabBarItem(
                std::make_shared<ui::TabBarItem>("Dashboard", bundleImageNamed("tab-dashboard"), 1));
            // Tabs appear in this order, which agrees with the tags 0 and 1 given to the items
            // above.
            return ui::TabBarController::make({navigation, dashboard});
        });
        // The segue is tied to the passcode scene, and its Custom kind leaves the whole transition
        // to showInWindowOfSource.
        board.registerSegue(LoginViewController::SceneIdentifier, ShowMainViewSegue,
                            {MainViewScene, ui::SegueKind::Custom, showInWindowOfSource});
        board.setInitialScene(LoginViewController::SceneIdentifier);
    });
}

}  // namespace vko
