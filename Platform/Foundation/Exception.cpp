#include "Platform/Foundation/Exception.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace base {

namespace {
std::mutex handlerMutex;
UncaughtExceptionHandler currentHandler;
}  // namespace

std::vector<void*> captureCallStack(int skip, int maxFrames) {
    std::vector<void*> frames(static_cast<size_t>(maxFrames + skip + 1));
    int n = ::backtrace(frames.data(), static_cast<int>(frames.size()));
    int first = std::min(n, skip + 1);  // this function itself is never wanted
    return std::vector<void*>(frames.begin() + first, frames.begin() + n);
}

std::vector<std::string> symbolicateCallStack(const std::vector<void*>& addresses) {
    std::vector<std::string> lines;
    lines.reserve(addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i) {
        Dl_info info{};
        std::string image = "???";
        std::string symbol = "0x0";
        uintptr_t offset = 0;
        uintptr_t address = reinterpret_cast<uintptr_t>(addresses[i]);
        if (dladdr(addresses[i], &info) != 0) {
            if (info.dli_fname) {
                image = info.dli_fname;
                size_t slash = image.rfind('/');
                if (slash != std::string::npos) image = image.substr(slash + 1);
            }
            if (info.dli_sname) {
                int status = 0;
                char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
                symbol = status == 0 && demangled ? demangled : info.dli_sname;
                std::free(demangled);
                offset = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
            } else if (info.dli_fbase) {
                symbol = format("0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(info.dli_fbase)));
                offset = address - reinterpret_cast<uintptr_t>(info.dli_fbase);
            }
        }
        lines.push_back(format("%-4lu%-35s 0x%016lx %@ + %lu", static_cast<unsigned long>(i), image,
                               static_cast<unsigned long>(address), symbol, static_cast<unsigned long>(offset)));
    }
    return lines;
}

Exception::Exception(std::string name, std::string reason, Value userInfo)
    : name_(std::move(name)),
      reason_(std::move(reason)),
      userInfo_(userInfo.is_object() ? std::move(userInfo) : Value::object()),
      callStack_(captureCallStack(1)),
      what_(name_ + ": " + reason_) {}

std::vector<std::string> Exception::callStackSymbols() const { return symbolicateCallStack(callStack_); }

void setUncaughtExceptionHandler(UncaughtExceptionHandler handler) {
    std::lock_guard lock(handlerMutex);
    currentHandler = std::move(handler);
}

UncaughtExceptionHandler uncaughtExceptionHandler() {
    std::lock_guard lock(handlerMutex);
    return currentHandler;
}

void terminateWithUncaughtException(const Exception& exception) {
    if (auto handler = uncaughtExceptionHandler()) handler(exception);
    log(format("*** Terminating app due to uncaught exception '%@', reason: '%@'", exception.name(),
               exception.reason()));
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

Exception exceptionFrom(const std::exception& e) {
    if (auto platform = dynamic_cast<const Exception*>(&e)) return *platform;
    return Exception("NSGenericException", e.what());
}

}  // namespace base
