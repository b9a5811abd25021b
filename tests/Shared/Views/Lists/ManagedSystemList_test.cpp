// The managed-system list: the first fetch (stored feed or its own), the view states, the cells,
// the search, the menu, and the pull and button refreshes, on the demo and on a local appliance.
#include "Platform/Components/ActionSheet/ActionSheetMenu.h"
#include "Platform/UIKit/SearchBar.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Views/Lists/FeedEntries.h"
#include "Shared/Views/LogicalPartitions/LPListViewController.h"
#include "Shared/Views/ManagedSystems/MSListViewController.h"
#include "Shared/Views/VKOs/ApplianceRefresh.h"
#include "tests/Shared/Views/Lists/ListTesting.h"

#include <gtest/gtest.h>

namespace {

using list_testing::ListTest;

using MSList = ListTest;

// Cells come straight from the data source, so rows scrolled out of sight are listed too, and the
// same function serves the main table and the search results table. It reads section 0 alone. A
// cell of another class gives "?", a label without text gives "", which keeps the list as long as
// the table.
std::vector<std::string> names(ui::TableView& table) {
    std::vector<std::string> texts;
    for (long row = 0; row < table.numberOfRowsInSection(0); ++row) {
        auto cell =
            std::dynamic_pointer_cast<vko::MSListCell>(table.dataSource()->cellForRowAtIndexPath(table, {0, row}));
        texts.push_back(cell ? cell->nameLabel->text().value_or("") : "?");
    }
    return texts;
}

// The menu over the key window, if one shows.
std::shared_ptr<actionsheet::ActionSheetMenu> shownMenu(const ui::WindowPtr& window) {
    // The search covers the window's direct subviews and does not descend into them, so a menu is
    // found when it was added to the window itself. The first match wins, and null means that no
    // menu shows.
    for (const auto& view : window->subviews()) {
        if (auto menu = std::dynamic_pointer_cast<actionsheet::ActionSheetMenu>(view)) return menu;
    }
    return nullptr;
}

TEST_F(MSList, ACompletedDemoShowsItsStoredFeedWithStatusPicturesAndColours) {
    // The feeds go into the record, and its fetch is marked as ended, before the scene opens: the
    // screen decides during its first fetch whether a stored feed is there to show.
    auto record = demoVKO();
    completeWithDemoFeeds(record);
    auto screen = open<vko::MSListViewController>(vko::MSListViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    EXPECT_TRUE(loggedLine("MSListViewController instantiation"));
    EXPECT_TRUE(showsContent(*screen));
    EXPECT_EQ(vko::headerTitleLabel(*screen)->text(), "Managed Systems");
    EXPECT_NE(subtitle(*screen), "");
    EXPECT_EQ(screen->navigationItem()->rightBarButtonItem()->systemItem(), ui::BarButtonSystemItem::Search);
    EXPECT_EQ(screen->tableView->contentOffset().y, ui::SearchBar::Height) << "the search bar starts out of sight";
    EXPECT_EQ(screen->navigationItem()->backBarButtonItem()->title(), "");
    EXPECT_EQ(screen->tableView->separatorInset(), gfx::EdgeInsets(0, 10, 0, 15));
    EXPECT_EQ(screen->searchController->searchResultsTableView()->separatorInset(), gfx::EdgeInsets(0, 10, 0, 17));

    auto& table = *screen->tableView;
    ASSERT_EQ(table.numberOfRowsInSection(0), static_cast<long>(screen->MSList.size()));
    // The cells of rows 0 and 1 are read next, so a shorter list has to stop the test here.
    ASSERT_GE(table.numberOfRowsInSection(0), 2);
    // Halden-01 operating without LED, Halden-02 in error with the LED on.
    auto first = std::dynamic_pointer_cast<vko::MSListCell>(table.dataSource()->cellForRowAtIndexPath(table, {0, 0}));
    auto second = std::dynamic_pointer_cast<vko::MSListCell>(table.dataSource()->cellForRowAtIndexPath(table, {0, 1}));
    // The casts give null for a cell of another class, and the label checks below dereference both
    // cells.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->nameLabel->text(), "Halden-01");
    EXPECT_EQ(first->statusLabel->text(), "operating");
    EXPECT_EQ(first->statusLabel->textColor(), vko::successGreen());
    EXPECT_TRUE(first->statusImage->isHidden());
    // The name's left distance depends on the status picture: 20 while the picture is hidden, as
    // here, and 45 for Halden-02, whose picture shows. Cells are reused by the table, so both
    // values matter.
    EXPECT_EQ(first->nameLeftConstraint->constant(), 20);
    EXPECT_EQ(second->nameLabel->text(), "Halden-02");
    EXPECT_EQ(second->statusLabel->textColor(), gfx::Color::grayColor());
    EXPECT_FALSE(second->statusImage->isHidden());
    // The pictures are compared by their PNG data, so the check holds whether or not both sides
    // share one image object.
    EXPECT_EQ(second->statusImage->image()->pngData(), vko::bundleImageNamed("ms_botherror")->pngData());
    EXPECT_EQ(second->nameLeftConstraint->constant(), 45);
    snapshot("managed-systems");
}

TEST_F(MSList, AFeedThatFailedInTheRefreshShowsNoContentWithoutARequestAndTheButtonFetchesAgain) {
    peers::LocalAppliance appliance;
    auto record = localVKO(appliance);
    // One feed is marked "NA" while the others hold demo data. The record still counts as
    // refreshed, so the list has to take the failure as the stored result and not as a reason to
    // fetch.
    completeWithDemoFeeds(record, {"ManagedSystem"});
    // Logging on in localVKO has already talked to the appliance, so the count is taken after it
    // and compared for equality, not with zero.
    size_t before = appliance.requestCount();
    auto screen = open<vko::MSListViewController>(vko::MSListViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    EXPECT_TRUE(showsNoContent(*screen));
    EXPECT_EQ(subtitle(*screen), "");
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 0);
    EXPECT_EQ(appliance.requestCount(), before) << "no request";
    snapshot("managed-systems-no-content");

    // The Refresh button: the loading state, then the appliance's feed, kept in the record.
    auto item = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(host->tap(item->view()));
    // Posted main-loop work runs, but the test does not wait for the fetch: the loading state has
    // to be seen before settled() waits for it to end.
    peers::runMainLoopThroughPosted();
    EXPECT_TRUE(screen->fetchingActivityIndicator->isAnimating());
    EXPECT_TRUE(screen->tableView->isHidden());
    ASSERT_TRUE(settled(*screen));
    EXPECT_TRUE(showsContent(*screen));
    EXPECT_EQ(names(*screen->tableView).front(), "Halden-01");
    // Opening the screen sent nothing, so the one request counted here belongs to the tap.
    EXPECT_EQ(appliance.requestsTo("uom/ManagedSystem").size(), 1u);
    auto stored = record->restDataEntry("ManagedSystem");
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->isNA());
}

// A refresh keeps each feed's figures and none of its trees, whatever the appliance's size; a list
// opened after it fetches the feed it shows, and keeps that one tree.
TEST_F(MSList, ARefreshKeepsOnlyFiguresAndTheListFetchesTheFeedItShows) {
    peers::LocalAppliance appliance;
    auto record = localVKO(appliance);
    // The chain runs here without the appliance list around it, so the test waits for its promise
    // itself and then marks the record's fetch as ended, which makes the list treat the record as
    // refreshed.
    auto chain = vko::startRefreshChain(vko::RESTHandler::sharedInstance(), record);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !chain.isPending(); }, 20));
    ASSERT_TRUE(chain.isFulfilled());
    record->setCompletedFetch(true);
    for (const auto& kind : vko::FeedTypes) {
        SCOPED_TRACE(kind.type);
        auto feed = record->restDataEntry(kind.type);
        ASSERT_TRUE(feed);
        EXPECT_FALSE(feed->isNA());
        EXPECT_FALSE(feed->hasTree());
    }
    // Both figures are read after the loop has shown that no feed holds a tree, so they come from
    // what the refresh kept and not from parsed XML.
    EXPECT_EQ(record->numMSErrors(), 2);
    EXPECT_EQ(vko::versionFromManagementConsole(*record), "V7R7.9.0.0");

    // The refresh asked for this feed as well, so its requests are counted first. Opening the list
    // may then add exactly one.
    const size_t fetched = appliance.requestsTo("uom/ManagedSystem").size();
    auto screen = open<vko::MSListViewController>(vko::MSListViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    EXPECT_TRUE(showsContent(*screen));
    EXPECT_GT(screen->tableView->numberOfRowsInSection(0), 0);
    EXPECT_EQ(appliance.requestsTo("uom/ManagedSystem").size(), fetched + 1);
    EXPECT_TRUE(record->restDataEntry("ManagedSystem")->hasTree());
}

