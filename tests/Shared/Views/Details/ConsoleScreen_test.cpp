// The management-console information screen: the demo feed it fetches itself, the feed of a
// completed refresh (present, missing or failed), a failed fetch from a local appliance, and the
// publication time in the subtitle.
#include "Platform/UIKit/ActivityIndicatorView.h"
#include "Shared/Views/Details/MCViewController.h"
#include "tests/Shared/Views/Details/ScreenTesting.h"
#include "tests/peers/LocalAppliance.h"
#include "tests/support/PinnedZone.h"

#include <gtest/gtest.h>

namespace {

using screen_testing::ScreenTest;
using screen_testing::ShownRow;
using Accessory = ui::TableViewCellAccessoryType;
using Selection = ui::TableViewCellSelectionStyle;

// Reduces rows to "text:detail" for tests in which only the values matter; section, accessory and
// selection style are dropped.
std::vector<std::string> detailsOf(const std::vector<ShownRow>& rows) {
    std::vector<std::string> details;
    for (const auto& row : rows) details.push_back(row.text + ":" + row.detail);
    return details;
}

// Fixture that opens the console screen for a given record. What the screen does depends on two
// things the tests set on that record: the stored feeds and whether its refresh has completed.
class ConsoleScreen : public ScreenTest {
protected:
    // The record is handed over in the callback of push, because the screen needs it to decide
    // between showing stored data and fetching.
    std::shared_ptr<vko::MCViewController> show(const vko::VKOPtr& record) {
        return push<vko::MCViewController>("managementConsoleView", [&](auto& screen) { screen.vko = record; });
    }
    // An appliance whose refresh ended without storing a feed (one that was offline).
    std::shared_ptr<vko::MCViewController> showCompletedWithoutFeeds() {
        // No feed is stored and the refresh is marked as completed, so the screen has nothing to
        // wait for and shows its rows at once.
        auto offline = makeRecord("Offline", "127.0.0.9", false);
        offline->setCompletedFetch(true);
        return show(offline);
    }
    static bool tableShown(const vko::MCViewController& screen) { return !screen.tableView()->isHidden(); }
};

TEST_F(ConsoleScreen, TheDemoConsoleIsFetchedWhileItsRefreshRunsAndStoredForTheOtherScreens) {
    auto demo = makeRecord("Demo VKO", "127.0.0.1", true);
    // With empty feed data and no completed mark set here, the rows can only come from the fetch
    // the screen makes itself.
    demo->setRestData(vko::RestData{});
    auto screen = show(demo);
    ASSERT_TRUE(screen);
    EXPECT_EQ(headerTitleOf(*screen), "Management Console");
    // The table stays hidden until the feed has arrived, so its becoming visible is the signal
    // that the rows can be read.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return tableShown(*screen); }));
    const std::vector<ShownRow> expected = {
        {"Main Information", "Console Name", "demo-console", Accessory::None, Selection::Default},
        {"Model & Serial Information", "Serial Number", "21F3A9C", Accessory::None, Selection::Default},
        {"Model & Serial Information", "Machine Type", "2700", Accessory::None, Selection::Default},
        {"Model & Serial Information", "Model", "K1", Accessory::None, Selection::Default},
        {"Version Information", "Version", "V7R7.9.0.0", Accessory::None, Selection::Default},
        {"Version Information", "Build Level", "2403051015", Accessory::None, Selection::Default},
    };
    // Compares section, text, detail, accessory and selection style of each row, and their order.
    EXPECT_EQ(shownRows(*screen), expected);
    EXPECT_NE(headerSubtitleOf(*screen), "updating...");
    EXPECT_FALSE(headerSubtitleOf(*screen).empty()) << "the feed's publication time";
    EXPECT_TRUE(screen->fetchingActivityIndicator.lock()->isAnimating()) << "success leaves the indicator alone";
    EXPECT_TRUE(screen->contentLabel.lock()->isHidden());
    // The screen stores its result in the record under the feed's name. The isNA check tells a
    // real feed from the marker kept for a failed one.
    auto stored = demo->restDataEntry("ManagementConsole");
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->isNA());
    EXPECT_TRUE(logged("MCViewController: Fetching processor information"));
    snapshot("managementConsoleView");
}

