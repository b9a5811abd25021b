#pragma once
// A crash report as the platform's crash-log text: the process header, the exception type and codes,
// the application-specific information of an exception, the crashed thread's frames and the binary
// images.

#include "Platform/Components/CrashReporter/CrashReport.h"

#include <string>

namespace crash {

// Frames are symbolised (through the images loaded in this process, rebased from the crashed
// process's layout) when the report's symbolication strategy is not SymbolicationNone.
std::string formatCrashLog(const CrashReport& report);

}  // namespace crash
