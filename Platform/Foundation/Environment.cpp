/*
 * Wraps the C library's environment calls: a name is checked first, then one mutex is held while
 * the table is read or changed. The two functions that change it also advance an atomic counter,
 * which is read without the mutex.
 */
#include "Platform/Foundation/Environment.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace base {

namespace {
std::mutex& environmentMutex() {
    static std::mutex mutex;
    return mutex;
}

std::atomic<std::uint64_t> changes{0};

// The C library answers EINVAL for these too, but an embedded NUL would silently cut the name short.
bool validName(std::string_view name) {
    return !name.empty() && name.find('=') == std::string::npos && name.find('\0') == std::string::npos;
}
}  // namespace

std::optional<std::string> environmentVariable(const std::string& name) {
    if (!validName(name)) return std::nullopt;
    std::lock_guard lock(environmentMutex());
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    // Copied while the lock is held, since a later change may overwrite the text getenv points to.
    return std::string(value);
}

bool environmentVariableIs(const char* name, std::string_view value) {
    if (!name || !validName(name)) return false;
    std::lock_guard lock(environmentMutex());
    const char* current = std::getenv(name);
    return current && std::string_view(current) == value;
}

bool setEnvironmentVariable(const std::string& name, const std::string& value, bool overwrite) {
    if (!validName(name) || value.find('\0') != std::string::npos) return false;
    std::lock_guard lock(environmentMutex());
    bool set = ::setenv(name.c_str(), value.c_str(), overwrite ? 1 : 0) == 0;
    // Counted after the call and even when nothing changed, as with `overwrite` false on a set
    // variable: a reader that took the count before its read may ask again needlessly, but misses
    // no change made here.
    changes.fetch_add(1, std::memory_order_release);
    return set;
}

bool unsetEnvironmentVariable(const std::string& name) {
    if (!validName(name)) return false;
    std::lock_guard lock(environmentMutex());
    bool unset = ::unsetenv(name.c_str()) == 0;
    changes.fetch_add(1, std::memory_order_release);
    return unset;
}

std::uint64_t environmentChanges() { return changes.load(std::memory_order_acquire); }

}  // namespace base
