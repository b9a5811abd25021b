#include "Platform/Components/CrashReporter/FatalSignalHandler.h"

#include "Platform/Components/CrashReporter/ProcessSnapshot.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Thread.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <type_traits>

namespace crash::detail {

static_assert(std::is_trivially_copyable_v<RawRecord>, "the handler copies and writes records as raw bytes");

namespace {

constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};

// What the handler writes to, prepared outside it. Two slots so rebinding never changes the one a
// handler may be reading: the new binding is filled in the idle slot, then published.
struct Binding {
    char recordPath[PATH_MAX];
    char temporaryPath[PATH_MAX];
    RawRecord record;
};

Binding bindings[2];
std::atomic<int> activeBinding{-1};
std::mutex bindMutex;  // rebinding only, never taken by the handler

// The handler's own working storage: static, so nothing is allocated while handling.
RawRecord handlerRecord;
void* handlerFrames[RawMaxFrames + 1];
char handlerCopyBuffer[4096];
std::atomic<bool> handlerEntered{false};
std::atomic<bool> handlerFinished{false};

void copyText(char (&to)[RawTextSize], const std::string& from) {
    std::memset(to, 0, sizeof to);
    std::memcpy(to, from.data(), std::min(from.size(), sizeof to - 1));
}

bool isFaultSignal(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE || signal == SIGTRAP;
}

std::uint64_t interruptedInstruction(void* context) {
    if (!context) return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uint64_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Everything below runs inside the signal handler: only async-signal-safe calls, static storage.

void captureFrames(RawRecord& record, void* context) {
    std::uint64_t pc = interruptedInstruction(context);
    // backtrace() was primed at binding, so it no longer loads the unwinder (which allocates). It
    // unwinds through the signal frame; the frames up to the interrupted instruction are this handler's.
    int n = ::backtrace(handlerFrames, static_cast<int>(RawMaxFrames + 1));
    int first = 0;
    for (int i = 0; i < n; ++i) {
        if (reinterpret_cast<std::uint64_t>(handlerFrames[i]) == pc) {
            first = i + 1;
            break;
        }
    }
    size_t count = 0;
    if (pc != 0) record.frames[count++] = pc;
    for (int i = first; i < n && count < RawMaxFrames; ++i) {
        record.frames[count++] = reinterpret_cast<std::uint64_t>(handlerFrames[i]);
    }
    record.frameCount = static_cast<std::uint32_t>(count);
}

void writeRecord(const Binding& binding, int signal, const siginfo_t* info, void* context) {
    RawRecord& record = handlerRecord;
    std::memcpy(&record, &binding.record, sizeof record);
    record.signal = signal;
    record.code = info ? info->si_code : 0;
    record.faultAddress =
        info && info->si_code > 0 && isFaultSignal(signal) ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    record.timeSeconds = now.tv_sec;
    record.timeNanoseconds = now.tv_nsec;
    record.pid = static_cast<std::int32_t>(::getpid());
    record.parentPid = static_cast<std::int32_t>(::getppid());
    captureFrames(record, context);

    int fd = ::open(binding.temporaryPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    bool ok = writeAll(fd, &record, sizeof record);
    int maps = ok ? ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC) : -1;
    if (maps >= 0) {
        for (;;) {
            ssize_t n = ::read(maps, handlerCopyBuffer, sizeof handlerCopyBuffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || !writeAll(fd, handlerCopyBuffer, static_cast<size_t>(n))) break;
        }
        ::close(maps);
    }
    ::close(fd);
    // Only a complete record gets the name the next start looks for.
    if (ok) ::rename(binding.temporaryPath, binding.recordPath);
}

void handleFatalSignal(int signal, siginfo_t* info, void* context) {
    int errnoOnEntry = errno;
    int slot = activeBinding.load(std::memory_order_acquire);
    bool expected = false;
    if (slot >= 0 && handlerEntered.compare_exchange_strong(expected, true)) {
        writeRecord(bindings[slot], signal, info, context);
        handlerFinished.store(true);
    } else if (slot >= 0) {
        // Another thread crashed first and is writing its record: let it finish before this one ends
        // the process, but not forever.
        struct timespec pause {
            0, 10 * 1000 * 1000
        };
        for (int i = 0; i < 200 && !handlerFinished.load(); ++i) ::nanosleep(&pause, nullptr);
    }
    // Die as the process would have without us. The signal stays blocked until the handler returns;
    // then a fault re-executes and meets the default action, and a sent signal is the raised one.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
    errno = errnoOnEntry;
}

}  // namespace

bool bindFatalSignalHandlers(const std::string& directory, SymbolicationStrategy strategy, base::ErrorPtr* error) {
    std::string recordPath = directory + "/" + RecordFileName;
    std::string temporaryPath = recordPath + ".tmp";
    if (temporaryPath.size() >= PATH_MAX) {
        setError(error, makeError(ErrorCodeOperatingSystem,
                                  base::format("The report directory path is too long: %@", directory)));
        return false;
    }
    // Every other thread of the platform's has its own already.
    if (!base::useAlternateSignalStackOnCurrentThread()) {
        setError(error, osError("Cannot install", "the alternate signal stack", errno));
        return false;
    }

    void* primer[2];
    ::backtrace(primer, 2);

    std::lock_guard lock(bindMutex);
    int next = activeBinding.load() == 0 ? 1 : 0;
    Binding& binding = bindings[next];
    std::memset(&binding, 0, sizeof binding);
    std::memcpy(binding.recordPath, recordPath.c_str(), recordPath.size() + 1);
    std::memcpy(binding.temporaryPath, temporaryPath.c_str(), temporaryPath.size() + 1);
    RawRecord& record = binding.record;
    record.magic = RawRecordMagic;
    record.version = RawRecordVersion;
    record.headerSize = sizeof(RawRecord);
    record.symbolicationStrategy = strategy;
    auto process = currentProcessInfo();
    copyText(record.processName, process.name);
    std::memcpy(record.processPath, process.path.c_str(), std::min(process.path.size(), sizeof record.processPath - 1));
    copyText(record.parentName, process.parentName);
    auto system = currentSystemInfo();
    copyText(record.osName, system.osName);
    copyText(record.osVersion, system.osVersion);
    copyText(record.machine, system.machine);

    struct sigaction action {};
    action.sa_sigaction = handleFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // A second fatal signal on the handling thread then takes the default action at once.
    for (int signal : FatalSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : FatalSignals) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            setError(error, osError("Cannot install the handler of", signalName(signal), errno));
            return false;
        }
    }
    activeBinding.store(next, std::memory_order_release);
    return true;
}

