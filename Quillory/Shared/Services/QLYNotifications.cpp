/*
 * Wraps a name, a sender and user info in a notification and hands it to the default queue; the
 * two queued functions differ only in their posting style. The exception path skips the queue and
 * posts straight to the center, carrying the exception both as an object and as plain values.
 */
#include "Quillory/Shared/Services/QLYNotifications.h"

#include "Platform/Foundation/NotificationCenter.h"

namespace qly {

void QLYPostNotificationNow(const std::string& name, const base::ObjectPtr& object, base::Value userInfo) {
    base::NotificationQueue::defaultQueue().enqueue(
        std::make_shared<base::Notification>(name, object, std::move(userInfo)), base::PostingStyle::Now);
}

void QLYPostNotificationWhenIdle(const std::string& name, const base::ObjectPtr& object, base::Value userInfo) {
    base::NotificationQueue::defaultQueue().enqueue(
        std::make_shared<base::Notification>(name, object, std::move(userInfo)), base::PostingStyle::WhenIdle);
}

void QLYPostApplicationException(const base::Exception& exception) {
    base::NotificationCenter::defaultCenter().post(
        QLYApplicationExceptionOccuredNotification, std::make_shared<QLYExceptionHolder>(exception),
        base::Value{{"exception", {{"name", exception.name()}, {"reason", exception.reason()}}}});
}

}  // namespace qly
