// The alarm model on the virtual clock: first start, restoring from the defaults, the times that
// arming schedules, the stored alarm date, time changes and snoozes.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Wakro/ZKWakroModel.h"
#include "tests/Wakro/WakroTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wakro_testing::at;
using zk::ZKWakroModel;

// Drives the alarm model on a virtual clock and checks what it leaves in three places: its own
// memory, the user defaults and the file of pending notifications. A test fixes the time first,
// then builds a model, because the model works out its dates from the current time. Arming writes
// to the defaults and the notification list, and a second model built over the same two stands for
// the next start of the app. The expected times are wall-clock times made by at().
class AlarmModel : public wakro_testing::WakroTest {
protected:
    // Replaces the fixture's center with a new one over the same file, so what was scheduled
    // earlier is read back as after a restart. Checks made through center afterwards see the new
    // one.
    std::shared_ptr<ZKWakroModel> makeModel() {
        center = std::make_shared<sys::LocalNotificationCenter>(sys::pendingNotificationsPath(home.path()));
        return std::make_shared<ZKWakroModel>(defaults, center);
    }
    // Needs makeModel() first, since center is null until then. The dates keep the center's order,
    // which the comparisons rely on.
    std::vector<double> pendingFireDates() const {
        std::vector<double> dates;
        for (const auto& n : center->scheduledLocalNotifications())
            dates.push_back(n.fireDate->timeIntervalSince1970());
        return dates;
    }
    int hourOf(base::Date d) const { return zk::LocalCalendar().components(d).hour; }
    int minuteOf(base::Date d) const { return zk::LocalCalendar().components(d).minute; }

    std::shared_ptr<base::UserDefaults> defaults = base::UserDefaults::standard();
    std::shared_ptr<sys::LocalNotificationCenter> center;
};

TEST_F(AlarmModel, AFirstStartIsUnarmedAtSevenWithTheFirstRingtoneStored) {
    // 07:00 has already passed at 22:15:12, yet the unarmed default is 07:00 of the same day; only
    // arming moves a time to the next day.
    base::VirtualClock clock(at(2026, 3, 10, 22, 15, 12));
    auto model = makeModel();
    EXPECT_FALSE(model->alarmStatus());
    EXPECT_EQ(model->index(), 0);
    EXPECT_EQ(model->alarmDate().timeIntervalSince1970(), at(2026, 3, 10, 7, 0));
    EXPECT_EQ(defaults->doubleForKey(zk::AlarmDateKey), at(2026, 3, 10, 7, 0));
    ASSERT_EQ(model->sonsTitres().size(), 8u);
    EXPECT_EQ(model->sonsTitres()[2], "Village bell");
    EXPECT_EQ(model->fileList()[7], "marine.m4r");
}

