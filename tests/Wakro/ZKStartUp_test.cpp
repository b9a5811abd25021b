// Start-up: the layout of each device, the defaults registered at every start, a launch by the
// alarm's notification, and the life-cycle events the delegate forwards.

#include "Platform/Foundation/UserDefaults.h"
#include "tests/Wakro/WakroScreenTesting.h"

namespace {

using wakro_testing::at;

TEST(WakroScreenSetup, TheLayoutFollowsTheIdiomThenTheHeight) {
    struct Case {
        bool pad;
        double height;
        std::string layout;
        gfx::Rect snooze;
        gfx::Point soundLabel;
        double font;
    } cases[] = {
        {false, 568, "ZKViewController_iPhone5", {0, 160, 320, 408}, {160, 426}, 90},
        {false, 500.5, "ZKViewController_iPhone5", {0, 160, 320, 408}, {160, 426}, 90},
        {false, 500, "ZKViewController_iPhone", {0, 140, 320, 340}, {160, 336}, 90},
        {false, 480, "ZKViewController_iPhone", {0, 140, 320, 340}, {160, 336}, 90},
        {true, 1024, "ZKViewController_iPad", {0, 300, 768, 724}, {384, 772}, 230},
        {true, 480, "ZKViewController_iPad", {0, 300, 768, 724}, {384, 772}, 230},
    };
    for (const auto& c : cases) {
        auto setup = zk::screenSetupFor(c.pad, c.height);
        EXPECT_EQ(setup.layout, c.layout) << c.height;
        EXPECT_EQ(setup.snoozeViewFrame, c.snooze) << c.height;
        EXPECT_EQ(setup.soundLabelCenter, c.soundLabel) << c.height;
        EXPECT_EQ(setup.labelFontSize, c.font);
        EXPECT_EQ(setup.ipad, c.pad);
    }
}

class StartUp : public wakro_testing::WakroScreenTest {};

TEST_F(StartUp, APlainStartShowsTheScreenUnarmedWithTheDefaultsRegistered) {
    setWallClock(at(2026, 3, 10, 6, 30));
    launch();
    EXPECT_EQ(screen->layoutName(), "ZKViewController_iPhone5");
    EXPECT_EQ(screen->snoozeView()->frame(), gfx::Rect(0, 160, 320, 408));
    EXPECT_FALSE(screen->snoozeState());
    EXPECT_TRUE(screen->snoozeView()->isHidden());
    EXPECT_FALSE(model()->alarmStatus());
    EXPECT_EQ(shownTime(), "07:00");
    auto defaults = base::UserDefaults::standard();
    EXPECT_TRUE(defaults->boolForKey(zk::RemindAlertKey));
    EXPECT_TRUE(defaults->boolForKey(zk::FirstTimeKey));
    EXPECT_FALSE(defaults->objectForKey(zk::FirstTimeKey) == std::nullopt);
    EXPECT_EQ(screen->view()->backgroundColor(), screen->offColor());
    EXPECT_EQ(app->window()->rootViewController(), screen);
}

TEST_F(StartUp, LeavingTheAppEndsAPreviewAndComingBackUnarmedShowsSevenAndTheFirstRingtone) {
    setWallClock(at(2026, 3, 10, 6, 30));
    launch();
    screen->scrollSounds->setContentOffset({3 * screen->scrollSounds->frame().size.width, 0});
    ASSERT_TRUE(tap(screen->playStopView->playStopButton()));
    ASSERT_TRUE(screen->playpause());
    ASSERT_TRUE(tap(screen->hourPlusButton));
    EXPECT_EQ(shownTime(), "08:00");

    host.enterBackground();
    EXPECT_FALSE(screen->playpause());
    EXPECT_EQ(screen->playStopView->playStopButton()->currentTitle(), zk::PlayGlyph);
    host.enterForeground();
    host.advance(0.5);
    EXPECT_EQ(shownTime(), "07:00");
    EXPECT_EQ(model()->index(), 0);
    EXPECT_EQ(screen->scrollSounds->contentOffset().x, 0);
}

TEST_F(StartUp, AColdStartWithAnArmedAlarmShowsTheArmedRingtone) {
    setWallClock(at(2026, 3, 10, 6, 30));
    auto defaults = base::UserDefaults::standard();
    defaults->setBool(true, zk::AlarmActiveKey);
    defaults->setInteger(4, zk::IndexSoundKey);
    defaults->setDouble(at(2026, 3, 10, 7, 45, 30), zk::AlarmDateKey);
    launch();
    EXPECT_TRUE(model()->alarmStatus());
    EXPECT_EQ(shownTime(), "07:45");
    EXPECT_EQ(screen->soundLabel()->text(), "Music box");
    EXPECT_EQ(screen->soundLabel()->alpha(), 1);
    EXPECT_EQ(screen->view()->backgroundColor(), screen->onColor());
    EXPECT_TRUE(screen->hourPlusButton->isHidden());
}

// The whole road of a ringing alarm: launched by the notification, the panel zooms in, the
// ringtone sounds when the zoom ends and every 30 s after, and "+10" rearms ten minutes on.
TEST_F(StartUp, ALaunchByTheAlarmRingsUntilSnoozed) {
    setWallClock(at(2026, 3, 10, 7, 0, 0));
    base::Value options = base::Value::object();
    options[sys::LaunchOptionsLocalNotificationKey] = base::Value::object();
    app = std::make_shared<zk::ZKAppDelegate>();
    ASSERT_TRUE(host.launch(app, options));
    screen = app->viewController();
    EXPECT_TRUE(screen->snoozeState());
    EXPECT_FALSE(screen->snoozeView()->isHidden());
    EXPECT_TRUE(pendingFireDates().empty()) << "the ringing alarm cancels the system's notifications";
    host.advance(0.39);
    EXPECT_EQ(screen->ringCount(), 0) << "the ringtone waits for the zoom";
    host.advance(0.02);
    EXPECT_EQ(screen->ringCount(), 1);
    host.advance(29.98);
    EXPECT_EQ(screen->ringCount(), 1);
    host.advance(0.02);
    EXPECT_EQ(screen->ringCount(), 2) << "again at 30.4 s";

    host.advance(40 - 30.41);  // 07:00:40
    ASSERT_TRUE(tap(screen->snoozeView()->snooze10Button()));
    host.advance(0.6);
    EXPECT_EQ(pendingFireDates(), (std::vector<double>{at(2026, 3, 10, 7, 10), at(2026, 3, 10, 7, 10, 30)}));
    EXPECT_EQ(base::UserDefaults::standard()->doubleForKey(zk::AlarmDateKey), at(2026, 3, 10, 7, 10, 30));
    EXPECT_EQ(shownTime(), "07:10");
    EXPECT_FALSE(screen->snoozeState());
    EXPECT_TRUE(screen->snoozeView()->isHidden());
    EXPECT_FALSE(screen->snoozeSoundTimer()->isValid());
    int rings = screen->ringCount();
    host.advance(60);
    EXPECT_EQ(screen->ringCount(), rings);
}

TEST_F(StartUp, TheArmedAlarmReachesTheRunningAppAndRingsOnce) {
    setWallClock(at(2026, 3, 10, 6, 59, 0));
    base::UserDefaults::standard()->setBool(false, zk::RemindAlertKey);
    launch();
    ASSERT_TRUE(tap(screen->onButton));
    host.advance(0.5);
    EXPECT_TRUE(model()->alarmStatus());
    EXPECT_EQ(pendingFireDates().size(), 2u);
    host.advance(60);  // 07:00:00.5: the first notification
    EXPECT_TRUE(screen->snoozeState());
    host.advance(0.5);
    EXPECT_EQ(screen->ringCount(), 1);
    // Coming back while it rings keeps the panel and the armed look.
    host.enterBackground();
    host.enterForeground();
    host.advance(0.5);
    EXPECT_TRUE(screen->snoozeState());
    EXPECT_TRUE(model()->alarmStatus());
    EXPECT_EQ(shownTime(), "07:00");
    // A second panel call does nothing: one timer rings every 30 s.
    screen->callSnoozeView();
    host.advance(30);
    EXPECT_EQ(screen->ringCount(), 2);
}

TEST_F(StartUp, DisarmingWhileItRingsSilencesItAndRemovesThePanel) {
    setWallClock(at(2026, 3, 10, 7, 0, 0));
    base::Value options = base::Value::object();
    options[sys::LaunchOptionsLocalNotificationKey] = base::Value::object();
    base::UserDefaults::standard()->setBool(true, zk::AlarmActiveKey);
    base::UserDefaults::standard()->setDouble(at(2026, 3, 10, 7, 0, 30), zk::AlarmDateKey);
    launch(options);
    ASSERT_TRUE(screen->snoozeState());
    ASSERT_TRUE(screen->snoozeSoundTimer());
    ASSERT_TRUE(tap(screen->offButton)) << "the off button stays reachable above the panel";
    EXPECT_FALSE(screen->snoozeState());
    EXPECT_FALSE(screen->snoozeSoundTimer()->isValid());
    host.advance(0.5);
    EXPECT_TRUE(screen->snoozeView()->isHidden());
    EXPECT_FALSE(model()->alarmStatus());
    EXPECT_TRUE(pendingFireDates().empty());
    int rings = screen->ringCount();
    host.advance(90);
    EXPECT_EQ(screen->ringCount(), rings);
}

}  // namespace
