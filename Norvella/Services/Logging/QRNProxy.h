#pragma once
// The logging proxy: stands for an object registered for logging and passes on every message sent
// to it by selector (QRNSendMessage), after logging "called <selector>" into the live session of the
// start that made it. Only messages sent by selector reach it: a direct C++ call on the wrapped
// object goes around it.

#include "Norvella/Utility/QRNMethodTable.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <mutex>
#include <string>

namespace qrn {

class QRNCurrentSession;

class QRNProxy : public base::Object, public QRNMessageForwarding {
public:
    // The records go to the session while it lives; after that messages are only passed on.
    static std::shared_ptr<QRNProxy> proxyWithObject(base::ObjectPtr object, std::weak_ptr<QRNCurrentSession> session);

    base::ObjectPtr object() const;
    void setObject(base::ObjectPtr object);

    // Logs the message (level INFO, type METHOD, the wrapped object's class as tag, no debug
    // information) and answers the wrapped object, which then takes it unchanged.
    base::ObjectPtr forwardingTargetForSelector(const std::string& selector) override;

private:
    mutable std::mutex mutex_;
    base::ObjectPtr object_;
    std::weak_ptr<QRNCurrentSession> session_;
};

}  // namespace qrn
