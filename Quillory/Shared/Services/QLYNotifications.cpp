#include "Quillory/Shared/Services/QLYNotifications.h"

namespace qly {

void QLYPostNotificationNow(const std::string& name, const base::ObjectPtr& object, base::Value userInfo) {
    base::NotificationQueue::defaultQueue().enqueue(base::Notification::make(name, object, std::move(userInfo)),
                                                    base::PostingStyle::Now);
}

void QLYPostNotificationWhenIdle(const std::string& name, const base::ObjectPtr& object, base::Value userInfo) {
    base::NotificationQueue::defaultQueue().enqueue(base::Notification::make(name, object, std::move(userInfo)),
                                                    base::PostingStyle::WhenIdle);
}

}  // namespace qly
