#pragma once
// Local notifications: the app hands the centre a copy of a notification (a fire date, an alert
// body and action, a sound name, a repeat interval, user info); the centre keeps the pending list
// in the app home, so it survives the app and the per-user agent can deliver it while the app
// does not run. While the app runs, the centre delivers each notification that comes due on the
// main thread, through the delivery handler, on the clock's wall time (a virtual clock in tests).
// A repeating notification stays pending at its next fire date on the grid of its first one.

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sys {

// The launch-options entry that carries the notification that started the app.
inline constexpr const char* LaunchOptionsLocalNotificationKey = "UIApplicationLaunchOptionsLocalNotificationKey";
// The environment variable through which the agent hands that notification (as JSON) to the app.
inline constexpr const char* LaunchNotificationEnvironmentKey = "ORVENDA_LAUNCH_NOTIFICATION";

enum class RepeatInterval { None = 0, Minute = 1, Hour = 2 };
// Seconds between two firings; 0 for none.
double secondsOf(RepeatInterval interval);

// The fire dates a notification may have: from 1970-01-01 up to, not including, 10000-01-01 UTC.
// Past them a repeating notification's grid is lost to rounding (at -1e300 it would be due at
// every check), so a date outside (or not a number) is dropped, with a log line, wherever a
// notification comes in: the list on disk, the launch notification, scheduling.
inline constexpr double EarliestFireDate = 0;
inline constexpr double LatestFireDate = 253402300800;
bool isAcceptableFireDate(base::Date date);

struct LocalNotification {
    std::optional<base::Date> fireDate;
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    RepeatInterval repeatInterval = RepeatInterval::None;
    base::Value userInfo = base::Value::object();

    base::Value toValue() const;
    // None for a value that is not a notification with an acceptable fire date.
    static std::optional<LocalNotification> fromValue(const base::Value& value);
    // The first firing at or after `moment`; none when a one-off has already fired, or when the
    // fire date is not acceptable.
    std::optional<base::Date> nextFireDateFrom(base::Date moment) const;
    // The first firing strictly after `moment`.
    std::optional<base::Date> nextFireDateAfter(base::Date moment) const;
    bool operator==(const LocalNotification& other) const;
};

// The notifications of a list that fire after `after` and up to `now` (each once), and the list
// that stays pending (without the one-offs among them).
struct DueNotifications {
    std::vector<LocalNotification> due;
    std::vector<LocalNotification> kept;
};
DueNotifications takeDueNotifications(const std::vector<LocalNotification>& list, base::Date after, base::Date now);
// The earliest firing after `after` in the list; none when nothing is left to fire.
std::optional<base::Date> earliestFiring(const std::vector<LocalNotification>& list, base::Date after);

// The file that keeps the pending list of an app home.
std::string pendingNotificationsPath(const std::string& homeDirectory);
// The pending list in that file; empty when missing or damaged. A file that is not a list is
// moved aside (to damagedNotificationsPath) with a log line, so that what the app shows and what
// the agent rings agree and the bytes stay for a look. Entries that are not notifications, or whose
// fire date is not acceptable, are skipped; `droppedSome` tells whether any was, so the reader can
// write the list back without them. `damage` gets what happened to a damaged file, in words for
// the user (empty when it was not damaged).
std::vector<LocalNotification> readPendingNotifications(const std::string& path, bool* droppedSome = nullptr,
                                                        std::string* damage = nullptr);
std::string damagedNotificationsPath(const std::string& listPath);
bool writePendingNotifications(const std::string& path, const std::vector<LocalNotification>& list);
// Where the agent notes the notification whose desktop notification the user closed, which
// stopped that alarm's rings (its entries left the list), for the app to tell why it is off.
std::string dismissedNotificationPath(const std::string& listPath);
bool writeDismissedNotification(const std::string& listPath, const LocalNotification& notification);
// The lock a running app holds beside its list.
std::string pendingNotificationsLockPath(const std::string& listPath);
// A timer never waits longer than this for a fire date, so a wall clock set forward or back is
// noticed soon.
inline constexpr double LongestNotificationWait = 60;

class LocalNotificationCenter : public base::Object {
public:
    using DeliveryHandler = std::function<void(const LocalNotification& notification)>;

    // The app's centre, on the current app home's list. Main thread only.
    static std::shared_ptr<LocalNotificationCenter> shared();
    explicit LocalNotificationCenter(std::string listPath);
    ~LocalNotificationCenter() override;

    // Keeps a copy; a notification without an acceptable fire date is ignored.
    void scheduleLocalNotification(const LocalNotification& notification);
    void cancelAllLocalNotifications();
    // In the order scheduled.
    std::vector<LocalNotification> scheduledLocalNotifications() const { return pending_; }

    // Delivery while the app runs; without a handler due notifications wait.
    void setDeliveryHandler(DeliveryHandler handler);
    // Re-reads the list (the agent may have changed it) and delivers what is due.
    void reload();

    // What reading the list at the centre's start could not use (a damaged file set aside, entries
    // dropped), in words for the user; empty when all was well.
    const std::vector<std::string>& startProblems() const { return startProblems_; }

    // The notification the user closed on the desktop while the app did not run, once.
    std::optional<LocalNotification> takeDismissedNotification();

    // The notification the agent started the app with (from the environment), once.
    static std::optional<LocalNotification> takeLaunchNotification();

    // What the host runs once after the notifications scheduled in one turn of the main run loop,
    // so that they come also once the app has ended (it makes sure the agent runs); unset (a test
    // without a host): nothing.
    static void setAgentStarter(std::function<void()> starter);

private:
    void save();
    void arm();
    void deliverDue();
    void startAgentSoon();

    std::string path_;
    std::vector<LocalNotification> pending_;
    std::vector<std::string> startProblems_;
    // The moment up to which the pending list has been delivered.
    base::Date deliveredUpTo_;
    DeliveryHandler handler_;
    std::shared_ptr<base::Timer> timer_;
    // Held while a handler is set: the agent leaves delivery to a running app.
    int lockFile_ = -1;
    // The agent starter is posted and has not run yet: the schedulings of one turn start it once.
    bool agentStartPosted_ = false;
};

}  // namespace sys
