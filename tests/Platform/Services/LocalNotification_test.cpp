// Local notifications: the next firing of one-off and repeating notifications, the pending list
// kept on disk, and delivery on the main thread as the (virtual) clock reaches each fire date.

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Services/LocalNotification.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using sys::LocalNotification;
using sys::LocalNotificationCenter;
using sys::RepeatInterval;

// It is a whole hour as well: 1,800,000,000 / 3600 = 500,000. An hourly grid that begins at 1970
// therefore meets Start exactly, which the later tests rely on.
constexpr double Start = 1'800'000'000;  // a whole minute

// Fills every field the tests compare with a value of its own, so one lost in storage shows up as
// a difference.
LocalNotification alarmAt(double fire, RepeatInterval repeat = RepeatInterval::Minute) {
    LocalNotification n;
    n.fireDate = base::Date(fire);
    n.alertBody = "Wake up";
    n.alertAction = "Snooze";
    n.soundName = "bell.m4r";
    n.repeatInterval = repeat;
    return n;
}

TEST(LocalNotificationFiring, NextFireDateFromAMoment) {
    // The moment itself counts: a firing due exactly then is returned. Otherwise the next grid
    // point is taken. With fire at +30 and the moment at +31, one second has passed, which rounds
    // up to one step of 60 and gives +90. At +3629, 3599 seconds have passed, which makes 60 steps
    // and gives +3630. A one-off whose date has passed has no next firing, and neither has a
    // repeating one dated before 1970.
    struct Case {
        double fire;
        RepeatInterval repeat;
        double moment;
        std::optional<double> expected;
    } cases[] = {
        {Start + 30, RepeatInterval::None, Start, Start + 30},
        {Start + 30, RepeatInterval::None, Start + 30, Start + 30},
        {Start + 30, RepeatInterval::None, Start + 31, std::nullopt},
        {Start + 30, RepeatInterval::Minute, Start + 31, Start + 90},
        {Start + 30, RepeatInterval::Minute, Start + 90, Start + 90},
        {Start + 30, RepeatInterval::Minute, Start + 3600 + 29, Start + 3600 + 30},
        {Start, RepeatInterval::Hour, Start + 1, Start + 3600},
        {-1e300, RepeatInterval::Minute, Start, std::nullopt},  // no grid left at that size
        {-1, RepeatInterval::Hour, Start, std::nullopt},
    };
    for (const auto& c : cases) {
        auto next = alarmAt(c.fire, c.repeat).nextFireDateFrom(base::Date(c.moment));
        if (c.expected) {
            ASSERT_TRUE(next) << c.fire << " from " << c.moment;
            // Exact equality is fine here, since a double holds whole seconds of this size without
            // rounding.
            EXPECT_EQ(next->timeIntervalSince1970(), *c.expected) << c.fire << " from " << c.moment;
        } else {
            EXPECT_FALSE(next) << c.fire << " from " << c.moment;
        }
    }
}

TEST(LocalNotificationFiring, ValuesRoundTripAndRefuseWhatIsNoNotification) {
    auto n = alarmAt(Start);
    n.userInfo["who"] = "wakro";
    auto back = LocalNotification::fromValue(n.toValue());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, n);
    EXPECT_FALSE(LocalNotification::fromValue(base::Value("text")));
    // Well-formed JSON is not enough: without a fire date the object is refused.
    EXPECT_FALSE(LocalNotification::fromValue(base::parseJSON(R"({"alertBody":"no date"})").value()));
}

// Shared ground for the tests that need time and a file: a clock set to Start, and a record of
// what was delivered and when.
class LocalNotifications : public testsupport::TempHomeTest {
protected:
    LocalNotifications() : clock(Start) {}
    // Centres made in one test use the same file, so a second one finds what the first left, as an
    // app does after a restart. The handler adds to both vectors in step: delivered[i] is the
    // time, in seconds after Start, at which bodies[i] arrived.
    std::shared_ptr<LocalNotificationCenter> makeCenter() {
        auto center = std::make_shared<LocalNotificationCenter>(sys::pendingNotificationsPath(base::homeDirectory()));
        center->setDeliveryHandler([this](const LocalNotification& n) {
            delivered.push_back(base::Date::now().timeIntervalSince1970() - Start);
            bodies.push_back(n.alertBody);
        });
        return center;
    }

