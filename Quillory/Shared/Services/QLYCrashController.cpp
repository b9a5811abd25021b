/*
 * Takes a crash report left on disk into memory, switches capture on, and words the kept report as
 * an issue. Both initiateReporting and crashReport go through initializeCrashReportIfExist, which
 * loads first and purges afterwards; from then on the report lives in crashReport_ alone. The
 * decoder asks the controller once, in its constructor, and builds issues from the texts it kept.
 */
#include "Quillory/Shared/Services/QLYCrashController.h"

#include "Platform/Components/CrashReporter/CrashLogFormatter.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Quillory/Shared/Model/QLYSettings.h"

namespace qly {

namespace {

crash::Configuration qlyCrashConfiguration(const QLYSettings& settings) {
    crash::Configuration configuration;
    configuration.signalHandlerKind = settings.isMathExceptionEnabled() ? crash::SignalHandlerKind::MachExceptions
                                                                        : crash::SignalHandlerKind::Signals;
    configuration.symbolicationStrategy =
        static_cast<crash::SymbolicationStrategy>(QLYSettings::crashReporterSymbolicationStrategy());
    return configuration;
}

}  // namespace

// The settings are read once, here; changing them later does not reach this reporter.
QLYCrashController::QLYCrashController(std::string reportDirectory, const QLYSettings& settings)
    : crashReporter_(
          std::make_shared<crash::CrashReporter>(qlyCrashConfiguration(settings), std::move(reportDirectory))) {}

void QLYCrashController::initiateReporting() {
    base::assertMainThread();
    // Comes before capture is enabled, so a report found here cannot stem from the capture
    // switched on below.
    initializeCrashReportIfExist();
    base::ErrorPtr error;
    if (!crashReporter_->enable(&error))
        base::logf("[Quillory] Failed to start crash reporter with error = %@",
                   error ? error->description() : std::string());
}

crash::CrashReportPtr QLYCrashController::crashReport() {
    base::assertMainThread();
    initializeCrashReportIfExist();
    return crashReport_;
}

void QLYCrashController::initializeCrashReportIfExist() {
    base::assertMainThread();
    // Returning early leaves crashReport_ alone, so a report loaded by an earlier call is still
    // handed out.
    if (!crashReporter_->hasPendingCrashReport()) return;
    initializeCrashReport();
    // Purges also when loading or parsing gave nothing, so an unreadable report is not tried again
    // at the next start.
    crashReporter_->purgePendingCrashReport();
}

void QLYCrashController::initializeCrashReport() {
    base::assertMainThread();
    auto data = crashReporter_->loadPendingCrashReportData();
    if (data.empty()) return;
    // A failed parse does not overwrite a report that is already held.
    if (auto report = crash::CrashReport::parse(data)) crashReport_ = report;
}

void QLYCrashController::handleException(const base::Exception& exception) {
    base::assertMainThread();
    crashReporter_->recordException(exception);
}

QLYPLCrashDecoder::QLYPLCrashDecoder(const std::shared_ptr<QLYCrashController>& crashController) {
    auto report = crashController ? crashController->crashReport() : nullptr;
    // Both texts stay none; crashIssue() then still returns an issue, but without debug info and
    // message.
    if (!report) return;
    crashLogText_ = crash::formatCrashLog(*report);
    // The exception goes first because an uncaught one usually ends in an abort signal as well,
    // and its name and reason say more.
    if (const auto& exception = report->exception()) {
        message_ = base::format("Name: %@\nReason:%@", exception->name, exception->reason);
    } else {
        std::optional<std::string> signalName;
        if (const auto& signal = report->signal()) signalName = signal->name;
        message_ = base::format("Application crashed with interruption signal %@", signalName);
    }
}

std::shared_ptr<QLYIssue> QLYPLCrashDecoder::crashIssue() const {
    auto debugInfo = crashLogText_ ? QLYDebugInfo::debugInfoWithStackTraceText(*crashLogText_) : nullptr;
    return std::make_shared<QLYIssue>(debugInfo, message_, QLYIssueTypeCrash, QLYIssue::Attachments{});
}

}  // namespace qly
