// Records per second from a logging call to bytes in the session's log file, beside spdlog's
// basic file sink writing the same message text, from one thread and from four.
//
// The SDK path is the one a host's log call takes: debug information (return addresses, from INFO
// up), the log record, its compact JSON (symbolising the stack), and the append to the session's
// log file through the file store; from four threads the writes take turns, as they do on the
// thread that logs, from many threads the records go into the log side by side. Every record is
// in the page cache when the call returns (the log file's or its pending ring's), as the log must
// survive the app's own crash; spdlog's sink buffers in the process, so a second spdlog figure
// flushes every record for comparison, and a third writes a line as long as the INFO record.
//
// INFO records are measured twice: with the stack of the record before (one call site) and with
// a stack that differs from it every time (two call sites in turn). Sixteen threads logging on
// four processors (the benchmark's threads pinned there) are measured in the process's CPU time
// per record, beside one thread on the same processors. The last lines hold the aims: VERBOSE at
// most 1.1x the buffered sink from one thread and 1.3x from four, INFO at most 350 ns with the
// previous stack and 450 ns with a new one, and the sixteen threads' CPU per record at most 1.3x
// the one thread's.

#include "Norvella/Model/QRNDebugInfo.h"
#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/Utility/QRNConsoleLog.h"
#include "Norvella/Utility/Categories/NSObject+QRNJSONAdditions.h"
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Exception.h"

#include <benchmark/benchmark.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string Message = "Fetched 6 feeds for appliance demo-1 in 0.412 s (2 errors, 1 attention LED)";

std::filesystem::path workFolder;

// What the log handler and the live session do with one host log call: the caller's part (debug
// information, the record) and the main thread's (its JSON text, the append).
__attribute__((noinline)) std::shared_ptr<qrn::QRNLogObject> sdkRecord(qrn::QRNInternalLogLevel level,
                                                                       const std::string& message) {
    std::shared_ptr<qrn::QRNDebugInfo> debugInfo;
    if (static_cast<std::uint32_t>(level) >= qrn::QRNInternalLogLevelInfo)
        debugInfo = qrn::QRNDebugInfo::infoWithStackTrace(
            base::captureCallStack(), "-[MSListViewController viewDidLoad]", 118, "MSListViewController.m");
    return std::make_shared<qrn::QRNLogObject>(level, qrn::QRNLogTypeDebug, message, std::nullopt, debugInfo);
}

__attribute__((noinline)) void sdkWrite(qrn::QRNFileManagerService& store,
                                        const std::shared_ptr<qrn::QRNLogObject>& record) {
    qrn::QRNDebugLog("Logging object:\n %@", record);
    thread_local std::string json;
    json.clear();
    if (record->appendJSONRepresentation(json)) store.appendData(json);
}

// One session store for all threads of a run.
struct SdkStore {
    std::shared_ptr<qrn::QRNFileManagerService> store;
    std::uint64_t bytes = 0;
    int sessions = 0;

    void open() {
        store = std::make_shared<qrn::QRNFileManagerService>();
        store->setupWithTimestamp(std::to_string(++sessions));
    }
} sdkStore;

// Two call sites taken in turn: each record's stack differs from the one before it.
__attribute__((noinline)) std::shared_ptr<qrn::QRNLogObject> sdkRecordHere(qrn::QRNInternalLogLevel level) {
    auto record = sdkRecord(level, Message);
    asm volatile("");  // keeps the call above from becoming a tail call
    return record;
}
__attribute__((noinline)) std::shared_ptr<qrn::QRNLogObject> sdkRecordThere(qrn::QRNInternalLogLevel level) {
    auto record = sdkRecord(level, Message);
    asm volatile("");
    return record;
}

// The processors the pinned runs share: the first four this process may use.
const cpu_set_t& fourProcessors() {
    static const cpu_set_t set = [] {
        cpu_set_t allowed, four;
        CPU_ZERO(&four);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return four;
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 4; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &four);
                ++taken;
            }
        return four;
    }();
    return set;
}

