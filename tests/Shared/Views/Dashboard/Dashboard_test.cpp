// The dashboard: its wait for every refresh, its figures and pies against the fixtures' totals,
// failed feeds, state texts, the colour lists and the chart rows' heights.
#include "Shared/Application/UIColor+Tarno.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Shared/Views/Dashboard/DashboardTableViewController.h"
#include "Shared/Views/VKOs/ApplianceRefresh.h"
#include "tests/Shared/Views/VKOs/ApplianceListTesting.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using appliance_testing::demoEntryCount;
using appliance_testing::demoTexts;

// Counts of each text in first-met order, each count times `copies`.
vko::StateTally expectedCounts(const std::vector<std::vector<std::string>>& feeds) {
    // The linear search keeps first-met order, which a sorted map would lose, and the order
    // matters because tallies are compared element by element with a chart's slices. Feeds {"a",
    // "b"} and {"a"} give ("a", 2), ("b", 1).
    vko::StateTally counts;
    for (const auto& texts : feeds) {
        for (const auto& text : texts) {
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == text; });
            if (it == counts.end()) {
                counts.emplace_back(text, 1);
            } else {
                ++it->second;
            }
        }
    }
    return counts;
}

// Reads a pie back into the shape expectedCounts returns, in slice order, so that one EXPECT_EQ
// checks labels, counts and order together.
vko::StateTally chartCounts(const charts::PieChartView& chart) {
    vko::StateTally counts;
    const auto& data = chart.data();
    // A pie that has been given no data yields an empty tally; without this return, dataSets[0]
    // below would index an empty list.
    if (data.dataSets.empty()) return counts;
    for (const auto& entry : data.dataSets[0].entries) {
        // An entry names its label by xIndex. `at` throws when no such label exists, so entries
        // and labels that have drifted apart fail the test instead of reading past the list.
        counts.emplace_back(data.xLabels.at(static_cast<size_t>(entry.xIndex)), static_cast<int>(entry.value));
    }
    return counts;
}

// Fixture for the dashboard tests. showDashboard selects the tab, waitForBuild runs the main loop
// until the pies are up, and only then are the figures worth reading.
class DashboardTest : public appliance_testing::ApplianceListTest {
protected:
    // Brings the dashboard up through the tab bar, as a user would. It returns null if the root is
    // not a tab bar with at least two tabs or if the second tab's first screen is another class.
    std::shared_ptr<vko::DashboardTableViewController> showDashboard() {
        auto tabs = rootAs<ui::TabBarController>();
        if (!tabs || tabs->viewControllers().size() < 2) return nullptr;
        tabs->setSelectedIndex(1);
        host->advance(0.1);
        // The static cast takes it as given that the second tab holds a navigation controller;
        // only the dashboard itself is checked, by the dynamic cast below.
        auto nav = std::static_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1]);
        return std::dynamic_pointer_cast<vko::DashboardTableViewController>(nav->viewControllers()[0]);
    }
    // Both conditions are needed: with an empty list the waiting ends too, yet the pies stay
    // hidden. The dashboard is dereferenced at once, so it must not be null.
    bool waitForBuild(const std::shared_ptr<vko::DashboardTableViewController>& dashboard) {
        return peers::runMainLoopUntil(
            [&] { return !dashboard->isWaiting() && !dashboard->manSysPieChart->isHidden(); });
    }
    // True only when all nine labels and both pies are hidden. A false result therefore says that
    // at least one of them is visible, not that all are.
    static bool contentHidden(const vko::DashboardTableViewController& d) {
        for (const auto& label :
             {d.vkoOnlineStatus, d.vkoOnlineCount, d.attentionLEDStatus, d.attentionLEDCount, d.totalEventsStatus,
              d.totalEventsCount, d.VKOOverviewLabel, d.managedSystemLabel, d.lparLabel}) {
            if (!label->isHidden()) return false;
        }
        return d.manSysPieChart->isHidden() && d.lparPieChart->isHidden();
    }
    // Matches whole lines only; a line that merely contains the text does not count.
    bool logged(const std::string& line) const { return std::count(sdk->lines.begin(), sdk->lines.end(), line) > 0; }
};

