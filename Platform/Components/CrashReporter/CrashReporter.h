#pragma once
// The crash reporter: captures fatal signals and recorded exceptions into a report directory, and
// finds, loads and purges the report a crashed run left there (the pending report).

#include "Platform/Components/CrashReporter/CrashReport.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace crash {

// How fatal faults are caught. Mach exceptions exist only on the mobile platform; asking for them
// gives signal handlers like the other kind.
enum class SignalHandlerKind { Signals, MachExceptions };

struct Configuration {
    SignalHandlerKind signalHandlerKind = SignalHandlerKind::Signals;
    SymbolicationStrategy symbolicationStrategy = SymbolicationNone;
};

class CrashReporter final : public base::Object {
public:
    CrashReporter(Configuration configuration, std::string reportDirectory);

    const Configuration& configuration() const { return configuration_; }
    const std::string& reportDirectory() const { return reportDirectory_; }

    // Installs the process's fatal-signal handlers (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP)
    // and binds them to this reporter's directory, creating it when missing. There is one set of
    // handlers per process: enabling any reporter again rebinds them to its directory. The calling
    // thread gets an alternate signal stack, so its stack overflowing is caught too.
    bool enable(base::ErrorPtr* error = nullptr);

    bool hasPendingCrashReport() const;
    // The pending report's data (what CrashReport::parse reads); empty, with the error, when there is
    // no pending report or it cannot be read.
    std::vector<std::uint8_t> loadPendingCrashReportData(base::ErrorPtr* error = nullptr);
    // Deletes the pending report; true when none is left.
    bool purgePendingCrashReport(base::ErrorPtr* error = nullptr);
    // Writes a report for the exception (name, reason, its call stack) now; the process carries on.
    bool recordException(const base::Exception& exception, base::ErrorPtr* error = nullptr);

    std::string description() const override;

private:
    std::string reportPath() const;
    std::string recordPath() const;

    Configuration configuration_;
    std::string reportDirectory_;
};

using CrashReporterPtr = std::shared_ptr<CrashReporter>;

}  // namespace crash
