// The appliance list: its rows and their rules, the refresh of every appliance against local
// appliances and the demo, selection, deletion and the pull.
#include "Platform/Components/SwipeCell/SwipeTableCell.h"
#include "Platform/Components/XML/Element.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Views/VKOs/ApplianceRefresh.h"
#include "Shared/Views/VKOs/VKOOverviewTableViewController.h"
#include "tests/Shared/Views/VKOs/ApplianceListTesting.h"

#include <gtest/gtest.h>

namespace {

using appliance_testing::ApplianceListTest;

// The expected event number is counted in the demo's own XML, so the tests that use it keep
// agreeing with that file when its entries change.
int demoEventCount() { return appliance_testing::demoEntryCount("ServiceableEvent.xml"); }
// Counts the LED states whose text is exactly "true". Texts of "true", "false" and "true" would
// give 2; any other spelling is left out, so the number stands for LEDs that are lit, not for
// systems that have one.
int demoLEDCount() {
    auto states = appliance_testing::demoTexts("ManagedSystem.xml", "PhysicalSystemAttentionLEDState");
    return static_cast<int>(std::count(states.begin(), states.end(), "true"));
}

// Works on a bare cell, with no application launched. The sequence goes from the new cell through
// a repeated start, a repeated stop and a last start, so both switches must bear being called when
// they have nothing to change.
TEST(VKOListCellTest, TheTwoLooksSwitchOnlyTheCountersArrowAndIndicators) {
    auto cell = std::make_shared<vko::VKOListCell>(ui::TableViewCellStyle::Default, "vko");
    // True when all four are hidden at once. Its negation would prove no more than that one of
    // them shows, which is why the checks after stopAnimating spell out their own condition with
    // "or" instead of reusing this lambda.
    auto countersHidden = [&] {
        return cell->statusLabel->isHidden() && cell->attentionLabel->isHidden() && cell->eventsLabel->isHidden() &&
               cell->selectionArrow->isHidden();
    };
    auto spinning = [&] {
        return cell->statusActivityIndicator->isAnimating() && cell->attentionActivityIndicator->isAnimating() &&
               cell->eventsActivityIndicator->isAnimating();
    };
    EXPECT_TRUE(countersHidden() && spinning()) << "a new cell starts loading";
    cell->startAnimating();
    EXPECT_TRUE(countersHidden() && spinning()) << "twice: still loading";
    // The second pass stops a cell that has already stopped. It must neither hide a counter again
    // nor restart an indicator.
    for (int i = 0; i < 2; ++i) {
        cell->stopAnimating();
        EXPECT_FALSE(cell->statusLabel->isHidden() || cell->attentionLabel->isHidden() ||
                     cell->eventsLabel->isHidden() || cell->selectionArrow->isHidden());
        EXPECT_FALSE(cell->statusActivityIndicator->isAnimating() || cell->attentionActivityIndicator->isAnimating() ||
                     cell->eventsActivityIndicator->isAnimating());
    }
    for (const auto& label : {cell->nameLabel, cell->addressLabel, cell->versionLabel}) EXPECT_FALSE(label->isHidden());
    cell->startAnimating();
    for (const auto& label : {cell->nameLabel, cell->addressLabel, cell->versionLabel}) EXPECT_FALSE(label->isHidden());
}

// The application starts with nothing stored, and the records are then made by hand. No appliance
// answers for them, so what a row shows follows from the fields set here and not from a refresh.
TEST_F(ApplianceListTest, EachRowFollowsItsRecordsFetchState) {
    launchAndRefresh();
    auto screen = list();
    ASSERT_TRUE(screen);
    auto events = xml::Element::parseFile(peers::demoResourcesFolder() + "/ServiceableEvent.xml");
    // The two optionals keep "never set" apart from "set to a value that says nothing". A missing
    // version and NoVersionText must both read "N/A", and a missing events feed and one that is
    // not available must both count 0.
    struct Case {
        const char* name;
        bool completed, online;
        long errors, leds;
        std::optional<std::string> version;
        std::optional<vko::Feed> eventsFeed;
        const char* status;
        gfx::Color color;
        const char* ledText;
        const char* eventsText;
        const char* versionText;
        bool arrow;
    };
    // The third row has two errors but is offline, so it reads "Offline" in gray and loses its
    // arrow, while its one LED still counts. Its events read "0" despite the two errors, because
    // that counter follows the ServiceableEvent feed and not the error number. The first row has
    // that feed, and its "3" is the number of entries in the demo file: change the file and this
    // text has to change with it.
    const Case cases[] = {
        {"errors without LEDs", true, true, 3, 0, "V8R8.1.0.2", vko::Feed(events), "Error", vko::errorRed(), "0", "3",
         "V8R8.1.0.2", true},
        {"good", true, true, 0, 4, "V7R7.9.0.0", vko::Feed::notAvailable(), "Good", vko::successGreen(), "4", "0",
         "V7R7.9.0.0", true},
        {"offline beats errors", true, false, 2, 1, std::nullopt, std::nullopt, "Offline", gfx::Color::grayColor(), "1",
         "0", "N/A", false},
        {"no version data", true, true, 0, 0, std::string(vko::NoVersionText), std::nullopt, "Good",
         vko::successGreen(), "0", "0", "N/A", true},
    };
    std::vector<vko::VKOPtr> records;
    for (const auto& c : cases) {
        auto record = vko::managedObjectContext()->insertNewObject<vko::VKO>(vko::VKO::EntityName);
        record->setName(std::string(c.name));
        record->setAddress(std::string("lab.example"));
        record->setVersion(c.version);
        record->setCompletedFetch(c.completed);
        record->setIsOnline(c.online);
        record->setNumMSErrors(c.errors);
        record->setNumMSLEDs(c.leds);
        // Without a feed the record gets no REST data at all, not even an empty map, and the row
        // must still show "0" events.
        if (c.eventsFeed) record->setRestData(vko::RestData{{"ServiceableEvent", *c.eventsFeed}});
        records.push_back(record);
    }
    vko::RESTHandler::sharedInstance()->setVkoList(records);
    screen->tableView->reloadData();
    host->advance(0.1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = rowNamed(c.name);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->statusLabel->text(), c.status);
        EXPECT_EQ(cell->statusLabel->textColor(), c.color);
        EXPECT_EQ(cell->attentionLabel->text(), c.ledText);
        EXPECT_EQ(cell->eventsLabel->text(), c.eventsText);
        EXPECT_EQ(cell->versionLabel->text(), c.versionText);
        EXPECT_EQ(cell->addressLabel->text(), "lab.example");
        EXPECT_EQ(!cell->selectionArrow->isHidden(), c.arrow);
        // Compares two truth values: the selection style is None exactly when the record is
        // offline. An online row with a selection style of None fails here just as an offline one
        // with another style does.
        EXPECT_EQ(cell->selectionStyle() == ui::TableViewCellSelectionStyle::None, !c.online);
        EXPECT_FALSE(cell->statusActivityIndicator->isAnimating());
        ASSERT_EQ(cell->rightButtons().size(), 2u);
        EXPECT_EQ(cell->rightButtons()[0]->titleForState(ui::ControlStateNormal), "Delete");
        EXPECT_EQ(cell->rightButtons()[1]->titleForState(ui::ControlStateNormal), "Edit");
        EXPECT_EQ(cell->rightSwipeSettings().transition, swipe::Transition::Static);
        EXPECT_EQ(screen->tableView->rectForRowAtIndexPath(*screen->tableView->indexPathForCell(*cell)).height(), 92);
    }
    // A record still fetching spins and cannot be opened.
    records[1]->setCompletedFetch(false);
    screen->tableView->reloadData();
    auto fetching = rowNamed("good");
    ASSERT_TRUE(fetching);
    EXPECT_TRUE(fetching->statusLabel->isHidden());
    EXPECT_TRUE(fetching->statusActivityIndicator->isAnimating());
    // Row 1 is the "good" record, which is online and was opened to selection a moment ago, so the
    // unfinished fetch is the one thing that can hold it back. The call goes straight to the
    // controller, and the navigation stack must still hold the list alone.
    screen->didSelectRowAtIndexPath(*screen->tableView, {0, 1});
    host->advance(1);
    EXPECT_EQ(listNavigation()->viewControllers().size(), 1u);
    // The handler is shared, so the hand-made records are taken out of its list before the test
    // ends.
    vko::RESTHandler::sharedInstance()->setVkoList({});
}

