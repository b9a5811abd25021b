// Start-up: the layout of each device, the defaults registered at every start, what a cold start
// shows whatever became of the alarm list or the settings, a launch by the alarm's notification,
// and the life-cycle events the delegate forwards.

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/AlertController.h"
#include "tests/Wakro/WakroScreenTesting.h"
#include "tests/support/GallerySnapshot.h"

#include <algorithm>
#include <filesystem>

namespace {

using wakro_testing::at;

// Pins both sides of the boundary between the phone layouts: 500.5 takes the tall one, 500 still
// the short one. The pad row with a height of 480 shows that the idiom is asked first and the
// height then no longer matters.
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
    // The clock is set before the launch, as the app reads the time while it starts.
    setWallClock(at(2026, 3, 10, 6, 30));
    launch();
    EXPECT_EQ(screen->layoutName(), "ZKViewController_iPhone5");
    EXPECT_EQ(screen->snoozeView()->frame(), gfx::Rect(0, 160, 320, 408));
    EXPECT_FALSE(screen->snoozeState());
    EXPECT_TRUE(screen->snoozeView()->isHidden());
    EXPECT_FALSE(model()->alarmStatus());
    // With no alarm stored, the screen offers seven o'clock whatever the time is now, here 06:30.
    EXPECT_EQ(shownTime(), "07:00");
    auto defaults = base::UserDefaults::standard();
    EXPECT_TRUE(defaults->boolForKey(zk::RemindAlertKey));
    EXPECT_TRUE(defaults->boolForKey(zk::FirstTimeKey));
    // Asks for the value itself, as a missing key could also be read through boolForKey.
    EXPECT_FALSE(defaults->objectForKey(zk::FirstTimeKey) == std::nullopt);
    EXPECT_EQ(screen->view()->backgroundColor(), screen->offColor());
    EXPECT_EQ(app->window()->rootViewController(), screen);
}

TEST_F(StartUp, LeavingTheAppEndsAPreviewAndComingBackUnarmedShowsSevenAndTheFirstRingtone) {
    setWallClock(at(2026, 3, 10, 6, 30));
    launch();
    // Three strip widths along is the fourth title, so the index 0 expected at the end can only
    // come from the reset.
    screen->scrollSounds->setContentOffset({3 * screen->scrollSounds->frame().size.width, 0});
    ASSERT_TRUE(tap(screen->playStopView->playStopButton()));
    ASSERT_TRUE(screen->playpause());
    // Moves the time off 07:00, for the same reason as the scroll above: coming back has to have
    // something to undo.
    ASSERT_TRUE(tap(screen->hourPlusButton));
    EXPECT_EQ(shownTime(), "08:00");

    host.enterBackground();
    // Checked without advancing the host: the preview ends with the event itself, not with a later
    // animation.
    EXPECT_FALSE(screen->playpause());
    EXPECT_EQ(screen->playStopView->playStopButton()->currentTitle(), zk::PlayGlyph);
    host.enterForeground();
    host.advance(0.5);
    EXPECT_EQ(shownTime(), "07:00");
    EXPECT_EQ(model()->index(), 0);
    EXPECT_EQ(screen->scrollSounds->contentOffset().x, 0);
}

// The alarm armed for 07:45 with the music box, as the app leaves it on disk.
void storeArmedAlarm() {
    sys::LocalNotification n;
    n.fireDate = base::Date(at(2026, 3, 10, 7, 45));
    n.alertBody = "Time to wake up!";
    n.alertAction = "Snooze";
    n.soundName = "musicbox.m4r";
    // Each notification repeats every minute, and the second starts 30 seconds after the first, so
    // together they sound every half minute: 07:45:00, 07:45:30, 07:46:00 and so on.
    n.repeatInterval = sys::RepeatInterval::Minute;
    auto second = n;
    second.fireDate = n.fireDate->addingTimeInterval(30);
    // Writes the list straight to the file the app reads at its start, so this has to run before
    // launch.
    ASSERT_TRUE(sys::writePendingNotifications(sys::pendingNotificationsPath(base::homeDirectory()), {n, second}));
}

