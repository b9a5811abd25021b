// The appliance screens drawn on a phone to PNGs under the build folder, for a person to look at:
// the list with a good, a failing and an offline appliance, the editor sheet with and without its
// status line, both menus and the dashboard; and on a phone and a pad, what appliances with broken
// answers leave on the list, the console screen, the plot and the resource groups.
#include "Platform/Components/XML/Element.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Views/Dashboard/DashboardTableViewController.h"
#include "Shared/Views/Details/MCViewController.h"
#include "Shared/Views/ManagedSystems/MSOverViewController.h"
#include "Shared/Views/Plots/KPXViewController.h"
#include "Shared/Views/ResourceGroups/RGListViewController.h"
#include "tests/Shared/Views/VKOs/ApplianceListTesting.h"
#include "tests/support/ScreenGallery.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

class ScreensGallery : public appliance_testing::ApplianceListTest {
protected:
    void shoot(const std::string& name) { saveGalleryPicture(name); }

    // The scene pushed onto the list's navigation, given its inputs, once its pushing has ended.
    template <typename T>
    std::shared_ptr<T> pushOnList(const std::string& scene, const vko::SceneInputs& inputs) {
        // A scene of another class gives null here. The failure then names the scene, and callers
        // must check the result before they use it.
        auto screen = std::dynamic_pointer_cast<T>(ui::Storyboard::storyboardWithName(vko::MainStoryboardName)
                                                       ->instantiateViewControllerWithIdentifier(scene));
        EXPECT_TRUE(screen) << scene;
        if (!screen) return nullptr;
        // The inputs go in before the push, so that the screen has its record by the time its view
        // is loaded.
        screen->receiveSceneInputs(inputs);
        listNavigation()->pushViewController(screen, true);
        host->advance(1);
        return screen;
    }
    // Looks the record up in the shared handler's list, so it finds appliances after a launch has
    // loaded them. The first record with the name is returned, or null if there is none.
    vko::VKOPtr listed(const std::string& name) const {
        for (const auto& record : vko::RESTHandler::sharedInstance()->vkoList())
            if (record->name() == name) return record;
        return nullptr;
    }
};

TEST_F(ScreensGallery, ListEditorMenusAndDashboardOnAPhone) {
    peers::LocalAppliance good, refusing;
    good.setFeedBody("ManagedSystem", appliance_testing::allOperatingManagedSystems());
    storeVKO(good, "Lab VKO");
    storeVKO("Demo VKO", vko::DemoVKOAddress, true);
    // The password is one the appliance does not accept, and the row for it ends up as "Offline",
    // not as "Error".
    storeVKO("Old VKO", refusing.address(), false, "operator", std::string("wrong"));
    launchAndRefresh();
    // The three states are checked before the picture is taken, so that it is sure to show one row
    // of each kind.
    ASSERT_EQ(rowNamed("Lab VKO")->statusLabel->text(), "Good");
    ASSERT_EQ(rowNamed("Demo VKO")->statusLabel->text(), "Error");
    ASSERT_EQ(rowNamed("Old VKO")->statusLabel->text(), "Offline");
    shoot("list");

    // Opened and later closed without animation. The row has to be closed again, or it would still
    // be swiped open in the pictures that follow.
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
    // A real tap and typed text, where the name above was set directly: the tap gives the field
    // the focus, which brings up the keyboard for the picture.
    ASSERT_TRUE(host->tap(form->addressField));
    host->typeText("10.1.1.1");
    host->advance(1);
    shoot("editor-keyboard");
    form->hideKeyboardOnTouch();
    form->addressField->setText("");
    host->advance(1);
    // The address was emptied above, so this save cannot go through. The sheet stays open and
    // grows to the height that has room for the status line, which the check below confirms before
    // the picture.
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
    // The system's menu is made directly from the demo file, following entry, content and
    // ManagedSystem down to the element the screen takes, so no row of a system list has to be
    // tapped.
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
    // These casts are unchecked. They rely on the dashboard being the second tab and the root of
    // its own navigation controller, so a change in the order of the tabs must be followed here.
    auto nav = std::static_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1]);
    auto dashboard = std::static_pointer_cast<vko::DashboardTableViewController>(nav->viewControllers()[0]);
    // The pie chart stays hidden until its data is in, so its appearing is the sign that the
    // dashboard can be drawn.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !dashboard->manSysPieChart->isHidden(); }));
    host->advance(2);
    shoot("dashboard");
    dashboard->tableView()->setContentOffset({0, 400}, false);
    host->advance(0.5);
    shoot("dashboard-partitions");
}

