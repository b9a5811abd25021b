#include "Platform/Components/CrashReporter/CrashReporter.h"

#include "Platform/Components/CrashReporter/FatalSignalHandler.h"
#include "Platform/Components/CrashReporter/ProcessSnapshot.h"
#include "Platform/Foundation/Format.h"

#include <filesystem>
#include <system_error>

namespace crash {

// The report directory holds at most two of our files: the handler's raw record ("crash.record"),
// written while the process dies, and the packed report ("crash.report"), written by
// recordException or converted from the raw record when the pending report is first loaded. When
// both are there, the recorded exception is the crash's cause (the signal that followed it is the
// process ending), so the report wins and the record is dropped.

CrashReporter::CrashReporter(Configuration configuration, std::string reportDirectory)
    : configuration_(configuration), reportDirectory_(std::move(reportDirectory)) {}

std::string CrashReporter::reportPath() const { return reportDirectory_ + "/" + detail::ReportFileName; }
std::string CrashReporter::recordPath() const { return reportDirectory_ + "/" + detail::RecordFileName; }

std::string CrashReporter::description() const { return base::format("<CrashReporter: %@>", reportDirectory_); }

bool CrashReporter::enable(base::ErrorPtr* error) {
    if (reportDirectory_.empty()) {
        detail::setError(error,
                         detail::makeError(ErrorCodeOperatingSystem, "The crash reporter has no report directory."));
        return false;
    }
    std::error_code failure;
    std::filesystem::create_directories(reportDirectory_, failure);
    if (failure || !std::filesystem::is_directory(reportDirectory_, failure)) {
        detail::setError(error, detail::osError("Cannot create the report directory", reportDirectory_,
                                                failure ? failure.value() : ENOTDIR));
        return false;
    }
    // Both kinds are signal handlers here (see SignalHandlerKind).
    return detail::bindFatalSignalHandlers(reportDirectory_, configuration_.symbolicationStrategy, error);
}

bool CrashReporter::hasPendingCrashReport() const {
    return detail::fileExists(reportPath()) || detail::fileExists(recordPath());
}

std::vector<std::uint8_t> CrashReporter::loadPendingCrashReportData(base::ErrorPtr* error) {
    std::vector<std::uint8_t> bytes;
    if (detail::fileExists(recordPath())) {
        if (!detail::fileExists(reportPath())) {
            if (!detail::readFile(recordPath(), bytes, error)) return {};
            auto report = detail::reportFromRawRecord(bytes, error);
            if (!report) return {};
            if (!detail::writeFileAtomically(reportPath(), report->data(), error)) return {};
        }
        detail::removeFile(recordPath(), nullptr);
    }
    if (!detail::readFile(reportPath(), bytes, error)) return {};
    return bytes;
}

bool CrashReporter::purgePendingCrashReport(base::ErrorPtr* error) {
    bool removed = true;
    for (const auto& path : {reportPath(), recordPath(), reportPath() + ".tmp", recordPath() + ".tmp"}) {
        base::ErrorPtr failure;
        if (!detail::removeFile(path, &failure)) {
            if (removed) detail::setError(error, failure);
            removed = false;
        }
    }
    return removed;
}

bool CrashReporter::recordException(const base::Exception& exception, base::ErrorPtr* error) {
    CrashReport::Thread thread{0, true, {}};
    for (void* address : exception.callStackReturnAddresses()) {
        thread.frames.push_back({reinterpret_cast<std::uint64_t>(address), std::nullopt, 0});
    }
    CrashReport report(detail::currentSystemInfo(), detail::currentProcessInfo(), std::nullopt,
                       CrashReport::ExceptionInfo{exception.name(), exception.reason()}, {std::move(thread)},
                       detail::currentImages(), configuration_.symbolicationStrategy);
    return detail::writeFileAtomically(reportPath(), report.data(), error);
}

}  // namespace crash