void runSdk(benchmark::State& state, qrn::QRNInternalLogLevel level, bool alternateStacks = false,
            bool pinned = false) {
    // Each benchmark thread pins itself; the ring's writer, made on a benchmark thread once the
    // run's new log has grown, runs where that thread may.
    cpu_set_t before;
    if (pinned) {
        ::sched_getaffinity(0, sizeof before, &before);
        ::sched_setaffinity(0, sizeof(cpu_set_t), &fourProcessors());
    }
    if (state.thread_index() == 0) {
        sdkStore.open();
        sdkStore.bytes = 0;
    }
    bool there = false;
    for (auto _ : state) {
        auto record = !alternateStacks   ? sdkRecord(level, Message)
                      : (there = !there) ? sdkRecordThere(level)
                                         : sdkRecordHere(level);
        sdkWrite(*sdkStore.store, record);
        // The first thread cuts, as the session does on its own thread.
        if (state.thread_index() == 0 &&
            sdkStore.store->logFile()->size() > qrn::QRNFileManagerService::QRNMaxLogFileSize) {
            // Cutting copies for sending is not part of the record path: the log is emptied in
            // place, as the session does after its copy, and goes on with the same pending ring.
            state.PauseTiming();
            sdkStore.bytes += sdkStore.store->logFile()->size();
            sdkStore.store->logFile()->startOver();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        sdkStore.bytes += sdkStore.store->logFile()->size();
        state.SetBytesProcessed(static_cast<std::int64_t>(sdkStore.bytes));
    }
    if (pinned) ::sched_setaffinity(0, sizeof before, &before);
}

void SDKVerboseLineWithoutDebugInfo(benchmark::State& state) { runSdk(state, qrn::QRNInternalLogLevelVerbose); }
void SDKInfoLineWithDebugInfo(benchmark::State& state) { runSdk(state, qrn::QRNInternalLogLevelInfo); }
void SDKInfoLineWithNewStack(benchmark::State& state) { runSdk(state, qrn::QRNInternalLogLevelInfo, true); }
void SDKVerboseLineOnFourProcessors(benchmark::State& state) {
    runSdk(state, qrn::QRNInternalLogLevelVerbose, false, true);
}

// The record's own part without the append: from the log call to the JSON bytes the log file is
// handed, one thread, with the stack of the record before and with a new stack each time.
void runSdkRecordToJSON(benchmark::State& state, bool alternateStacks) {
    bool there = false;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        auto record = !alternateStacks   ? sdkRecord(qrn::QRNInternalLogLevelInfo, Message)
                      : (there = !there) ? sdkRecordThere(qrn::QRNInternalLogLevelInfo)
                                         : sdkRecordHere(qrn::QRNInternalLogLevelInfo);
        qrn::QRNDebugLog("Logging object:\n %@", record);
        thread_local std::string json;
        json.clear();
        if (record->appendJSONRepresentation(json)) bytes += json.size();
        benchmark::DoNotOptimize(json.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void SDKInfoRecordToJSON(benchmark::State& state) { runSdkRecordToJSON(state, false); }
void SDKInfoRecordToJSONNewStack(benchmark::State& state) { runSdkRecordToJSON(state, true); }

// One logger for all threads of a run (the thread-safe sink).
std::shared_ptr<spdlog::logger> spdlogLogger;

// A text as long as the INFO record the SDK writes (its JSON with the stack), for a buffered sink
// writing as many bytes a record.
const std::string& infoSizedMessage() {
    static const std::string text = [] {
        std::string json;
        sdkRecord(qrn::QRNInternalLogLevelInfo, Message)->appendJSONRepresentation(json);
        std::string padded = Message;
        padded.resize(std::max(json.size(), Message.size()), '.');
        return padded;
    }();
    return text;
}

void runSpdlog(benchmark::State& state, bool flushEveryRecord, const std::string& message = Message) {
    auto path = workFolder / (flushEveryRecord ? "spdlog-flushed.txt" : "spdlog.txt");
    if (state.thread_index() == 0) {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), true);
        spdlogLogger = std::make_shared<spdlog::logger>("bench", sink);
        spdlogLogger->set_level(spdlog::level::trace);
        if (flushEveryRecord) spdlogLogger->flush_on(spdlog::level::trace);
    }
    for (auto _ : state) spdlogLogger->trace(message);
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        spdlogLogger->flush();
        std::filesystem::remove(path);
    }
}

void SpdlogBasicFileSink(benchmark::State& state) { runSpdlog(state, false); }
void SpdlogBasicFileSinkFlushedPerRecord(benchmark::State& state) { runSpdlog(state, true); }
void SpdlogBasicFileSinkInfoSizedLine(benchmark::State& state) { runSpdlog(state, false, infoSizedMessage()); }

// Per record of all threads together: real time over the records of every thread.
BENCHMARK(SDKVerboseLineWithoutDebugInfo)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(SDKInfoLineWithDebugInfo)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(SDKInfoLineWithNewStack)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(SDKInfoRecordToJSON)->UseRealTime();
BENCHMARK(SDKInfoRecordToJSONNewStack)->UseRealTime();
BENCHMARK(SpdlogBasicFileSink)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(SpdlogBasicFileSinkFlushedPerRecord)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(SpdlogBasicFileSinkInfoSizedLine)->UseRealTime();
// Per record of all threads together: the process's CPU time over the records of every thread.
BENCHMARK(SDKVerboseLineOnFourProcessors)->Threads(1)->Threads(16)->MeasureProcessCPUTime();