TEST_F(MSList, AFailedOwnFetchLogsAndShowsNoContentAndThePullEndsItsSpinnerAtOnce) {
    peers::LocalAppliance appliance;
    auto record = localVKO(appliance);
    // The failure is set after the logon and before the scene opens, because open() already waits
    // for the first fetch. The record has no stored feeds, so the list has to ask the appliance.
    appliance.setFailingFeed("ManagedSystem");
    auto screen = open<vko::MSListViewController>(vko::MSListViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    EXPECT_TRUE(showsNoContent(*screen));
    // The status and the method name are both matched: the line has to start with the error head
    // holding "Code=500 " and end with " - > fetchNewRESTData".
    EXPECT_TRUE(loggedStatusFailure(500, "fetchNewRESTData")) << ::testing::PrintToString(logged());
    EXPECT_FALSE(record->restData()) << "no dictionary made for a failed feed";

    appliance.setFailingFeed("ManagedSystem", false);
    // The handler is called directly, without a gesture, so the spinner can be checked before the
    // main loop runs again. A drag further down covers the way through the control.
    screen->refreshTable(*screen->refreshControl);
    EXPECT_FALSE(screen->refreshControl->isRefreshing()) << "ended at once, before the fetch";
    ASSERT_TRUE(settled(*screen));
    EXPECT_TRUE(showsContent(*screen));
    EXPECT_FALSE(names(*screen->tableView).empty());
    EXPECT_TRUE(record->restDataEntry("ManagedSystem")) << "a dictionary made for the fetched feed";

    // A pull on the list itself fetches again.
    size_t fetched = appliance.requestsTo("uom/ManagedSystem").size();
    // The finger moves 320 points down, from y 200 to y 520, which is far enough to trigger the
    // refresh control. The count taken before it includes the failed fetch and the first pull,
    // hence the comparison with one more.
    host->drag({160, 200}, {160, 520});
    ASSERT_TRUE(settled(*screen));
    EXPECT_EQ(appliance.requestsTo("uom/ManagedSystem").size(), fetched + 1);
    EXPECT_FALSE(screen->refreshControl->isRefreshing());
    EXPECT_TRUE(showsContent(*screen));
}

TEST_F(MSList, TheSearchMatchesNamesIgnoringCaseAndATapInTheResultsOpensTheMenuOfThatSystem) {
    // The partitions list opened at the end looks up system links. Without a token those lookups
    // end without a request, so the test needs no appliance.
    auto record = tokenlessVKO();
    completeWithDemoFeeds(record);
    auto screen = open<vko::MSListViewController>(vko::MSListViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    // Names as a search meets them.
    auto feed = xml::Element::parse(
        "<feed><entry><content><ManagedSystem><SystemName>ABC-7</SystemName></ManagedSystem></content></entry>"
        "<entry><content><ManagedSystem><SystemName>ab-c</SystemName></ManagedSystem></content></entry>"
        "<entry><content><ManagedSystem><SystemName>xabcx</SystemName></ManagedSystem></content></entry>"
        "<entry><content/></entry></feed>");
    // The entries are replaced after open() has settled, so no fetch under way can overwrite them.
    // The table has to be reloaded afterwards to show them. Four entries go in and three elements
    // come out.
    screen->MSList = vko::contentElementsOfFeed(feed, "ManagedSystem");
    screen->tableView->reloadData();
    EXPECT_EQ(names(*screen->tableView), (std::vector<std::string>{"ABC-7", "ab-c", "xabcx"}))
        << "an entry without content is skipped";

    search(*screen, "abc");
    // The text has to occur unbroken within the name: "abc" is in "ABC-7" and "xabcx", while the
    // hyphen in "ab-c" splits it.
    EXPECT_EQ(names(results(*screen)), (std::vector<std::string>{"ABC-7", "xabcx"}));
    snapshot("managed-systems-search");
    // Row 1 is "xabcx" in the results but "ab-c" in the full list. A tap resolved against the
    // wrong list would therefore show up in the partition name checked below.
    ASSERT_TRUE(host->tap(results(*screen).cellForRowAtIndexPath({0, 1})));
    host->advance(1);
    auto menu = shownMenu(window);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->style(), actionsheet::Style::Dark);
    EXPECT_EQ(menu->title(), "Managed System");
    EXPECT_EQ(menu->itemTitles(), vko::MSListViewController::MenuItems);
    EXPECT_EQ(menu->selectedIndex(), 0);
    EXPECT_FALSE(results(*screen).indexPathForSelectedRow()) << "the row is deselected";
    snapshot("managed-systems-menu");

    // Index 2 is the Logical Partitions item. The menu starts with index 0 selected, so the choice
    // is a real change.
    menu->chooseItem(2);
    host->advance(1);
    auto partitions = std::dynamic_pointer_cast<vko::LPListViewController>(navigation->topViewController());
    ASSERT_TRUE(partitions) << "Logical Partitions opens the partitions of the tapped result";
    EXPECT_EQ(partitions->partitionName, std::optional<std::string>("xabcx"));
    EXPECT_EQ(partitions->vko, record);

    screen->searchController->setActive(false);
    EXPECT_EQ(names(*screen->tableView).size(), 3u) << "clearing the search shows the full list";
}

}  // namespace
