/*
 * Keeps a list of notifications in memory and in a JSON file of the app home, and hands them to a
 * delivery handler when their time comes. Scheduling and cancelling change the list, save it and
 * set one timer for the earliest firing. The timer leads to deliverDue, which takes what fell due
 * after deliveredUpTo_ and up to now, moves that mark, saves, calls the handler and sets the timer
 * again. Without a handler no timer runs; the center then keeps the list and, after scheduling,
 * has the agent starter run from the main run loop.
 */
#include "Platform/Services/LocalNotification.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sys {

namespace {

const char* repeatName(RepeatInterval interval) {
    switch (interval) {
        case RepeatInterval::Minute: return "minute";
        case RepeatInterval::Hour: return "hour";
        case RepeatInterval::None: break;
    }
    return "none";
}

// The reverse of repeatName, whose words are stored in the list file, so the two must change
// together. An unknown or empty name gives None, which makes the entry a one-off.
RepeatInterval repeatNamed(const std::string& name) {
    if (name == "minute") return RepeatInterval::Minute;
    if (name == "hour") return RepeatInterval::Hour;
    return RepeatInterval::None;
}

// One starter shared by all centers, so it outlasts a change of app home.
std::function<void()>& agentStarter() {
    static std::function<void()> starter;
    return starter;
}

}  // namespace

// The 0 for None means no repeat; callers test for it before they divide by the step or add it.
double secondsOf(RepeatInterval interval) {
    switch (interval) {
        case RepeatInterval::Minute: return 60;
        case RepeatInterval::Hour: return 3600;
        case RepeatInterval::None: break;
    }
    return 0;
}

bool isAcceptableFireDate(base::Date date) {
    double seconds = date.timeIntervalSince1970();
    return seconds >= EarliestFireDate && seconds < LatestFireDate;  // false for NaN
}

namespace {

bool acceptedOrLogged(base::Date fireDate) {
    if (isAcceptableFireDate(fireDate)) return true;
    base::logf("LocalNotification: dropped a notification dated %g, outside 1970 to 9999",
               fireDate.timeIntervalSince1970());
    return false;
}

}  // namespace

// Serves the list file, the dismissed notification's file and operator==. A new field must be
// added here and in fromValue, or it is lost at the next read and ignored when comparing. A
// missing fire date is left out, and fromValue refuses such a value.
base::Value LocalNotification::toValue() const {
    base::Value value = base::Value::object();
    if (fireDate) value["fireDate"] = fireDate->timeIntervalSince1970();
    value["alertBody"] = alertBody;
    value["alertAction"] = alertAction;
    value["soundName"] = soundName;
    value["repeatInterval"] = repeatName(repeatInterval);
    value["userInfo"] = userInfo;
    return value;
}

// Only the fire date is required, as seconds since 1970. The texts fall back to empty, the
// interval to None, and a userInfo that is no dictionary leaves the default in place.
std::optional<LocalNotification> LocalNotification::fromValue(const base::Value& value) {
    if (!value.is_object()) return std::nullopt;
    auto fire = base::numberFor(value, "fireDate");
    if (!fire || !acceptedOrLogged(base::Date(*fire))) return std::nullopt;
    LocalNotification notification;
    notification.fireDate = base::Date(*fire);
    notification.alertBody = base::stringFor(value, "alertBody").value_or("");
    notification.alertAction = base::stringFor(value, "alertAction").value_or("");
    notification.soundName = base::stringFor(value, "soundName").value_or("");
    notification.repeatInterval = repeatNamed(base::stringFor(value, "repeatInterval").value_or(""));
    if (const auto* info = base::dictionaryFor(value, "userInfo")) notification.userInfo = *info;
    return notification;
}

std::optional<base::Date> LocalNotification::nextFireDateFrom(base::Date moment) const {
    if (!fireDate || !isAcceptableFireDate(*fireDate)) return std::nullopt;
    // A first firing still ahead is the answer for repeating notifications too, and the moment
    // itself counts as ahead.
    if (*fireDate >= moment) return fireDate;
    double step = secondsOf(repeatInterval);
    if (step <= 0) return std::nullopt;
    // Rounds up to whole steps from the first firing. With a first firing at 1000, a minute's
    // repeat and the moment 1130, 130 / 60 is about 2.17, which becomes 3 and gives 1180.
    double periods = std::ceil(moment.timeIntervalSince(*fireDate) / step);
    auto next = fireDate->addingTimeInterval(periods * step);
    // Floating-point rounding in the division can land a step short, just before the moment; one
    // more step keeps the result from lying in the past.
    if (next < moment) next = next.addingTimeInterval(step);
    return next;
}

// The strict form: a firing exactly at the moment does not count. With a first firing at 1000 and
// a minute's repeat, the moment 1060 gives 1120, where nextFireDateFrom gives 1060. This keeps a
// firing delivered at the end of one pass from coming again in the next.
std::optional<base::Date> LocalNotification::nextFireDateAfter(base::Date moment) const {
    auto next = nextFireDateFrom(moment);
    if (next && *next == moment) {
        double step = secondsOf(repeatInterval);
        if (step <= 0) return std::nullopt;
        next = next->addingTimeInterval(step);
    }
    return next;
}