TEST_F(DashboardTest, ItWaitsForEveryRefreshThenShowsTheFixturesTotals) {
    peers::LocalAppliance slow, refusing;
    // The storing order fixes the indices used below: the demo is list[0], the slow appliance
    // list[1] and the refusing one list[2].
    storeVKO("Demo VKO", vko::DemoVKOAddress, true);
    storeVKO(slow, "Slow VKO");
    storeVKO("Refused VKO", refusing.address(), false, "operator", std::string("wrong"));
    // Must be set before launch, because the refresh that starts there has to run into the held
    // logon.
    slow.setSlowLogon(true);
    launch();
    // Makes sure the logon is really being held before the dashboard is inspected, so that the
    // waiting state seen below has a known cause.
    ASSERT_TRUE(slow.waitForHeld(1));
    auto dashboard = showDashboard();
    ASSERT_TRUE(dashboard);
    EXPECT_EQ(dashboard->title(), "Dashboard");
    EXPECT_TRUE(dashboard->isWaiting());
    EXPECT_TRUE(contentHidden(*dashboard));
    EXPECT_TRUE(dashboard->manSysLoadingIndicator->isAnimating());
    EXPECT_TRUE(dashboard->lParLoadingIndicator->isAnimating());
    // The other two end; the dashboard still waits for the held one.
    ASSERT_TRUE(peers::runMainLoopUntil([] {
        auto list = vko::RESTHandler::sharedInstance()->vkoList();
        return list[0]->completedFetch() && list[2]->completedFetch();
    }));
    // Lets work already posted to the main loop run first. Otherwise the dashboard could look as
    // if it were waiting just because the news of the two ended refreshes had not reached it yet.
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_TRUE(dashboard->isWaiting());
    EXPECT_TRUE(contentHidden(*dashboard));

    // Holding is switched off before the held logon is released, so that no later logon gets held
    // in its place.
    slow.setSlowLogon(false);
    slow.releaseHeld();
    ASSERT_TRUE(waitForBuild(dashboard));
    EXPECT_FALSE(contentHidden(*dashboard));
    EXPECT_FALSE(dashboard->manSysLoadingIndicator->isAnimating());
    EXPECT_TRUE(dashboard->manSysLoadingIndicator->isHidden());
    EXPECT_TRUE(dashboard->lParLoadingIndicator->isHidden());

    // The expected figures are computed from the fixture files rather than written out, so a
    // changed fixture does not need changed numbers here.
    auto leds = demoTexts("ManagedSystem.xml", "PhysicalSystemAttentionLEDState");
    int ledsPerAppliance = static_cast<int>(std::count(leds.begin(), leds.end(), "true"));
    // The demo and the released appliance count as online; the one that refused the logon is in
    // the total only, hence 2 of 3.
    EXPECT_EQ(dashboard->vkoOnlineCount->text(), "2 / 3");
    // Two appliances deliver the same fixtures, so each figure is twice that of one file. The
    // refusing appliance adds nothing.
    EXPECT_EQ(dashboard->attentionLEDCount->text(), std::to_string(2 * ledsPerAppliance));
    EXPECT_EQ(dashboard->totalEventsCount->text(), std::to_string(2 * demoEntryCount("ServiceableEvent.xml")));
    auto systems = demoTexts("ManagedSystem.xml", "State");
    auto partitions = demoTexts("LogicalPartition.xml", "PartitionState");
    // Passing the same list twice doubles each count but keeps the slice order, since the second
    // pass meets only texts already in the tally.
    EXPECT_EQ(chartCounts(*dashboard->manSysPieChart), expectedCounts({systems, systems}));
    EXPECT_EQ(chartCounts(*dashboard->lparPieChart), expectedCounts({partitions, partitions}));

    // What both charts are drawn with.
    struct ChartCase {
        std::shared_ptr<charts::PieChartView> chart;
        std::vector<gfx::Color> colors;
        double fontSize;
    };
    const ChartCase charts[] = {{dashboard->manSysPieChart,
                                 {vko::dashboardBlue(), vko::dashboardRed(), vko::dashboardGreen(),
                                  vko::dashboardGrey(), vko::dashboardYellow()},
                                 12},
                                {dashboard->lparPieChart,
                                 {vko::dashboardYellow(), vko::dashboardGreen(), vko::dashboardBlue(),
                                  vko::dashboardGrey(), vko::dashboardOrange()},
                                 10}};
    for (const auto& c : charts) {
        const auto& data = c.chart->data();
        ASSERT_EQ(data.dataSets.size(), 1u);
        EXPECT_EQ(data.dataSets[0].label, "");
        EXPECT_EQ(data.dataSets[0].colors, c.colors);
        EXPECT_EQ(data.valueTextColor, gfx::Color::whiteColor());
        ASSERT_TRUE(data.valueFont);
        EXPECT_EQ(data.valueFont->pointSize(), c.fontSize);
        // A slice's value is printed without decimals when it is whole, while a fraction is kept.
        // The first member of the entry is the value, the second its index.
        EXPECT_EQ(c.chart->valueText({3, 0}), "3");
        EXPECT_EQ(c.chart->valueText({2.5, 0}), "2.5");
        EXPECT_EQ(c.chart->descriptionText(), "");
        EXPECT_FALSE(c.chart->usesPercentValues());
        EXPECT_TRUE(c.chart->drawsHole());
        EXPECT_TRUE(c.chart->isHoleTransparent());
        EXPECT_EQ(c.chart->holeRadiusPercent(), 0.54);
        EXPECT_EQ(c.chart->transparentCircleRadiusPercent(), 0.58);
        EXPECT_EQ(c.chart->rotationAngle(), 0);
        EXPECT_TRUE(c.chart->isRotationEnabled());
        EXPECT_TRUE(c.chart->rotatesWithTwoFingers());
        EXPECT_FALSE(c.chart->drawsSliceText());
        EXPECT_EQ(c.chart->legend().position, charts::LegendPosition::AboveChartLeft);
        EXPECT_EQ(c.chart->legend().xEntrySpace, 0.8);
        EXPECT_EQ(c.chart->legend().yEntrySpace, 0.8);
        EXPECT_EQ(c.chart->legend().yOffset, 18);
        EXPECT_TRUE(c.chart->highlighted().empty());
        // This has to be checked before the host is advanced below, since that runs the build-up
        // to its end.
        EXPECT_TRUE(c.chart->animator().isRunning()) << "it builds up";
        EXPECT_EQ(c.chart->delegate(), std::dynamic_pointer_cast<charts::ChartViewDelegate>(dashboard));
    }
    // The extra 0.1 takes the clock clearly past the end of the animation instead of exactly onto
    // it.
    host->advance(vko::DashboardTableViewController::ChartAnimationDuration + 0.1);
    EXPECT_FALSE(dashboard->manSysPieChart->animator().isRunning());

    // Shown again: from the loading state, built anew.
    auto tabs = rootAs<ui::TabBarController>();
    tabs->setSelectedIndex(0);
    host->advance(0.1);
    // The host is deliberately not advanced after this switch: the next line must see the pies
    // hidden before the new build shows them.
    tabs->setSelectedIndex(1);
    EXPECT_TRUE(dashboard->manSysPieChart->isHidden());
    ASSERT_TRUE(waitForBuild(dashboard));
    // The same counts as the first time show that the tally starts from nothing on each showing;
    // adding to the old one would give doubled values.
    EXPECT_EQ(chartCounts(*dashboard->manSysPieChart), expectedCounts({systems, systems}));
}

