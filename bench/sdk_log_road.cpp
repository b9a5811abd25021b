// Records per second on the SDK's log road in market mode: from the host's log call (TQDLogger) to
// the local QA service, with a flush every N records, until the service holds every record. Beside
// it, in the same run, a raw libcurl loop POSTs the very packets the service received, one request
// each, to the same service; the ratio is the SDK's rate over the raw one. Last, the same packets go
// through the platform's URL loading alone (synchronous requests), beside the raw rate too.
//
// Market mode sends nothing until the run's first issue, crash or flush; from then on every record
// cuts a copy for sending, and copies that wait together go out as one packet. Each run starts the
// SDK afresh in an app home of its own, so no earlier run's folder is sent along.
//
// Both sides are timed over enough posts to be steady: the SDK starts several times per interval,
// and the raw and URL-loading loops send the SDK's packets (the same bytes in the same number of
// posts) round after round for at least a second. The SDK merges copies that wait while a post is
// under way, so it sends only a few large packets per run; one round of those alone is over in a
// few milliseconds, and its rate would swing with every stall of the machine.
//
//   sdk_log_road [records per run, default 2000] [flush interval: only this one] [sdk: no comparison]

#include "Norvella/Services/Conditions/QRNConditionHandler.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Model/Settings/TQDSettings.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Logger/QRNLoggerController.h"
#include "Norvella/Services/Storage/QRNFileManagerService.h"
#include "Norvella/Wiring/QRNInternalLogger.h"
#include "Norvella/Wiring/TQDLogger.h"
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/Foundation/URLRequest.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"
#include "tests/peers/TestCertificate.h"

#include <curl/curl.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Endpoint = peers::LocalQAService::Endpoint;

const std::string Message = "Fetched 6 feeds for appliance demo-1 in 0.412 s (2 errors, 1 attention LED)";
constexpr const char* ConsoleAppKey = "1ga1b2c3g0g1g1b1d03eb";

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The process's CPU time: the SDK's threads and the in-process service's alike.
double processCPUSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// SDK starts per flush interval, and the least time the raw and URL-loading loops send for.
constexpr int SdkStarts = 3;
constexpr double LeastComparisonSeconds = 1.0;
// Bounds the comparison loops in count, whatever the machine's speed.
constexpr size_t MostComparisonPosts = 20000;

struct Timing {
    double seconds = 0;
    double cpuSeconds = 0;
    size_t posts = 0;
    size_t records = 0;
    double rate() const { return static_cast<double>(records) / seconds; }
};

std::shared_ptr<qrn::QRNCurrentSession> liveSession() {
    auto controller = qrn::QRNInternalLogger::defaultLogger()->controller();
    return controller && controller->injector ? controller->injector->getObject<qrn::QRNCurrentSession>() : nullptr;
}

// The host's records in a packet. Counted in the compact text the SDK sends, not parsed: parsing a
// packet of 800 KB on the main thread took longer than the service took to answer it, and the
// SDK's time would have held the benchmark's own work.
size_t logRecordsIn(const peers::RecordedRequest& packet) {
    static const std::string_view mark = R"("group":"LOG")";
    size_t count = 0;
    for (size_t at = packet.body.find(mark); at != std::string::npos; at = packet.body.find(mark, at + mark.size()))
        ++count;
    return count;
}

struct SdkRun {
    double seconds = 0;
    double cpuSeconds = 0;
    std::vector<peers::RecordedRequest> packets;
};

