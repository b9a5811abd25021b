/*
 * Routes each message through deliver(), which picks between the installed hook and the console;
 * log() and logDebug() differ just in the fallback they pass. The hook and its mutex are shared by
 * the whole process, so a hook can be swapped while other threads log. Text for the user takes a
 * separate path to standard output and never reaches the hook.
 */
#include "Platform/Foundation/Log.h"

#include "Platform/Foundation/FileManager.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace base {

namespace {
std::mutex logHookMutex;
LogHook& currentHook() {
    static auto* hook = new LogHook;  // never destroyed: threads log while the process quits
    return *hook;
}
std::string& nameStorage() {
    static std::string& name = *new std::string("orvenda");
    return name;
}
}  // namespace

void setProcessName(std::string name) { nameStorage() = lastPathComponent(name); }

const std::string& processName() { return nameStorage(); }

int printForUser(const std::string& text) {
    bool written = std::fputs(text.c_str(), stdout) >= 0;
    // fputs may only fill the buffer, so a full disk can first show at the flush; fflush therefore
    // comes first in the condition and runs even after a failed fputs.
    written = std::fflush(stdout) == 0 && written && !std::ferror(stdout);
    if (written) return 0;
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", processName().c_str(), std::strerror(errno));
    return 1;
}

void setLogHook(LogHook hook) {
    std::lock_guard lock(logHookMutex);
    currentHook() = std::move(hook);
}

namespace {
// The hook takes every line; without one, `toConsole` says whether the console does.
void deliver(const std::string& message, bool toConsole) {
    LogHook hook;
    {
        std::lock_guard lock(logHookMutex);
        // The copy lets the hook run unlocked: it may call setLogHook() itself without
        // deadlocking, and survives being replaced by another thread meanwhile.
        hook = currentHook();
    }
    if (hook) {
        hook(message);
    } else if (toConsole) {
        logToConsole(message);
    }
}
}  // namespace

void log(const std::string& message) { deliver(message, true); }

bool debugLinesOnConsole() {
    const char* debug = std::getenv("ORVENDA_DEBUG");
    // Unset, "" and "0" answer false; any other text, even "00", answers true.
    return debug && *debug && std::string(debug) != "0";
}

void logDebug(const std::string& message) { deliver(message, debugLinesOnConsole()); }

void logToConsole(const std::string& message) {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line = format("%s.%03ld %@[%d:%ld] %@", stamp, static_cast<long>(millis), processName(),
                              static_cast<int>(getpid()), static_cast<long>(syscall(SYS_gettid)), message);
    // A message that brings its own newline gets no second one.
    if (line.empty() || line.back() != '\n') line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace base