// Four entries are refreshed in one go, and each stands for a different outcome. They are stored
// in the order of the rows below, which the selection by index near the end relies on.
TEST_F(ApplianceListTest, TheRefreshReadsEveryApplianceAtOnceGoodErrorOfflineAndAFailedConsoleFeed) {
    peers::LocalAppliance good, noConsole, refusing;
    // The stock ManagedSystem feed makes an appliance read "Error", as the demo's row shows. This
    // body has all systems operating, which is what turns the first row "Good"; its LED count
    // stays that of the demo.
    good.setFeedBody("ManagedSystem", appliance_testing::allOperatingManagedSystems());
    noConsole.setFailingFeed("ManagementConsole");
    noConsole.setFailingFeed("ServiceableEvent");
    storeVKO(good, "Good VKO");
    storeVKO("Demo VKO", vko::DemoVKOAddress, true);
    storeVKO(noConsole, "Quiet VKO");
    storeVKO("Refused VKO", refusing.address(), false, "operator", std::string("wrong"));
    launchAndRefresh();

    struct Row {
        const char* name;
        const char* status;
        int leds;
        int events;
        const char* version;
    };
    // The quiet appliance shows that feeds fail one by one: without ManagementConsole it has no
    // version, without ServiceableEvent it counts 0 events, yet its LEDs still come from
    // ManagedSystem. The refused one has a wrong password, gets no feed and reads "Offline" with
    // zeros.
    const Row rows[] = {{"Good VKO", "Good", demoLEDCount(), demoEventCount(), "V7R7.9.0.0"},
                        {"Demo VKO", "Error", demoLEDCount(), demoEventCount(), "V7R7.9.0.0"},
                        {"Quiet VKO", "Error", demoLEDCount(), 0, "N/A"},
                        {"Refused VKO", "Offline", 0, 0, "N/A"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto cell = rowNamed(row.name);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->statusLabel->text(), row.status);
        EXPECT_EQ(cell->attentionLabel->text(), std::to_string(row.leds));
        EXPECT_EQ(cell->eventsLabel->text(), std::to_string(row.events));
        EXPECT_EQ(cell->versionLabel->text(), row.version);
    }
    // Three of the four entries get past the logon, and each is expected to reach the version
    // step, even the one whose console feed failed. The check is a lower bound, so further lines
    // of the same text do no harm.
    EXPECT_TRUE(std::count(sdk->lines.begin(), sdk->lines.end(), "VKOListViewController: Parsing version") >= 3);
    bool loggedFailure = std::any_of(sdk->lines.begin(), sdk->lines.end(), [](const std::string& line) {
        return line.starts_with("Error: ") && line.ends_with(" - > dataRefresh");
    });
    EXPECT_TRUE(loggedFailure);
    EXPECT_EQ(namesOnDisk().size(), 4u);

    // The reachable ones open their menu with their record; the offline one does nothing.
    auto screen = list();
    // Row 3 is the refused appliance, the last one stored. The stack has to be checked here,
    // before the tap below pushes a menu onto it.
    screen->didSelectRowAtIndexPath(*screen->tableView, {0, 3});
    host->advance(1);
    EXPECT_EQ(listNavigation()->viewControllers().size(), 1u) << "offline";
    ASSERT_TRUE(host->tap(rowNamed("Quiet VKO")));
    host->advance(1);
    auto menu = std::dynamic_pointer_cast<vko::VKOOverviewTableViewController>(listNavigation()->topViewController());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->vko->name(), "Quiet VKO");
    EXPECT_EQ(menu->title(), "Quiet VKO");
    EXPECT_FALSE(screen->tableView->indexPathForSelectedRow());
}

