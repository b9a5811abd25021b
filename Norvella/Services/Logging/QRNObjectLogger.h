#pragma once
// Wraps objects registered for logging in a logging proxy that reports to this start's live session.

#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/Object.h"

#include <memory>

namespace qrn {

class QRNObjectLogger : public base::Object {
public:
    static di::Requirements injectionRequires() {
        return {di::property("currentSession", &QRNObjectLogger::currentSession)};
    }

    // The reference is made to refer to a new QRNProxy around its object; no object stays none.
    void registerObjectForLogging(base::ObjectPtr& reference);

    std::shared_ptr<QRNCurrentSession> currentSession;
};

}  // namespace qrn
