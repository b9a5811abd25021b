// The crash reporter's files from the last run, as found on disk: a report file or a raw record
// (picked by the first byte) reads or is refused, and what reads formats and packs again.
#include "Platform/Components/CrashReporter/CrashLogFormatter.h"
#include "Platform/Components/CrashReporter/CrashReport.h"
#include "Platform/Components/CrashReporter/FatalSignalHandler.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    crash::CrashReportPtr report;
    if (data[0] & 1) {
        report = crash::CrashReport::parse(rest);
    } else {
        // A raw record's header with the fuzzer's bytes laid over it after the fields that make it
        // one, so the fuzzer need not find the magic numbers.
        crash::detail::RawRecord record{};
        std::vector<std::uint8_t> bytes(sizeof record);
        std::memcpy(bytes.data() + 12, rest.data(), std::min(rest.size(), bytes.size() - 12));
        std::memcpy(&record, bytes.data(), sizeof record);
        record.magic = crash::detail::RawRecordMagic;
        record.version = crash::detail::RawRecordVersion;
        record.headerSize = sizeof record;
        record.frameCount %= crash::detail::RawMaxFrames + 1;
        std::memcpy(bytes.data(), &record, sizeof record);
        if (rest.size() > sizeof record - 12)
            bytes.insert(bytes.end(), rest.begin() + (sizeof record - 12), rest.end());
        report = crash::detail::reportFromRawRecord(bytes, nullptr);
    }
    if (!report) return 0;
    (void)crash::formatCrashLog(*report);
    (void)report->description();
    if (!crash::CrashReport::parse(report->data())) std::abort();
    return 0;
}
