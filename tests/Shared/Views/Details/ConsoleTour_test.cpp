// A tour from the appliance list to each detail, console and performance screen of the demo
// appliance, pushed with the inputs their openers give, and back: each screen is snapshot on the way.
#include "Shared/Views/Details/MCViewController.h"
#include "Shared/Views/Details/MSDetailViewController.h"
#include "Shared/Views/Details/PartitionDetailViewControllers.h"
#include "Shared/Views/Lists/SceneInputs.h"
#include "Shared/Views/Plots/KPXViewController.h"
#include "Shared/Views/VKOs/VKOListViewController.h"
#include "tests/Shared/Views/Details/ScreenTesting.h"

#include <gtest/gtest.h>

namespace {

using screen_testing::ScreenTest;

// Walks one navigation stack through five scenes. Each is pushed from the list, waited for,
// snapshot and popped again, so each stop starts from the same state.
TEST_F(ScreenTest, TheDemoApplianceReachesEveryConsoleScreenFromTheList) {
    auto nav = navigation();
    ASSERT_TRUE(nav);
    auto list = std::dynamic_pointer_cast<vko::VKOListViewController>(nav->topViewController());
    ASSERT_TRUE(list);
    auto records = vko::RESTHandler::sharedInstance()->vkoList();
    // The tour relies on the demo being the only stored appliance.
    ASSERT_EQ(records.size(), 1u);
    auto demo = records[0];
    ASSERT_TRUE(demo->isDemo());
    auto client = vko::RESTHandler::sharedInstance();
    // The detail screens take an XML element as input, so the elements are picked straight from
    // the demo feeds instead of by tapping through the lists.
    auto system = client->getDemoDataForContentType("ManagedSystem").childWithPath("entry.content.ManagedSystem");
    auto partition =
        client->getDemoDataForContentType("LogicalPartition").childWithPath("entry.content.LogicalPartition");
    auto server = client->getDemoDataForContentType("VirtualIOServer").childWithPath("entry.content.VirtualIOServer");
    // Falls back to an empty string when the feed has no such element.
    auto systemID = system.childWithPath("Metadata.Atom.AtomID").text().value_or("");

    // One scene with its inputs and the condition that shows its content has arrived. Inputs not
    // named in an initialiser keep their defaults. The casts are to references, so a scene that
    // creates another class throws instead of being skipped.
    struct Stop {
        const char* scene;
        vko::SceneInputs inputs;
        // Until the screen shows what it came for.
        std::function<bool(ui::ViewController&)> ready;
    } tour[] = {
        {"managementConsoleView",
         {.vko = demo},
         [](auto& s) { return !dynamic_cast<vko::MCViewController&>(s).tableView()->isHidden(); }},
        {"managedSystemInfo", {.rootXML = system}, [](auto& s) { return s.title() == "Halden-01"; }},
        {"kpxDataView",
         {.vko = demo, .sysName = system.childNamed("SystemName").text(), .systemID = systemID},
         [](auto& s) { return !dynamic_cast<vko::KPXViewController&>(s).chartView.lock()->data().isEmpty(); }},
        {"logicalPartitionsDetail",
         {.rootXML = partition},
         [](auto& s) {
             // Three rows are the partition's name, ID and type.
             return dynamic_cast<vko::LPDetailViewController&>(s).tableView()->numberOfRowsInSection(0) == 3;
         }},
        {"zumrDetail",
         {.rootXML = server},
         [](auto& s) {
             return dynamic_cast<vko::ZUMRDetailViewController&>(s).tableView()->numberOfRowsInSection(0) == 3;
         }},
    };
    int step = 0;
    for (const auto& stop : tour) {
        SCOPED_TRACE(stop.scene);
        auto screen = vko::pushScene(*list, stop.scene, stop.inputs);
        ASSERT_TRUE(screen);
        // Lets the push finish before the top of the stack is compared.
        host->advance(1);
        EXPECT_EQ(nav->topViewController(), screen);
        // Some scenes fetch their data after they appear, so content is waited for rather than
        // expected straight away.
        ASSERT_TRUE(peers::runMainLoopUntil([&] { return stop.ready(*screen); }));
        host->advance(4);  // the chart's build-up ends
        // The running number makes the snapshots sort in tour order.
        snapshot("tour-" + std::to_string(++step) + "-" + stop.scene);
        nav->popViewControllerAnimated(true);
        host->advance(1);
        // The list must be on top again before the next push; otherwise the scenes would pile up
        // on each other.
        EXPECT_EQ(nav->topViewController(), list);
    }
}

}  // namespace
