#pragma once
// The crash glue of one session folder: sets up the platform crash reporter with that folder as
// its report directory, turns capture on for the live session, and gives the sessions of earlier
// runs the report their run left behind.

#include "Norvella/Model/Settings/QRNSetting.h"
#include "Platform/Components/CrashReporter/CrashReport.h"
#include "Platform/Components/CrashReporter/CrashReporter.h"
#include "Platform/Components/Injection/Injectable.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"

#include <memory>
#include <string>

namespace qrn {

class QRNCrashController : public base::Object {
public:
    // initWithReportDirectory:
    using injectionInitializer = di::Initializer<std::string>;
    explicit QRNCrashController(std::string reportDirectory);

    static di::Requirements injectionRequires();
    // Builds the crash reporter: signal handlers or Mach exceptions and the symbolication strategy
    // as the settings say.
    void awakeFromInjection();

    // Live session only: keeps and purges a report left in the folder, then turns capture on. A
    // reporter that cannot be turned on costs one log line; the run goes on without capture.
    virtual void initiateReporting();
    // The parsed pending report, none when there is none or it cannot be read. Looking purges the
    // report from disk; the object stays here.
    virtual crash::CrashReportPtr crashReport();
    virtual bool hasPendingCrashReport() const;
    virtual void purgePendingCrashReport();
    // Writes a report of the exception into the folder now.
    virtual void handleException(const base::Exception& exception);

    const std::string& reportDirectory() const { return reportDirectory_; }
    const crash::CrashReporterPtr& crashReporter() const { return crashReporter_; }

    std::shared_ptr<QRNPrivateSetting> settings;

private:
    void initializeCrashReportIfExist();
    void initializeCrashReport();
    // Built on first need when the injector did not wake the controller.
    const crash::CrashReporterPtr& reporter();

    std::string reportDirectory_;
    crash::CrashReporterPtr crashReporter_;
    crash::CrashReportPtr crashReport_;
};

}  // namespace qrn