bool LocalNotification::operator==(const LocalNotification& other) const { return toValue() == other.toValue(); }

// Looks at the span after "after" up to and including "now". A repeat that missed several firings
// is due once: first firing 1000, each minute, after 1000 and now 1300 gives one entry, and the
// next pass, starting from 1300, finds 1360.
DueNotifications takeDueNotifications(const std::vector<LocalNotification>& list, base::Date after, base::Date now) {
    DueNotifications result;
    for (const auto& notification : list) {
        auto next = notification.nextFireDateAfter(after);
        bool fires = next && *next <= now;
        if (fires) result.due.push_back(notification);
        // A one-off that fired is no longer pending.
        if (!fires || notification.repeatInterval != RepeatInterval::None) result.kept.push_back(notification);
    }
    return result;
}

std::optional<base::Date> earliestFiring(const std::vector<LocalNotification>& list, base::Date after) {
    std::optional<base::Date> earliest;
    for (const auto& notification : list) {
        auto next = notification.nextFireDateAfter(after);
        if (next && (!earliest || *next < *earliest)) earliest = next;
    }
    return earliest;
}

std::string pendingNotificationsPath(const std::string& homeDirectory) {
    return homeDirectory + "/Library/LocalNotifications.json";
}

std::string pendingNotificationsLockPath(const std::string& listPath) { return listPath + ".lock"; }

std::string damagedNotificationsPath(const std::string& listPath) { return listPath + ".damaged"; }

std::string dismissedNotificationPath(const std::string& listPath) { return listPath + ".dismissed"; }

bool writeDismissedNotification(const std::string& listPath, const LocalNotification& notification) {
    return base::FileManager::defaultManager()->writeAtomically(dismissedNotificationPath(listPath),
                                                                base::toJSONString(notification.toValue()));
}

std::vector<LocalNotification> readPendingNotifications(const std::string& path, bool* droppedSome,
                                                        std::string* damage) {
    if (droppedSome) *droppedSome = false;
    if (damage) damage->clear();
    std::vector<LocalNotification> list;
    auto text = base::FileManager::defaultManager()->contentsAtPath(path);
    // No file to read is an ordinary empty list, not damage.
    if (!text) return list;
    auto value = base::parseJSON(*text);
    if (!value || !value->is_array()) {
        auto aside = damagedNotificationsPath(path);
        std::error_code error;
        // Moved aside so that the next save does not write over the damaged file. The error_code
        // form reports a failure instead of throwing, and the message then says that the file
        // stayed where it was.
        std::filesystem::rename(path, aside, error);
        std::string told =
            error ? base::format("The alarm list %s is damaged and cannot be set aside (%s): no alarm is set.",
                                 path.c_str(), error.message().c_str())
                  : base::format("The alarm list was damaged: no alarm is set. The damaged file was kept as %s.",
                                 aside.c_str());
        base::logf("LocalNotification: %s", told.c_str());
        if (damage) *damage = told;
        return list;
    }
    for (const auto& entry : *value) {
        // One unusable entry costs only itself; the rest of the list is still read.
        if (auto notification = LocalNotification::fromValue(entry))
            list.push_back(std::move(*notification));
        else if (droppedSome)
            *droppedSome = true;
    }
    return list;
}

bool writePendingNotifications(const std::string& path, const std::vector<LocalNotification>& list) {
    base::Value value = base::Value::array();
    for (const auto& notification : list) value.push_back(notification.toValue());
    auto files = base::FileManager::defaultManager();
    auto folder = std::filesystem::path(path).parent_path().string();
    files->createDirectoryAtPath(folder, true);
    return files->writeAtomically(path, base::toJSONString(value, base::JSONWriteOptions::Pretty));
}

std::shared_ptr<LocalNotificationCenter> LocalNotificationCenter::shared() {
    base::assertMainThread();
    static std::shared_ptr<LocalNotificationCenter> center;
    auto path = pendingNotificationsPath(base::homeDirectory());
    // A new app home (a test, a host's --home) is a new app with its own list.
    if (!center || center->path_ != path) center = std::make_shared<LocalNotificationCenter>(path);
    return center;
}

// The mark of what was delivered starts at the time of construction, so the first pass looks for
// firings after it. A damaged file leaves "dropped" false, so no new list is written here in that
// case.
LocalNotificationCenter::LocalNotificationCenter(std::string listPath)
    : path_(std::move(listPath)), deliveredUpTo_(base::Date::now()) {
    bool dropped = false;
    std::string damage;
    pending_ = readPendingNotifications(path_, &dropped, &damage);
    if (!damage.empty()) startProblems_.push_back(damage);
    if (dropped) {
        startProblems_.push_back("Some alarms in the alarm list could not be used and were dropped.");
        save();  // the entries it could not use are logged once, not at every read
    }
}

LocalNotificationCenter::~LocalNotificationCenter() {
    if (timer_) timer_->invalidate();
    if (lockFile_ >= 0) close(lockFile_);
}