void storeArmedDefaults() {
    auto defaults = base::UserDefaults::standard();
    defaults->setBool(true, zk::AlarmActiveKey);
    defaults->setInteger(4, zk::IndexSoundKey);
    // The stored date is that of the second notification, 07:45:30, as the app itself stores it
    // when it arms. The digits still show 07:45.
    defaults->setDouble(at(2026, 3, 10, 7, 45, 30), zk::AlarmDateKey);
}

void storeDamaged(const std::string& path) {
    // In a fresh home the directory may not exist yet, and the file could not be created without
    // it.
    base::FileManager::defaultManager()->createDirectoryAtPath(std::filesystem::path(path).parent_path().string());
    // JSON broken off in the middle of a word, like a file whose writing was interrupted, so it
    // cannot be parsed.
    ASSERT_TRUE(base::FileManager::defaultManager()->createFileAtPath(path, "{\"alarmActive\": tr"));
}

// A cold start shows what will really ring, whatever became of the alarm list or the settings.
struct StoredAlarm {
    const char* what;
    // The state of the notification list and of the settings is chosen separately, so that a case
    // can make them disagree.
    enum class File { Kept, Damaged, Missing } list, defaults;
    bool armed;
    const char* time;
};

// Googletest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const StoredAlarm& c, std::ostream* out) { *out << c.what; }

class ColdStart : public wakro_testing::WakroScreenTest, public testing::WithParamInterface<StoredAlarm> {};

// The notification list decides and the settings follow it. Every expectation depends on whether
// the list was kept; the state of the settings changes none of them. With a kept list and no
// settings the alarm is still armed, and with kept settings and no list it is not.
TEST_P(ColdStart, ShowsWhatWillRing) {
    using File = StoredAlarm::File;
    const auto& c = GetParam();
    setWallClock(at(2026, 3, 10, 6, 30));
    std::string list = sys::pendingNotificationsPath(base::homeDirectory());
    // The files are put in place before launch, because a cold start reads them once on its way
    // up. Missing needs no step: the home is fresh for each test.
    if (c.list == File::Kept) storeArmedAlarm();
    if (c.list == File::Damaged) storeDamaged(list);
    if (c.defaults == File::Kept) storeArmedDefaults();
    if (c.defaults == File::Damaged) storeDamaged(base::UserDefaults::pathForSuite(""));
    launch();
    EXPECT_EQ(model()->alarmStatus(), c.armed);
    EXPECT_EQ(screen->view()->backgroundColor(), c.armed ? screen->onColor() : screen->offColor());
    EXPECT_EQ(screen->hourPlusButton->isHidden(), c.armed);
    EXPECT_EQ(shownTime(), c.time);
    // An armed alarm is always two notifications, half a minute apart. An unarmed start must leave
    // none, as a leftover would ring behind a screen that shows no alarm.
    EXPECT_EQ(pendingFireDates().size(), c.armed ? 2u : 0u);
    auto defaults = base::UserDefaults::standard();
    // In the cases with kept settings but no usable list, the key was stored as true and has to be
    // turned off by the start.
    EXPECT_EQ(defaults->boolForKey(zk::AlarmActiveKey), c.armed) << "the settings agree with the list";
    if (c.armed) {
        EXPECT_EQ(screen->soundLabel()->text(), "Music box");
        EXPECT_EQ(screen->soundLabel()->alpha(), 1);
        // Holds even when the settings were damaged or missing: the index is then found from the
        // notification's sound name, musicbox.m4r, and the date below from the later fire date.
        EXPECT_EQ(defaults->integerForKey(zk::IndexSoundKey), 4);
        EXPECT_EQ(defaults->doubleForKey(zk::AlarmDateKey), at(2026, 3, 10, 7, 45, 30));
    }
    if (c.list == File::Damaged) {
        // The unreadable list is moved to another name and not deleted, so its content survives
        // while the next start finds no list at the usual place.
        EXPECT_TRUE(base::FileManager::defaultManager()->fileExistsAtPath(sys::damagedNotificationsPath(list)));
        EXPECT_FALSE(base::FileManager::defaultManager()->fileExistsAtPath(list));
    }
    bool said = std::any_of(logLines.begin(), logLines.end(),
                            [](const std::string& line) { return line.find("damaged") != std::string::npos; });
    // The comparison works both ways: damaged settings alone must not bring up the message, since
    // the alarm could still be shown correctly.
    EXPECT_EQ(said, c.list == File::Damaged);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    // The cast gives null both when nothing is presented and when something other than an alert
    // is, so this also checks that a good start shows no alert.
    EXPECT_EQ(alert != nullptr, c.list == File::Damaged) << "said in the window too";
    if (alert) {
        EXPECT_EQ(alert->title(), zk::StartProblemsTitle);
        EXPECT_NE(alert->message().value_or("").find("The alarm list was damaged: no alarm is set."),
                  std::string::npos);
    }
}

