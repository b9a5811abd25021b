#pragma once
// The appliance screens on the headless host: the app past its first start, with stored appliances
// (the demo, local appliances on loopback, one whose logon fails), their refresh chains waited for,
// and stand-in scenes for the screens the menus open.

#include "Platform/Components/SemiModal/SemiModal.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Services/Keychain.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/RefreshControl.h"
#include "Platform/UIKit/Storyboard.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Views/Lists/SceneInputs.h"
#include "Shared/Views/Settings/Passcode.h"
#include "Shared/Views/VKOs/DeltaVKOViewController.h"
#include "Shared/Views/VKOs/VKOListCell.h"
#include "Shared/Views/VKOs/VKOListViewController.h"
#include "tests/Shared/Application/AppTesting.h"
#include "tests/Shared/Controllers/REST/ConsoleTesting.h"
#include "tests/peers/LocalAppliance.h"
#include "tests/peers/MainLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace appliance_testing {

// A screen that takes what the menus hand on, standing in for the screens of other folders.
class StandInScreen : public ui::ViewController, public vko::SceneInputsReceiver {
public:
    void receiveSceneInputs(const vko::SceneInputs& given) override { inputs = given; }
    vko::SceneInputs inputs;
};
class StandInMetrics : public StandInScreen {};
// A screen that takes nothing.
class UnrelatedScreen : public ui::ViewController {};

// The demo's ManagedSystem feed with every system operating: an appliance whose row reads "Good".
inline std::string allOperatingManagedSystems() {
    auto text =
        base::FileManager::defaultManager()->contentsAtPath(peers::demoResourcesFolder() + "/ManagedSystem.xml");
    return std::regex_replace(text.value_or(""), std::regex(">(error|incomplete)<"), ">operating<");
}

// The texts of one element name in a demo feed file, counted by a plain text search.
inline std::vector<std::string> demoTexts(const std::string& file, const std::string& element) {
    auto text =
        base::FileManager::defaultManager()->contentsAtPath(peers::demoResourcesFolder() + "/" + file).value_or("");
    std::regex pattern("<" + element + "[^>]*>([^<]*)</" + element + ">");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

// The entries of a demo feed file, counted by a plain text search.
inline int demoEntryCount(const std::string& file) {
    auto text =
        base::FileManager::defaultManager()->contentsAtPath(peers::demoResourcesFolder() + "/" + file).value_or("");
    std::regex pattern("<entry[ >]");
    return static_cast<int>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

class ApplianceListTest : public app_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        defaults()->setBool(true, vko::InitialLoadKey);
        defaults()->setBool(true, vko::ShowedPreviewKey);
    }
    void TearDown() override {
        // The chains still running end before the next case's store.
        peers::runMainLoopUntil([] { return allFetched(); }, 15);
        AppTest::TearDown();
    }

    // A record in the store, as an earlier run left it.
    vko::VKOPtr storeVKO(const std::string& name, const std::string& address, bool demo = false,
                         const std::string& username = "operator",
                         const std::optional<std::string>& password = std::nullopt) {
        auto record = console_testing::insertVKO(name, address, demo, username, password);
        EXPECT_TRUE(vko::managedObjectContext()->save());
        return record;
    }
    vko::VKOPtr storeVKO(const peers::LocalAppliance& appliance, const std::string& name) {
        peers::LocalAppliance::Options accepted;
        return storeVKO(name, appliance.address(), false, accepted.username, accepted.password);
    }

    static bool allFetched() {
        auto list = vko::RESTHandler::sharedInstance()->vkoList();
        return std::all_of(list.begin(), list.end(), [](const vko::VKOPtr& r) { return r->completedFetch(); });
    }
    // Launches and waits until every appliance's refresh has ended and reached the screen.
    void launchAndRefresh(sys::DeviceProfile profile = {}) {
        launch(profile);
        ASSERT_TRUE(peers::runMainLoopUntil([] { return allFetched(); }, 20));
        ASSERT_TRUE(peers::runMainLoopThroughPosted());
        host->advance(0.5);
    }

    std::shared_ptr<ui::NavigationController> listNavigation() const {
        auto tabs = rootAs<ui::TabBarController>();
        return tabs ? std::static_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]) : nullptr;
    }
    std::shared_ptr<vko::VKOListViewController> list() const {
        auto nav = listNavigation();
        return nav ? std::static_pointer_cast<vko::VKOListViewController>(nav->viewControllers()[0]) : nullptr;
    }
    std::shared_ptr<vko::VKOListCell> rowNamed(const std::string& name) const {
        list()->tableView->layoutIfNeeded();
        for (const auto& cell : list()->tableView->visibleCells()) {
            if (cell->accessibilityLabel() == name) return std::dynamic_pointer_cast<vko::VKOListCell>(cell);
        }
        return nullptr;
    }
    std::vector<std::string> listedNames() const {
        std::vector<std::string> names;
        for (const auto& record : vko::RESTHandler::sharedInstance()->vkoList())
            names.push_back(record->name().value_or(""));
        return names;
    }
    std::shared_ptr<vko::DeltaVKOViewController> editor() const {
        return std::dynamic_pointer_cast<vko::DeltaVKOViewController>(semimodal::semiModalViewController(list()));
    }
    double sheetHeight() const {
        auto sheet = editor();
        return sheet ? sheet->view()->frame().height() : -1;
    }
    // A storyboard of the scene under test and stand-ins for every screen it may open, by the
    // names the app gives them; "unrelatedView" takes nothing, and any other name is missing.
    static std::shared_ptr<ui::Storyboard> standInBoard(const std::string& scene,
                                                        ui::Storyboard::SceneBuilder builder) {
        ui::Storyboard::registerStoryboard("StandIns", [scene, builder](ui::Storyboard& board) {
            board.registerScene(scene, builder);
            for (const char* name : {"managedSystemsView", "zumrView", "logicalPartitionsView", "resourceGroupsView",
                                     "serviceableEventsView", "managementConsoleView", "managedSystemInfo"}) {
                board.registerScene(name, [](ui::Storyboard&) { return std::make_shared<StandInScreen>(); });
            }
            board.registerScene("kpxDataView", [](ui::Storyboard&) { return std::make_shared<StandInMetrics>(); });
            board.registerScene("unrelatedView", [](ui::Storyboard&) { return std::make_shared<UnrelatedScreen>(); });
        });
        return ui::Storyboard::storyboardWithName("StandIns");
    }
    static std::string password(const std::string& address) {
        return sys::Keychain::passwordForService(vko::AppliancePasswordService, address).value_or("(none)");
    }
};

}  // namespace appliance_testing
