#pragma once
// How exceptions become CRASH issues of the live session, and how the process's uncaught exception
// reaches crash capture. QRNExceptionHandler holds what every mode shares; the silent handler
// (market mode) logs a plain crash issue; the QA-mode one, which adds a screenshot of the screen,
// is the reporting UI's (QRNQAModeExceptionHandler.h).

#include "Norvella/Model/QRNDebugInfo.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/Exception.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNExceptionHandling {
public:
    virtual ~QRNExceptionHandling() = default;
    virtual void handleExceptionWithName(const std::optional<std::string>& name,
                                         const std::optional<std::string>& reason,
                                         std::shared_ptr<QRNDebugInfo> debugInfo) = 0;
    // A caught exception the host logs.
    virtual void handleExceptionLog(const base::Exception& exception) = 0;
    // The process's uncaught exception.
    virtual void handleApplicationException(const base::Exception& exception) = 0;
    // Makes the SDK's uncaught-exception function the process's handler.
    virtual void setUncaughtExceptionHandler() = 0;
};

class QRNExceptionHandler : public base::Object, public QRNExceptionHandling {
public:
    static di::Requirements injectionRequires() {
        return {di::property("currentSession", &QRNExceptionHandler::currentSession)};
    }

    // No effect here.
    void handleExceptionWithName(const std::optional<std::string>& name, const std::optional<std::string>& reason,
                                 std::shared_ptr<QRNDebugInfo> debugInfo) override;
    // The exception's call stack as debug information, with its name and reason.
    void handleExceptionLog(const base::Exception& exception) override;
    // To the live session, which marks itself for sending and has the crash reporter record it.
    void handleApplicationException(const base::Exception& exception) override;
    void setUncaughtExceptionHandler() override;

    std::shared_ptr<QRNCurrentSession> currentSession;

protected:
    // "Name: <name>\nReason:<reason>" through the strings table.
    static std::string crashMessage(const std::optional<std::string>& name, const std::optional<std::string>& reason);
};

class QRNSilentExceptionHandler : public QRNExceptionHandler {
public:
    // A CRASH issue with the debug information into the live session.
    void handleExceptionWithName(const std::optional<std::string>& name, const std::optional<std::string>& reason,
                                 std::shared_ptr<QRNDebugInfo> debugInfo) override;
};

// The SDK's uncaught-exception function: to the exception handler of the running controller, which
// the start road provides; nothing without one.
void QRNHandleUncaughtException(const base::Exception& exception);
using QRNRunningExceptionHandlerProvider = std::function<std::shared_ptr<QRNExceptionHandling>()>;
void QRNSetRunningExceptionHandlerProvider(QRNRunningExceptionHandlerProvider provider);

}  // namespace qrn
