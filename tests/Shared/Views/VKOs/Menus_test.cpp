// The appliance menu and the managed-system menu: which scene each row opens and what it hands
// on, rows without a target, scenes that are missing or take nothing, and the two rings.
#include "Platform/Components/XML/Element.h"
#include "Shared/Views/ManagedSystems/MSOverViewController.h"
#include "Shared/Views/VKOs/VKOOverviewTableViewController.h"
#include "tests/Shared/Views/VKOs/ApplianceListTesting.h"

#include <gtest/gtest.h>

namespace {

using appliance_testing::ApplianceListTest;

// Each test starts with the app launched and one appliance stored. The menus go onto the
// navigation stack of listNavigation(), the stack select() measures to tell whether a row opened
// something.
class MenuTest : public ApplianceListTest {
protected:
    void SetUp() override {
        ApplianceListTest::SetUp();
        launch();
        record = storeVKO("Lab VKO", "127.255.0.1");
    }
    // Returns null when the scene is missing or is not a Menu, so callers assert the result before
    // using it. The appliance is set before the push, so that the menu already has it when its
    // view appears.
    template <typename Menu>
    std::shared_ptr<Menu> pushMenu(const std::shared_ptr<ui::Storyboard>& board, const std::string& scene) {
        auto menu = std::dynamic_pointer_cast<Menu>(board->instantiateViewControllerWithIdentifier(scene));
        if (!menu) return nullptr;
        menu->vko = record;
        listNavigation()->pushViewController(menu, false);
        host->advance(0.5);
        return menu;
    }
    // Selects the row; the scene now on top, if the row pushed one.
    ui::ViewControllerPtr select(ui::TableViewController& menu, const ui::IndexPath& path) {
        // The depth before the selection is the only evidence of a push: select() returns null
        // when it is unchanged afterwards.
        auto before = listNavigation()->viewControllers().size();
        // The row is marked as selected first and the handler is then called directly. Without the
        // mark, the deselection check below would pass for a handler that never deselects.
        menu.tableView()->selectRowAtIndexPath(path, false);
        menu.didSelectRowAtIndexPath(*menu.tableView(), path);
        host->advance(1);
        EXPECT_FALSE(menu.tableView()->indexPathForSelectedRow()) << "every selected row is deselected";
        if (listNavigation()->viewControllers().size() == before) return nullptr;
        auto top = listNavigation()->topViewController();
        // Popping puts the menu back on top, so one menu can serve a whole series of calls. The
        // shared pointer in top keeps the popped screen alive for the caller's checks.
        listNavigation()->popViewControllerAnimated(false);
        host->advance(0.5);
        return top;
    }
    // Steps down through the entry and its content to the ManagedSystem element, since the menu
    // takes the system itself and not the entry around it.
    static xml::Element firstSystem() {
        return xml::Element::parseFile(peers::demoResourcesFolder() + "/ManagedSystem.xml")
            .childNamed("entry")
            .childNamed("content")
            .childNamed("ManagedSystem");
    }

    // Set in SetUp and given to each menu; the tests expect this same pointer in the inputs of the
    // screens opened.
    vko::VKOPtr record;
};

TEST_F(MenuTest, TheApplianceMenuOpensEachDataScreenWithItsAppliance) {
    auto board = standInBoard(vko::VKOOverviewTableViewController::SceneIdentifier,
                              [](ui::Storyboard&) { return std::make_shared<vko::VKOOverviewTableViewController>(); });
    auto menu =
        pushMenu<vko::VKOOverviewTableViewController>(board, vko::VKOOverviewTableViewController::SceneIdentifier);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Lab VKO");
    EXPECT_EQ(menu->navigationItem()->backBarButtonItem()->title(), "");
    struct Case {
        ui::IndexPath path;
        const char* scene;
    };
    // A null scene marks a row that must push nothing. Rows 3 and 7 of section 0 share a scene.
    const Case cases[] = {{{0, 0}, "managedSystemsView"},
                          {{0, 1}, "zumrView"},
                          {{0, 2}, "logicalPartitionsView"},
                          {{0, 3}, "resourceGroupsView"},
                          {{0, 7}, "resourceGroupsView"},
                          {{1, 0}, "serviceableEventsView"},
                          {{2, 0}, "managementConsoleView"},
                          {{1, 1}, nullptr},
                          {{2, 1}, nullptr},
                          {{3, 0}, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.path.section) + "/" + std::to_string(c.path.row));
        auto opened = select(*menu, c.path);
        if (!c.scene) {
            EXPECT_FALSE(opened);
            continue;
        }
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->sceneIdentifier(), c.scene);
        auto target = std::dynamic_pointer_cast<appliance_testing::StandInScreen>(opened);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->inputs.vko, record);
    }
}

