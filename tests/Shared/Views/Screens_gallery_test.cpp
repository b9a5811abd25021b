// The appliance screens drawn on a phone to PNGs under the build folder, for a person to look at:
// the list with a good, a failing and an offline appliance, the editor sheet with and without its
// status line, both menus and the dashboard.
#include "Platform/Components/XML/Element.h"
#include "Shared/Views/Dashboard/DashboardTableViewController.h"
#include "Shared/Views/ManagedSystems/MSOverViewController.h"
#include "tests/Shared/Views/VKOs/ApplianceListTesting.h"

#include <gtest/gtest.h>

namespace {

class ScreensGallery : public appliance_testing::ApplianceListTest {
protected:
    void shoot(const std::string& name) { saveGalleryPicture(name); }
};

TEST_F(ScreensGallery, ListEditorMenusAndDashboardOnAPhone) {
    peers::LocalAppliance good, refusing;
    good.setFeedBody("ManagedSystem", appliance_testing::allOperatingManagedSystems());
    storeVKO(good, "Lab VKO");
    storeVKO("Demo VKO", vko::DemoVKOAddress, true);
    storeVKO("Old VKO", refusing.address(), false, "operator", std::string("wrong"));
    launchAndRefresh();
    ASSERT_EQ(rowNamed("Lab VKO")->statusLabel->text(), "Good");
    ASSERT_EQ(rowNamed("Demo VKO")->statusLabel->text(), "Error");
    ASSERT_EQ(rowNamed("Old VKO")->statusLabel->text(), "Offline");
    shoot("list");

    rowNamed("Demo VKO")->showSwipe(swipe::Side::Right, false);
    host->advance(0.5);
    shoot("list-swiped");
    rowNamed("Demo VKO")->hideSwipe(false);

    list()->addVKO();
    host->advance(1);
    auto form = editor();
    ASSERT_TRUE(form);
    form->nameField->setText("New VKO");
    shoot("editor");
    ASSERT_TRUE(host->tap(form->addressField));
    host->typeText("10.1.1.1");
    host->advance(1);
    shoot("editor-keyboard");
    form->hideKeyboardOnTouch();
    form->addressField->setText("");
    host->advance(1);
    form->saveVKO();
    host->advance(1);
    ASSERT_EQ(sheetHeight(), vko::VKOListViewController::SheetHeightWithStatus);
    shoot("editor-status");
    host->advance(1.5);
    form->cancel();
    host->advance(1);

    ASSERT_TRUE(host->tap(rowNamed("Lab VKO")));
    host->advance(1);
    shoot("appliance-menu");
    auto system = std::make_shared<vko::MSOverViewController>();
    system->vko = vko::RESTHandler::sharedInstance()->vkoList()[0];
    system->system = xml::Element::parseFile(peers::demoResourcesFolder() + "/ManagedSystem.xml")
                         .childNamed("entry")
                         .childNamed("content")
                         .childNamed("ManagedSystem");
    listNavigation()->pushViewController(system, true);
    host->advance(2);
    shoot("system-menu");

    auto tabs = rootAs<ui::TabBarController>();
    tabs->setSelectedIndex(1);
    auto nav = std::static_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1]);
    auto dashboard = std::static_pointer_cast<vko::DashboardTableViewController>(nav->viewControllers()[0]);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !dashboard->manSysPieChart->isHidden(); }));
    host->advance(2);
    shoot("dashboard");
    dashboard->tableView()->setContentOffset({0, 400}, false);
    host->advance(0.5);
    shoot("dashboard-partitions");
}

}  // namespace
