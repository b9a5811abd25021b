#pragma once
// The platform's exceptions: a name, a reason, user information and the call stack at construction.

#include "Platform/Foundation/Value.h"

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class Exception : public std::exception {
public:
    Exception(std::string name, std::string reason, Value userInfo = Value::object());

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    const Value& userInfo() const { return userInfo_; }
    const std::vector<void*>& callStackReturnAddresses() const { return callStack_; }
    // One line per frame, "index  image  0xaddress symbol + offset".
    std::vector<std::string> callStackSymbols() const;
    std::string description() const { return reason_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string name_;
    std::string reason_;
    Value userInfo_;
    std::vector<void*> callStack_;
    std::string what_;
};

// Captures the current thread's return addresses, skipping `skip` innermost frames.
std::vector<void*> captureCallStack(int skip = 0, int maxFrames = 128);
// Symbolises return addresses as the platform's call-stack lines.
std::vector<std::string> symbolicateCallStack(const std::vector<void*>& addresses);
// Appends one JSON string holding each of those lines between `before` and `after`, byte for byte
// what appendJSONString writes for the joined text, from lines kept escaped per address; false
// (and `out` unchanged) when a line is not UTF-8.
bool appendCallStackJSON(std::string& out, const std::vector<void*>& addresses, std::string_view before,
                         std::string_view after);

// The process's uncaught-exception hook; the run loop hands every escaping exception to it.
using UncaughtExceptionHandler = std::function<void(const Exception&)>;
void setUncaughtExceptionHandler(UncaughtExceptionHandler handler);
UncaughtExceptionHandler uncaughtExceptionHandler();
// Calls the hook (or logs the exception when none is set), then ends the process as the platform
// would, with SIGABRT.
[[noreturn]] void terminateWithUncaughtException(const Exception& exception);
// Wraps a foreign std::exception as the platform's generic exception.
Exception exceptionFrom(const std::exception& e);

}  // namespace base