TEST_F(MenuTest, AMissingSceneOrOneThatTakesNoApplianceIsNotPushed) {
    // Only two scenes exist here: row 0/0 asks for one that is absent, and row 0/1 finds a screen
    // of a type with no place for an appliance.
    ui::Storyboard::registerStoryboard("Sparse", [](ui::Storyboard& board) {
        board.registerScene(vko::VKOOverviewTableViewController::SceneIdentifier,
                            [](ui::Storyboard&) { return std::make_shared<vko::VKOOverviewTableViewController>(); });
        board.registerScene("zumrView",
                            [](ui::Storyboard&) { return std::make_shared<appliance_testing::UnrelatedScreen>(); });
    });
    auto menu = pushMenu<vko::VKOOverviewTableViewController>(ui::Storyboard::storyboardWithName("Sparse"),
                                                              vko::VKOOverviewTableViewController::SceneIdentifier);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(select(*menu, {0, 0})) << "not registered";
    EXPECT_FALSE(select(*menu, {0, 1})) << "takes no appliance";
    // An unchanged depth alone would not notice the menu being replaced by another screen.
    EXPECT_EQ(listNavigation()->topViewController(), menu);
}

TEST_F(MenuTest, TheSystemMenuHandsOnItsSystemAndShowsTwoRings) {
    auto board =
        standInBoard("msOverview", [](ui::Storyboard&) { return std::make_shared<vko::MSOverViewController>(); });
    // pushMenu() is no use here: it sets the appliance alone and pushes at once, while this menu
    // needs its system before it is pushed.
    auto menu = std::dynamic_pointer_cast<vko::MSOverViewController>(
        board->instantiateViewControllerWithIdentifier("msOverview"));
    ASSERT_TRUE(menu);
    menu->vko = record;
    menu->system = firstSystem();
    listNavigation()->pushViewController(menu, false);
    host->advance(1.5);
    EXPECT_EQ(menu->title(), "Managed System");

    struct Ring {
        std::shared_ptr<charts::RingChartView> view;
        gfx::Rect frame;
        double current;
        gfx::Color stroke;
    };
    // The frames overlap: the first ring spans x 15 to 125 and the second starts at 85, so 40
    // points are shared and the order of the subviews matters.
    const Ring rings[] = {{menu->firstRing, {15, 28, 110, 110}, 90, gfx::Color(245 / 255.0, 94 / 255.0, 78 / 255.0)},
                          {menu->secondRing, {85, 28, 110, 110}, 60, gfx::Color(77 / 255.0, 186 / 255.0, 122 / 255.0)}};
    // Both searches run on this one copy, as iterators can be compared only within the same
    // container.
    auto subviews = menu->view()->subviews();
    auto first = std::find(subviews.begin(), subviews.end(), menu->firstRing);
    auto second = std::find(subviews.begin(), subviews.end(), menu->secondRing);
    // Must come before the comparison: a missing second ring would give end(), and the first would
    // still count as lying before it.
    ASSERT_TRUE(first != subviews.end() && second != subviews.end());
    EXPECT_LT(first, second) << "first ring first";
    for (const auto& ring : rings) {
        EXPECT_EQ(ring.view->frame(), ring.frame);
        EXPECT_EQ(ring.view->total(), 100);
        EXPECT_EQ(ring.view->current(), ring.current);
        EXPECT_FALSE(ring.view->isClockwise());
        EXPECT_EQ(ring.view->strokeColor(), ring.stroke);
        EXPECT_EQ(ring.view->backgroundColor(), gfx::Color::clearColor());
        EXPECT_EQ(ring.view->progress(), 1) << "drawn when made";
        // The label shows the value without decimals, so 90 reads "90%" and 60 reads "60%".
        EXPECT_EQ(ring.view->countingLabel()->text(), base::format("%.0f%%", ring.current));
    }

    // A row that pushed nothing gives null, which the cast passes on to the assertion.
    auto plots = std::dynamic_pointer_cast<appliance_testing::StandInMetrics>(select(*menu, {0, 0}));
    ASSERT_TRUE(plots);
    EXPECT_EQ(plots->sceneIdentifier(), "kpxDataView");
    EXPECT_EQ(plots->inputs.vko, record);
    // The expected identifier is read from the same demo file that firstSystem() parses, so the
    // two agree if the file changes.
    EXPECT_EQ(plots->inputs.systemID, appliance_testing::demoTexts("ManagedSystem.xml", "AtomID")[0]);

    auto partitions = std::dynamic_pointer_cast<appliance_testing::StandInScreen>(select(*menu, {1, 1}));
    ASSERT_TRUE(partitions);
    EXPECT_EQ(partitions->sceneIdentifier(), "logicalPartitionsView");
    EXPECT_EQ(partitions->inputs.vko, record);
    // This row hands on just the system's name, where the detail row below hands on the whole
    // element.
    EXPECT_EQ(partitions->inputs.partitionName, "Halden-01");

    auto detail = std::dynamic_pointer_cast<appliance_testing::StandInScreen>(select(*menu, {2, 0}));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->sceneIdentifier(), "managedSystemInfo");
    EXPECT_EQ(detail->inputs.rootXML.name(), "ManagedSystem");
    EXPECT_EQ(detail->inputs.rootXML.childNamed("SystemName").text(), "Halden-01");

    // Both rows sit beside rows that did open a screen, so the row as well as the section must
    // decide the target.
    EXPECT_FALSE(select(*menu, {1, 0}));
    EXPECT_FALSE(select(*menu, {0, 1}));
}

}  // namespace
