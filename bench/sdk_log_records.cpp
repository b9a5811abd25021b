// Records per second from a logging call to bytes in the session's log file, beside spdlog's
// basic file sink writing the same message text.
//
// The SDK path is the one a host's log call takes: debug information (return addresses, from INFO
// up), the log record, its dictionary form as compact JSON (symbolising the stack), and the append
// to the session's log file through the file store. Every record reaches the kernel when the call
// returns, as the log must survive the app's own crash; spdlog's sink buffers in the process, so a
// second spdlog figure flushes every record for comparison.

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

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

const std::string Message = "Fetched 6 feeds for appliance demo-1 in 0.412 s (2 errors, 1 attention LED)";

std::filesystem::path workFolder;

// What the log handler and the live session do with one host log call.
__attribute__((noinline)) void sdkLogCall(qrn::QRNFileManagerService& store, qrn::QRNInternalLogLevel level,
                                          const std::string& message) {
    std::shared_ptr<qrn::QRNDebugInfo> debugInfo;
    if (static_cast<std::uint32_t>(level) >= qrn::QRNInternalLogLevelInfo)
        debugInfo = qrn::QRNDebugInfo::infoWithStackTrace(base::captureCallStack(), "-[MSListViewController viewDidLoad]",
                                                          118, "MSListViewController.m");
    auto record = std::make_shared<qrn::QRNLogObject>(level, qrn::QRNLogTypeDebug, message, std::nullopt, debugInfo);
    base::Value dictionary = record->dictionaryRepresentation();
    qrn::QRNDebugLog("Logging object:\n %@", record);
    if (auto json = qrn::qrn_JSONString(dictionary)) store.appendData(*json);
}

void runSdk(benchmark::State& state, qrn::QRNInternalLogLevel level) {
    static int sessions = 0;
    auto store = std::make_shared<qrn::QRNFileManagerService>();
    store->setupWithTimestamp(std::to_string(++sessions));
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        sdkLogCall(*store, level, Message);
        if (store->logFile()->size() > qrn::QRNFileManagerService::QRNMaxLogFileSize) {
            // Cutting copies for sending is not part of the record path: go on in a fresh session
            // folder (deleting the full log here would stall the file system under the next records).
            state.PauseTiming();
            bytes += store->logFile()->size();
            store = std::make_shared<qrn::QRNFileManagerService>();
            store->setupWithTimestamp(std::to_string(++sessions));
            state.ResumeTiming();
        }
    }
    bytes += store->logFile()->size();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void SDKVerboseLineWithoutDebugInfo(benchmark::State& state) { runSdk(state, qrn::QRNInternalLogLevelVerbose); }
void SDKInfoLineWithDebugInfo(benchmark::State& state) { runSdk(state, qrn::QRNInternalLogLevelInfo); }

void runSpdlog(benchmark::State& state, bool flushEveryRecord) {
    auto path = workFolder / (flushEveryRecord ? "spdlog-flushed.txt" : "spdlog.txt");
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_st>(path.string(), true);
    spdlog::logger logger("bench", sink);
    logger.set_level(spdlog::level::trace);
    if (flushEveryRecord) logger.flush_on(spdlog::level::trace);
    for (auto _ : state) logger.trace(Message);
    logger.flush();
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove(path);
}

void SpdlogBasicFileSink(benchmark::State& state) { runSpdlog(state, false); }
void SpdlogBasicFileSinkFlushedPerRecord(benchmark::State& state) { runSpdlog(state, true); }

BENCHMARK(SDKVerboseLineWithoutDebugInfo);
BENCHMARK(SDKInfoLineWithDebugInfo);
BENCHMARK(SpdlogBasicFileSink);
BENCHMARK(SpdlogBasicFileSinkFlushedPerRecord);

// Keeps each benchmark's time per record for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nanosecondsPerRecord;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                nanosecondsPerRecord[run.benchmark_name()] =
                    run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
    }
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

    auto& t = reporter.nanosecondsPerRecord;
    auto ratio = [&](const char* sdk, const char* baseline) {
        if (!t.count(sdk) || !t.count(baseline) || t[baseline] <= 0) return;
        std::printf("ratio %s / %s: %.2f (%.0f ns vs %.0f ns per record)\n", sdk, baseline, t[sdk] / t[baseline],
                    t[sdk], t[baseline]);
    };
    ratio("SDKVerboseLineWithoutDebugInfo", "SpdlogBasicFileSink");
    ratio("SDKInfoLineWithDebugInfo", "SpdlogBasicFileSink");
    ratio("SDKVerboseLineWithoutDebugInfo", "SpdlogBasicFileSinkFlushedPerRecord");
    ratio("SDKInfoLineWithDebugInfo", "SpdlogBasicFileSinkFlushedPerRecord");

    std::error_code error;
    std::filesystem::remove_all(workFolder, error);
    return 0;
}