// Answering the logon is not enough to be good: an appliance none of whose feeds came (each one
// a 500, or a maintenance page in place of every feed) reads "Error".
TEST_F(ApplianceListTest, AnApplianceWhoseEveryFeedFailedReadsError) {
    peers::LocalAppliance failing, maintenance;
    // Walks the application's own list of feeds, so a feed added there is made to fail here too.
    // The maintenance page is no well-formed XML, since its br is never closed; it stands for an
    // answer that arrives but cannot be read as a feed.
    for (const auto& kind : vko::FeedTypes) {
        failing.setFailingFeed(kind.type);
        maintenance.setFeedBody(kind.type, "<html><body><p>Back soon<br></body></html>", "text/html");
    }
    storeVKO(failing, "Failing VKO");
    storeVKO(maintenance, "Maintenance VKO");
    launchAndRefresh();
    for (const char* name : {"Failing VKO", "Maintenance VKO"}) {
        SCOPED_TRACE(name);
        auto cell = rowNamed(name);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->statusLabel->text(), "Error");
        EXPECT_EQ(cell->statusLabel->textColor(), vko::errorRed());
        EXPECT_EQ(cell->eventsLabel->text(), "0");
        EXPECT_EQ(cell->versionLabel->text(), "N/A");
    }
    saveGalleryPicture("vkoList-everyFeedFailed");
}

