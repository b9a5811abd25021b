// The serviceable events with their detail, and the resource groups with their members' states.
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Views/Lists/FeedEntries.h"
#include "Shared/Views/ResourceGroups/RGListViewController.h"
#include "Shared/Views/ServiceableEvents/SEDetailViewController.h"
#include "Shared/Views/ServiceableEvents/SEListViewController.h"
#include "tests/Shared/Views/Lists/ListTesting.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using list_testing::ListTest;
using list_testing::PinnedZone;
using Texts = std::vector<std::string>;

using EventList = ListTest;
using GroupList = ListTest;

// The whole list and the search results are read through the same label tag, so their titles can
// be compared directly with the same expected texts.
Texts eventTitles(ui::TableView& table) { return list_testing::taggedTexts(table, 0, vko::SETitleTag); }

TEST_F(EventList, TheDemoListsItsEventsAndTheSearchRunsOverTheWholeTitle) {
    auto record = demoVKO();
    // The scene is opened by identifier with the record as its input, so the list has its
    // appliance before it builds any rows.
    auto screen = open<vko::SEListViewController>(vko::SEListViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    EXPECT_TRUE(loggedLine("SEListViewController instantiation"));
    EXPECT_TRUE(loggedLine("SEListViewController: Creating SE list"));
    EXPECT_TRUE(showsContent(*screen));
    EXPECT_EQ(screen->tableView->separatorInset(), gfx::EdgeInsets(0, 15, 0, 17));
    EXPECT_EQ(eventTitles(*screen->tableView),
              (Texts{"Approved (#1201)", "Pending Approval (#1202)", "Approved (#1288)"}));
    EXPECT_EQ(list_testing::taggedTexts(*screen->tableView, 0, vko::SETimeTag),
              (Texts{"1709630400", "1709500000", "1709620000"}))
        << "the time as the feed gives it";
    EXPECT_TRUE(record->restDataEntry("ServiceableEvent")) << "the fetched feed is kept";
    snapshot("serviceable-events");

    // Each text is looked for in the joined title. "(#120" spans the bracket and the number, and
    // keeps 1201 and 1202 but not 1288. "approval" finds only "Pending Approval", because
    // "Approved" does not contain it, and the lower-case "pending" shows that case is ignored.
    // "#9" matches nothing and must give an empty table rather than the whole list.
    struct Case {
        std::string text;
        Texts titles;
    } cases[] = {
        {"(#12", {"Approved (#1201)", "Pending Approval (#1202)", "Approved (#1288)"}},
        {"(#120", {"Approved (#1201)", "Pending Approval (#1202)"}},
        {"pending", {"Pending Approval (#1202)"}},
        {"approval", {"Pending Approval (#1202)"}},
        {"#9", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases run on one screen without closing the search between them, so each text must
        // replace the result of the one before, also when it matches more rows than that one did.
        search(*screen, c.text);
        EXPECT_EQ(eventTitles(results(*screen)), c.titles);
    }
    // A tap on a result opens that event, not the one at the same place of the whole list.
    search(*screen, "pending");
    snapshot("serviceable-events-search");
    // The only result, 1202, is row 0 here but row 1 of the whole list. Using the tapped row as an
    // index into the whole list would open 1201, which the check of problemNumber below would
    // catch.
    ASSERT_TRUE(host->tap(results(*screen).cellForRowAtIndexPath({0, 0})));
    host->advance(1);
    auto detail = std::dynamic_pointer_cast<vko::SEDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(vko::textAt(detail->rootXML, "problemNumber"), "1202");
    EXPECT_EQ(detail->title(), "Event Details");
    EXPECT_TRUE(loggedLine("SEDetailViewController instantiation"));
}

// The first load succeeds, so the later empty screen can come only from the failed refresh. The
// test then lets the feed answer again and recovers through the bar button instead of the pull.
TEST_F(EventList, ThePullKeepsItsSpinnerUntilTheFetchEndsAndAFailureShowsNoContent) {
    peers::LocalAppliance appliance;
    auto record = localVKO(appliance);
    auto screen = open<vko::SEListViewController>(vko::SEListViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    EXPECT_EQ(eventTitles(*screen->tableView).size(), 3u);
    EXPECT_EQ(appliance.requestsTo("sem/ServiceableEvent").size(), 1u) << "the events come with the schema sem";

    appliance.setFailingFeed("ServiceableEvent");
    // Calling refreshTable directly bypasses the gesture that would start the spinner, so the
    // spinner is started by hand first.
    screen->refreshControl->beginRefreshing();
    screen->refreshTable(*screen->refreshControl);
    // This has to be read before settled() runs the main loop, since by the time the fetch has
    // ended the spinner is expected to have stopped.
    EXPECT_TRUE(screen->refreshControl->isRefreshing()) << "still turning while the fetch runs";
    ASSERT_TRUE(settled(*screen));
    EXPECT_FALSE(screen->refreshControl->isRefreshing());
    EXPECT_TRUE(showsNoContent(*screen));
    EXPECT_TRUE(loggedStatusFailure(500, "refreshTable:")) << ::testing::PrintToString(logged());
    snapshot("serviceable-events-no-content");

    appliance.setFailingFeed("ServiceableEvent", false);
    // The bar button takes the second way to a refresh, and one tap must bring back the three
    // events after the failure.
    ASSERT_TRUE(host->tap(screen->navigationItem()->rightBarButtonItem()->view()));
    ASSERT_TRUE(settled(*screen));
    EXPECT_TRUE(showsContent(*screen));
    EXPECT_EQ(eventTitles(*screen->tableView).size(), 3u);
}

TEST_F(EventList, CellsOfAnApplianceWithoutAUsableFeedStayEmptyUnderNA) {
    // The list is loaded normally first and the record's feed is replaced afterwards. SEList then
    // still holds three events while the record says there is no feed, which is the mismatch the
    // cell code has to cope with.
    auto record = tokenlessVKO();
    completeWithDemoFeeds(record);
    auto screen = open<vko::SEListViewController>(vko::SEListViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    // Row 0 must exist in the screen's own list, or the cell request below would test an index out
    // of range instead of a missing feed.
    ASSERT_EQ(screen->SEList.size(), 3u);
    record->setRestDataEntry("ServiceableEvent", vko::Feed::notAvailable());
    // The cell is requested from the screen's data source, not from the table, so it is built anew
    // after the feed was replaced and is not one the table already shows.
    auto cell = screen->cellForRowAtIndexPath(*screen->tableView, {0, 0});
    EXPECT_EQ(std::static_pointer_cast<ui::Label>(cell->viewWithTag(vko::SETitleTag))->text().value_or(""), "");
    EXPECT_EQ(subtitle(*screen), "N/A");
}

TEST_F(EventList, TheDetailHasTheMainSectionAndOneSectionPerUnit) {
    // The zone is pinned before any time is formatted, because the expected texts below are two
    // hours ahead of UTC and would change with the machine's own zone.
    PinnedZone pinned("en_US", "GMT+02:00");
    auto record = demoVKO();
    auto events = vko::contentElementsOfFeed(
        vko::RESTHandler::sharedInstance()->getDemoDataForContentType("ServiceableEvent"), "ServiceableEvent");
    ASSERT_EQ(events.size(), 3u);
    auto sections = vko::eventDetailSections(events[0]);
    // One main section plus one for each of the event's two units gives three.
    ASSERT_EQ(sections.size(), 3u) << "two units";
    // Each row is one string, the label and the value joined by "~". The order of the rows is
    // fixed, so the checks below address them by index.
    ASSERT_EQ(sections[0].size(), 21u);
    EXPECT_EQ(sections[0][0], "Problem Number~1201");
    EXPECT_EQ(sections[0][9], "First Reported Time~03:00 05/03") << "1709600400 is 01:00 UTC";
    // 1709630400, the time the list shows for this event, is 09:20 UTC and so 11:20 in the pinned
    // zone. The date is written day first: 05/03 is 5 March.
    EXPECT_EQ(sections[0][10], "Last Reported Time~11:20 05/03");
    EXPECT_EQ(sections[0][13], "Reporting MTMS~2700-K1");
    EXPECT_EQ(sections[0][14], "Failing MTMS~4120-A10");
    EXPECT_EQ(sections[0][20], "Mgmt Console MTMS~2700-K1");
    EXPECT_EQ(sections[1],
              (Texts{"Part Number~PN-40117", "Class~Hardware", "Description~Processor card", "Location Code~R1-S2-C9",
                     "Previously Replaced~false", "Replaced Timestamp~0", "Replacement Group~1"}));
    EXPECT_EQ(sections[2][0], "Part Number~PN-40562");

    // The 12-hour clock without a.m./p.m., a missing time as 1970, a missing value as (null).
    struct Time {
        // 1709644800 is 13:20 UTC, 15:20 in the pinned zone, and comes out as 03:20 just like a
        // time in the early morning. A missing value and one that is no number both count as
        // second 0, which is 02:00 on 1 January 1970 two hours ahead of UTC.
        std::optional<std::string> seconds;
        std::string shown;
    } times[] = {{"1709644800", "03:20 05/03"}, {std::nullopt, "02:00 01/01"}, {"soon", "02:00 01/01"}};
    for (const auto& t : times) EXPECT_EQ(vko::eventTimeText(t.seconds), t.shown) << t.seconds.value_or("(none)");
    // This event has no units and a single field, whose value itself contains the separator. It
    // serves both the missing-value checks here and the splitting of the row on screen further
    // down.
    auto bare = xml::Element::parse("<ServiceableEvent><problemNumber>7~8</problemNumber></ServiceableEvent>");
    auto bareSections = vko::eventDetailSections(bare);
    // Without units only the main section is left. Its rows are still all made, so the indexes
    // keep their meaning and absent fields show their fallback text.
    ASSERT_EQ(bareSections.size(), 1u);
    EXPECT_EQ(bareSections[0][1], "Call Home Intended~(null)");
    EXPECT_EQ(bareSections[0][11], "Data Event Time~02:00 01/01");

    // On screen: section titles, and a value with "~" shows its text before that "~".
    auto board = ui::Storyboard::storyboardWithName(vko::MainStoryboardName);
    auto detail = std::static_pointer_cast<vko::SEDetailViewController>(
        board->instantiateViewControllerWithIdentifier(vko::SEDetailViewController::SceneIdentifier));
    // The inputs are handed over before the screen becomes the window's root, so the event is
    // there when its table is first filled.
    detail->receiveSceneInputs({.rootXML = bare});
    navigation = ui::NavigationController::make(detail);
    window->setRootViewController(navigation);
    host->advance(0.5);
    auto& table = *detail->tableView;
    EXPECT_EQ(table.numberOfSections(), 1);
    // The row's string is "Problem Number~7~8". The part before the first "~" becomes the label,
    // the next part the value, and the final "8" is dropped.
    auto cell = detail->cellForRowAtIndexPath(table, {0, 0});
    EXPECT_EQ(cell->textLabel()->text(), "Problem Number");
    EXPECT_EQ(cell->detailTextLabel()->text(), "7");
    EXPECT_EQ(detail->titleForHeaderInSection(table, 0), "Main Information");
    // The titles are asked for by index although this table has just one section. Index 1 gets the
    // heading and index 2 an empty one, so with several units the heading stands once, above the
    // first of them.
    EXPECT_EQ(detail->titleForHeaderInSection(table, 1), "Associated FRUs");
    EXPECT_EQ(detail->titleForHeaderInSection(table, 2), "");

    auto full = std::static_pointer_cast<vko::SEDetailViewController>(
        board->instantiateViewControllerWithIdentifier(vko::SEDetailViewController::SceneIdentifier));
    // A second screen of the same scene gets the event with two units, so the section count on
    // screen can be compared with that of eventDetailSections.
    full->receiveSceneInputs({.rootXML = events[0]});
    navigation = ui::NavigationController::make(full);
    window->setRootViewController(navigation);
    host->advance(0.5);
    EXPECT_EQ(full->tableView->numberOfSections(), 3);
    snapshot("serviceable-event-detail");
}

// ---------------------------------------------------------------------------------------------
// Resource groups

std::vector<vko::StateCounts> countsShown(vko::RGListViewController& screen, Texts* resources = nullptr) {
    // Collects the four state counts of the group rows by reading the labels back as numbers. Call
    // it only after countsAnswered is true: a label still showing "-" makes std::stol throw.
    std::vector<vko::StateCounts> counts;
    for (long row = 0; row < screen.tableView->numberOfRowsInSection(0); ++row) {
        auto cell = std::dynamic_pointer_cast<vko::RGListCell>(screen.tableView->cellForRowAtIndexPath({0, row}));
        // Rows for which the table has no cell are skipped without leaving a gap, so an index in
        // the result equals the row number only as long as no earlier row was skipped.
        if (!cell) continue;
        // A label without text reads as -1, a value no real count has, so it shows up as a
        // mismatch instead of passing for zero.
        auto number = [](const std::shared_ptr<ui::Label>& label) { return std::stol(label->text().value_or("-1")); };
        counts.push_back({number(cell->goodCountLabel), number(cell->offCountLabel), number(cell->alertCountLabel),
                          number(cell->errorCountLabel)});
        // Filled in the same pass as the counts, so the same index in both vectors belongs to the
        // same group.
        if (resources) resources->push_back(cell->resourceCountLabel->text().value_or(""));
    }
    return counts;
}

// Requests below "uom/" include the fetch of the group feed itself. Keeping only paths with
// "/quick/" leaves the lookups of single members' states.
std::vector<peers::RecordedRequest> quickRequests(const peers::LocalAppliance& appliance) {
    auto requests = appliance.requestsTo("uom/");
    std::erase_if(requests,
                  [](const peers::RecordedRequest& r) { return r.path.find("/quick/") == std::string::npos; });
    return requests;
}

// The wait condition for the lookups: "-" stands in the good count until a group's states are in.
// Only visible cells are checked, and a table without any gives false, so a wait cannot end before
// the first rows appear.
bool countsAnswered(vko::RGListViewController& screen) {
    for (const auto& cell : screen.tableView->visibleCells()) {
        if (std::static_pointer_cast<vko::RGListCell>(cell)->goodCountLabel->text() == "-") return false;
    }
    return !screen.tableView->visibleCells().empty();
}

TEST_F(GroupList, TheCountsAreThoseOfTheMembersStatesTheApplianceAnswers) {
    PinnedZone pinned("en_US", "GMT+02:00");
    peers::LocalAppliance appliance;
    auto record = localVKO(appliance);
    // The first group's members: six partitions, four servers, five systems.
    const std::string partition = "uom/LogicalPartition/";
    // Partitions and servers are asked for PartitionState, systems for State, so the property name
    // set below has to fit the member's kind.
    const std::string server = "uom/VirtualIOServer/";
    const std::string system = "uom/ManagedSystem/";
    // The answer's body is a quoted string, so the quotes are part of what the appliance sends and
    // are not part of the state that is compared.
    appliance.setQuickProperty(partition + "92b850ad-7eb7-4f82-a3f6-5da874007cb4/quick/PartitionState", 200,
                               "\"running\"");
    appliance.setQuickProperty(partition + "67164890-d49d-4ac1-a5b8-063831360a40/quick/PartitionState", 200,
                               "\"not activated\"");
    appliance.setQuickProperty(partition + "c24f6aa8-3bf3-4a14-bc2f-7ad016edc5d4/quick/PartitionState", 200,
                               "\"error\"");
    // The capital R makes this an unknown state. It is counted nowhere, and treating it like
    // "running" would raise the good count from 3 to 4.
    appliance.setQuickProperty(partition + "852a5fba-444a-4f42-b37f-5722051e2670/quick/PartitionState", 200,
                               "\"Running\"");
    // The body names a valid state but the status is 500, so it must not count. Reading the body
    // regardless would give 3 errors instead of 2.
    appliance.setQuickProperty(partition + "e941aa79-e6ed-4f80-b96d-3bc4685ca8af/quick/PartitionState", 500,
                               "\"error\"");
    // (the sixth partition answers 404)
    appliance.setQuickProperty(server + "d0718c1a-fdd9-478d-98df-f3934223aa56/quick/PartitionState", 200,
                               "\"running\"");
    appliance.setQuickProperty(server + "d45c39a3-9ec3-43c1-a2e9-17d310269470/quick/PartitionState", 200, "\"alert\"");
    appliance.setQuickProperty(system + "6018366c-f658-47a7-9ed3-4fe53a096533/quick/State", 200, "\"operating\"");
    appliance.setQuickProperty(system + "0b3510b0-b46e-41da-b170-17a6205738d1/quick/State", 200, "\"error\"");
    appliance.setQuickProperty(system + "cfaf0010-3f58-4ad4-a308-24d215ceb3a1/quick/State", 200, "\"not available\"");
    // A system's PartitionState is not its state.
    appliance.setQuickProperty(system + "6694f229-359b-4548-81a0-d5b3ffc6e35c/quick/PartitionState", 200,
                               "\"running\"");

    auto screen = open<vko::RGListViewController>(vko::RGListViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    EXPECT_TRUE(loggedLine("RGListViewController instantiation"));
    EXPECT_EQ(vko::headerTitleLabel(*screen)->text(), "Resource Groups");
    EXPECT_EQ(subtitle(*screen), "Mar 5, 2024, 12:15\u202FPM");
    EXPECT_FALSE(screen->searchBar) << "no search";
    // The lookups answer after the list is shown, so the numbers can be read only once the main
    // loop has delivered them.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return countsAnswered(*screen); }));
    Texts resources;
    auto counts = countsShown(*screen, &resources);
    ASSERT_FALSE(counts.empty());
    // Good is one partition, one server and one system; off is one partition and one system; alert
    // is one server; error is one partition and one system. That makes 8 of the 15 members. The
    // other 7 have no usable answer and appear in the resource total only.
    EXPECT_EQ(counts[0], (vko::StateCounts{3, 2, 1, 2}));
    EXPECT_EQ(resources[0], "15 Resources");
    auto first = std::static_pointer_cast<vko::RGListCell>(screen->tableView->cellForRowAtIndexPath({0, 0}));
    EXPECT_EQ(first->groupNameLabel->text(), "Production");
    // The pictures are compared by their PNG data, so the check does not depend on both sides
    // holding the same image object.
    EXPECT_EQ(first->groupTag->image()->pngData(), vko::bundleImageNamed("rg_cyan")->pngData());
    EXPECT_EQ(screen->tableView->rectForRowAtIndexPath({0, 0}).size.height, 75);
    snapshot("resource-groups");

    // Each member is asked once for the whole list, also one that belongs to several groups; a
    // reload or a row drawn again asks nothing more.
    auto askedOnce = [&] {
        // Counts the recorded lookups by path, expects one for each path, and returns the number
        // of different paths so that a later call can show that none was added.
        std::map<std::string, size_t> asked;
        for (const auto& request : quickRequests(appliance)) ++asked[request.path];
        for (const auto& [path, times] : asked) EXPECT_EQ(times, 1u) << path;
        return asked.size();
    };
    const size_t members = askedOnce();
    size_t memberships = 0;
    // Adds up the members group by group, so a member of two groups counts twice. The sum must
    // exceed the number of paths asked, otherwise no member would be shared and the once-only
    // check would prove little.
    for (const auto& group : screen->groups) memberships += vko::RGListViewController::memberStateLinks(group).size();
    EXPECT_LT(members, memberships) << "the fixture's groups share members";
    screen->tableView->reloadData();
    // Rows are 75 points high, so an offset of 200 moves the first two out of view, and going back
    // to 0 brings them in again.
    for (double offset : {200.0, 0.0}) {
        screen->tableView->setContentOffset({0, offset});
        host->advance(1);
    }
    // Work already posted to the main loop is run first, so that a lookup started by the reload or
    // the scrolling would be on record before the count is compared.
    peers::runMainLoopThroughPosted();
    EXPECT_EQ(askedOnce(), members);
    EXPECT_EQ(countsShown(*screen)[0], (vko::StateCounts{3, 2, 1, 2}));
}

TEST_F(GroupList, LeavingTheListCutsItsLookupsOffAndSendsNoMore) {
    peers::LocalAppliance appliance;
    // Every member answers, once let go.
    auto groups = xml::Element::parseFile(peers::demoResourcesFolder() + "/Group.xml");
    const std::string api = "https://127.0.0.1:12443/rest/api/";
    for (const auto& group : vko::contentElementsOfFeed(groups, "Group")) {
        // The links are absolute while setQuickProperty takes a path below the API root. The
        // prefix is cut off by its length alone, so the links in the file must begin with exactly
        // this root.
        for (const auto& link : vko::RGListViewController::memberStateLinks(group))
            appliance.setQuickProperty(link.substr(api.size()), 200, "\"running\"");
    }
    // Holding has to be switched on before the screen opens, so that lookups are still waiting for
    // their answers when the list is left.
    appliance.setHoldQuickProperties(true);
    auto record = localVKO(appliance);
    // The lambda counts the requests anew at each call, which lets the helper compare the number
    // of lookups at different moments.
    expectLeavingCutsLookups(vko::RGListViewController::SceneIdentifier, record, appliance,
                             [&] { return quickRequests(appliance).size(); });
}

TEST_F(GroupList, TheDemoCountsNothingAndAFailedGroupFeedShowsNoContentUntilAPullFetchesIt) {
    auto demo = demoVKO();
    completeWithDemoFeeds(demo);
    auto screen = open<vko::RGListViewController>(vko::RGListViewController::SceneIdentifier, {.vko = demo});
    ASSERT_TRUE(screen);
    // The demo's cells also begin with "-", so even the zeros have to be waited for.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return countsAnswered(*screen); }));
    for (const auto& counts : countsShown(*screen)) EXPECT_EQ(counts, (vko::StateCounts{0, 0, 0, 0}));

    peers::LocalAppliance appliance;
    auto record = localVKO(appliance);
    // The feed kinds named in the second argument end up without usable content, here the groups
    // alone.
    completeWithDemoFeeds(record, {"Group"});
    auto failed = open<vko::RGListViewController>(vko::RGListViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(failed);
    EXPECT_TRUE(showsNoContent(*failed));
    EXPECT_EQ(subtitle(*failed), "");
    // Opening the list with an unusable feed does not fetch it again by itself. The single request
    // counted at the end therefore belongs to the refresh.
    EXPECT_TRUE(appliance.requestsTo("uom/Group").empty());
    snapshot("resource-groups-no-content");
    failed->refreshTable(*failed->refreshControl);
    ASSERT_TRUE(settled(*failed));
    EXPECT_TRUE(showsContent(*failed));
    EXPECT_EQ(appliance.requestsTo("uom/Group").size(), 1u);
    EXPECT_GT(failed->tableView->numberOfRowsInSection(0), 0);
}

// The cell alone, with the built bundle's tag pictures.
class GroupCell : public testing::Test {
protected:
    // The bundle path is set on the class and not on an object, so it would outlast the test. That
    // is why TearDown replaces it again.
    void SetUp() override { base::Bundle::setMainBundlePath(MYVKO_BUNDLE); }
    void TearDown() override { base::Bundle::setMainBundlePath(""); }
};

TEST_F(GroupCell, ResourceCountsColourTagsAndStateCounts) {
    vko::RGListCell cell;
    // Only a count of exactly 1 takes the singular; 0 takes the plural.
    struct Count {
        long count;
        std::string text;
    } cases[] = {{0, "0 Resources"}, {1, "1 Resource"}, {2, "2 Resources"}, {15, "15 Resources"}};
    for (const auto& c : cases) {
        cell.setResourceCount(c.count);
        EXPECT_EQ(cell.resourceCountLabel->text(), c.text);
    }
    // The cell as a reused row: it held a Pink group's tag before each colour.
    struct Tag {
        const char* color;
        std::optional<std::string> image;
    } tags[] = {{"Black", std::nullopt}, {"", std::nullopt}, {"Mauve", std::nullopt}, {"Cyan", "rg_cyan"}};
    for (const auto& t : tags) {
        SCOPED_TRACE(t.color);
        // Pink puts a picture into the tag first. Without it, the colours that have no picture
        // would pass even if setGroupColor left the old one in place.
        cell.setGroupColor("Pink");
        ASSERT_TRUE(cell.groupTag->image());
        cell.setGroupColor(t.color);
        auto shown = cell.groupTag->image();
        // Whether there is a picture is checked first, and the data only when both sides have one,
        // so a wrong nullptr is reported as a failure and never dereferenced.
        EXPECT_EQ(shown != nullptr, t.image.has_value());
        if (shown && t.image) {
            EXPECT_EQ(shown->pngData(), vko::bundleImageNamed(*t.image)->pngData());
        }
    }
    // The order is good, off, alert, error. The four numbers all differ, so a value written to the
    // wrong label would be noticed.
    cell.setStateCounts({4, 0, 12, 1});
    EXPECT_EQ(cell.goodCountLabel->text(), "4");
    EXPECT_EQ(cell.offCountLabel->text(), "0");
    EXPECT_EQ(cell.alertCountLabel->text(), "12");
    EXPECT_EQ(cell.errorCountLabel->text(), "1");
}

}  // namespace
