// The pieces every list screen shares: the two-line title, the feed's publishing time, the state
// colours and pictures, and the opening of scenes by identifier.
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Views/Details/MSDetailViewController.h"
#include "Shared/Views/Lists/FeedTimestamp.h"
#include "Shared/Views/Lists/StateColours.h"
#include "Shared/Views/ManagedSystems/MSListViewController.h"
#include "Shared/Views/Plots/KPXViewController.h"
#include "Shared/Views/ResourceGroups/RGListViewController.h"
#include "Shared/Views/ZUMR/ZUMRViewController.h"
#include "tests/Shared/Views/Lists/ListTesting.h"

#include <gtest/gtest.h>

namespace {

using list_testing::ListTest;
using list_testing::PinnedZone;

TEST(PublishedTime, TheConsoleScreensReadTheClockAsLocalTimeAndTheServerListsAsUTC) {
    PinnedZone pinned("en_US", "GMT+02:00");
    // UTC reads the clock as UTC and moves it into the pinned zone: 10:20 becomes 12:20, and 23:20
    // passes midnight to 1:20 on the next day. Device leaves 10:20 as it is, despite the trailing
    // Z. Text that does not fit the pattern, or none at all, gives an empty string.
    struct Case {
        std::optional<std::string> published;
        vko::PublishedZone zone;
        std::string shown;
    } cases[] = {
        {"2015-06-01T10:20:30.123Z", vko::PublishedZone::UTC, "Jun 1, 2015, 12:20\u202FPM"},
        {"2015-06-01T10:20:30.123Z", vko::PublishedZone::Device, "Jun 1, 2015, 10:20\u202FAM"},
        {"2015-06-01T23:20:30.123Z", vko::PublishedZone::UTC, "Jun 2, 2015, 1:20\u202FAM"},
        {"2015-06-01T10:20:30Z", vko::PublishedZone::UTC, ""},  // no milliseconds: not the pattern
        {"yesterday", vko::PublishedZone::Device, ""},
        {std::nullopt, vko::PublishedZone::Device, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.published.value_or("(none)"));
        // The expected texts have U+202F, a narrow no-break space, before AM and PM. An ordinary
        // space there would make the comparison fail.
        EXPECT_EQ(vko::formatPublishedTime(c.published, c.zone), c.shown);
    }
    // The two entries carry different dates, so the result tells which of them was used; the later
    // one must not win.
    auto feed = xml::Element::parse(
        "<feed><entry><published>2015-06-01T10:20:30.123Z</published></entry>"
        "<entry><published>2016-01-01T00:00:00.000Z</published></entry></feed>");
    EXPECT_EQ(vko::publishedTimeOfFeed(feed, vko::PublishedZone::UTC), "Jun 1, 2015, 12:20\u202FPM")
        << "the first entry";
    // A feed without entries has no time to show and gives an empty text, as an unreadable time
    // does.
    EXPECT_EQ(vko::publishedTimeOfFeed(xml::Element::parse("<feed/>"), vko::PublishedZone::UTC), "");
}

TEST(StateTables, PartitionStatesAndServerSwipeButtons) {
    // States are matched exactly. "Running" with a capital and an empty state both fall to orange,
    // while their buttons are the same as for "running". Only "not activated" has a single button.
    struct Case {
        std::string state;
        gfx::Color color;
        std::vector<std::string> buttonImages;
        std::vector<gfx::Color> buttonColors;
    } cases[] = {
        {"running", vko::successGreen(), {"check", "fav"}, {vko::tarnoBlue(), vko::errorRed()}},
        {"not activated", vko::failedRed(), {"check"}, {vko::tarnoLightGreen()}},
        {"error", vko::errorRed(), {"check", "fav"}, {vko::tarnoBlue(), vko::errorRed()}},
        {"Running", gfx::Color::orangeColor(), {"check", "fav"}, {vko::tarnoBlue(), vko::errorRed()}},
        {"", gfx::Color::orangeColor(), {"check", "fav"}, {vko::tarnoBlue(), vko::errorRed()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(vko::partitionStateColor(c.state), c.color);
        std::vector<std::string> images;
        std::vector<gfx::Color> colors;
        // Each look is split into its picture and its colour in the same order, so equal positions
        // in the two vectors describe the same button.
        for (const auto& look : vko::serverSwipeButtons(c.state)) {
            images.push_back(look.imageName);
            colors.push_back(look.background);
        }
        EXPECT_EQ(images, c.buttonImages);
        EXPECT_EQ(colors, c.buttonColors);
    }
}

TEST(StateTables, ManagedSystemStatusPictures) {
    // The state and the LED each choose a picture, and both together choose a third one. The inset
    // follows from that: 45 wherever there is a picture, 20 where there is none. The LED counts
    // only as the exact text "true", so "TRUE" is the same as off.
    struct Case {
        std::string state;
        std::string led;
        std::optional<std::string> image;
        double inset;
    } cases[] = {
        {"operating", "false", std::nullopt, 20},     {"error", "false", "ms_stateerror", 45},
        {"incomplete", "false", "ms_stateerror", 45}, {"power off error", "false", "ms_stateerror", 45},
        {"operating", "true", "ms_lederror", 45},     {"error", "true", "ms_botherror", 45},
        {"Error", "false", std::nullopt, 20},  // the test is case-sensitive
        {"operating", "TRUE", std::nullopt, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state + "/" + c.led);
        auto status = vko::msStatusFor(c.state, c.led);
        EXPECT_EQ(status.imageName, c.image);
        EXPECT_EQ(status.nameInset, c.inset);
    }
}

TEST(StateTables, GroupMemberStatesAndColourTags) {
    // The index is the position in StateCounts: 0 good, 1 off, 2 alert, 3 error. Systems and
    // partitions use different words for the same position, such as "operating" and "running". A
    // state without an index is added to no count.
    struct Count {
        std::string state;
        std::optional<size_t> index;
    } counts[] = {
        {"operating", 0},   {"running", 0}, {"not available", 1},      {"not activated", 1},
        {"alert", 2},       {"error", 3},   {"Running", std::nullopt}, {"demo placeholder", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : counts) EXPECT_EQ(vko::stateCountIndex(c.state), c.index) << c.state;
    // Colour names are matched with their case, so "cyan" gets no picture although "Cyan" does. A
    // colour without a picture gives nullopt, not a default tag.
    struct Tag {
        std::string color;
        std::optional<std::string> image;
    } tags[] = {
        {"Cyan", "rg_cyan"}, {"Green", "rg_green"},   {"Red", "rg_red"},       {"Purple", "rg_purple"},
        {"Blue", "rg_blue"}, {"Grey", "rg_grey"},     {"Yellow", "rg_yellow"}, {"Orange", "rg_orange"},
        {"Pink", "rg_pink"}, {"Black", std::nullopt}, {"cyan", std::nullopt},
    };
    for (const auto& t : tags) EXPECT_EQ(vko::groupColorImageName(t.color), t.image) << t.color;
}

// Every list with nothing to show says how to try again, beside its Refresh button.
TEST_F(ListTest, EveryListWithNoContentSaysHowToTryAgain) {
    // The kinds are taken from FeedTypes, so a kind added there is covered here without a change
    // to this test.
    std::vector<std::string> everyFeed;
    for (const auto& kind : vko::FeedTypes) everyFeed.push_back(kind.type);
    // The scenes are opened as their common base class FeedListViewController, so one loop can
    // check the shared label and button on all five.
    for (const char* scene :
         {"managedSystemsView", "logicalPartitionsView", "zumrView", "serviceableEventsView", "resourceGroupsView"}) {
        SCOPED_TRACE(scene);
        // A new record for each scene keeps one screen from working on feeds that another has
        // already changed.
        auto record = demoVKO();
        completeWithDemoFeeds(record, everyFeed);
        auto screen = open<vko::FeedListViewController>(scene, {.vko = record});
        ASSERT_TRUE(screen);
        ASSERT_TRUE(showsNoContent(*screen));
        // Asserted, not just expected, because the label is dereferenced in the lines that follow.
        ASSERT_TRUE(screen->ohCrabLabel);
        EXPECT_FALSE(screen->ohCrabLabel->isHidden());
        EXPECT_EQ(screen->ohCrabLabel->text(), "Pull the list or tap Refresh to try again.");
        EXPECT_TRUE(screen->navigationItem()->rightBarButtonItem());
    }
}

TEST_F(ListTest, TheBundleHoldsEveryPictureTheListsName) {
    // The state tables return names only, so a picture absent from the bundle would not fail their
    // tests. Besides the names those tables use, "nodata" is checked too.
    for (const char* name :
         {"ms_stateerror", "ms_lederror", "ms_botherror", "check", "fav", "rg_cyan", "rg_green", "rg_red", "rg_purple",
          "rg_blue", "rg_grey", "rg_yellow", "rg_orange", "rg_pink", "nodata"}) {
        EXPECT_TRUE(vko::bundleImageNamed(name)) << name;
    }
}

TEST_F(ListTest, TheTitleViewHasTwoShrinkingCentredLines) {
    // A plain view controller is enough, since the title view is built entirely by
    // setCustomNavigationBar.
    auto screen = std::make_shared<ui::ViewController>();
    vko::setCustomNavigationBar(*screen);
    auto view = screen->navigationItem()->titleView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), gfx::Rect(0, 0, 200, 44));
    // With all four margins flexible and neither width nor height, the view keeps its 200 by 44
    // size and its relative place when the bar changes size.
    EXPECT_EQ(view->autoresizingMask(),
              unsigned(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                       ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin));
    auto title = vko::headerTitleLabel(*screen);
    auto subtitle = vko::headerSubtitleLabel(*screen);
    ASSERT_TRUE(title && subtitle);
    // The title reaches from 2 to 26 and the subtitle from 24 to 44, so the lines overlap by 2
    // points and together end at the view's height.
    EXPECT_EQ(title->frame(), gfx::Rect(0, 2, 200, 24));
    EXPECT_EQ(subtitle->frame(), gfx::Rect(0, 24, 200, 20));
    // These are the texts the labels hold until a screen sets its own.
    EXPECT_EQ(title->text(), "Title");
    EXPECT_EQ(subtitle->text(), "Subtitle");
    for (const auto& label : {title, subtitle}) {
        EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
        EXPECT_EQ(label->textAlignment(), gfx::TextAlignment::Center);
        EXPECT_EQ(label->font()->fontName(), vko::AppFontName);
    }
    EXPECT_EQ(title->font()->pointSize(), 17);
    EXPECT_EQ(subtitle->font()->pointSize(), 12);
    // The labels were fetched before this call, so the checks after it show that the existing
    // labels are updated and the title view is not built again.
    vko::setHeaderTitle(*screen, "Managed Systems", "updating...");
    EXPECT_EQ(title->text(), "Managed Systems");
    EXPECT_EQ(subtitle->text(), "updating...");
}

TEST_F(ListTest, TheMenuOpensTheSystemsDetailAndPlotAndAnUnregisteredSceneIsRefused) {
    auto record = demoVKO();
    completeWithDemoFeeds(record);
    auto screen = open<vko::MSListViewController>(vko::MSListViewController::SceneIdentifier, {.vko = record});
    ASSERT_TRUE(screen);
    ASSERT_FALSE(screen->MSList.empty());
    // This is a reference into the screen's own list and is used up to the end of the test, so the
    // list must not be reloaded in between.
    const auto& system = screen->MSList[0];
    screen->openMenuItem(0, system);
    host->advance(0.5);
    auto detail = std::dynamic_pointer_cast<vko::MSDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->rootXML.childNamed("SystemName").text(), system.childNamed("SystemName").text());
    // Popping without animation puts the list back on top at once, so the next menu item is opened
    // from the list and not from the detail.
    navigation->popViewControllerAnimated(false);
    screen->openMenuItem(1, system);
    host->advance(0.5);
    auto plot = std::dynamic_pointer_cast<vko::KPXViewController>(navigation->topViewController());
    ASSERT_TRUE(plot);
    // The plot receives the record together with the system's name and its ID, while the detail
    // above is checked by the XML element it was given.
    EXPECT_EQ(plot->vko, record);
    EXPECT_EQ(plot->sysName, system.childNamed("SystemName").text());
    EXPECT_EQ(plot->systemID, system.childWithPath("Metadata.Atom.AtomID").text().value_or("?"));
    navigation->popViewControllerAnimated(false);

    // An unknown identifier is reported by a false result and a log line that starts with the name
    // of the calling screen, and the test carries on normally afterwards.
    EXPECT_FALSE(vko::pushScene(*screen, "noSuchScene", {.vko = record}));
    EXPECT_TRUE(
        loggedLine("MSListViewController: the scene \"noSuchScene\" is not available: "
                   "Storyboard (Main) doesn't contain a view controller with identifier 'noSuchScene'"))
        << ::testing::PrintToString(logged());
    // Index 7 belongs to no menu item and must push nothing. The list is on top since the last
    // pop, so it has to be there still.
    screen->openMenuItem(7, system);
    EXPECT_EQ(navigation->topViewController(), screen);
}

}  // namespace
