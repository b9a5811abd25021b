// The app's launch, window, font and passcode gate, on the headless host.
#include "Platform/Foundation/Exception.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/TableView.h"
#include "Shared/Application/FeedbackWindow.h"
#include "Shared/Application/UIColor+Tarno.h"
#include "Shared/Views/Settings/IntroView.h"
#include "Shared/Views/Settings/LoginViewController.h"
#include "Shared/Views/Settings/Passcode.h"
#include "Shared/Views/VKOs/VKOListViewController.h"
#include "tests/Shared/Application/AppTesting.h"
#include "tests/peers/MainLoop.h"

#include <gtest/gtest.h>

namespace {

using app_testing::AppTest;

// Walks from the root to the first tab, then to the bottom of that tab's navigation stack. A step
// of another type gives null, so a passcode screen at the root, or a tab bar with no tabs, answers
// null and does not crash.
std::shared_ptr<vko::VKOListViewController> listOf(const ui::ViewControllerPtr& root) {
    auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(root);
    if (!tabs || tabs->viewControllers().empty()) return nullptr;
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
    return nav ? std::dynamic_pointer_cast<vko::VKOListViewController>(nav->viewControllers().front()) : nullptr;
}

TEST_F(AppTest, LaunchCreatesTheClientTintsTheTabBarThenStartsTheSDKInMarketModeWithTheAppsKey) {
    launch();
    // The whole vector is compared, so an extra, missing or reordered call fails here. Log lines
    // are kept apart in sdk->lines and cannot disturb this order.
    EXPECT_EQ(sdk->calls, std::vector<std::string>({"reportOnShake YES", "mode 2",
                                                    std::string("start ") + vko::ApplicationKey, "exception handler"}));
    // The recorder reads the tint just before it stores its first call. SetUp clears the shared
    // appearance, so a value found here was set by this launch and is not left over from an
    // earlier test.
    ASSERT_TRUE(sdk->tintAtFirstCall) << "the tab bar is tinted before the SDK starts";
    EXPECT_EQ(*sdk->tintAtFirstCall, vko::selectedBlue());
    // The key is the build setting, in the versioned form: 55 characters.
    EXPECT_EQ(std::string(vko::ApplicationKey).size(), 55u);
    // The app's lines go to the SDK's logger from the launch on.
    EXPECT_NE(std::find(sdk->lines.begin(), sdk->lines.end(), "VKOListViewController instantiation"), sdk->lines.end());
}

TEST_F(AppTest, FirstStartReachesTheApplianceListWithTheDemoApplianceUnderTheIntro) {
    launch();
    auto list = listOf(root());
    ASSERT_TRUE(list) << "the passcode screen led on to the main view at once";
    // launch() first loads the handler's list from the fresh store, so the one record found here
    // was added by the launch itself.
    auto records = vko::RESTHandler::sharedInstance()->vkoList();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->name(), vko::DemoVKOName);
    EXPECT_EQ(records[0]->address(), vko::DemoVKOAddress);
    EXPECT_TRUE(records[0]->isDemo());
    EXPECT_TRUE(defaults()->boolForKey(vko::InitialLoadKey));
    EXPECT_EQ(vko::storedPasscode(), std::optional<std::string>(""));
    EXPECT_FALSE(vko::requirePassword());
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 1);
    EXPECT_EQ(list->title(), "My VKOs");

    auto tabs = list->tabBarController();
    auto overlay = std::dynamic_pointer_cast<intro::IntroView>(tabs->view()->viewWithAccessibilityLabel("Intro"));
    ASSERT_TRUE(overlay) << "the intro covers the tab bar controller";
    // A frame is in its superview's coordinates, so it is compared with the container's bounds
    // rather than its frame.
    EXPECT_EQ(overlay->frame(), tabs->view()->bounds());
    ASSERT_EQ(overlay->pages().size(), 6u);
    for (const auto& page : overlay->pages()) EXPECT_TRUE(page->bgImage) << "every page has its picture";
    EXPECT_EQ(overlay->pageControl()->currentPageIndicatorTintColor(), vko::selectedBlue());
    EXPECT_EQ(overlay->pageControl()->pageIndicatorTintColor(), gfx::Color::lightGrayColor());

    // The local pointer keeps the overlay alive after its removal, so its superview can still be
    // asked for below. The removal is checked only after the host's clock has moved on by a
    // second.
    ASSERT_TRUE(host->tap(overlay->skipButton()));
    host->advance(1);
    EXPECT_FALSE(overlay->superview());
    EXPECT_TRUE(defaults()->boolForKey(vko::ShowedPreviewKey));
}