TEST_F(ApplianceListTest, DeletingRemovesRowStoreAndKeychainItemsButNotThoseOfAnAddressStillInUse) {
    peers::LocalAppliance appliance;
    storeVKO(appliance, "First");
    // An older store may hold two records of one address.
    storeVKO(appliance, "Twin");
    storeVKO("Lab", "10.9.9.9", false, "operator", std::string("lab-pw"));
    // Stored by hand, so that the deletion has a token to remove as well as a password.
    vko::saveTokenForAddress("lab-token", "10.9.9.9");
    launchAndRefresh();
    auto screen = list();
    // Deletes through the row's own button: index 0 on the right side is "Delete", index 1 would
    // be "Edit". A failed ASSERT inside the lambda leaves the lambda and not the test, so the
    // checks after a call still run.
    auto deleteRow = [&](const std::string& name) {
        auto cell = rowNamed(name);
        ASSERT_TRUE(cell) << name;
        cell->showSwipe(swipe::Side::Right, false);
        cell->tapButton(swipe::Side::Right, 0);
        host->advance(1);
        EXPECT_FALSE(cell->isOpen()) << "the answer YES closes the buttons";
    };
    deleteRow("Lab");
    EXPECT_EQ(password("10.9.9.9"), "(none)");
    EXPECT_FALSE(vko::savedTokenForAddress("10.9.9.9"));
    // "First" and "Twin" share one address and with it one keychain password. Deleting the first
    // must leave that password, and deleting the twin below, the last user of the address, must
    // remove it.
    deleteRow("First");
    EXPECT_EQ(password(appliance.address()), peers::LocalAppliance::Options().password) << "the twin still uses it";
    EXPECT_EQ(listedNames(), std::vector<std::string>({"Twin"}));
    EXPECT_EQ(namesOnDisk(), std::vector<std::string>({"Twin"}));
    EXPECT_FALSE(screen->tableView->isHidden());
    deleteRow("Twin");
    EXPECT_EQ(password(appliance.address()), "(none)");
    EXPECT_TRUE(screen->tableView->isHidden()) << "the last one went";
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 0);
}

TEST_F(ApplianceListTest, ThePullSpinsEveryRowAgainAndEndsTheControlAtOnce) {
    peers::LocalAppliance slow;
    storeVKO(slow, "Slow VKO");
    storeVKO("Demo VKO", vko::DemoVKOAddress, true);
    launchAndRefresh();
    auto screen = list();
    ASSERT_TRUE(rowNamed("Slow VKO"));
    EXPECT_EQ(rowNamed("Slow VKO")->statusLabel->text(), "Error");

    // Revoking the tokens makes the pull log on again, and the slow logon then holds it there.
    // Both are set before refresh(), so the first row is sure to be still loading while the demo
    // finishes.
    slow.setSlowLogon(true);
    slow.revokeTokens();
    // The control is started by hand, as a pull would do, so that its being stopped after
    // refresh() means something. The checks that follow run before the main loop does, which shows
    // that the control ends, the feeds go and the row spins within the call itself.
    screen->refreshControl->beginRefreshing();
    screen->refresh();
    EXPECT_FALSE(screen->refreshControl->isRefreshing());
    auto records = vko::RESTHandler::sharedInstance()->vkoList();
    EXPECT_FALSE(records[0]->restData()) << "the pull drops the feeds";
    EXPECT_TRUE(rowNamed("Slow VKO")->statusActivityIndicator->isAnimating());
    ASSERT_TRUE(slow.waitForHeld(1));
    // The demo's record completes while the first appliance still holds its logon, so one slow
    // chain does not keep the other rows waiting.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return records[1]->completedFetch(); }));
    host->advance(0.1);
    EXPECT_TRUE(rowNamed("Slow VKO")->statusActivityIndicator->isAnimating()) << "its chain still runs";
    EXPECT_FALSE(rowNamed("Demo VKO")->statusActivityIndicator->isAnimating());
    // Holding is switched off before the held request is let go, so a logon that comes later is
    // not caught again.
    slow.setSlowLogon(false);
    slow.releaseHeld();
    ASSERT_TRUE(peers::runMainLoopUntil([] { return allFetched(); }, 20));
    host->advance(0.1);
    EXPECT_FALSE(rowNamed("Slow VKO")->statusActivityIndicator->isAnimating());
}

TEST_F(ApplianceListTest, AnEmptyListHidesTheTableAndStartsNoChain) {
    launchAndRefresh();
    EXPECT_TRUE(list()->tableView->isHidden());
    // The refresh itself must have run, as its log line shows. Without this check the absence of
    // "firstOpen" lines below would also pass if nothing had been started at all.
    EXPECT_TRUE(std::find(sdk->lines.begin(), sdk->lines.end(), "VKOListViewController: Refreshing data from REST") !=
                sdk->lines.end());
    EXPECT_TRUE(std::none_of(sdk->lines.begin(), sdk->lines.end(),
                             [](const std::string& line) { return line.find("firstOpen") != std::string::npos; }));
}

}  // namespace
