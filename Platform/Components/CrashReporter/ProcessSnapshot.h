#pragma once
// Internal to the crash reporter: what it learns about the running process and system, the names
// of signals and their codes, and the file helpers its report files share.

#include "Platform/Components/CrashReporter/CrashReport.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crash::detail {

inline constexpr const char* ReportFileName = "crash.report";
inline constexpr const char* RecordFileName = "crash.record";

// The images of a /proc/<pid>/maps text: one per mapped file with executable code, spanning all
// of that file's mappings, in address order.
std::vector<CrashReport::BinaryImage> imagesFromMemoryMap(std::string_view maps);
std::vector<CrashReport::BinaryImage> currentImages();

CrashReport::SystemInfo currentSystemInfo();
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