// One start of the SDK in a fresh app home, `records` log calls with a flush every `flushEvery`.
SdkRun runSdk(peers::LocalQAService& service, const std::filesystem::path& home, size_t records, size_t flushEvery) {
    std::filesystem::create_directories(home);
    base::AppHome::setRoot(home.string());
    auto settings = qrn::TQDLogger::settings();
    settings->setMode(2);
    settings->setServerURL(service.serverURL());
    qrn::TQDLogger::startNewSessionWithApplicationKey(std::string(ConsoleAppKey));
    if (!peers::runMainLoopUntil([] {
            auto session = liveSession();
            return session && session->fileManagerService->restoredSessionKey().has_value();
        })) {
        std::fprintf(stderr, "the SDK did not log in\n");
        std::exit(1);
    }

    const size_t before = service.server().requestCount();
    const auto start = Clock::now();
    const double cpuStart = processCPUSeconds();
    for (size_t i = 0; i < records; ++i) {
        qrn::TQDLogger::logWithLevel(
            qrn::QRNInternalLogLevelInfo, std::nullopt, 118, std::string("MSListViewController.m"),
            std::string("-[MSListViewController viewDidLoad]"), {}, false, "%@ #%zu", Message, i);
        if ((i + 1) % flushEvery == 0) qrn::TQDLogger::flush();
        // A host's main thread comes back to its run loop between events.
        if (i % 8 == 0) base::RunLoop::main().runForSlice(0, false);
    }
    qrn::TQDLogger::flush();
    // Copies only the requests that arrived since the last look: the look runs between slices of
    // the main loop, which the uploads need.
    size_t looked = before;
    size_t received = 0;
    std::vector<peers::RecordedRequest> packets;
    auto delivered = [&] {
        if (service.server().requestCount() == looked) return false;
        auto arrived = service.server().requestsSince(looked);
        looked += arrived.size();
        for (auto& request : arrived) {
            if (peers::LocalQAService::endpointOf(request) != Endpoint::Messages) continue;
            received += logRecordsIn(request);
            packets.push_back(std::move(request));
        }
        return received >= records;
    };
    if (!peers::runMainLoopUntil(delivered, 120)) {
        std::fprintf(stderr, "the service did not receive every record\n");
        std::exit(1);
    }
    SdkRun run;
    run.seconds = secondsSince(start);
    run.cpuSeconds = processCPUSeconds() - cpuStart;
    // The upload queue's last reports wait for the main thread.
    auto controller = qrn::QRNInternalLogger::defaultLogger()->controller();
    peers::runMainLoopUntil([&] { return controller->uploadingQueue->operationCount() == 0; });
    run.packets = std::move(packets);
    return run;
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// Sends the packets in order, round after round, for at least LeastComparisonSeconds; counts the
// records of every round sent.
template <typename Post>
Timing sendInRounds(const std::vector<peers::RecordedRequest>& packets, size_t recordsPerRound, Post post) {
    Timing timing;
    const auto start = Clock::now();
    const double cpuStart = processCPUSeconds();
    do {
        for (const auto& packet : packets) post(packet);
        timing.posts += packets.size();
        timing.records += recordsPerRound;
    } while (secondsSince(start) < LeastComparisonSeconds && timing.posts < MostComparisonPosts);
    timing.seconds = secondsSince(start);
    timing.cpuSeconds = processCPUSeconds() - cpuStart;
    return timing;
}

// The same packets, POSTed one after the other with a plain libcurl handle.
Timing runRawCurl(const peers::LocalQAService& service, const std::vector<peers::RecordedRequest>& packets,
                  size_t recordsPerRound) {
    CURL* curl = curl_easy_init();
    const std::string url = service.serverURL() + "/device/messages";
    const std::string authority = peers::TestCertificate::shared()->authorityPath();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-type: application/json");
    headers = curl_slist_append(headers, "Expect:");
    Timing timing = sendInRounds(packets, recordsPerRound, [&](const peers::RecordedRequest& packet) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, authority.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, packet.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(packet.body.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        if (curl_easy_perform(curl) != CURLE_OK) {
            std::fprintf(stderr, "raw POST failed\n");
            std::exit(1);
        }
    });
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return timing;
}

// The same packets again through the platform's URL loading (the road's last step alone).
Timing runURLLoading(const peers::LocalQAService& service, const std::vector<peers::RecordedRequest>& packets,
                     size_t recordsPerRound) {
    const std::string url = service.serverURL() + "/device/messages";
    return sendInRounds(packets, recordsPerRound, [&](const peers::RecordedRequest& packet) {
        auto request = std::make_shared<base::URLRequest>(url);
        request->setHTTPMethod("POST");
        request->setValue("application/json", "Content-type");
        request->setHTTPBody(packet.body);
        base::ErrorPtr error;
        base::HTTPURLResponsePtr response;
        base::URLConnection::sendSynchronousRequest(*request, &response, &error);
        if (error || !response || response->statusCode() != 200) {
            std::fprintf(stderr, "POST through URL loading failed\n");
            std::exit(1);
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    const size_t records = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000;
    const size_t onlyInterval = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 0;
    const bool compare = !(argc > 3 && std::string(argv[3]) == "sdk");
    curl_global_init(CURL_GLOBAL_DEFAULT);
    qrn::QRNStringsManager::setPreferredLanguagesProvider([] { return std::vector<std::string>{"en"}; });
    qrn::QRNInternalLogger::defaultLogger()->setInternalSettings(std::make_shared<qrn::TQDSettings>());

    peers::LocalQAService service;
    // Condition records would mix with the host's; the server switches every group off.
    base::Value descriptor = service.descriptor();
    base::Value filters = base::Value::object();
    for (const auto& name : qrn::QRNConditionHandler::filterNames()) filters[name] = false;
    descriptor["bootstrap"]["configuration"]["condition_filter"] = filters;
    service.setDescriptor(descriptor);

    const auto work = std::filesystem::temp_directory_path() / ("sdk_log_road-" + std::to_string(::getpid()));
    std::printf(
        "records per run: %zu (market mode, local QA service over HTTPS), %d SDK starts per interval;\n"
        "the raw and URL-loading loops send the SDK's packets round after round for at least %.0f s\n"
        "(posts: the posts each side was timed over; cpu: the process's CPU seconds per real second,\n"
        "the in-process service's included)\n\n",
        records, SdkStarts, LeastComparisonSeconds);
    std::printf("%6s %9s %6s %5s %8s %9s %6s %5s %6s %9s %6s %6s\n", "flush", "SDK rec/s", "posts", "cpu", "B/record",
                "raw rec/s", "posts", "cpu", "ratio", "URL rec/s", "posts", "ratio");
    int runNumber = 0;
    for (size_t flushEvery : {size_t(1), size_t(10), size_t(100), records}) {
        if (onlyInterval != 0 && flushEvery != onlyInterval) continue;
        Timing sdk;
        std::vector<peers::RecordedRequest> packets;
        for (int start = 0; start < SdkStarts; ++start) {
            SdkRun run = runSdk(service, work / std::to_string(++runNumber), records, flushEvery);
            sdk.seconds += run.seconds;
            sdk.cpuSeconds += run.cpuSeconds;
            sdk.posts += run.packets.size();
            sdk.records += records;
            std::move(run.packets.begin(), run.packets.end(), std::back_inserter(packets));
        }
        size_t bytes = 0;
        for (const auto& packet : packets) bytes += packet.body.size();
        std::printf("%6zu %9.0f %6zu %5.2f %8.1f", flushEvery, sdk.rate(), sdk.posts, sdk.cpuSeconds / sdk.seconds,
                    static_cast<double>(bytes) / static_cast<double>(sdk.records));
        if (compare) {
            const Timing raw = runRawCurl(service, packets, sdk.records);
            const Timing loading = runURLLoading(service, packets, sdk.records);
            std::printf(" %9.0f %6zu %5.2f %6.2f %9.0f %6zu %6.2f", raw.rate(), raw.posts, raw.cpuSeconds / raw.seconds,
                        sdk.rate() / raw.rate(), loading.rate(), loading.posts, loading.rate() / raw.rate());
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    qrn::QRNInternalLogger::defaultLogger()->stop();
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    curl_global_cleanup();
    return 0;
}
