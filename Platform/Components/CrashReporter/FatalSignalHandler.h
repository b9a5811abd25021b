#pragma once
// Internal to the crash reporter: the process's one set of fatal-signal handlers and the raw record
// they write.
//
// Packing a protobuf report allocates, which a signal handler must not do. So the handler writes a
// fixed-layout raw record instead: a header prepared when the handlers are bound (paths, process
// and system facts), filled in with the signal, the time and the frames, followed by a copy of
// /proc/self/maps, all with write(2) from static storage. The next start converts the raw record
// into the protobuf report file when it loads the pending report (see reportFromRawRecord).

#include "Platform/Components/CrashReporter/CrashReport.h"

#include <climits>
#include <cstdint>
#include <span>
#include <string>

namespace crash::detail {

inline constexpr std::uint32_t RawRecordMagic = 0x31525243;  // "CRR1" in file order
inline constexpr std::uint32_t RawRecordVersion = 1;
inline constexpr std::size_t RawMaxFrames = 512;
inline constexpr std::size_t RawTextSize = 256;

struct RawRecord {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t headerSize;  // sizeof(RawRecord) of the writer; the maps text follows it
    std::int32_t signal;
    std::int32_t code;
    std::int32_t pid;
    std::int32_t parentPid;
    std::uint32_t frameCount;
    std::uint64_t faultAddress;
    std::int64_t timeSeconds;
    std::int64_t timeNanoseconds;
    std::uint64_t symbolicationStrategy;
    std::uint64_t frames[RawMaxFrames];
    char processName[RawTextSize];
    char processPath[PATH_MAX];
    char parentName[RawTextSize];
    char osName[RawTextSize];
    char osVersion[RawTextSize];
    char machine[RawTextSize];
};

// Installs the handlers (again) and points them at `directory`'s record file. Also makes sure the
// calling thread has an alternate signal stack (every thread of the platform's has one, see
// base::useAlternateSignalStackOnCurrentThread) and primes the frame capture so it does not allocate
// later.
bool bindFatalSignalHandlers(const std::string& directory, SymbolicationStrategy strategy, base::ErrorPtr* error);

// Decodes a raw record into a report; nullptr (and the error) for a record that is truncated or not
// one.
std::shared_ptr<CrashReport> reportFromRawRecord(std::span<const std::uint8_t> bytes, base::ErrorPtr* error);

}  // namespace crash::detail