    base::VirtualClock clock;
    std::vector<double> delivered;
    std::vector<std::string> bodies;
};

TEST_F(LocalNotifications, TwoRepeatingNotificationsFireEveryThirtySecondsUntilCancelled) {
    auto center = makeCenter();
    center->scheduleLocalNotification(alarmAt(Start + 60));
    center->scheduleLocalNotification(alarmAt(Start + 90));
    // Stops a tenth of a second before the first firing. The next advance of 120.1 ends at 180,
    // and the firing due at that very moment is included.
    clock.advance(59.9);
    EXPECT_TRUE(delivered.empty());
    clock.advance(120.1);
    // The first notification gives 60, 120 and 180, the second 90 and 150. One long advance must
    // deliver them in order of time, each at its own moment and not all at the end.
    EXPECT_EQ(delivered, (std::vector<double>{60, 90, 120, 150, 180}));
    EXPECT_EQ(center->scheduledLocalNotifications().size(), 2u) << "repeating ones stay pending";
    center->cancelAllLocalNotifications();
    // Ten more minutes would bring twenty further firings if either notification were still
    // active.
    clock.advance(600);
    EXPECT_EQ(delivered.size(), 5u);
    EXPECT_TRUE(center->scheduledLocalNotifications().empty());
}

TEST_F(LocalNotifications, AOneOffFiresOnceAndLeavesTheList) {
    auto center = makeCenter();
    center->scheduleLocalNotification(alarmAt(Start + 10, RepeatInterval::None));
    clock.advance(100);
    EXPECT_EQ(delivered, (std::vector<double>{10}));
    EXPECT_TRUE(center->scheduledLocalNotifications().empty());
    // The file is read without the centre, which shows that the removal was saved and not just
    // made in memory.
    EXPECT_TRUE(sys::readPendingNotifications(sys::pendingNotificationsPath(base::homeDirectory())).empty());
}

TEST_F(LocalNotifications, TheCentreKeepsACopyAndTheListSurvivesTheApp) {
    auto center = makeCenter();
    auto n = alarmAt(Start + 60);
    center->scheduleLocalNotification(n);
    n.alertBody = "changed after scheduling";
    EXPECT_EQ(center->scheduledLocalNotifications().at(0).alertBody, "Wake up");
    center->scheduleLocalNotification(LocalNotification{});  // no fire date: ignored
    // Drops the only reference, so the centre ends here as it would with the app. What the next
    // one knows comes from the file.
    center.reset();

    auto again = makeCenter();
    // A count of one also shows that the notification without a date was not stored.
    ASSERT_EQ(again->scheduledLocalNotifications().size(), 1u);
    EXPECT_EQ(again->scheduledLocalNotifications()[0], alarmAt(Start + 60));
    clock.advance(60);
    // Both centres report to the same vector, so a timer left over from the first would show here
    // as a second 60.
    EXPECT_EQ(delivered, (std::vector<double>{60}));
}