TEST_F(DashboardTest, AFailedFeedIsLeftOutWithItsLineAndStatesDifferingInCaseAreTwoSlices) {
    // This appliance differs from the demo in two ways: two of its feeds fail, and its managed
    // systems spell one state with a capital letter.
    peers::LocalAppliance shouting;
    shouting.setFailingFeed("LogicalPartition");
    shouting.setFailingFeed("ServiceableEvent");
    auto feed =
        base::FileManager::defaultManager()->contentsAtPath(peers::demoResourcesFolder() + "/ManagedSystem.xml");
    // The angle brackets in the pattern restrict the change to elements whose whole text is
    // "operating"; a longer text containing the word stays as it is.
    shouting.setFeedBody("ManagedSystem",
                         std::regex_replace(feed.value_or(""), std::regex(">operating<"), ">Operating<"));
    storeVKO("Demo VKO", vko::DemoVKOAddress, true);
    storeVKO(shouting, "Shouting VKO");
    launchAndRefresh();
    auto dashboard = showDashboard();
    ASSERT_TRUE(waitForBuild(dashboard));
    // One line is logged for each feed that failed. The managed systems did arrive, so the line
    // for them must be absent.
    EXPECT_TRUE(logged("Logical partitions data isn't available for this VKO, was it loaded?"));
    EXPECT_TRUE(logged("Serviceable data isn't available for this VKO, was it loaded?"));
    EXPECT_FALSE(logged("Managed Systems data isn't available for this VKO, was it loaded?"));
    // Failing feeds alone do not take an appliance offline as long as others succeed: both count
    // as online here.
    EXPECT_EQ(dashboard->vkoOnlineCount->text(), "2 / 2");
    // Only the demo contributes events, so the figure is that of one fixture file and not twice
    // that.
    EXPECT_EQ(dashboard->totalEventsCount->text(), std::to_string(demoEntryCount("ServiceableEvent.xml")));
    auto systems = demoTexts("ManagedSystem.xml", "State");
    auto shouted = systems;
    // Makes the same change to the expected texts as the regex made to the feed. std::replace
    // compares whole strings, matching the bracketed pattern.
    std::replace(shouted.begin(), shouted.end(), std::string("operating"), std::string("Operating"));
    auto counts = chartCounts(*dashboard->manSysPieChart);
    EXPECT_EQ(counts, expectedCounts({systems, shouted}));
    // Names the capitalised slice outright, so the test cannot pass with a fixture that has no
    // "operating" system, where both spellings would never meet.
    EXPECT_TRUE(std::find(counts.begin(), counts.end(), std::pair<std::string, int>("Operating", 2)) != counts.end());
    EXPECT_EQ(chartCounts(*dashboard->lparPieChart),
              expectedCounts({demoTexts("LogicalPartition.xml", "PartitionState")}));
}

