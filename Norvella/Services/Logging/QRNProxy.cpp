/*
 * Forwards selector messages to a wrapped object and records them on the way. Asking for the
 * forwarding target is the moment of logging, so the record is made before the target handles the
 * message. The mutex guards the wrapped object, which can be replaced while messages arrive.
 */
#include "Norvella/Services/Logging/QRNProxy.h"

#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Platform/Foundation/Format.h"

namespace qrn {

std::shared_ptr<QRNProxy> QRNProxy::proxyWithObject(base::ObjectPtr object, std::weak_ptr<QRNCurrentSession> session) {
    auto proxy = std::make_shared<QRNProxy>();
    proxy->object_ = std::move(object);
    proxy->session_ = std::move(session);
    return proxy;
}

base::ObjectPtr QRNProxy::object() const {
    std::lock_guard lock(mutex_);
    return object_;
}

void QRNProxy::setObject(base::ObjectPtr object) {
    std::lock_guard lock(mutex_);
    object_ = std::move(object);
}

base::ObjectPtr QRNProxy::forwardingTargetForSelector(const std::string& selector) {
    // One copy taken under the lock serves both the tag and the answer, so a concurrent setObject
    // cannot make them differ, and the lock is free again before the session is called.
    auto target = object();
    if (auto session = session_.lock()) {
        // Stays without a value when nothing is wrapped; the message is still logged and the
        // answer is null.
        std::optional<std::string> tag;
        if (target) tag = target->className();
        session->logObject(std::make_shared<QRNLogObject>(QRNInternalLogLevelInfo, QRNLogTypeMethod,
                                                          base::format(QRNLocalizedString("called %@"), selector),
                                                          std::move(tag), nullptr));
    }
    return target;
}

}  // namespace qrn