std::shared_ptr<CrashReport> reportFromRawRecord(std::span<const std::uint8_t> bytes, base::ErrorPtr* error) {
    RawRecord record;
    if (bytes.size() < sizeof record) {
        setError(error, makeError(ErrorCodeInvalidData, "The crash record is truncated."));
        return nullptr;
    }
    std::memcpy(&record, bytes.data(), sizeof record);
    if (record.magic != RawRecordMagic || record.version != RawRecordVersion || record.headerSize != sizeof record ||
        record.frameCount > RawMaxFrames) {
        setError(error, makeError(ErrorCodeInvalidData, "The crash record is not one this reporter writes."));
        return nullptr;
    }
    auto field = [](const char* text, size_t size) { return std::string(text, strnlen(text, size)); };

    CrashReport::SystemInfo system{
        field(record.osName, sizeof record.osName), field(record.osVersion, sizeof record.osVersion),
        field(record.machine, sizeof record.machine), timeFromSeconds(record.timeSeconds, record.timeNanoseconds)};
    CrashReport::ProcessInfo process{field(record.processName, sizeof record.processName),
                                     field(record.processPath, sizeof record.processPath), record.pid, record.parentPid,
                                     field(record.parentName, sizeof record.parentName)};
    CrashReport::SignalInfo signal{record.signal, signalName(record.signal), record.code,
                                   signalCodeName(record.signal, record.code), record.faultAddress};
    CrashReport::Thread thread{0, true, {}};
    for (std::uint32_t i = 0; i < record.frameCount; ++i) thread.frames.push_back({record.frames[i], std::nullopt, 0});
    std::string_view maps(reinterpret_cast<const char*>(bytes.data()) + sizeof record, bytes.size() - sizeof record);
    return std::make_shared<CrashReport>(std::move(system), std::move(process), std::move(signal), std::nullopt,
                                         std::vector<CrashReport::Thread>{std::move(thread)}, imagesFromMemoryMap(maps),
                                         record.symbolicationStrategy);
}

}  // namespace crash::detail