TEST_F(ConsoleScreen, ACompletedRefreshWithoutTheFeedShowsNullRowsAndAFailedOneSaysNA) {
    // Two cases that must not be confused: a feed that is simply absent gives rows with "(null)",
    // while one stored as not available gives the N/A state without a table.
    auto screen = showCompletedWithoutFeeds();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(tableShown(*screen));
    EXPECT_EQ(
        detailsOf(shownRows(*screen)),
        (std::vector<std::string>{"Console Name:(null)", "Serial Number:(null)", "Machine Type:(null)", "Model:(null)",
                                  "Version:V(null)R(null).(null).(null).(null)", "Build Level:(null)"}));
    EXPECT_EQ(headerTitleOf(*screen), "Management Console");
    // Without a feed there is no publication time, and since no fetch is running the subtitle is
    // empty rather than "updating...".
    EXPECT_EQ(headerSubtitleOf(*screen), "");
    // The sections are numbered 0 to 2; asking for one past the last yields an empty title.
    EXPECT_EQ(screen->titleForHeaderInSection(*screen->tableView(), 3), "");

    auto failed = makeRecord("Failed", "127.0.0.9", false);
    // The entry exists but holds the not-available marker, which is how a failed feed differs from
    // one that was never stored.
    failed->setRestData(vko::RestData{{"ManagementConsole", vko::Feed::notAvailable()}});
    failed->setCompletedFetch(true);
    auto na = show(failed);
    ASSERT_TRUE(na);
    EXPECT_EQ(headerTitleOf(*na), "Console Data");
    EXPECT_EQ(headerSubtitleOf(*na), "N/A");
    EXPECT_FALSE(tableShown(*na));
    // The table is emptied as well as hidden, so no "(null)" rows are left behind it.
    EXPECT_EQ(na->tableView()->numberOfSections(), 0);
    // It says there is no data instead of spinning.
    EXPECT_FALSE(na->fetchingActivityIndicator.lock()->isAnimating());
    EXPECT_FALSE(na->contentLabel.lock()->isHidden());
    EXPECT_EQ(na->contentLabel.lock()->text(), vko::MCViewController::NoDataText);
    snapshot("managementConsoleView-NA");
}

TEST_F(ConsoleScreen, AFailedFetchShowsTheEmptyStateAndKeepsUpdating) {
    peers::LocalAppliance appliance;
    // Set before the screen is shown, because showing it starts the fetch.
    appliance.setFailingFeed("ManagementConsole");
    auto record = makeRecord("Local", appliance.address(), false);
    record->setRestData(vko::RestData{});
    auto screen = show(record);
    ASSERT_TRUE(screen);
    // Waits for the label and not for the table, which does not appear when the fetch fails.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !screen->contentLabel.lock()->isHidden(); }));
    EXPECT_FALSE(screen->fetchingActivityIndicator.lock()->isAnimating());
    EXPECT_FALSE(tableShown(*screen));
    EXPECT_EQ(headerTitleOf(*screen), "Management Console");
    EXPECT_EQ(headerSubtitleOf(*screen), "updating...");
    EXPECT_FALSE(record->restDataEntry("ManagementConsole")) << "nothing is stored for a failed fetch";
    // Exactly one request: up to this point the screen has not tried again after the failure.
    EXPECT_EQ(appliance.requestsTo("uom/ManagementConsole").size(), 1u);
    // The line must begin with "Error: " and name the fetch further on; the error's own text in
    // between is left open. `rfind` with position 0 tests the beginning only.
    bool errorLogged = false;
    for (const auto& line : sdk->lines)
        errorLogged |= line.rfind("Error: ", 0) == 0 && line.find(" - > fetchSystemInformation") != std::string::npos;
    EXPECT_TRUE(errorLogged);
    snapshot("managementConsoleView-failed");
}

TEST_F(ConsoleScreen, ThePublicationTimeReadsItsZAsALetter) {
    // A record with a completed refresh starts no fetch, so nothing but the direct calls below can
    // change the subtitle.
    auto screen = showCompletedWithoutFeeds();
    ASSERT_TRUE(screen);
    // Only the form with milliseconds is read as a time. The same moment without them, or text
    // that is no date, leaves the subtitle empty.
    struct Case {
        const char* published;
        bool shown;
    } cases[] = {{"2015-03-04T10:20:30.000Z", true}, {"2015-03-04T10:20:30Z", false}, {"yesterday", false}};
    // The device's zone does not move the clock time: the Z is no zone.
    for (const char* zone : {"UTC", "Asia/Kolkata", "America/Los_Angeles"}) {
        // Lives for one pass of the loop, so each zone is pinned separately.
        testsupport::PinnedZone pinned("en_US", zone);
        for (const auto& c : cases) {
            // The method is called directly with a minimal feed that holds nothing except the
            // publication time.
            screen->parseTimeStampFromXML(xml::Element::parse(std::string("<feed><entry><published>") + c.published +
                                                              "</published></entry></feed>"));
            EXPECT_EQ(headerTitleOf(*screen), "Management Console");
            if (c.shown) {
                // Reading the Z as UTC would move the clock: 10:20 would become 15:50 in Kolkata
                // and 02:20 in Los Angeles. Searching for parts of the text leaves the rest of the
                // format open.
                EXPECT_NE(headerSubtitleOf(*screen).find("10:20"), std::string::npos)
                    << zone << " " << headerSubtitleOf(*screen);
                EXPECT_NE(headerSubtitleOf(*screen).find("2015"), std::string::npos)
                    << zone << " " << headerSubtitleOf(*screen);
            } else {
                // All cases use the same screen, so this also shows that a time from an earlier
                // case is cleared and not left standing.
                EXPECT_EQ(headerSubtitleOf(*screen), "") << c.published;
            }
        }
    }
}

}  // namespace
