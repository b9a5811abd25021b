#pragma once
// A crash report: what the crashed process was, why it died (a fatal signal or an exception it
// recorded), the crashed thread's frames and the binary images they fall in. Reports travel as the
// packed protobuf data of the reporter's report file.

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Object.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace crash {

// 0 leaves frames as image offsets; any other value has frames symbolised when a report is formatted.
// Both symbol-table and runtime-information bits come from the dynamic linker's symbol table here.
using SymbolicationStrategy = std::uint64_t;
inline constexpr SymbolicationStrategy SymbolicationNone = 0;
inline constexpr SymbolicationStrategy SymbolicationSymbolTable = 1u << 0;
inline constexpr SymbolicationStrategy SymbolicationRuntimeInfo = 1u << 1;
inline constexpr SymbolicationStrategy SymbolicationAll = SymbolicationSymbolTable | SymbolicationRuntimeInfo;

inline constexpr const char* ErrorDomain = "CrashReporterErrorDomain";
enum ErrorCode : long {
    ErrorCodeOperatingSystem = 1,  // a file or system call failed; the reason is in the description
    ErrorCodeInvalidData = 2,      // report data that cannot be decoded
    ErrorCodeNoPendingReport = 3,
};

class CrashReport final : public base::Object {
public:
    struct SystemInfo {
        std::string osName;
        std::string osVersion;
        std::string machine;
        std::chrono::system_clock::time_point timestamp;
    };
    struct ProcessInfo {
        std::string name;
        std::string path;
        int pid = 0;
        int parentPid = 0;
        std::string parentName;
    };
    struct SignalInfo {
        int number = 0;
        std::string name;  // "SIGSEGV"
        int code = 0;
        std::string codeName;  // "SEGV_MAPERR"
        std::uint64_t address = 0;
    };
    struct ExceptionInfo {
        std::string name;
        std::string reason;
    };
    struct BinaryImage {
        std::uint64_t baseAddress = 0;
        std::uint64_t size = 0;
        std::string path;
        std::string name() const;  // the file name of the path
        bool contains(std::uint64_t address) const { return address >= baseAddress && address - baseAddress < size; }
    };
    struct Frame {
        std::uint64_t address = 0;
        std::optional<std::size_t> imageIndex;  // into images(); none when no image holds the address
        std::uint64_t imageOffset = 0;          // address minus the image's base address
    };
    struct Thread {
        unsigned number = 0;
        bool crashed = false;
        std::vector<Frame> frames;  // innermost first
    };

    // Frames need only their addresses: their images are looked up here.
    CrashReport(SystemInfo system, ProcessInfo process, std::optional<SignalInfo> signal,
                std::optional<ExceptionInfo> exception, std::vector<Thread> threads, std::vector<BinaryImage> images,
                SymbolicationStrategy symbolicationStrategy);

    // Decodes a report file's data; nullptr (and the error) when it is not a report.
    static std::shared_ptr<CrashReport> parse(std::span<const std::uint8_t> data, base::ErrorPtr* error = nullptr);
    // The packed form parse() reads.
    std::vector<std::uint8_t> data() const;

    const SystemInfo& system() const { return system_; }
    const ProcessInfo& process() const { return process_; }
    const std::optional<SignalInfo>& signal() const { return signal_; }
    const std::optional<ExceptionInfo>& exception() const { return exception_; }
    bool hasExceptionInfo() const { return exception_.has_value(); }
    const std::vector<Thread>& threads() const { return threads_; }
    const Thread* crashedThread() const;
    const std::vector<BinaryImage>& images() const { return images_; }
    SymbolicationStrategy symbolicationStrategy() const { return symbolicationStrategy_; }

    std::string description() const override;

private:
    SystemInfo system_;
    ProcessInfo process_;
    std::optional<SignalInfo> signal_;
    std::optional<ExceptionInfo> exception_;
    std::vector<Thread> threads_;
    std::vector<BinaryImage> images_;
    SymbolicationStrategy symbolicationStrategy_;
};

using CrashReportPtr = std::shared_ptr<CrashReport>;

}  // namespace crash