TEST_F(AlarmModel, ArmingSchedulesTwoRepeatingNotificationsAtTheNextAlarmMinute) {
    struct Case {
        const char* what;
        double now;
        int hour, minute;
        double firstFire;
    } cases[] = {
        {"one minute ahead", at(2026, 3, 10, 6, 59, 59), 7, 0, at(2026, 3, 10, 7, 0)},
        {"in the alarm's own minute", at(2026, 3, 10, 7, 0, 20), 7, 0, at(2026, 3, 11, 7, 0)},
        {"exactly at the minute", at(2026, 3, 10, 7, 0, 0), 7, 0, at(2026, 3, 10, 7, 0)},
        {"late evening for the morning", at(2026, 12, 31, 23, 30), 6, 45, at(2027, 1, 1, 6, 45)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        base::VirtualClock clock(c.now);
        // The defaults outlive each pass, and the previous one left the alarm armed.
        defaults->setBool(false, zk::AlarmActiveKey);
        auto model = makeModel();
        // The day and the 40 seconds must not reach the schedule: 1 January 07:00:40 still gives
        // 07:00:00 on the next suitable day.
        model->setAlarmDate(base::Date(at(2026, 1, 1, c.hour, c.minute, 40)));
        model->setIndex(5);
        model->scheduleALarm();
        // Two notifications repeating each minute, 30 seconds apart, ring every half minute.
        // Expecting exactly two also shows that those of the previous pass are gone.
        EXPECT_EQ(pendingFireDates(), (std::vector<double>{c.firstFire, c.firstFire + 30}));
        for (const auto& n : center->scheduledLocalNotifications()) {
            EXPECT_EQ(n.repeatInterval, sys::RepeatInterval::Minute);
            EXPECT_EQ(n.soundName, "shanti.m4r");
            EXPECT_EQ(n.alertBody, "Time to wake up!");
            EXPECT_EQ(n.alertAction, "Snooze");
        }
        EXPECT_TRUE(defaults->boolForKey(zk::AlarmActiveKey));
        EXPECT_EQ(defaults->integerForKey(zk::IndexSoundKey), 5);
        // The stored date is that of the second notification, 07:00:30 for a 07:00 alarm; hour and
        // minute are still right when it is read back.
        EXPECT_EQ(defaults->doubleForKey(zk::AlarmDateKey), c.firstFire + 30);
        EXPECT_EQ(model->alarmDate().timeIntervalSince1970(), at(2026, 1, 1, c.hour, c.minute, 40))
            << "the date in memory stays";
    }
}

TEST_F(AlarmModel, AnArmedAlarmRestoresItsTimeAndRingtoneAndRingsEveryThirtySeconds) {
    base::VirtualClock clock(at(2026, 3, 10, 6, 59, 59));
    auto model = makeModel();
    model->setIndex(3);
    model->scheduleALarm();
    std::vector<double> rings;
    center->setDeliveryHandler(
        [&](const sys::LocalNotification&) { rings.push_back(base::Date::now().timeIntervalSince1970()); });
    // From 06:59:59 this reaches 07:01:00, just far enough for the first notification's repeat but
    // not for the second's at 07:01:30.
    clock.advance(61);
    EXPECT_EQ(rings, (std::vector<double>{at(2026, 3, 10, 7, 0), at(2026, 3, 10, 7, 0, 30), at(2026, 3, 10, 7, 1)}));

    auto restored = makeModel();
    EXPECT_TRUE(restored->alarmStatus());
    EXPECT_EQ(restored->index(), 3);
    // Hour and minute are compared separately because the stored date carries 30 seconds.
    EXPECT_EQ(hourOf(restored->alarmDate()), 7);
    EXPECT_EQ(minuteOf(restored->alarmDate()), 0);

    restored->cancelAlarm();
    EXPECT_TRUE(center->scheduledLocalNotifications().empty());
    EXPECT_TRUE(restored->alarmStatus()) << "the screen switches the status, not the model";
    restored->setIndex(6);
    // Reads the state again: with nothing pending, the model drops index 6 and returns to the
    // unarmed defaults.
    restored->checkAlarmStatus();
    EXPECT_FALSE(restored->alarmStatus());
    EXPECT_EQ(restored->index(), 0) << "unarmed comes back to the first ringtone";
    EXPECT_EQ(restored->alarmDate().timeIntervalSince1970(), at(2026, 3, 10, 7, 0));
}

// Armed, and then the list is empty: the alarm shows off, and the log says why, once: its
// notification closed on the desktop (the agent's note), or the list lost.
TEST_F(AlarmModel, AnArmedAlarmWithNothingPendingShowsOffAndSaysWhy) {
    struct Case {
        const char* name;
        bool closedOnTheDesktop;
        const char* said;
    };
    for (const auto& c : {Case{"closed", true, "notification was closed"}, Case{"lost", false, "list was lost"}}) {
        SCOPED_TRACE(c.name);
        base::VirtualClock clock(at(2026, 3, 10, 6, 0));
        auto list = sys::pendingNotificationsPath(home.path());
        auto armed = makeModel();
        armed->scheduleALarm();
        auto ringing = center->scheduledLocalNotifications().front();
        // Empties the file directly rather than through cancelAlarm(), so the defaults still say
        // armed.
        ASSERT_TRUE(sys::writePendingNotifications(list, {}));
        if (c.closedOnTheDesktop) ASSERT_TRUE(sys::writeDismissedNotification(list, ringing));
        std::vector<std::string> said;
        // Set after arming, so only lines from the new model are counted, and removed before the
        // vector it refers to goes away.
        base::setLogHook([&](const std::string& line) { said.push_back(line); });
        auto model = makeModel();
        model->checkAlarmStatus();
        base::setLogHook(nullptr);
        EXPECT_FALSE(model->alarmStatus());
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
    }
}

TEST_F(AlarmModel, ADamagedRingtoneIndexFallsBackToTheFirst) {
    base::VirtualClock clock(at(2026, 3, 10, 6, 0));
    // Builds an armed state by hand: the flag alone is not enough, as an empty list would show the
    // alarm off. Index 42 lies outside the eight ringtones.
    defaults->setBool(true, zk::AlarmActiveKey);
    defaults->setInteger(42, zk::IndexSoundKey);
    sys::LocalNotification pending;
    pending.fireDate = base::Date(at(2026, 3, 10, 7, 0));
    pending.soundName = "gone.m4r";
    ASSERT_TRUE(sys::writePendingNotifications(sys::pendingNotificationsPath(home.path()), {pending}));
    auto model = makeModel();
    EXPECT_TRUE(model->alarmStatus());
    EXPECT_EQ(model->index(), 0);
    ASSERT_TRUE(model->getSoundPath());
    EXPECT_NE(model->getSoundPath()->find("digital.m4r"), std::string::npos);
}

TEST_F(AlarmModel, TimeChangesAndSnoozes) {
    base::VirtualClock clock(at(2026, 3, 10, 7, 0, 40));
    auto model = makeModel();
    model->setAlarmDate(base::Date(at(2026, 3, 10, 0, 30)));
    // 00:30 less an hour crosses midnight to 23:30 on 9 March; the next 23:30 after now is on the
    // 10th.
    model->changeAlarmTime(-3600);
    EXPECT_EQ(model->alarmDate().timeIntervalSince1970(), at(2026, 3, 9, 23, 30));
    EXPECT_EQ(model->createAlarmDate().timeIntervalSince1970(), at(2026, 3, 10, 23, 30))
        << "only hour and minute count";

    // A snooze counts from now, not from the alarm time: 07:00:40 plus 300 seconds is 07:05:40.
    // Arming then drops the seconds, so it rings at 07:05:00.
    model->changeSnoozeAlarmTime(300);
    EXPECT_EQ(model->alarmDate().timeIntervalSince1970(), at(2026, 3, 10, 7, 5, 40));
    model->scheduleALarm();
    EXPECT_EQ(pendingFireDates(), (std::vector<double>{at(2026, 3, 10, 7, 5), at(2026, 3, 10, 7, 5, 30)}));
    EXPECT_EQ(defaults->doubleForKey(zk::AlarmDateKey), at(2026, 3, 10, 7, 5, 30));
}

// Tomorrow's alarm keeps its wall-clock time across a change to summer time.
TEST_F(AlarmModel, TheNextDayKeepsTheWallClockTimeAcrossADaylightSavingChange) {
    // Must come before the first at(), whose result depends on the time zone.
    setenv("TZ", "Europe/Paris", 1);
    tzset();
    base::VirtualClock clock(at(2026, 3, 28, 8, 0));
    auto model = makeModel();
    model->scheduleALarm();  // 07:00 has passed: tomorrow, the day clocks go forward
    EXPECT_EQ(pendingFireDates().at(0), at(2026, 3, 29, 7, 0));
    // The night loses an hour, so adding a plain 24 hours would ring at 08:00.
    EXPECT_EQ(pendingFireDates().at(0) - at(2026, 3, 28, 7, 0), 23 * 3600);
    // The zone belongs to the whole process, so later tests would otherwise run on Paris time.
    setenv("TZ", "UTC", 1);
    tzset();
}

}  // namespace