// Keeps each benchmark's time per record, real and CPU, the median of its repetitions, for the
// ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const double unit = run.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0;
                real_[run.benchmark_name()].push_back(run.GetAdjustedRealTime() * unit);
                cpu_[run.benchmark_name()].push_back(run.GetAdjustedCPUTime() * unit);
            }
    }

    std::map<std::string, double> nanosecondsPerRecord() const { return medians(real_); }
    std::map<std::string, double> cpuNanosecondsPerRecord() const { return medians(cpu_); }

private:
    static std::map<std::string, double> medians(const std::map<std::string, std::vector<double>>& repetitions) {
        std::map<std::string, double> medians;
        for (auto [name, times] : repetitions) {
            std::sort(times.begin(), times.end());
            const size_t n = times.size();
            medians[name] = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
        }
        return medians;
    }

    std::map<std::string, std::vector<double>> real_;
    std::map<std::string, std::vector<double>> cpu_;
};

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/sdk_log_records-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    workFolder = pattern;
    base::AppHome::setRoot(workFolder.string());
    setenv("QRN_DEBUG", "NO", 1);  // as the SDK runs by default: its console lines are off

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto t = reporter.nanosecondsPerRecord();
    auto ratio = [&](const std::string& sdk, const std::string& baseline) {
        if (!t.count(sdk) || !t.count(baseline) || t[baseline] <= 0) return;
        std::printf("ratio %s / %s: %.2f (%.0f ns vs %.0f ns per record)\n", sdk.c_str(), baseline.c_str(),
                    t[sdk] / t[baseline], t[sdk], t[baseline]);
    };
    for (const char* threads : {"/real_time/threads:1", "/real_time/threads:4"}) {
        for (const char* sdk :
             {"SDKVerboseLineWithoutDebugInfo", "SDKInfoLineWithDebugInfo", "SDKInfoLineWithNewStack"})
            for (const char* baseline : {"SpdlogBasicFileSink", "SpdlogBasicFileSinkFlushedPerRecord"})
                ratio(std::string(sdk) + threads, std::string(baseline) + threads);
    }
    // The aims: VERBOSE against the buffered sink, INFO (one thread) in absolute time.
    auto aim = [&](const std::string& name, double figure, double limit, const char* unit) {
        std::printf("aim %-45s %7.2f%s (at most %.2f%s): %s\n", name.c_str(), figure, unit, limit, unit,
                    figure <= limit ? "met" : "missed");
    };
    for (auto [threads, limit] : {std::pair{"/real_time/threads:1", 1.1}, std::pair{"/real_time/threads:4", 1.3}}) {
        const std::string sdk = std::string("SDKVerboseLineWithoutDebugInfo") + threads;
        const std::string peer = std::string("SpdlogBasicFileSink") + threads;
        if (t.count(sdk) && t.count(peer) && t[peer] > 0) aim(sdk + " / spdlog", t[sdk] / t[peer], limit, "x");
    }
    for (auto [name, limit] : {std::pair{"SDKInfoLineWithDebugInfo/real_time/threads:1", 0.35},
                               std::pair{"SDKInfoLineWithNewStack/real_time/threads:1", 0.45}})
        if (t.count(name)) aim(name, t[name] / 1e3, limit, " us");
    // What a buffered sink takes to write as many bytes a record as the INFO record holds.
    std::printf("the INFO record: %zu bytes\n", infoSizedMessage().size());
    for (const char* info : {"SDKInfoLineWithDebugInfo", "SDKInfoLineWithNewStack"})
        ratio(std::string(info) + "/real_time/threads:1", "SpdlogBasicFileSinkInfoSizedLine/real_time");
    auto cpu = reporter.cpuNanosecondsPerRecord();
    const std::string sixteen = "SDKVerboseLineOnFourProcessors/process_time/threads:16";
    const std::string one = "SDKVerboseLineOnFourProcessors/process_time/threads:1";
    if (cpu.count(sixteen) && cpu.count(one) && cpu[one] > 0) {
        std::printf("ratio %s / %s: %.2f (%.0f ns vs %.0f ns of CPU per record)\n", sixteen.c_str(), one.c_str(),
                    cpu[sixteen] / cpu[one], cpu[sixteen], cpu[one]);
        aim(sixteen + " / one thread", cpu[sixteen] / cpu[one], 1.3, "x");
    }

    std::error_code error;
    std::filesystem::remove_all(workFolder, error);
    return 0;
}
