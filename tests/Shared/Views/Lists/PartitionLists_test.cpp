// The two lists grouped by managed system: logical partitions and virtual I/O servers, on the demo
// and on a local appliance that names each system through its quick property.
#include "Platform/Components/SwipeCell/SwipeTableCell.h"
#include "Platform/UIKit/Label.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Views/Details/PartitionDetailViewControllers.h"
#include "Shared/Views/LogicalPartitions/LPListViewController.h"
#include "Shared/Views/ZUMR/ZUMRViewController.h"
#include "Platform/Foundation/URLSession.h"
#include "tests/Shared/Views/Lists/ListTesting.h"

#include <gtest/gtest.h>

namespace {

using list_testing::ListTest;
using list_testing::sectionTitles;
using list_testing::taggedTexts;
using Texts = std::vector<std::string>;

// The demo feeds' systems, as the local appliance names them.
const char* const SystemA = "uom/ManagedSystem/6018366c-f658-47a7-9ed3-4fe53a096533/quick/SystemName";
const char* const SystemB = "uom/ManagedSystem/0b3510b0-b46e-41da-b170-17a6205738d1/quick/SystemName";
const char* const SystemC = "uom/ManagedSystem/cfaf0010-3f58-4ad4-a308-24d215ceb3a1/quick/SystemName";
const char* const SystemD = "uom/ManagedSystem/6694f229-359b-4548-81a0-d5b3ffc6e35c/quick/SystemName";

// Adds the system names to the list fixture. A test calls nameSystems before it opens a screen,
// because open() waits until the partitions are grouped and the names have been asked for by then.
class PartitionLists : public ListTest {
protected:
    // A, B and C answer their names; D's lookup fails.
    void nameSystems(peers::LocalAppliance& appliance) {
        // The answers are JSON strings, so the quotes belong to the body. The section titles
        // expected by the tests come without them.
        appliance.setQuickProperty(SystemA, 200, "\"Halden-01\"");
        appliance.setQuickProperty(SystemB, 200, "\"Halden-02\"");
        appliance.setQuickProperty(SystemC, 200, "\"Marsk-03\"");
        // The failing answer still carries a name. A list that ignored the status would title the
        // section "Varn-04" instead of the unknown system's name.
        appliance.setQuickProperty(SystemD, 500, "\"Varn-04\"");
    }
};

TEST_F(PartitionLists, TheDemoShowsEveryPartitionUnderOnePlaceholderSystemWhateverItWasOpenedFor) {
    auto record = demoVKO();
    completeWithDemoFeeds(record);
    // The scene gets a system name although the demo has a single placeholder group. Filtering by
    // "Halden-01" would leave no match for that group, so the name has to be dropped for all six
    // partitions to show.
    auto screen = open<vko::LPListViewController>(vko::LPListViewController::SceneIdentifier,
                                                  {.vko = record, .partitionName = "Halden-01"});
    ASSERT_TRUE(screen);
    EXPECT_TRUE(loggedLine("LPListViewController instantiation"));
    EXPECT_TRUE(loggedLine("LPListViewController: Seperating partitions"));
    EXPECT_FALSE(screen->partitionName) << "the demo clears it";
    EXPECT_TRUE(showsContent(*screen));
    auto& table = *screen->tableView;
    EXPECT_EQ(sectionTitles(table), Texts{"demo placeholder"});
    EXPECT_EQ(taggedTexts(table, 0, vko::LPNameTag),
              (Texts{"web-prod-01", "web-prod-02", "db-main", "batch-17", "test-lnx", "archive"}));
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).size.height, 50);
    // The state colours, by exact text.
    std::vector<gfx::Color> colors;
    // The first four partitions are enough to meet the four colours, one each, in feed order. The
    // cast is unchecked and relies on the state tag belonging to a label.
    for (long row = 0; row < 4; ++row) {
        auto cell = table.dataSource()->cellForRowAtIndexPath(table, {0, row});
        colors.push_back(std::static_pointer_cast<ui::Label>(cell->viewWithTag(vko::LPStateTag))->textColor());
    }
    EXPECT_EQ(colors, (std::vector<gfx::Color>{vko::successGreen(), vko::failedRed(), vko::errorRed(),
                                               gfx::Color::orangeColor()}));
    snapshot("logical-partitions-demo");
}