// A file that is no list is moved aside, with its bytes and a line that says so; a list of
// unusable entries stays where it is, and the reader learns that entries were dropped.
TEST_F(LocalNotifications, ADamagedListReadsAsEmpty) {
    auto path = sys::pendingNotificationsPath(base::homeDirectory());
    auto files = base::FileManager::defaultManager();
    // The test writes the list directly, so the folder for it has to exist first.
    files->createDirectoryAtPath(base::libraryDirectory());
    std::vector<std::string> logged;
    base::setLogHook([&](const std::string& line) { logged.push_back(line); });
    // The first three texts are broken JSON or JSON that is no array. The last is a proper array
    // whose three entries are all unusable. A file is either moved aside or reported as having
    // dropped entries, never both, which is why one flag serves for both checks.
    struct Case {
        const char* text;
        bool movedAside;
    } cases[] = {{"not json", true},
                 {R"({"a":1})", true},
                 {"[{\"fireDate\":", true},
                 {R"([1, "x", {"alertBody":"no date"}])", false}};
    for (const auto& c : cases) {
        // Clears what the previous case moved aside, so the bytes compared below belong to this
        // one.
        files->removeItemAtPath(sys::damagedNotificationsPath(path));
        files->createFileAtPath(path, c.text);
        logged.clear();
        bool dropped = false;
        EXPECT_TRUE(sys::readPendingNotifications(path, &dropped).empty()) << c.text;
        EXPECT_EQ(dropped, !c.movedAside) << c.text;
        EXPECT_EQ(files->fileExistsAtPath(path), !c.movedAside) << c.text;
        EXPECT_EQ(files->contentsAtPath(sys::damagedNotificationsPath(path)).value_or(""), c.movedAside ? c.text : "")
            << c.text;
        if (c.movedAside) {
            ASSERT_EQ(logged.size(), 1u) << c.text;
            EXPECT_NE(logged[0].find("damaged"), std::string::npos) << logged[0];
        }
    }
    // The hook refers to the local vector and must be gone before it is.
    base::setLogHook(nullptr);
}

TEST_F(LocalNotifications, WithoutAHandlerDueNotificationsWaitForOne) {
    auto center = std::make_shared<LocalNotificationCenter>(sys::pendingNotificationsPath(base::homeDirectory()));
    center->scheduleLocalNotification(alarmAt(Start + 10, RepeatInterval::None));
    clock.advance(20);
    center->setDeliveryHandler([this](const LocalNotification&) { delivered.push_back(0); });
    // No time passes, but the clock gets a turn to run the delivery that became possible with the
    // handler. The firing was due ten seconds earlier and must arrive once.
    clock.advance(0);
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(LocalNotifications, TheLaunchNotificationComesFromTheEnvironmentOnce) {
    setenv(sys::LaunchNotificationEnvironmentKey, base::toJSONString(alarmAt(Start).toValue()).c_str(), 1);
    auto n = LocalNotificationCenter::takeLaunchNotification();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->soundName, "bell.m4r");
    // Taking the notification uses it up, so a second call finds none and the app would not handle
    // the same launch twice.
    EXPECT_FALSE(LocalNotificationCenter::takeLaunchNotification());
    setenv(sys::LaunchNotificationEnvironmentKey, "{damaged", 1);
    EXPECT_FALSE(LocalNotificationCenter::takeLaunchNotification());
    // This text is sound JSON with the usual fields. Only the date makes it unusable, so the range
    // is checked on this path too.
    setenv(sys::LaunchNotificationEnvironmentKey, base::toJSONString(alarmAt(-1e300).toValue()).c_str(), 1);
    EXPECT_FALSE(LocalNotificationCenter::takeLaunchNotification());
}

// A damaged or hostile list beside sane notifications: only those with a fire date from 1970 to
// 9999 stay, each dropped one leaves a log line, and the rest fire on their grids.
class OutlandishFireDates : public LocalNotifications {
protected:
    struct Case {
        const char* body;
        double fire;
        RepeatInterval repeat;
        bool acceptable;
    };
    static constexpr double Inf = std::numeric_limits<double>::infinity();
    // Three entries are acceptable and seven are not, four of those with finite dates; the counts
    // of log lines below depend on this. The range includes 0 and excludes LatestFireDate itself.
    // The first two must stay in front, since the expected firings refer to them by index.
    static constexpr Case Cases[] = {
        {"every minute from the start", Start, RepeatInterval::Minute, true},
        {"every hour from 1970", 0, RepeatInterval::Hour, true},
        {"once in the last second of 9999", sys::LatestFireDate - 1, RepeatInterval::None, true},
        {"every minute from -1e300", -1e300, RepeatInterval::Minute, false},
        {"every minute from 1e300", 1e300, RepeatInterval::Minute, false},
        {"every hour from a second before 1970", -1, RepeatInterval::Hour, false},
        {"once on 10000-01-01", sys::LatestFireDate, RepeatInterval::None, false},
        {"every minute from +inf", Inf, RepeatInterval::Minute, false},
        {"every minute from -inf", -Inf, RepeatInterval::Minute, false},
        {"every minute from NaN", std::numeric_limits<double>::quiet_NaN(), RepeatInterval::Minute, false},
    };

