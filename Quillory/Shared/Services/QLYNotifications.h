#pragma once
// The named notifications by which the older edition's components meet without references to
// each other, their user-info keys, and the two queued posting styles they use.

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationQueue.h"

#include <string>

namespace qly {

// Each name's value is the name itself.
#define QLY_NOTIFICATION_NAME(name) inline constexpr const char* name = #name
QLY_NOTIFICATION_NAME(QLYLogDataObjectNotification);
QLY_NOTIFICATION_NAME(QLYExceptionLogNotification);
QLY_NOTIFICATION_NAME(QLYApplicationExceptionOccuredNotification);
QLY_NOTIFICATION_NAME(QLYLogFlushNotification);
QLY_NOTIFICATION_NAME(QLYFeedbackNotification);
QLY_NOTIFICATION_NAME(QLYShowQuilloryReportProblemScreenNotification);
QLY_NOTIFICATION_NAME(QLYShakeEventOccured);
QLY_NOTIFICATION_NAME(QLYApplicationUpdateAvailableNotification);
QLY_NOTIFICATION_NAME(QLYSessionHandleFailedToLogin);
QLY_NOTIFICATION_NAME(QLYSessionManagerFinishedUploadingNotification);
QLY_NOTIFICATION_NAME(QLYConditionDidChangeNotification);
QLY_NOTIFICATION_NAME(QLYLocationConditionDataGroupLocationDidChangeNotification);
QLY_NOTIFICATION_NAME(QLYWindowMakeFirstResponderNotification);
// User-info keys.
QLY_NOTIFICATION_NAME(QLYSessionHandleKey);
QLY_NOTIFICATION_NAME(QLYSessionDescriptorKey);
QLY_NOTIFICATION_NAME(QLYSessionHandleLoginErrorKey);
// The address of the login that failed (its saved login may be gone by then).
QLY_NOTIFICATION_NAME(QLYSessionHandleLoginEmailKey);
QLY_NOTIFICATION_NAME(QLYLocationConditionDataGroupLocationDidChangeLocationKey);
#undef QLY_NOTIFICATION_NAME

// "Queue, now": through the calling thread's default queue, coalesced by name and sender; the
// observers run before this returns.
void QLYPostNotificationNow(const std::string& name, const base::ObjectPtr& object = nullptr,
                            base::Value userInfo = nullptr);
// "Queue, idle": goes out when the calling thread's run loop next waits (main thread only).
void QLYPostNotificationWhenIdle(const std::string& name, const base::ObjectPtr& object = nullptr,
                                 base::Value userInfo = nullptr);

// The sender of QLYApplicationExceptionOccuredNotification: the exception itself (the user info's
// "exception" holds its name and reason for readers that only see values).
class QLYExceptionHolder : public base::Object {
public:
    explicit QLYExceptionHolder(base::Exception exception) : exception_(std::move(exception)) {}
    const base::Exception& exception() const { return exception_; }

private:
    base::Exception exception_;
};

// Posts QLYApplicationExceptionOccuredNotification for the exception on the calling thread.
void QLYPostApplicationException(const base::Exception& exception);

}  // namespace qly