void LocalNotificationCenter::scheduleLocalNotification(const LocalNotification& notification) {
    base::assertMainThread();
    if (!notification.fireDate || !acceptedOrLogged(*notification.fireDate)) return;
    pending_.push_back(notification);
    // Saved before the agent start is posted, so the starter runs after the attempt to write the
    // new entry to the list file.
    save();
    arm();
    startAgentSoon();
}

void LocalNotificationCenter::cancelAllLocalNotifications() {
    base::assertMainThread();
    pending_.clear();
    save();
    arm();
}

void LocalNotificationCenter::setDeliveryHandler(DeliveryHandler handler) {
    handler_ = std::move(handler);
    if (handler_ && lockFile_ < 0) {
        base::FileManager::defaultManager()->createDirectoryAtPath(std::filesystem::path(path_).parent_path().string());
        // The lock is held for as long as a handler is set and marks this process as the one
        // delivering. O_CLOEXEC keeps a program started from here from inheriting the descriptor,
        // which would hold the lock after this process closes it. LOCK_NB returns at once when
        // another process has the lock. Replacing one handler by another leaves an open lock file
        // as it is.
        lockFile_ = open(pendingNotificationsLockPath(path_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFile_ >= 0) flock(lockFile_, LOCK_EX | LOCK_NB);
    } else if (!handler_ && lockFile_ >= 0) {
        close(lockFile_);
        lockFile_ = -1;
    }
    arm();
}

// Takes over what the file now says and leaves deliveredUpTo_ alone, so an entry that fell due
// since the last pass is still delivered. With a handler, deliverDue also sets the timer for the
// new list.
void LocalNotificationCenter::reload() {
    pending_ = readPendingNotifications(path_);
    deliverDue();
}

std::optional<LocalNotification> LocalNotificationCenter::takeDismissedNotification() {
    auto files = base::FileManager::defaultManager();
    auto path = dismissedNotificationPath(path_);
    auto text = files->contentsAtPath(path);
    if (!text) return std::nullopt;
    // Removed before it is parsed, so a text that cannot be used does not turn up again at the
    // next call.
    files->removeItemAtPath(path);
    auto value = base::parseJSON(*text);
    return value ? LocalNotification::fromValue(*value) : std::nullopt;
}

void LocalNotificationCenter::setAgentStarter(std::function<void()> starter) {
    base::assertMainThread();
    agentStarter() = std::move(starter);
}

// Several notifications scheduled in one turn of the run loop lead to one start, as the flag stays
// set until the posted block runs. The flag is cleared before the starter is called, so scheduling
// from inside the starter can post again. The starter is looked up anew because it may have been
// cleared in between.
void LocalNotificationCenter::startAgentSoon() {
    if (!agentStarter() || agentStartPosted_) return;
    agentStartPosted_ = true;
    base::RunLoop::main().perform([weak = weakAs<LocalNotificationCenter>()] {
        auto center = weak.lock();
        if (!center) return;
        center->agentStartPosted_ = false;
        if (agentStarter()) agentStarter()();
    });
}

std::optional<LocalNotification> LocalNotificationCenter::takeLaunchNotification() {
    auto text = base::environmentVariable(LaunchNotificationEnvironmentKey);
    if (!text) return std::nullopt;
    auto value = base::parseJSON(*text);
    // Unset even when the text does not parse: a second call gives none, and programs started
    // later do not inherit it.
    base::unsetEnvironmentVariable(LaunchNotificationEnvironmentKey);
    return value ? LocalNotification::fromValue(*value) : std::nullopt;
}

void LocalNotificationCenter::save() { writePendingNotifications(path_, pending_); }

void LocalNotificationCenter::arm() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (!handler_) return;
    auto earliest = earliestFiring(pending_, deliveredUpTo_);
    if (!earliest) return;
    // An overdue firing waits 0 seconds. A distant one is cut to LongestNotificationWait; the
    // timer then finds nothing due and sets itself again, which also lets it follow changes of the
    // wall clock.
    double wait = std::clamp(earliest->timeIntervalSinceNow(), 0.0, LongestNotificationWait);
    auto weak = weakAs<LocalNotificationCenter>();
    timer_ = base::Timer::scheduled(wait, false, [weak](base::Timer&) {
        if (auto center = weak.lock()) center->deliverDue();
    });
}

void LocalNotificationCenter::deliverDue() {
    if (!handler_) return;
    auto now = base::Date::now();
    // With a mark at 1000 and the clock set back to 400, a one-off for 700 would otherwise count
    // as past and not fire.
    if (now < deliveredUpTo_) deliveredUpTo_ = now;  // the wall clock went back
    auto [due, kept] = takeDueNotifications(pending_, deliveredUpTo_, now);
    deliveredUpTo_ = now;
    // "kept" is a part of pending_, so an equal size means nothing was removed. When only
    // repeating notifications fired, the file is not rewritten.
    if (kept.size() != pending_.size()) {
        pending_ = std::move(kept);
        save();
    }
    for (const auto& notification : due) {
        // The list and the mark are settled before this loop, so a handler may schedule, cancel or
        // reload without the same firing coming again. The handler is tested each time because a
        // call may have cleared it.
        if (handler_) handler_(notification);
    }
    arm();
}

}  // namespace sys