using File = StoredAlarm::File;
// Armed is true in exactly the three rows that keep the list. The names become part of the test
// names and so hold letters only.
INSTANTIATE_TEST_SUITE_P(DamagedFiles, ColdStart,
                         testing::Values(StoredAlarm{"both", File::Kept, File::Kept, true, "07:45"},
                                         StoredAlarm{"damagedSettings", File::Kept, File::Damaged, true, "07:45"},
                                         StoredAlarm{"noSettings", File::Kept, File::Missing, true, "07:45"},
                                         StoredAlarm{"damagedList", File::Damaged, File::Kept, false, "07:00"},
                                         StoredAlarm{"noList", File::Missing, File::Kept, false, "07:00"},
                                         StoredAlarm{"neither", File::Missing, File::Missing, false, "07:00"}),
                         [](const testing::TestParamInfo<StoredAlarm>& info) { return std::string(info.param.what); });

// What the start could not use, said in the window on a phone and a pad (pictures in
// build/gallery/wakro/).
struct StartProblem {
    const char* name;
    bool bundleMissing;
    // Only a part of the alert's message, so the text around it may change without breaking the
    // case.
    const char* said;
    double height;
};

void PrintTo(const StartProblem& c, std::ostream* out) { *out << c.name; }

// The height has to reach the host in the constructor, before launch; GetParam is already usable
// there.
class StartProblems : public wakro_testing::WakroScreenTest, public testing::WithParamInterface<StartProblem> {
protected:
    StartProblems() : WakroScreenTest(GetParam().height) {}
};