TEST_F(DashboardTest, MoreStatesThanColoursStartTheListAgain) {
    // Serves the partition fixture with each state rewritten to a different text, which gives one
    // slice per partition.
    peers::LocalAppliance varied;
    auto feed =
        base::FileManager::defaultManager()->contentsAtPath(peers::demoResourcesFolder() + "/LogicalPartition.xml");
    std::string text = feed.value_or("");
    std::string body;
    // The two groups keep the opening tag, attributes included, and the closing tag; only the text
    // between them is replaced.
    std::regex state("(<PartitionState[^>]*>)[^<]*(</PartitionState>)");
    int n = 0;
    auto begin = std::sregex_iterator(text.begin(), text.end(), state);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        // Copies the unchanged text between the previous match and this one. For the first match
        // `last` is 0, so the copy starts at the beginning of the feed.
        body += text.substr(last, static_cast<size_t>(it->position()) - last);
        // The counter is raised before use, so the texts run from "state 1" to "state 6".
        body += (*it)[1].str() + "state " + std::to_string(++n) + (*it)[2].str();
        last = static_cast<size_t>(it->position() + it->length());
    }
    // Adds what follows the last match; without it the document would lose its closing tags.
    body += text.substr(last);
    // The partition pie has five colours, so six different states are the fewest that make the
    // list start again.
    ASSERT_EQ(n, 6);
    varied.setFeedBody("LogicalPartition", body);
    storeVKO(varied, "Varied VKO");
    launchAndRefresh();
    auto dashboard = showDashboard();
    ASSERT_TRUE(waitForBuild(dashboard));
    const auto& set = dashboard->lparPieChart->data().dataSets.at(0);
    ASSERT_EQ(set.entries.size(), 6u);
    // Labels keep the order in which the feed lists the states.
    EXPECT_EQ(dashboard->lparPieChart->data().xLabels.front(), "state 1");
    // Index 5 wraps round the five colours: 5 % 5 = 0, which is yellow, the first in the partition
    // pie's list.
    EXPECT_EQ(set.colorAt(5), vko::dashboardYellow()) << "the sixth slice takes the first colour";
}

