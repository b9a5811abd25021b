#pragma once
// Turns the pending report of an earlier run into a CRASH issue: the crash-log text as its stack
// trace, and the exception's name and reason, or the fatal signal, as its message.

#include "Norvella/Model/QRNIssue.h"
#include "Norvella/Services/Crash/QRNCrashController.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <optional>
#include <string>

namespace qrn {

class QRNCrashReportDecoder : public base::Object {
public:
    // initWithCrashController:
    using injectionInitializer = di::Initializer<std::shared_ptr<QRNCrashController>>;
    explicit QRNCrashReportDecoder(const std::shared_ptr<QRNCrashController>& crashController);

    const std::optional<std::string>& message() const { return message_; }
    // None when the report could not be read.
    const std::optional<std::string>& symbolicatedStacktrace() const { return symbolicatedStacktrace_; }

    // A new CRASH issue each time; without a stack trace it carries no debug information.
    std::shared_ptr<QRNIssue> crashIssue() const;

private:
    std::optional<std::string> message_;
    std::optional<std::string> symbolicatedStacktrace_;
};

}  // namespace qrn