TEST_F(ScreensGallery, TheRefusedLogonOnAPhoneAndAPad) {
    peers::LocalAppliance appliance;
    for (const auto& device : testsupport::GalleryDevices) {
        SCOPED_TRACE(device.name);
        vko::AppDelegate::forgetWindowForTesting();
        launchAndRefresh(testsupport::headlessDevice(device.idiom, false).profile);
        list()->addVKO();
        host->advance(1);
        auto form = editor();
        ASSERT_TRUE(form);
        form->nameField->setText("Lab VKO");
        form->addressField->setText(appliance.address());
        form->usernameField->setText("operator");
        form->passwordField->setText("wrong");
        form->saveVKO();
        // Waits for the error colour and not for the text, so a failure with other words also ends
        // the wait and then shows up in the comparison below.
        ASSERT_TRUE(peers::runMainLoopUntil([&] { return form->statusLabel->textColor() == vko::errorRed(); }, 20));
        host->advance(1);
        ASSERT_EQ(form->statusLabel->text(), "The appliance refused the user ID or password.");
        shoot(std::string("refused-logon-") + device.name);
        form->cancel();
        host->advance(1);
    }
}

TEST_F(ScreensGallery, BrokenAnswersOnAPhoneAndAPad) {
    peers::LocalAppliance failing, maintenance, lab;
    // Goes through every feed type, so no feed of these two appliances gives a usable answer. The
    // first fails each request, and the second sends an HTML page whose p and br tags are not
    // closed, which is not well-formed XML.
    for (const auto& kind : vko::FeedTypes) {
        failing.setFailingFeed(kind.type);
        maintenance.setFeedBody(kind.type, "<html><body><p>Back soon<br></body></html>", "text/html");
    }
    // Reads a demo file as text. A file that cannot be read gives an empty string here and is
    // noticed later, when the screen that needs it does not fill.
    auto read = [](const std::string& file) {
        return base::FileManager::defaultManager()
            ->contentsAtPath(peers::demoResourcesFolder() + "/" + file)
            .value_or("");
    };
    lab.setMetricsDocument(
        std::regex_replace(read("ManagedSystem.json"), std::regex(R"((T\d\d:\d\d:\d\d)\.000\+01:00)"), "$1.GMT+01:00"));
    // Turns the groups coloured Green or Purple into Black ones and leaves the other colours and
    // the rest of the feed as they are.
    lab.setFeedBody("Group", std::regex_replace(read("Group.xml"), std::regex(">(Green|Purple)</GroupColor>"),
                                                ">Black</GroupColor>"));
    // Stored once, before the loop, so that the launch on each device lists the same three
    // appliances.
    storeVKO(failing, "Failing VKO");
    storeVKO(maintenance, "Maintenance VKO");
    storeVKO(lab, "Lab VKO");
    for (const auto& device : testsupport::GalleryDevices) {
        SCOPED_TRACE(device.name);
        const std::string prefix = std::string("broken-") + device.name + "-";
        // The window of the last launch goes with its host; this launch makes its own, of this size.
        vko::AppDelegate::forgetWindowForTesting();
        launchAndRefresh(testsupport::headlessDevice(device.idiom, false).profile);
        ASSERT_EQ(rowNamed("Failing VKO")->statusLabel->text(), "Error");
        ASSERT_EQ(rowNamed("Maintenance VKO")->statusLabel->text(), "Error");
        shoot(prefix + "list");

        auto console =
            pushOnList<vko::MCViewController>(vko::MCViewController::SceneIdentifier, {.vko = listed("Failing VKO")});
        ASSERT_TRUE(console);
        ASSERT_FALSE(console->contentLabel.lock()->isHidden());
        shoot(prefix + "console");
        // Returns to the list without animation, so that the next screen is pushed from the list
        // and not on top of this one.
        listNavigation()->popViewControllerAnimated(false);

        auto plot = pushOnList<vko::KPXViewController>(
            "kpxDataView",
            {.vko = listed("Lab VKO"), .sysName = "Halden-01", .systemID = "6018366c-f658-47a7-9ed3-4fe53a096533"});
        ASSERT_TRUE(plot);
        // Ends as soon as the chart has a series, whatever its title, which is enough on a screen
        // that was just made and has had no data before.
        ASSERT_TRUE(peers::runMainLoopUntil([&] { return !plot->chartView.lock()->data().dataSets.empty(); }));
        host->advance(4);
        shoot(prefix + "plot");
        listNavigation()->popViewControllerAnimated(false);

        auto groups = pushOnList<vko::RGListViewController>(vko::RGListViewController::SceneIdentifier,
                                                            {.vko = listed("Lab VKO")});
        ASSERT_TRUE(groups);
        // Ready when there is at least one visible row and none of them still shows "-" as its
        // good count. The test for an empty list is needed because all_of is true for an empty
        // range, so the wait would otherwise end before the first row appears. Each visible cell
        // is cast unchecked to the group cell, so the table must show no other kind.
        ASSERT_TRUE(peers::runMainLoopUntil([&] {
            auto cells = groups->tableView->visibleCells();
            return !cells.empty() && std::all_of(cells.begin(), cells.end(), [](const ui::TableViewCellPtr& cell) {
                return std::static_pointer_cast<vko::RGListCell>(cell)->goodCountLabel->text() != "-";
            });
        }));
        host->advance(1);
        shoot(prefix + "groups");
        listNavigation()->popViewControllerAnimated(false);
        host->advance(1);
    }
}

}  // namespace