    // Set up before a test body runs, so lines logged while a centre loads its list are caught as
    // well.
    OutlandishFireDates() {
        base::setLogHook([this](const std::string& line) { logged.push_back(line); });
    }
    // The destructor's body runs before the members are destroyed, so the hook is gone while its
    // vector still exists.
    ~OutlandishFireDates() override { base::setLogHook(nullptr); }

    static std::vector<LocalNotification> notifications(bool finiteOnly) {
        std::vector<LocalNotification> list;
        for (const auto& c : Cases) {
            if (finiteOnly && !std::isfinite(c.fire)) continue;  // JSON has no such numbers
            auto n = alarmAt(c.fire, c.repeat);
            n.alertBody = c.body;
            list.push_back(n);
        }
        return list;
    }
    // Keeps the order of the table, so comparing with it checks the order of the pending list as
    // well as its contents.
    static std::vector<std::string> acceptableBodies() {
        std::vector<std::string> list;
        for (const auto& c : Cases)
            if (c.acceptable) list.push_back(c.body);
        return list;
    }
    static std::vector<std::string> bodiesOf(const std::vector<LocalNotification>& list) {
        std::vector<std::string> out;
        for (const auto& n : list) out.push_back(n.alertBody);
        return out;
    }

    // Over the hour after the start: the minute one at every minute, the hourly one at the hour.
    void expectTheAcceptableOnesToFireOnTheirGrids() {
        clock.advance(3600);
        std::vector<std::pair<double, std::string>> expected, got;
        // Sixty firings of the minute one, then the hourly one, which shares the moment 3600 and
        // comes second there. Nothing is expected at Start itself, although both grids pass
        // through it. The entry for 9999 is accepted but not due within the hour.
        for (int minute = 1; minute <= 60; ++minute) expected.emplace_back(minute * 60, Cases[0].body);
        expected.emplace_back(3600, Cases[1].body);
        for (size_t i = 0; i < delivered.size(); ++i) got.emplace_back(delivered[i], bodies[i]);
        EXPECT_EQ(got, expected);
    }

    std::vector<std::string> logged;
};

TEST_F(OutlandishFireDates, AStoredListKeepsOnlyTheAcceptableOnes) {
    auto path = sys::pendingNotificationsPath(base::homeDirectory());
    ASSERT_TRUE(sys::writePendingNotifications(path, notifications(true)));
    auto center = makeCenter();
    // Seven finite entries were written and three are acceptable, which leaves four to drop.
    EXPECT_EQ(logged.size(), 4u) << "one line for each finite outlandish date";
    ASSERT_EQ(bodiesOf(center->scheduledLocalNotifications()), acceptableBodies());
    // Reading the file again must log nothing. Loading has already saved the shortened list, so
    // the bad entries are not reported at every start.
    logged.clear();
    EXPECT_EQ(bodiesOf(sys::readPendingNotifications(path)), acceptableBodies()) << "the list is written without them";
    EXPECT_TRUE(logged.empty());
    expectTheAcceptableOnesToFireOnTheirGrids();
}

TEST_F(OutlandishFireDates, SchedulingRefusesTheOutlandishOnes) {
    auto center = makeCenter();
    for (const auto& n : notifications(false)) center->scheduleLocalNotification(n);
    // Here the infinities and NaN take part too, since no JSON lies between: ten entries less
    // three acceptable ones.
    EXPECT_EQ(logged.size(), 7u) << "one line for each outlandish date";
    ASSERT_EQ(bodiesOf(center->scheduledLocalNotifications()), acceptableBodies());
    // The file has to agree with the list in memory, so a refused notification cannot return with
    // the next centre.
    EXPECT_EQ(bodiesOf(sys::readPendingNotifications(sys::pendingNotificationsPath(base::homeDirectory()))),
              acceptableBodies());
    expectTheAcceptableOnesToFireOnTheirGrids();
}

}  // namespace
