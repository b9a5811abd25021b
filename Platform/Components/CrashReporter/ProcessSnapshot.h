#pragma once
// Internal to the crash reporter: what it learns about the running process and system, the names
// of signals and their codes, and the file helpers its report files share.

#include "Platform/Components/CrashReporter/CrashReport.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crash::detail {

inline constexpr const char* ReportFileName = "crash.report";
inline constexpr const char* RecordFileName = "crash.record";

// The images of a /proc/<pid>/maps text: one per load of a file with executable code, spanning
// that load's own mappings only, in address order.
std::vector<CrashReport::BinaryImage> imagesFromMemoryMap(std::string_view maps);
std::vector<CrashReport::BinaryImage> currentImages();

CrashReport::SystemInfo currentSystemInfo();
// A report's time from milliseconds since 1970, clamped to what the clock can hold (about the years
// 1677 to 2262): a damaged file's value must not overflow.
std::chrono::system_clock::time_point timeFromMilliseconds(std::int64_t milliseconds);
// The same from a seconds-and-nanoseconds pair, either of which may be damaged.
std::chrono::system_clock::time_point timeFromSeconds(std::int64_t seconds, std::int64_t nanoseconds);
CrashReport::ProcessInfo currentProcessInfo();

std::string signalName(int signal);
std::string signalCodeName(int signal, int code);

base::ErrorPtr makeError(long code, const std::string& description);
base::ErrorPtr osError(const std::string& what, const std::string& path, int error);
void setError(base::ErrorPtr* out, base::ErrorPtr error);

bool fileExists(const std::string& path);
bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes, base::ErrorPtr* error);
// Written beside the target and renamed over it, so a reader never sees half a report.
bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, base::ErrorPtr* error);
bool removeFile(const std::string& path, base::ErrorPtr* error);

}  // namespace crash::detail
