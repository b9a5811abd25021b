/*
 * Keeps one alarm in step across three places: this object's fields, the user defaults and the
 * notification centre's pending list. Construction fills the ringtone lists, then restores the
 * fields from the pending list. The change methods and setters touch only the fields, so an edited
 * time or ringtone takes effect when scheduleALarm replaces the pending pair and stores the
 * choice. Neither scheduleALarm nor cancelAlarm touches alarmStatus_, which has its own setter.
 */
#include "Wakro/ZKWakroModel.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <algorithm>

namespace zk {

namespace {

// The ringtone at an index; an index the lists do not have (a damaged store) falls back to the first.
size_t ringtoneSlot(int32_t index, size_t count) {
    // With eight files, 7 stays 7, while 8 and -1 both give 0. An empty list gives 0 too, so
    // callers that index with the result need a list that is not empty.
    return index >= 0 && static_cast<size_t>(index) < count ? static_cast<size_t>(index) : 0;
}

}  // namespace

ZKWakroModel::ZKWakroModel() : ZKWakroModel(base::UserDefaults::standard(), sys::LocalNotificationCenter::shared()) {}

ZKWakroModel::ZKWakroModel(std::shared_ptr<base::UserDefaults> defaults,
                           std::shared_ptr<sys::LocalNotificationCenter> center)
    : defaults_(std::move(defaults)),
      center_(std::move(center)),
      fileList_({"digital.m4r", "retro.m4r", "bell.m4r", "blackbird.m4r", "musicbox.m4r", "shanti.m4r", "taiko.m4r",
                 "marine.m4r"}) {
    // Same order as fileList_: one index stands for a file and its title.
    for (const char* key : {"digitaltone", "retrotone", "villagetone", "robintone", "musicboxtone", "shantitone",
                            "taikotone", "navytone"})
        sonsTitres_.push_back(localizedString(key, ""));
    checkAlarmStatus();
}

void ZKWakroModel::getCalendar() { localCalendar_ = LocalCalendar(); }

// What rings is the pending list; the defaults only remember the choice. So a lost list never
// shows ON while nothing rings, and lost defaults never show OFF while the alarm will ring.
void ZKWakroModel::checkAlarmStatus() {
    base::assertMainThread();
    auto pending = center_->scheduledLocalNotifications();
    bool stored = defaults_->boolForKey(AlarmActiveKey);
    // Used only when the pending alarm's sound is not in fileList_.
    auto storedIndex = static_cast<int32_t>(
        ringtoneSlot(static_cast<int32_t>(defaults_->integerForKey(IndexSoundKey)), fileList_.size()));
    if (!pending.empty()) {
        // The later of the pair: the date the defaults keep for an armed alarm.
        const auto& ringing = pending.back();
        alarmStatus_ = true;
        auto sound = std::find(fileList_.begin(), fileList_.end(), ringing.soundName);
        index_ = sound != fileList_.end() ? static_cast<int32_t>(sound - fileList_.begin()) : storedIndex;
        // scheduleALarm gives both notifications a fire date, which this dereference relies on. An
        // alarm set for 7:00 comes back as 7:00:30, the later of its pair; createAlarmDate drops
        // the seconds, so arming again still starts at 7:00:00.
        alarmDate_ = *ringing.fireDate;
        if (!stored || defaults_->doubleForKey(AlarmDateKey) != alarmDate_.timeIntervalSince1970() ||
            defaults_->integerForKey(IndexSoundKey) != index_) {
            if (!stored) base::log("wakro: the settings did not know of the pending alarm; they do again");
            defaults_->setBool(true, AlarmActiveKey);
            defaults_->setInteger(index_, IndexSoundKey);
            defaults_->setDouble(alarmDate_.timeIntervalSince1970(), AlarmDateKey);
        }
        return;
    }
    if (stored) {
        // The answer only picks the log line; the alarm ends up off either way.
        if (center_->takeDismissedNotification())
            base::log("wakro: the alarm's notification was closed, which switched the alarm off");
        else
            base::log("wakro: the alarm was on, but no alarm is pending (its list was lost): it shows off");
        defaults_->setBool(false, AlarmActiveKey);
    }
    // An unarmed alarm starts over at 7:00 with the first ringtone, whatever was chosen before.
    alarmStatus_ = false;
    index_ = 0;
    alarmDate_ = initializeAlarmDate();
    defaults_->setDouble(alarmDate_.timeIntervalSince1970(), AlarmDateKey);
}

base::Date ZKWakroModel::initializeAlarmDate() const {
    base::assertMainThread();
    auto parts = localCalendar_.components(base::Date::now());
    parts.hour = 7;
    parts.minute = 0;
    parts.second = 0;
    return localCalendar_.dateFromComponents(parts);
}

// Finds the next time the clock shows the alarm's hour and minute; the day in alarmDate_ is
// ignored. For 7:00, a call at 6:15 gives today and a call at 22:15 gives tomorrow.
base::Date ZKWakroModel::createAlarmDate() const {
    base::assertMainThread();
    auto now = base::Date::now();
    auto parts = localCalendar_.components(now);
    auto alarm = localCalendar_.components(alarmDate_);
    parts.hour = alarm.hour;
    parts.minute = alarm.minute;
    parts.second = 0;
    auto date = localCalendar_.dateFromComponents(parts);
    if (date.timeIntervalSince(now) < 0) date = localCalendar_.addingDays(date, 1);
    return date;
}

// May cross midnight without harm, as only the hour and minute count when arming: 23:30 plus 3600
// arms for the next 0:30.
void ZKWakroModel::changeAlarmTime(int32_t seconds) { alarmDate_ = alarmDate_.addingTimeInterval(seconds); }

// Counts from now, not from the old alarm time: 300 at 7:02:40 gives 7:07:40, which scheduleALarm
// then arms as 7:07:00.
void ZKWakroModel::changeSnoozeAlarmTime(int32_t seconds) {
    base::assertMainThread();
    alarmDate_ = base::Date::now().addingTimeInterval(seconds);
}

void ZKWakroModel::scheduleALarm() {
    base::assertMainThread();
    // Cleared first, so that arming again replaces the old pair instead of adding to it.
    center_->cancelAllLocalNotifications();
    size_t slot = ringtoneSlot(index_, fileList_.size());
    sys::LocalNotification notification;
    notification.fireDate = createAlarmDate();
    notification.alertBody = localizedString("wakeupnotif", "");
    notification.alertAction = localizedString("snoozenotif", "");
    notification.repeatInterval = sys::RepeatInterval::Minute;
    notification.soundName = fileList_[slot];
    center_->scheduleLocalNotification(notification);
    // Each repeats every minute, so the pair rings every 30 s: 7:00:00, 7:00:30, 7:01:00.
    notification.fireDate = notification.fireDate->addingTimeInterval(30);
    center_->scheduleLocalNotification(notification);
    defaults_->setBool(true, AlarmActiveKey);
    defaults_->setInteger(index_, IndexSoundKey);
    // The later date, the one checkAlarmStatus compares with the last pending notification.
    defaults_->setDouble(notification.fireDate->timeIntervalSince1970(), AlarmDateKey);
}

void ZKWakroModel::cancelAlarm() {
    base::assertMainThread();
    center_->cancelAllLocalNotifications();
    defaults_->setBool(false, AlarmActiveKey);
}

std::optional<std::string> ZKWakroModel::getSoundPath() const {
    base::assertMainThread();
    const auto& file = fileList_[ringtoneSlot(index_, fileList_.size())];
    // Splits at the last dot: "digital.m4r" becomes "digital" and "m4r". Without a dot, substr(0,
    // npos) keeps the whole name and the type is empty.
    auto dot = file.rfind('.');
    return base::Bundle::mainBundle()->pathForResource(file.substr(0, dot),
                                                       dot == std::string::npos ? "" : file.substr(dot + 1));
}

}  // namespace zk