TEST_F(AppTest, TheWindowIsOneFeedbackWindowThatAssigningDoesNotReplace) {
    auto first = delegate->window();
    EXPECT_TRUE(std::dynamic_pointer_cast<vko::FeedbackWindow>(first));
    // The assignment is dropped: the getter goes on answering the first window. The next check
    // shows that the window is shared by delegates too, which is why the fixture must forget it
    // before and after each test.
    delegate->setWindow(std::make_shared<ui::Window>());
    EXPECT_EQ(delegate->window(), first);
    EXPECT_EQ(std::make_shared<vko::AppDelegate>()->window(), first) << "one window for the process";
    EXPECT_TRUE(vko::makeApplicationDelegate("AppDelegate")) << "the entry finds the delegate class by name";
}

TEST_F(AppTest, ThePasscodeGateShowsANewPasscodeScreenAtEveryActivationWhileOneIsRequired) {
    struct Case {
        const char* name;
        std::optional<bool> require;
        bool gated;
    };
    const Case cases[] = {{"required", true, true}, {"not required", false, false}, {"never set", std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window outlives the host that launch() replaces. Without this, the root left by one
        // case would still be there when the next one starts.
        vko::AppDelegate::forgetWindowForTesting();
        // These are the two flags a first start leaves set, so each case launches as a later
        // start, without the intro in the way.
        defaults()->setBool(true, vko::InitialLoadKey);
        defaults()->setBool(true, vko::ShowedPreviewKey);
        // A passcode is stored in all three cases, so only the require setting can decide whether
        // the gate shows.
        vko::setStoredPasscode("4711");
        // The cases share one set of defaults, and "not required" has just written false. The key
        // must be removed for "never set" to test an absent value.
        if (c.require)
            vko::setRequirePassword(*c.require);
        else
            defaults()->removeObjectForKey(vko::RequirePasswordKey);
        launch();
        auto gate = rootAs<vko::LoginViewController>();
        EXPECT_EQ(gate != nullptr, c.gated);
        if (!c.gated) {
            EXPECT_TRUE(listOf(root()));
            continue;
        }
        EXPECT_FALSE(gate->passwordTextField->isHidden()) << "the controls came in";
        EXPECT_TRUE(gate->passwordTextField->isSecureTextEntry());
        // Back from the background, even over a passcode screen, a new one takes the root.
        host->enterBackground();
        host->enterForeground();
        host->advance(2);
        // The first screen is still held by gate, so a new one cannot reuse its address and
        // comparing the pointers is reliable.
        auto again = rootAs<vko::LoginViewController>();
        ASSERT_TRUE(again);
        EXPECT_NE(again, gate);
    }
}

TEST_F(AppTest, TerminationSavesTheStore) {
    launch();
    // The demo's refresh saves the store when it ends; a change made after it is left unsaved.
    auto list = vko::RESTHandler::sharedInstance()->vkoList();
    ASSERT_EQ(list.size(), 1u);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return list[0]->completedFetch(); }, 20));
    // Work already posted to the main loop must run before the rename. A save still waiting there
    // could otherwise write the new name early and spoil the check before termination.
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    list[0]->setName(std::string("Renamed VKO"));
    // namesOnDisk opens a context of its own on the store file, so it does not see the unsaved
    // rename. This shows that the name found after terminate() was written by the termination.
    EXPECT_NE(namesOnDisk(), std::vector<std::string>({"Renamed VKO"}));
    host->application().terminate();
    EXPECT_EQ(namesOnDisk(), std::vector<std::string>({"Renamed VKO"}));
    EXPECT_FALSE(vko::managedObjectContext()->hasChanges());
}

