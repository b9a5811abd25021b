#include "Platform/Foundation/Exception.h"

#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <unwind.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace base {

namespace {
std::mutex handlerMutex;
UncaughtExceptionHandler& currentHandler() {
    static auto* handler = new UncaughtExceptionHandler;  // never destroyed: threads' tasks may throw while the process quits
    return *handler;
}
}  // namespace

namespace {

// Return addresses gathered by the unwinder into a buffer of the caller's.
struct UnwoundFrames {
    void** frames;
    int capacity;
    int count = 0;
};

_Unwind_Reason_Code keepUnwoundFrame(struct _Unwind_Context* context, void* argument) {
    auto* unwound = static_cast<UnwoundFrames*>(argument);
    if (unwound->count == unwound->capacity) return _URC_END_OF_STACK;
    const uintptr_t address = _Unwind_GetIP(context);
    if (address == 0) return _URC_END_OF_STACK;
    unwound->frames[unwound->count++] = reinterpret_cast<void*>(address);
    return _URC_NO_REASON;
}

}  // namespace

[[gnu::noinline]] std::vector<void*> captureCallStack(int skip, int maxFrames) {
    // Frames of this function and of the unwinder are dropped by finding where this function
    // returns to, not by counting them (a sanitizer's build adds frames of its own).
    void* caller = __builtin_return_address(0);
    constexpr int wrappers = 8;
    if (maxFrames <= 0) return {};
    skip = std::max(skip, 0);
    // A log call captures a stack on the caller's thread: the frames go into a buffer on the
    // stack, and only the kept ones into the answer.
    constexpr int onStack = 256;
    const int wanted = maxFrames + skip + wrappers + 1;
    void* local[onStack];
    std::vector<void*> large;
    void** frames = local;
    if (wanted > onStack) {
        large.resize(static_cast<size_t>(wanted));
        frames = large.data();
    }
    UnwoundFrames unwound{frames, wanted};
    _Unwind_Backtrace(keepUnwoundFrame, &unwound);
    const int n = unwound.count;
    int own = 1;
    for (int i = 0; i < std::min(n, wrappers + 1); ++i) {
        if (frames[i] == caller) {
            own = i;
            break;
        }
    }
    const int first = std::min(n, own + skip);
    const int last = std::min(n, first + maxFrames);
    return std::vector<void*>(frames + first, frames + last);
}

namespace {

struct FrameName {
    std::string image = "???";
    std::string symbol = "0x0";
    uintptr_t offset = 0;
};

FrameName nameOfFrame(void* frame) {
    FrameName name;
    Dl_info info{};
    const uintptr_t address = reinterpret_cast<uintptr_t>(frame);
    if (dladdr(frame, &info) == 0) return name;
    if (info.dli_fname) {
        name.image = info.dli_fname;
        size_t slash = name.image.rfind('/');
        if (slash != std::string::npos) name.image = name.image.substr(slash + 1);
    }
    if (info.dli_sname) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        name.symbol = status == 0 && demangled ? demangled : info.dli_sname;
        std::free(demangled);
        name.offset = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
    } else if (info.dli_fbase) {
        name.symbol = format("0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(info.dli_fbase)));
        name.offset = address - reinterpret_cast<uintptr_t>(info.dli_fbase);
    }
    return name;
}

// A frame's line after its number ("<image> 0x<address> <symbol> + <offset>"), which depends on
// the address alone.
std::string frameLineTail(void* frame) {
    FrameName name = nameOfFrame(frame);
    return format("%-35s 0x%016lx %@ + %lu", name.image, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(frame)),
                  name.symbol, static_cast<unsigned long>(name.offset));
}

// Lines of return addresses seen before: stacks of log records repeat the same call sites, and a
// lookup in the loaded images costs far more than the rest of a record. Bounded, so code that is
// loaded and unloaded cannot grow it without end.
class FrameLineCache {
public:
    // Appends the frame's line after its number to `line`.
    void appendTail(void* frame, std::string& line) {
        {
            std::lock_guard lock(mutex_);
            if (auto found = tails_.find(frame); found != tails_.end()) {
                line += found->second;
                return;
            }
        }
        std::string tail = frameLineTail(frame);
        line += tail;
        std::lock_guard lock(mutex_);
        if (tails_.size() >= Capacity) tails_.clear();
        tails_.emplace(frame, std::move(tail));
    }

private:
    static constexpr size_t Capacity = 8192;
    std::mutex mutex_;
    std::unordered_map<void*, std::string> tails_;
};

FrameLineCache& frameLines() {
    static auto* cache = new FrameLineCache;  // used by exception handlers until the process ends
    return *cache;
}

}  // namespace

std::vector<std::string> symbolicateCallStack(const std::vector<void*>& addresses) {
    std::vector<std::string> lines(addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i) {
        std::string& line = lines[i];
        line = std::to_string(i);
        // The number is left-aligned in four columns, as "%-4lu" writes it.
        if (line.size() < 4) line.append(4 - line.size(), ' ');
        frameLines().appendTail(addresses[i], line);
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
    currentHandler() = std::move(handler);
}

UncaughtExceptionHandler uncaughtExceptionHandler() {
    std::lock_guard lock(handlerMutex);
    return currentHandler();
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