TEST_F(PartitionLists, ALocalApplianceGroupsBySystemAndAnUnknownSystemGetsASectionOfItsOwn) {
    peers::LocalAppliance appliance;
    auto record = localVKO(appliance);
    nameSystems(appliance);
    auto screen = open<vko::LPListViewController>(vko::LPListViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    auto& table = *screen->tableView;
    EXPECT_EQ(sectionTitles(table), (Texts{"Halden-01", "Halden-02", "Marsk-03", vko::UnknownSystemName}));
    EXPECT_EQ(taggedTexts(table, 0, vko::LPNameTag), (Texts{"web-prod-01", "web-prod-02"}));
    EXPECT_EQ(taggedTexts(table, 2, vko::LPNameTag), (Texts{"batch-17", "test-lnx"}));
    EXPECT_EQ(taggedTexts(table, 3, vko::LPNameTag), Texts{"archive"}) << "a failed lookup does not lose the partition";
    // The path ends in a slash, so it counts requests below a system, such as its quick property,
    // and not the feed of systems. Six partitions on four systems make four requests.
    EXPECT_EQ(appliance.requestsTo("uom/ManagedSystem/").size(), 4u) << "one lookup per system";
    // The line is logged once for each of the six partitions, even where two share a lookup: 2 + 1
    // + 2 + 1. All six have to come from worker threads.
    EXPECT_EQ(loggedOffMain("LPListViewController: Fetching stored link"), 6u)
        << "the lookups never hold up the screen";
    snapshot("logical-partitions");

    // A pull groups anew, off the main thread too.
    screen->refreshTable(*screen->refreshControl);
    ASSERT_TRUE(settled(*screen));
    EXPECT_EQ(sectionTitles(table).size(), 4u);
    // Grouping again logs another six lines, 6 + 6 = 12, because the log is kept for the whole
    // test.
    EXPECT_EQ(loggedOffMain("LPListViewController: Fetching stored link"), 12u);

    // A search over two systems: each match under its own system, groups without one gone.
    search(*screen, "WEB-PROD");
    // The capitals match "web-prod-01" and "web-prod-02", both on Halden-01, so the other three
    // sections disappear.
    EXPECT_EQ(sectionTitles(results(*screen)), Texts{"Halden-01"});
    // The digit occurs in "web-prod-01" and "batch-17" alone. Sections are renumbered in the
    // results: Marsk-03 is section 2 of the full table and section 1 here.
    search(*screen, "1");
    EXPECT_EQ(sectionTitles(results(*screen)), (Texts{"Halden-01", "Marsk-03"}));
    EXPECT_EQ(taggedTexts(results(*screen), 0, vko::LPNameTag), Texts{"web-prod-01"});
    EXPECT_EQ(taggedTexts(results(*screen), 1, vko::LPNameTag), Texts{"batch-17"});
    snapshot("logical-partitions-search");
}

TEST_F(PartitionLists, OpenedForOneSystemItShowsThatSystemAloneOrAnEmptySection) {
    peers::LocalAppliance appliance;
    auto record = localVKO(appliance);
    nameSystems(appliance);
    // Each case gives the system the list is opened for, the section titles expected and the
    // partition names below them. The screens share one record, and open() replaces the navigation
    // controller each time.
    struct Case {
        std::string system;
        Texts title;
        Texts rows;
    } cases[] = {
        {"Halden-02", {"Halden-02"}, {"db-main"}},
        {"Marsk-03", {"Marsk-03"}, {"batch-17", "test-lnx"}},
        {"Orel-05", {"Orel-05"}, {}},  // a system without partitions keeps its own name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        auto screen = open<vko::LPListViewController>(vko::LPListViewController::SceneIdentifier,
                                                      {.vko = record, .partitionName = c.system});
        ASSERT_TRUE(screen);
        EXPECT_EQ(sectionTitles(*screen->tableView), c.title);
        // For Orel-05 section 0 exists but has no rows, so the helper returns an empty list that
        // equals the empty expectation.
        EXPECT_EQ(taggedTexts(*screen->tableView, 0, vko::LPNameTag), c.rows);
    }
    // An appliance without partitions at all.
    appliance.setFeedBody("LogicalPartition", "<feed xmlns=\"http://www.w3.org/2005/Atom\"/>");
    auto empty = open<vko::LPListViewController>(vko::LPListViewController::SceneIdentifier,
                                                 {.vko = record, .partitionName = "Halden-01"});
    ASSERT_TRUE(empty);
    // The record's refresh never ended, so the screen fetched the (now empty) feed itself.
    EXPECT_EQ(sectionTitles(*empty->tableView), Texts{"Demo VKO"});
    EXPECT_EQ(empty->tableView->numberOfRowsInSection(0), 0);
}