// An appliance good at first that then stops answering leaves nothing of that first refresh on
// its row or on the dashboard, whether the list is pulled or refreshed again without a pull (as at
// the intro's end).
enum class Fault { Unreachable, EveryFeedFailing, Proxy502 };
// One way of failing, with the status text the list row must show afterwards. The name also
// becomes part of the test's name.
struct FaultCase {
    const char* name;
    Fault fault;
    const char* rowStatus;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase. It makes failure messages show the name instead of raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Adds the fault parameter to the dashboard fixture, together with a refresh that can be started
// either way and waited for.
class FiguresAfterAFault : public DashboardTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // A refresh of every appliance, waited for until each chain has ended.
    void refreshAgain(bool pulled) {
        auto ended = std::make_shared<base::Object>();
        size_t count = 0;
        // Registered before the refresh starts, so that an early end is not missed. The handler
        // captures `count` by reference and must be gone before this function returns.
        base::NotificationCenter::defaultCenter().addObserver(
            ended, [&count](const base::Notification&) { ++count; }, vko::VKOFetchDidEndNotification);
        const size_t records = vko::RESTHandler::sharedInstance()->vkoList().size();
        // The two ways to refresh the list: as a pull does, or directly without one.
        pulled ? list()->refresh() : list()->dataRefresh();
        // Counts one end notification per stored appliance. As EXPECT does not return on failure,
        // the observer is removed below even when the wait runs out.
        EXPECT_TRUE(peers::runMainLoopUntil([&] { return count >= records; }, 20));
        base::NotificationCenter::defaultCenter().removeObserver(ended.get());
        host->advance(0.5);
    }
};

TEST_P(FiguresAfterAFault, LeavesNothingOfTheLastGoodRefreshOnTheRowOrTheDashboard) {
    const FaultCase& c = GetParam();
    peers::LocalAppliance lab;
    storeVKO("Demo VKO", vko::DemoVKOAddress, true);
    storeVKO(lab, "Lab VKO");
    launchAndRefresh();
    auto leds = demoTexts("ManagedSystem.xml", "PhysicalSystemAttentionLEDState");
    const auto ledsPerAppliance = std::to_string(std::count(leds.begin(), leds.end(), "true"));
    ASSERT_NE(ledsPerAppliance, "0") << "the fixture's first refresh must leave figures to forget";
    // Proves that the first refresh did reach the lab appliance's own row; only then does a later
    // "0" show that the figure was dropped.
    ASSERT_EQ(rowNamed("Lab VKO")->attentionLabel->text(), ledsPerAppliance);
    // The fault is introduced only after the good refresh, and it lasts through both passes of the
    // loop below.
    switch (c.fault) {
        case Fault::Unreachable: lab.stop(); break;
        case Fault::EveryFeedFailing:
            // Walks the application's own list of feed types, so a type added there is made to
            // fail here as well.
            for (const auto& kind : vko::FeedTypes) lab.setFailingFeed(kind.type);
            break;
        case Fault::Proxy502: lab.setEveryAnswerStatus(502); break;
    }
    auto tabs = rootAs<ui::TabBarController>();
    for (bool pulled : {false, true}) {
        SCOPED_TRACE(pulled ? "pulled" : "refreshed without a pull");
        // showDashboard leaves the second tab selected. Going back to the list first means the
        // dashboard is shown anew after each refresh.
        tabs->setSelectedIndex(0);
        host->advance(0.1);
        refreshAgain(pulled);
        auto row = rowNamed("Lab VKO");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->statusLabel->text(), c.rowStatus);
        EXPECT_EQ(row->attentionLabel->text(), "0");
        EXPECT_EQ(row->eventsLabel->text(), "0");

        // Only the demo's figures.
        auto dashboard = showDashboard();
        ASSERT_TRUE(waitForBuild(dashboard));
        // The faulty appliance is not counted as online under any of the three faults, including
        // the one whose row says "Error".
        EXPECT_EQ(dashboard->vkoOnlineCount->text(), "1 / 2");
        EXPECT_EQ(dashboard->attentionLEDCount->text(), ledsPerAppliance);
        EXPECT_EQ(dashboard->totalEventsCount->text(), std::to_string(demoEntryCount("ServiceableEvent.xml")));
        // One copy of the fixture's texts: slices left over from the lab appliance would double
        // the counts.
        EXPECT_EQ(chartCounts(*dashboard->manSysPieChart), expectedCounts({demoTexts("ManagedSystem.xml", "State")}));
        EXPECT_EQ(chartCounts(*dashboard->lparPieChart),
                  expectedCounts({demoTexts("LogicalPartition.xml", "PartitionState")}));
    }
}

