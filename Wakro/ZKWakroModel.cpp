#include "Wakro/ZKWakroModel.h"

#include "Platform/Foundation/Bundle.h"

namespace zk {

namespace {

// The ringtone at an index; an index the lists do not have (a damaged store) falls back to the first.
size_t ringtoneSlot(int32_t index, size_t count) {
    return index >= 0 && static_cast<size_t>(index) < count ? static_cast<size_t>(index) : 0;
}

}  // namespace

ZKWakroModel::ZKWakroModel() : ZKWakroModel(base::UserDefaults::standard(), sys::LocalNotificationCenter::shared()) {}

ZKWakroModel::ZKWakroModel(std::shared_ptr<base::UserDefaults> defaults,
                           std::shared_ptr<sys::LocalNotificationCenter> center)
    : defaults_(std::move(defaults)), center_(std::move(center)),
      fileList_({"digital.m4r", "retro.m4r", "bell.m4r", "blackbird.m4r", "musicbox.m4r", "shanti.m4r", "taiko.m4r",
                 "marine.m4r"}) {
    for (const char* key : {"digitaltone", "retrotone", "villagetone", "robintone", "musicboxtone", "shantitone",
                            "taikotone", "navytone"})
        sonsTitres_.push_back(localizedString(key, ""));
    checkAlarmStatus();
}

void ZKWakroModel::getCalendar() { localCalendar_ = LocalCalendar(); }

void ZKWakroModel::checkAlarmStatus() {
    if (defaults_->boolForKey(AlarmActiveKey)) {
        alarmStatus_ = true;
        index_ = static_cast<int32_t>(ringtoneSlot(static_cast<int32_t>(defaults_->integerForKey(IndexSoundKey)),
                                                   fileList_.size()));
        alarmDate_ = base::Date(defaults_->doubleForKey(AlarmDateKey));
        return;
    }
    alarmStatus_ = false;
    index_ = 0;
    alarmDate_ = initializeAlarmDate();
    defaults_->setDouble(alarmDate_.timeIntervalSince1970(), AlarmDateKey);
}

base::Date ZKWakroModel::initializeAlarmDate() const {
    auto parts = localCalendar_.components(base::Date::now());
    parts.hour = 7;
    parts.minute = 0;
    parts.second = 0;
    return localCalendar_.dateFromComponents(parts);
}

base::Date ZKWakroModel::createAlarmDate() const {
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

void ZKWakroModel::changeAlarmTime(int32_t seconds) { alarmDate_ = alarmDate_.addingTimeInterval(seconds); }

void ZKWakroModel::changeSnoozeAlarmTime(int32_t seconds) { alarmDate_ = base::Date::now().addingTimeInterval(seconds); }

void ZKWakroModel::scheduleALarm() {
    center_->cancelAllLocalNotifications();
    size_t slot = ringtoneSlot(index_, fileList_.size());
    sys::LocalNotification notification;
    notification.fireDate = createAlarmDate();
    notification.alertBody = localizedString("wakeupnotif", "");
    notification.alertAction = localizedString("snoozenotif", "");
    notification.repeatInterval = sys::RepeatInterval::Minute;
    notification.soundName = fileList_[slot];
    center_->scheduleLocalNotification(notification);
    notification.fireDate = notification.fireDate->addingTimeInterval(30);
    center_->scheduleLocalNotification(notification);
    defaults_->setBool(true, AlarmActiveKey);
    defaults_->setInteger(index_, IndexSoundKey);
    defaults_->setDouble(notification.fireDate->timeIntervalSince1970(), AlarmDateKey);
}

void ZKWakroModel::cancelAlarm() {
    center_->cancelAllLocalNotifications();
    defaults_->setBool(false, AlarmActiveKey);
}

std::optional<std::string> ZKWakroModel::getSoundPath() const {
    const auto& file = fileList_[ringtoneSlot(index_, fileList_.size())];
    auto dot = file.rfind('.');
    return base::Bundle::mainBundle()->pathForResource(file.substr(0, dot), dot == std::string::npos ? "" : file.substr(dot + 1));
}

}  // namespace zk