TEST_F(PartitionLists, ATapOpensTheDetailOfThatPartition) {
    peers::LocalAppliance appliance;
    auto record = localVKO(appliance);
    nameSystems(appliance);
    auto screen = open<vko::LPListViewController>(vko::LPListViewController::SceneIdentifier,
                                                  {.vko = record, .partitionName = "Marsk-03"});
    ASSERT_TRUE(screen);
    // The tap needs the cell the table itself shows, not a new one from the data source. Row 1
    // under Marsk-03 is "test-lnx".
    ASSERT_TRUE(host->tap(screen->tableView->cellForRowAtIndexPath({0, 1})));
    host->advance(1);
    auto detail = std::dynamic_pointer_cast<vko::LPDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->rootXML.name(), "LogicalPartition");
    EXPECT_TRUE(detail->rootXML.childNamed("PartitionName").text());
    // The selection is cleared once the detail is pushed, so the row is not highlighted when the
    // user comes back.
    EXPECT_FALSE(screen->tableView->indexPathForSelectedRow());
}

TEST_F(PartitionLists, TheServerListGroupsBySystemWithStateColoursAndSwipeButtons) {
    peers::LocalAppliance appliance;
    auto record = localVKO(appliance);
    nameSystems(appliance);
    auto screen = open<vko::ZUMRViewController>(vko::ZUMRViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    EXPECT_TRUE(loggedLine("ZUMRViewController instantiation"));
    EXPECT_TRUE(showsContent(*screen));
    auto& table = *screen->tableView;
    EXPECT_EQ(sectionTitles(table), (Texts{"Halden-01", "Halden-02", vko::UnknownSystemName}));
    EXPECT_EQ(taggedTexts(table, 0, vko::ZUMRNameTag), (Texts{"io-server-a1", "io-server-a2"})) << "feed order";
    EXPECT_EQ(taggedTexts(table, 0, vko::ZUMRStateTag), (Texts{"running", "not activated"}));
    // These are the table's own cells, because the swipe further down acts on the visible one and
    // the pictures have to show it.
    auto running = std::dynamic_pointer_cast<swipe::SwipeTableCell>(table.cellForRowAtIndexPath({0, 0}));
    auto inactive = std::dynamic_pointer_cast<swipe::SwipeTableCell>(table.cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(running && inactive);
    // The buttons depend on the state: the running server offers two on the left, the one that is
    // not activated offers one.
    EXPECT_EQ(running->leftButtons().size(), 2u);
    EXPECT_EQ(inactive->leftButtons().size(), 1u);
    EXPECT_EQ(inactive->leftSwipeSettings().transition, swipe::Transition::Static);
    EXPECT_EQ(inactive->leftExpansion().buttonIndex, 0);
    EXPECT_EQ(std::static_pointer_cast<ui::Label>(running->viewWithTag(vko::ZUMRStateTag))->textColor(),
              vko::successGreen());
    // A tap on a button only shows: the screen handles none.
    running->showSwipe(swipe::Side::Left, false);
    host->advance(0.5);
    snapshot("virtual-io-servers-swiped");
    running->tapButton(swipe::Side::Left, 0);
    // The cell stays open after the tap, which shows that nothing took the button as handled and
    // closed it.
    EXPECT_TRUE(running->isOpen());
    // The swipe is closed before the next picture and the searches, so neither starts with an open
    // cell.
    running->hideSwipe(false);
    snapshot("virtual-io-servers");

    // The capital matches the "a" of "io-server-a1" and "io-server-a2". The rest of the name,
    // "io-server-", has no such letter, so servers of other systems stay out.
    search(*screen, "A");
    EXPECT_EQ(sectionTitles(results(*screen)), Texts{"Halden-01"}) << "only the groups with a match";
    EXPECT_EQ(taggedTexts(results(*screen), 0, vko::ZUMRNameTag), (Texts{"io-server-a1", "io-server-a2"}));
    // This server's system could not be named. Its group can still be searched and keeps the
    // unknown system's title.
    search(*screen, "server-c");
    EXPECT_EQ(sectionTitles(results(*screen)), Texts{vko::UnknownSystemName});
    snapshot("virtual-io-servers-search");
}

TEST_F(PartitionLists, TheServerListReadsTheDemoAndItsTimeAsUTC) {
    // The zone is pinned before the screen opens, because the subtitle text is made while the feed
    // is shown.
    list_testing::PinnedZone pinned("en_US", "GMT+02:00");
    auto record = demoVKO();
    completeWithDemoFeeds(record);
    auto screen = open<vko::ZUMRViewController>(vko::ZUMRViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    EXPECT_EQ(sectionTitles(*screen->tableView), Texts{"demo placeholder"});
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 4);
    EXPECT_EQ(vko::headerTitleLabel(*screen)->text(), "Virtual IO Servers");
    // The time in the feed is read as UTC, so 10:15 becomes 12:15 in the pinned zone. The
    // character before "PM" is a narrow no-break space, and an ordinary space would not compare
    // equal.
    EXPECT_EQ(subtitle(*screen), "Mar 5, 2024, 12:15\u202FPM") << "10:15 UTC two hours ahead";
}

TEST_F(PartitionLists, TheServerListKeepsNoFeedInARecordWithoutFetchStateAndFailsToNoContent) {
    peers::LocalAppliance appliance;
    auto record = localVKO(appliance);
    nameSystems(appliance);
    auto screen = open<vko::ZUMRViewController>(vko::ZUMRViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    // The fetch succeeded, yet the record gets no dictionary. The managed-system list differs
    // here: it makes one for the feed it fetched.
    EXPECT_FALSE(record->restData());
    // The failure starts after a successful load, so the pull has to replace rows already on
    // screen with the no-content state and clear the subtitle.
    appliance.setFailingFeed("VirtualIOServer");
    screen->refreshTable(*screen->refreshControl);
    EXPECT_FALSE(screen->refreshControl->isRefreshing());
    ASSERT_TRUE(settled(*screen));
    EXPECT_TRUE(showsNoContent(*screen));
    EXPECT_FALSE(screen->ohCrabLabel->isHidden());
    EXPECT_EQ(subtitle(*screen), "");
    snapshot("virtual-io-servers-no-content");
}

// A big appliance: 2,000 systems, each named by its own quick property.
TEST_F(PartitionLists, TheSystemsOfABigApplianceAreLookedUpSideBySideButNeverMoreThanTheHostTakes) {
    peers::LocalAppliance::Options kept;
    kept.keepAlive = true;
    peers::LocalAppliance appliance(kept);
    appliance.setInventory(2000);
    // The delay keeps lookups open long enough to overlap. With instant answers the peak checked
    // below could stay at one even if they were started side by side.
    appliance.setQuickPropertyDelay(0.002);
    auto record = localVKO(appliance);
    // Settling is switched off because grouping 2,000 systems can outlast the usual wait. The test
    // waits itself, with a limit of 60.
    auto screen = open<vko::ZUMRViewController>(vko::ZUMRViewController::SceneIdentifier, {.vko = record}, false);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(peers::runMainLoopUntil(
        [&] { return subtitle(*screen) != vko::UpdatingSubtitle && showsContent(*screen); }, 60));
    auto& table = *screen->tableView;
    peers::runMainLoopThroughPosted();
    // The checks below read the last title and section 1999, so the full number of sections is
    // required first.
    ASSERT_EQ(table.numberOfSections(), 2000);
    auto titles = sectionTitles(table);
    EXPECT_EQ(titles.front(), "system-1");
    EXPECT_EQ(titles.back(), "system-2000") << "feed order, whatever order the answers came in";
    EXPECT_EQ(taggedTexts(table, 1999, vko::ZUMRNameTag), Texts{"vios-2000"});
    EXPECT_EQ(appliance.requestsTo("uom/ManagedSystem/").size(), 2000u);
    // The two bounds belong together: more than one lookup at a time shows that they overlap, and
    // the session's connection limit caps how many do.
    EXPECT_GT(appliance.peakQuickPropertiesAtOnce(), 1u) << "one lookup after another";
    EXPECT_LE(appliance.peakQuickPropertiesAtOnce(),
              static_cast<size_t>(base::URLSession::maximumConnectionsPerHost()));
}

// Many partitions and servers of one system: its name is asked once, on either list.
TEST_F(PartitionLists, EachSystemsNameIsAskedOnceHoweverManyOfItsElementsTheListHolds) {
    struct Case {
        const char* scene;
        long nameTag;
        const char* lastName;
    };
    // Elements are numbered across the whole inventory: 40 systems with 6 each make 240, so the
    // last row of the last system ends in 240 on both lists.
    const Case cases[] = {{vko::LPListViewController::SceneIdentifier, vko::LPNameTag, "lpar-240"},
                          {vko::ZUMRViewController::SceneIdentifier, vko::ZUMRNameTag, "vios-240"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        // A new appliance for each scene starts its request count at zero, so the second list is
        // also checked against 40 and not 80.
        peers::LocalAppliance appliance;
        appliance.setInventory(40, 6);
        auto record = localVKO(appliance);
        // Opening through the base class lets one loop body serve both lists, since the checks
        // need nothing beyond the shared table.
        auto screen = open<vko::FeedListViewController>(c.scene, {.vko = record});
        ASSERT_TRUE(screen);
        auto& table = *screen->tableView;
        ASSERT_EQ(table.numberOfSections(), 40);
        EXPECT_EQ(sectionTitles(table).back(), "system-40");
        // Index 39 is the fortieth system, and its six rows are numbers 235 to 240.
        EXPECT_EQ(table.numberOfRowsInSection(39), 6);
        EXPECT_EQ(taggedTexts(table, 39, c.nameTag).back(), c.lastName);
        EXPECT_EQ(appliance.requestsTo("uom/ManagedSystem/").size(), 40u);
    }
}

TEST_F(PartitionLists, LeavingAListCutsItsLookupsOffAndSendsNoMore) {
    peers::LocalAppliance appliance;
    // With 2,000 systems there are far more lookups than connections, so many are still waiting
    // when the list is left. Those are the ones that must not be sent.
    appliance.setInventory(2000);
    // Answers are held before the list opens, so lookups stay under way until the helper releases
    // them. Otherwise they could finish before the list is popped, and nothing would be left to
    // cut off.
    appliance.setHoldQuickProperties(true);
    auto record = localVKO(appliance);
    // The count is passed as a function because the helper needs its value after the pop, once the
    // workers are idle. A number taken here would be read before the list even opened.
    expectLeavingCutsLookups(vko::LPListViewController::SceneIdentifier, record, appliance,
                             [&] { return appliance.requestsTo("uom/ManagedSystem/").size(); });
}

}  // namespace
