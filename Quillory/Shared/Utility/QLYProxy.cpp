/*
 * Holds one wrapped object behind a mutex and, when asked where a message should go, posts a log
 * record before answering with that object.
 */
#include "Quillory/Shared/Utility/QLYProxy.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Quillory/Shared/Model/QLYLogObject.h"
#include "Quillory/Shared/Services/QLYNotifications.h"

namespace qly {

base::ObjectPtr QLYProxy::object() const {
    std::lock_guard lock(mutex_);
    return object_;
}

void QLYProxy::setObject(base::ObjectPtr object) {
    std::lock_guard lock(mutex_);
    object_ = std::move(object);
}

base::ObjectPtr QLYProxy::forwardingTargetForSelector(const std::string& selector) {
    // One copy taken under the lock serves for both the tag and the answer, so they agree even if
    // setObject() runs in between. The lock is free again before observers run.
    auto target = object();
    std::optional<std::string> tag;
    if (target) tag = target->className();
    auto line = std::make_shared<QLYLogObject>(QLYLogLevelInfo, QLYLogTypeMethod, base::format("called %@", selector),
                                               std::move(tag), nullptr);
    base::NotificationCenter::defaultCenter().post(QLYLogDataObjectNotification, line);
    return target;
}

}  // namespace qly