// An appliance that answers everything with 502 reads "Offline", just like one that cannot be
// reached; "Error" is for one whose feeds all fail. The lambda's names must be unique and purely
// alphanumeric for googletest.
INSTANTIATE_TEST_SUITE_P(Faults, FiguresAfterAFault,
                         ::testing::Values(FaultCase{"Unreachable", Fault::Unreachable, "Offline"},
                                           FaultCase{"EveryFeedFailing", Fault::EveryFeedFailing, "Error"},
                                           FaultCase{"Proxy502", Fault::Proxy502, "Offline"}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(DashboardTest, AnEmptyListStopsTheIndicatorsAndShowsNothing) {
    // Nothing has been stored, so no appliance will report the end of a refresh, and the dashboard
    // must stop waiting by itself.
    launchAndRefresh();
    auto dashboard = showDashboard();
    ASSERT_TRUE(dashboard);
    // waitForBuild cannot be used here: it waits for a pie to appear, and with an empty list none
    // does.
    host->advance(0.5);
    EXPECT_FALSE(dashboard->isWaiting());
    EXPECT_TRUE(dashboard->manSysLoadingIndicator->isHidden());
    EXPECT_FALSE(dashboard->lParLoadingIndicator->isAnimating());
    EXPECT_TRUE(contentHidden(*dashboard));
}

TEST_F(DashboardTest, TheChartRowsTakeAShareOfTheWidth) {
    sys::DeviceProfile pad;
    pad.model = "Pad";
    pad.idiom = sys::UserInterfaceIdiom::Pad;
    pad.screenWidth = 768;
    pad.screenHeight = 1024;
    // The default device divides the width by 1.2, the pad by 2.2. A view 768 wide on the pad
    // gives chart rows about 349 high.
    const std::pair<sys::DeviceProfile, double> devices[] = {{sys::DeviceProfile{}, 1.2}, {pad, 2.2}};
    for (const auto& [profile, divisor] : devices) {
        SCOPED_TRACE(divisor);
        // Each pass launches the application again within the same test, so the window of the
        // previous launch has to be forgotten first.
        vko::AppDelegate::forgetWindowForTesting();
        launchAndRefresh(profile);
        auto dashboard = showDashboard();
        ASSERT_TRUE(dashboard);
        auto table = dashboard->tableView();
        double width = dashboard->view()->bounds().width();
        // Rows 2 and 5 of the only section tested hold the pies. The comparison is exact, so the
        // controller must arrive at the very same quotient.
        EXPECT_EQ(dashboard->heightForRowAtIndexPath(*table, {0, 2}), width / divisor);
        EXPECT_EQ(dashboard->heightForRowAtIndexPath(*table, {0, 5}), width / divisor);
        // An ordinary row keeps a height of its own, below that of a chart row on both devices.
        EXPECT_LT(dashboard->heightForRowAtIndexPath(*table, {0, 1}), width / divisor);
    }
}

}  // namespace