TEST_P(StartProblems, AreSaidInTheWindow) {
    const auto& c = GetParam();
    setWallClock(at(2026, 3, 10, 6, 30));
    // Points the app at a directory that was never made. This replaces the path set by the
    // fixture's constructor, and the fixture's destructor clears it again. The other branch keeps
    // the bundle and damages the list, so each case has one problem only.
    if (c.bundleMissing)
        base::Bundle::setMainBundlePath(home.pathFor("no-bundle"));
    else
        storeDamaged(sys::pendingNotificationsPath(base::homeDirectory()));
    launch();
    // Gives the alert time to finish appearing, so that the saved picture shows it whole.
    host.advance(0.5);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), zk::StartProblemsTitle);
    EXPECT_NE(alert->message().value_or("").find(c.said), std::string::npos) << alert->message().value_or("");
    // The picture is saved under the case's own name with its hyphens; only the test name below is
    // rewritten.
    testsupport::saveGallerySnapshot(WAKRO_GALLERY_DIR, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, StartProblems,
    testing::Values(StartProblem{"damaged-list-phone", false, "The alarm list was damaged", 568},
                    StartProblem{"damaged-list-pad", false, "The alarm list was damaged", 1024},
                    StartProblem{"missing-bundle-phone", true, "wakro's resources are missing", 568},
                    StartProblem{"missing-bundle-pad", true, "wakro's resources are missing", 1024}),
    [](const testing::TestParamInfo<StartProblem>& info) {
        std::string name = info.param.name;
        // Googletest accepts only letters, digits and underscores in a parameter's name, so
        // damaged-list-pad becomes damaged_list_pad.
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// Switched off after a start armed, the AM/PM label stands where an unarmed start puts it, clear
// of the "+" beside it.
struct AmPmPlace {
    double height;
    gfx::Point unarmed;
};

void PrintTo(const AmPmPlace& c, std::ostream* out) { *out << c.height << " points high"; }

class ArmedStart : public wakro_testing::WakroScreenTest, public testing::WithParamInterface<AmPmPlace> {
protected:
    ArmedStart() : WakroScreenTest(GetParam().height) {}
};

TEST_P(ArmedStart, OffPutsTheAmPmLabelInItsUnarmedPlace) {
    setWallClock(at(2026, 3, 10, 6, 30));
    // Stored before the start so that arming again further down brings up no reminder sheet. The
    // registered defaults do not override a stored value.
    base::UserDefaults::standard()->setBool(false, zk::RemindAlertKey);
    storeArmedAlarm();
    storeArmedDefaults();
    launch();
    ASSERT_TRUE(model()->alarmStatus());
    ASSERT_TRUE(tap(screen->offButton));
    // The status changes only when the animation ends, so the checks on it wait half a second.
    host.advance(0.5);
    ASSERT_FALSE(model()->alarmStatus());
    EXPECT_EQ(screen->ampmLabel->center(), GetParam().unarmed);
    // Guards the overlap itself, whatever the expected centre in the table may become.
    EXPECT_FALSE(screen->ampmLabel->frame().intersects(screen->minutePlusButton->frame()));
    // A second round of on and off catches a shift that is applied relative to the last position
    // and would add up with every switch.
    ASSERT_TRUE(tap(screen->onButton));
    host.advance(0.5);
    ASSERT_TRUE(tap(screen->offButton));
    host.advance(0.5);
    EXPECT_EQ(screen->ampmLabel->center(), GetParam().unarmed) << "again after on and off";
}

INSTANTIATE_TEST_SUITE_P(Devices, ArmedStart,
                         testing::Values(AmPmPlace{480, {234, 168}}, AmPmPlace{568, {234, 198}},
                                         AmPmPlace{1024, {508, 367}}),
                         [](const testing::TestParamInfo<AmPmPlace>& info) {
                             return std::to_string(static_cast<int>(info.param.height));
                         });

// The whole road of a ringing alarm: launched by the notification, the panel zooms in, the
// ringtone sounds when the zoom ends and every 30 s after, and "+10" rearms ten minutes on.
TEST_F(StartUp, ALaunchByTheAlarmRingsUntilSnoozed) {
    setWallClock(at(2026, 3, 10, 7, 0, 0));
    base::Value options = base::Value::object();
    // The presence of this key is what marks a launch by the notification; an empty object is
    // enough.
    options[sys::LaunchOptionsLocalNotificationKey] = base::Value::object();
    // Launched by hand and not through launch(), which advances the host by 0.5 s and would run
    // past the first ring at 0.4 s.
    app = std::make_shared<zk::ZKAppDelegate>();
    ASSERT_TRUE(host.launch(app, options));
    screen = app->viewController();
    EXPECT_TRUE(screen->snoozeState());
    EXPECT_FALSE(screen->snoozeView()->isHidden());
    EXPECT_TRUE(pendingFireDates().empty()) << "the ringing alarm cancels the system's notifications";
    // The steps straddle each moment by 0.01 s: 0.39 and 0.41 around the end of the zoom at 0.4 s,
    // then 30.39 and 30.41 around the next ring at 30.4 s.
    host.advance(0.39);
    EXPECT_EQ(screen->ringCount(), 0) << "the ringtone waits for the zoom";
    host.advance(0.02);
    EXPECT_EQ(screen->ringCount(), 1);
    host.advance(29.98);
    EXPECT_EQ(screen->ringCount(), 1);
    host.advance(0.02);
    EXPECT_EQ(screen->ringCount(), 2) << "again at 30.4 s";

    // 30.41 s have passed so far, so this brings the total to 40 s. Seconds other than zero are
    // needed to see what the snooze does with them.
    host.advance(40 - 30.41);  // 07:00:40
    ASSERT_TRUE(tap(screen->snoozeView()->snooze10Button()));
    host.advance(0.6);
    // Ten minutes after 07:00:40 would be 07:10:40; the seconds are dropped, giving 07:10:00, and
    // the second notification follows at 07:10:30.
    EXPECT_EQ(pendingFireDates(), (std::vector<double>{at(2026, 3, 10, 7, 10), at(2026, 3, 10, 7, 10, 30)}));
    EXPECT_EQ(base::UserDefaults::standard()->doubleForKey(zk::AlarmDateKey), at(2026, 3, 10, 7, 10, 30));
    EXPECT_EQ(shownTime(), "07:10");
    EXPECT_FALSE(screen->snoozeState());
    EXPECT_TRUE(screen->snoozeView()->isHidden());
    EXPECT_FALSE(screen->snoozeSoundTimer()->isValid());
    // The count is compared with itself after 60 s, time enough for two more rings if the timer
    // still ran.
    int rings = screen->ringCount();
    host.advance(60);
    EXPECT_EQ(screen->ringCount(), rings);
}

TEST_F(StartUp, TheArmedAlarmReachesTheRunningAppAndRingsOnce) {
    setWallClock(at(2026, 3, 10, 6, 59, 0));
    // Without the reminder sheet, the tap on the on button arms the alarm and leaves nothing to
    // dismiss.
    base::UserDefaults::standard()->setBool(false, zk::RemindAlertKey);
    launch();
    ASSERT_TRUE(tap(screen->onButton));
    host.advance(0.5);
    EXPECT_TRUE(model()->alarmStatus());
    EXPECT_EQ(pendingFireDates().size(), 2u);
    // Carries the clock past 07:00:00, the time a plain start offers, so the notification comes to
    // an app already in the foreground.
    host.advance(60);  // 07:00:00.5: the first notification
    EXPECT_TRUE(screen->snoozeState());
    // The zoom takes 0.4 s before the ringtone sounds, so the first ring is due within this half
    // second.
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
    // A second timer from the repeated call would add rings of its own, and the count would then
    // pass 2.
    host.advance(30);
    EXPECT_EQ(screen->ringCount(), 2);
}

TEST_F(StartUp, DisarmingWhileItRingsSilencesItAndRemovesThePanel) {
    setWallClock(at(2026, 3, 10, 7, 0, 0));
    base::Value options = base::Value::object();
    options[sys::LaunchOptionsLocalNotificationKey] = base::Value::object();
    // Stores the alarm as armed too, so that there is something to disarm; the launch key alone
    // only opens the panel.
    storeArmedAlarm();
    storeArmedDefaults();
    // The half second inside launch outlasts the zoom, so the ring timer exists when the test
    // looks for it.
    launch(options);
    ASSERT_TRUE(screen->snoozeState());
    ASSERT_TRUE(screen->snoozeSoundTimer());
    ASSERT_TRUE(tap(screen->offButton)) << "the off button stays reachable above the panel";
    // The state and the timer are checked before the host advances: the sound has to stop with the
    // tap. The hidden panel and the status below wait for the animation.
    EXPECT_FALSE(screen->snoozeState());
    EXPECT_FALSE(screen->snoozeSoundTimer()->isValid());
    host.advance(0.5);
    EXPECT_TRUE(screen->snoozeView()->isHidden());
    EXPECT_FALSE(model()->alarmStatus());
    EXPECT_TRUE(pendingFireDates().empty());
    int rings = screen->ringCount();
    // Three ring periods, so a timer left running could not go unseen.
    host.advance(90);
    EXPECT_EQ(screen->ringCount(), rings);
}

}  // namespace
