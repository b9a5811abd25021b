#pragma once
// The one alarm of the alarm clock: its time of day, whether it is armed and the chosen ringtone,
// kept in the standard user defaults and armed as two local notifications 30 s apart, each
// repeating every minute. Main thread only.

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/LocalNotification.h"
#include "Wakro/ZKSupport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

inline constexpr const char* AlarmActiveKey = "alarmActive";
inline constexpr const char* IndexSoundKey = "indexSound";
inline constexpr const char* AlarmDateKey = "alarmDate";
inline constexpr const char* RemindAlertKey = "remindAlert";
inline constexpr const char* FirstTimeKey = "firstTime";

class ZKWakroModel : public base::Object {
public:
    // Takes the standard defaults and the app's notification centre, then restores the state.
    ZKWakroModel();
    // The same on other defaults and another centre (tests).
    ZKWakroModel(std::shared_ptr<base::UserDefaults> defaults, std::shared_ptr<sys::LocalNotificationCenter> center);

    void getCalendar();
    // Armed when a notification is pending (its time and ringtone), else unarmed; the defaults
    // are made to agree.
    void checkAlarmStatus();
    base::Date initializeAlarmDate() const;
    base::Date createAlarmDate() const;
    void changeAlarmTime(int32_t seconds);
    void changeSnoozeAlarmTime(int32_t seconds);
    // Arms the alarm (the host then makes sure the agent runs, so that it rings with the app
    // closed).
    void scheduleALarm();
    void cancelAlarm();
    std::optional<std::string> getSoundPath() const;

    const std::vector<std::string>& fileList() const { return fileList_; }
    const std::vector<std::string>& sonsTitres() const { return sonsTitres_; }
    void setSonsTitres(std::vector<std::string> titles) { sonsTitres_ = std::move(titles); }
    base::Date alarmDate() const { return alarmDate_; }
    void setAlarmDate(base::Date date) { alarmDate_ = date; }
    int32_t index() const { return index_; }
    void setIndex(int32_t index) { index_ = index; }
    bool alarmStatus() const { return alarmStatus_; }
    void setAlarmStatus(bool status) { alarmStatus_ = status; }

    const std::shared_ptr<sys::LocalNotificationCenter>& notificationCenter() const { return center_; }

private:
    std::shared_ptr<base::UserDefaults> defaults_;
    std::shared_ptr<sys::LocalNotificationCenter> center_;
    LocalCalendar localCalendar_;
    std::vector<std::string> fileList_;
    std::vector<std::string> sonsTitres_;
    base::Date alarmDate_;
    int32_t index_ = 0;
    bool alarmStatus_ = false;
};

}  // namespace zk