// No launch() runs here, so no session has been started when the shake arrives.
TEST_F(AppTest, AShakeAsksForTheFeedbackFormAndWithoutARunningSDKIsLoggedAndIgnored) {
    std::vector<std::string> lines;
    vko::setLogSink([&](const std::string& message, const char*, int, const char*) { lines.push_back(message); });
    vko::FeedbackWindow window({0, 0, 320, 568});
    ui::Event shake(ui::EventType::Motion, ui::EventSubtype::MotionShake, 0);
    EXPECT_NO_THROW(window.motionBegan(ui::EventSubtype::MotionShake, &shake));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("session not started"), std::string::npos) << lines[0];
    // Other motions and events that are not motions open nothing.
    ui::Event touches(ui::EventType::Touches, ui::EventSubtype::MotionShake, 0);
    // Each call gets one half of a shake wrong: first the event's type is touches though the
    // subtype matches, then the subtype passed is None though the event is a shake. The count
    // stays at 1, so both are checked.
    window.motionBegan(ui::EventSubtype::MotionShake, &touches);
    window.motionBegan(ui::EventSubtype::None, &shake);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(AppTest, EverySystemFontRequestAnswersTheAppFontAtItsSize) {
    struct Case {
        gfx::FontPtr font;
        double size;
    };
    // The platform's own requests and the app's helpers are both covered. Bold requests answer the
    // same face as regular ones, and a fractional size such as 9.5 is kept unrounded.
    const Case cases[] = {{gfx::Font::systemFont(17), 17},
                          {gfx::Font::boldSystemFont(13), 13},
                          {vko::systemFontOfSize(20), 20},
                          {vko::boldSystemFontOfSize(9.5), 9.5}};
    for (const auto& c : cases) {
        ASSERT_TRUE(c.font);
        EXPECT_EQ(c.font->fontName(), "Avenir Book");
        EXPECT_EQ(c.font->pointSize(), c.size);
    }
    // Requests by name are left alone.
    EXPECT_EQ(gfx::Font::named("HelveticaNeue-Bold", 12)->fontName(), "HelveticaNeue-Bold");
}

TEST(AppPalette, ColoursAreTheirEightBitValues) {
    struct Case {
        gfx::Color colour;
        std::uint32_t rgb;
    };
    const Case cases[] = {
        {vko::tarnoLightBlue(), 0x71C7F4},  {vko::tarnoLightGreen(), 0x7BBE31}, {vko::tarnoBlue(), 0x133C5B},
        {vko::selectedBlue(), 0x009EEB},    {vko::zevBlue(), 0x00308B},         {vko::successGreen(), 0x008B11},
        {vko::errorRed(), 0x8B0A00},        {vko::failedRed(), 0x8E8E93},       {vko::dashboardBlue(), 0x4274B9},
        {vko::dashboardRed(), 0xE32226},    {vko::dashboardGreen(), 0x50B048},  {vko::dashboardGrey(), 0x919191},
        {vko::dashboardYellow(), 0xFFC81D}, {vko::dashboardOrange(), 0xF39C12},
    };
    // Colours must match exactly, with no tolerance: 0x71C7F4, for example, stands for red 113,
    // green 199 and blue 244. A failure prints the expected value in hex, as the table writes it.
    for (const auto& c : cases) EXPECT_EQ(c.colour, gfx::Color::rgb(c.rgb)) << std::hex << c.rgb;
}

}  // namespace
