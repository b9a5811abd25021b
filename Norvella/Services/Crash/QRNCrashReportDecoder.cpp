/*
 * Does its decoding once, in the constructor, and keeps only strings, from which crashIssue builds
 * an issue at each call. Asking the controller for the report also takes it off the disk.
 */
#include "Norvella/Services/Crash/QRNCrashReportDecoder.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Platform/Components/CrashReporter/CrashLogFormatter.h"
#include "Platform/Foundation/Format.h"

namespace qrn {

QRNCrashReportDecoder::QRNCrashReportDecoder(const std::shared_ptr<QRNCrashController>& crashController) {
    auto report = crashController ? crashController->crashReport() : nullptr;
    std::optional<std::string> signalName;
    if (report) {
        symbolicatedStacktrace_ = crash::formatCrashLog(*report);
        // An exception wins over a signal: the return keeps the signal text below from replacing
        // its name and reason.
        if (const auto& exception = report->exception()) {
            message_ = base::format(QRNLocalizedString("Name: %@\nReason:%@"), exception->name, exception->reason);
            return;
        }
        if (const auto& signal = report->signal()) signalName = signal->name;
    }
    // Also reached without a controller or a report, so a message is set in those cases too,
    // formatted with an empty signal name.
    message_ = base::format(QRNLocalizedString("Application crashed with interruption signal %@"), signalName);
}

std::shared_ptr<QRNIssue> QRNCrashReportDecoder::crashIssue() const {
    std::shared_ptr<QRNDebugInfo> debugInfo;
    if (symbolicatedStacktrace_)
        debugInfo =
            std::make_shared<QRNDebugInfo>(symbolicatedStacktrace_, std::nullopt, std::nullopt, 0, std::nullopt);
    return std::make_shared<QRNIssue>(debugInfo, message_, QRNIssueTypeCrash, QRNIssue::Attachments{});
}

}  // namespace qrn
