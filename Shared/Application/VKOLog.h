#pragma once
// The console app's log lines. Every line goes to one replaceable sink with its source line, file
// and method; the app's start-up points the sink at the feedback SDK's logger (level INFO, no tag,
// with the call stack). Until then, and in tests that install nothing, lines go to the platform log.
// Either way they are debug lines: the console shows them only with ORVENDA_DEBUG set.

#include "Platform/Foundation/Format.h"

#include <functional>
#include <string>

namespace vko {

using LogSink = std::function<void(const std::string& message, const char* file, int line, const char* function)>;

// An empty sink goes back to the platform log.
void setLogSink(LogSink sink);
void logLine(const std::string& message, const char* file, int line, const char* function);

}  // namespace vko

// VKOLog("VKO: %@, just used firstOpen case", vko->name());
#define VKOLog(...) ::vko::logLine(::base::format(__VA_ARGS__), __FILE__, __LINE__, __func__)
