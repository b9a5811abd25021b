/*
 * Wraps a crash reporter around one directory and moves a report left there from disk into memory.
 * awakeFromInjection builds the reporter from the settings, and reporter() builds it on demand
 * where that has not happened yet. Both initiateReporting and crashReport take in a pending report
 * first, so the parsed object outlives its file.
 */
#include "Norvella/Services/Crash/QRNCrashController.h"

#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"

namespace qrn {

QRNCrashController::QRNCrashController(std::string reportDirectory) : reportDirectory_(std::move(reportDirectory)) {}

di::Requirements QRNCrashController::injectionRequires() {
    return {di::property("settings", &QRNCrashController::settings)};
}

void QRNCrashController::awakeFromInjection() {
    crash::Configuration configuration;
    // Without settings the configuration keeps its defaults, so reporter() can run this on a
    // controller that was never injected.
    if (settings) {
        configuration.signalHandlerKind = settings->isMathExceptionEnabled() ? crash::SignalHandlerKind::MachExceptions
                                                                             : crash::SignalHandlerKind::Signals;
        configuration.symbolicationStrategy = settings->crashReporterSymbolicationStrategy();
    }
    crashReporter_ = std::make_shared<crash::CrashReporter>(configuration, reportDirectory_);
}

const crash::CrashReporterPtr& QRNCrashController::reporter() {
    if (!crashReporter_) awakeFromInjection();
    return crashReporter_;
}

void QRNCrashController::initiateReporting() {
    // Comes before capture is turned on, so a report from an earlier run is dealt with before this
    // run can record its own.
    initializeCrashReportIfExist();
    base::ErrorPtr error;
    if (!reporter()->enable(&error)) {
        base::logf(QRNLocalizedString("[Norvella] Failed to start crash reporter with error = %@"),
                   error ? error->description() : std::string());
    }
}

crash::CrashReportPtr QRNCrashController::crashReport() {
    // Once the report is purged, a later call finds nothing pending and returns the object kept
    // from the first.
    initializeCrashReportIfExist();
    return crashReport_;
}

void QRNCrashController::initializeCrashReportIfExist() {
    if (!reporter()->hasPendingCrashReport()) return;
    initializeCrashReport();
    // Must follow the load, which reads the pending data. It runs even if that data was empty, so
    // the same report is not met again at the next look.
    reporter()->purgePendingCrashReport();
}

void QRNCrashController::initializeCrashReport() {
    auto data = reporter()->loadPendingCrashReportData();
    if (data.empty()) return;
    crashReport_ = crash::CrashReport::parse(data);
}

bool QRNCrashController::hasPendingCrashReport() const {
    // A const method cannot build the member, so until it exists a temporary reporter with a
    // default configuration looks in the same directory.
    return crashReporter_ ? crashReporter_->hasPendingCrashReport()
                          : crash::CrashReporter({}, reportDirectory_).hasPendingCrashReport();
}

void QRNCrashController::purgePendingCrashReport() { reporter()->purgePendingCrashReport(); }

void QRNCrashController::handleException(const base::Exception& exception) { reporter()->recordException(exception); }

}  // namespace qrn
