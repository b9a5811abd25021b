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
//   sdk_log_road [records per run, default 2000]

#include "Norvella/Model/Conditions/QRNConditionHandler.h"
#include "Norvella/Model/Session/QRNCurrentSession.h"
#include "Norvella/Model/Settings/TQDSettings.h"
#include "Norvella/Resources/Strings/QRNStringsManager.h"
#include "Norvella/Services/Logger/QRNLoggerController.h"
#include "Norvella/Wiring/QRNInternalLogger.h"
#include "Norvella/Wiring/TQDLogger.h"
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/Foundation/URLRequest.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"
#include "tests/peers/TestCertificate.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Endpoint = peers::LocalQAService::Endpoint;

const std::string Message = "Fetched 6 feeds for appliance demo-1 in 0.412 s (2 errors, 1 attention LED)";
constexpr const char* ConsoleAppKey = "1ga1b2c3g0g1g1b1d03eb";

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::shared_ptr<qrn::QRNCurrentSession> liveSession() {
    auto controller = qrn::QRNInternalLogger::defaultLogger()->controller();
    return controller && controller->injector ? controller->injector->getObject<qrn::QRNCurrentSession>() : nullptr;
}

size_t logRecordsIn(const std::vector<peers::RecordedRequest>& packets) {
    size_t count = 0;
    for (const auto& packet : packets) {
        auto body = packet.json();
        if (!body) continue;
        for (const auto& record : body->value("messages", base::Value::array()))
            if (record.value("group", "") == "LOG") ++count;
    }
    return count;
}

struct SdkRun {
    double seconds = 0;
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

    const size_t before = service.requests(Endpoint::Messages).size();
    const auto start = Clock::now();
    for (size_t i = 0; i < records; ++i) {
        qrn::TQDLogger::logWithLevel(qrn::QRNInternalLogLevelInfo, std::nullopt, 118, std::string("MSListViewController.m"),
                                     std::string("-[MSListViewController viewDidLoad]"), {}, false, "%@ #%zu", Message, i);
        if ((i + 1) % flushEvery == 0) qrn::TQDLogger::flush();
        // A host's main thread comes back to its run loop between events.
        if (i % 8 == 0) base::RunLoop::main().runForSlice(0, false);
    }
    qrn::TQDLogger::flush();
    // Counts only the packets that arrived since the last look: the look runs between slices of
    // the main loop, which the uploads need.
    size_t looked = before;
    size_t received = 0;
    auto delivered = [&] {
        auto all = service.requests(Endpoint::Messages);
        received += logRecordsIn({all.begin() + static_cast<long>(looked), all.end()});
        looked = all.size();
        return received >= records;
    };
    if (!peers::runMainLoopUntil(delivered, 120)) {
        std::fprintf(stderr, "the service did not receive every record\n");
        std::exit(1);
    }
    SdkRun run;
    run.seconds = secondsSince(start);
    // The upload queue's last reports wait for the main thread.
    auto controller = qrn::QRNInternalLogger::defaultLogger()->controller();
    peers::runMainLoopUntil([&] { return controller->uploadingQueue->operationCount() == 0; });
    auto all = service.requests(Endpoint::Messages);
    run.packets.assign(all.begin() + static_cast<long>(before), all.end());
    return run;
}

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// The same packets, POSTed one after the other with a plain libcurl handle.
double runRawCurl(const peers::LocalQAService& service, const std::vector<peers::RecordedRequest>& packets) {
    CURL* curl = curl_easy_init();
    const std::string url = service.serverURL() + "/device/messages";
    const std::string authority = peers::TestCertificate::shared()->authorityPath();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-type: application/json");
    headers = curl_slist_append(headers, "Expect:");
    const auto start = Clock::now();
    for (const auto& packet : packets) {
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
    }
    const double seconds = secondsSince(start);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return seconds;
}

// The same packets again through the platform's URL loading (the road's last step alone).
double runURLLoading(const peers::LocalQAService& service, const std::vector<peers::RecordedRequest>& packets) {
    const std::string url = service.serverURL() + "/device/messages";
    const auto start = Clock::now();
    for (const auto& packet : packets) {
        auto request = base::URLRequest::make(url);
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
    }
    return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    const size_t records = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000;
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
    std::printf("records per run: %zu (market mode, local QA service over HTTPS)\n\n", records);
    std::printf("%12s %14s %9s %16s %14s %8s %18s %8s\n", "flush every", "SDK records/s", "packets", "bytes/record",
                "raw records/s", "ratio", "loading records/s", "ratio");
    int runNumber = 0;
    for (size_t flushEvery : {size_t(1), size_t(10), size_t(100), records}) {
        SdkRun run = runSdk(service, work / std::to_string(++runNumber), records, flushEvery);
        size_t bytes = 0;
        for (const auto& packet : run.packets) bytes += packet.body.size();
        const double rawSeconds = runRawCurl(service, run.packets);
        const double sdkRate = static_cast<double>(records) / run.seconds;
        const double rawRate = static_cast<double>(records) / rawSeconds;
        const double loadingRate = static_cast<double>(records) / runURLLoading(service, run.packets);
        std::printf("%12zu %14.0f %9zu %16.1f %14.0f %8.2f %18.0f %8.2f\n", flushEvery, sdkRate, run.packets.size(),
                    static_cast<double>(bytes) / static_cast<double>(records), rawRate, sdkRate / rawRate, loadingRate,
                    loadingRate / rawRate);
    }

    qrn::QRNInternalLogger::defaultLogger()->stop();
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    curl_global_cleanup();
    return 0;
}
