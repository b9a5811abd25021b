#pragma once
// The crash glue of one session folder: the platform crash reporter with that folder as its report
// directory. The current session switches capture on for its new folder; an earlier session asks
// its folder's reporter for the report its run left, which the crash decoder turns into a CRASH
// issue. Main thread only.

#include "Platform/Components/CrashReporter/CrashReport.h"
#include "Platform/Components/CrashReporter/CrashReporter.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"
#include "Quillory/Shared/Model/QLYIssue.h"

#include <memory>
#include <optional>
#include <string>

namespace qly {

class QLYSettings;

class QLYCrashController : public base::Object {
public:
    // initWithReportDirectory:settings: — signal handlers or mach exceptions as the settings' switch
    // says, symbolication by the edition's strategy.
    QLYCrashController(std::string reportDirectory, const QLYSettings& settings);

    // Keeps and purges a report already in the folder, then switches capture on; a reporter that
    // cannot be switched on costs one line and the run goes on without it.
    virtual void initiateReporting();
    // The decoded pending report (loading purges it from disk); none when there is none.
    crash::CrashReportPtr crashReport();
    void initializeCrashReportIfExist();
    void initializeCrashReport();
    // Writes a report for the exception into the folder now.
    virtual void handleException(const base::Exception& exception);

    const crash::CrashReporterPtr& crashReporter() const { return crashReporter_; }

private:
    crash::CrashReporterPtr crashReporter_;
    crash::CrashReportPtr crashReport_;
};

// Turns the controller's pending report into crash-log text and a CRASH issue.
class QLYPLCrashDecoder : public base::Object {
public:
    // initWithCrashController:
    explicit QLYPLCrashDecoder(const std::shared_ptr<QLYCrashController>& crashController);

    // None when there was no report or it could not be read.
    const std::optional<std::string>& crashLogText() const { return crashLogText_; }
    const std::optional<std::string>& message() const { return message_; }
    // A new CRASH issue each time: the crash log as stack trace, the exception or signal as message.
    std::shared_ptr<QLYIssue> crashIssue() const;

private:
    std::optional<std::string> crashLogText_;
    std::optional<std::string> message_;
};

}  // namespace qly
