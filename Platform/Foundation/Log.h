#pragma once
// The platform log: one line per call on standard error, with a date, the program and its thread.
// One process-wide hook may take the lines instead (the SDK redirects them into its own log).
// Debug lines reach the console only when asked for.

#include "Platform/Foundation/Format.h"

#include <functional>
#include <string>

namespace base {

using LogHook = std::function<void(const std::string& message)>;

// Installs a replacement for the platform log; an empty hook restores the console.
void setLogHook(LogHook hook);
// Writes a line through the hook if one is set, else to the console.
void log(const std::string& message);
// Always writes to the console, bypassing the hook (what a replacement calls to keep the console output).
void logToConsole(const std::string& message);
// A line for whoever debugs the program: a hook takes it as any other, but the console shows it
// only while ORVENDA_DEBUG is set (to anything but "" or "0"), so a program's console stays quiet.
void logDebug(const std::string& message);
bool debugLinesOnConsole();

template <typename... Args>
void logf(std::string_view fmt, const Args&... args) {
    log(format(fmt, args...));
}

// Writes text the user asked for (--help, --version) to standard output and answers the exit code:
// 0, or 1 when it cannot be written (a full disk, a closed pipe), said on standard error.
int printForUser(const std::string& text);

// The program name used in console lines (set by the host from argv[0]).
void setProcessName(std::string name);
const std::string& processName();

}  // namespace base
