// A live session against a failing QA service (the local one, through the real network thread):
// while the app keeps logging, the session's one retry clock holds every road back, so during an
// outage only a few requests reach the service and few are even handed to the network thread; a
// 503's Retry-After is waited out; once the service is back every record arrives within the
// clock's wait. QA mode cuts and pushes as records pass the weight, market mode on every flush.

#include "Norvella/Model/QRNLogObject.h"
#include "Norvella/Model/Settings/QRNInternalSettings.h"
#include "Norvella/Services/Network/QRNLogFilesUploader.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Services/Session/QRNCurrentSession.h"
#include "Norvella/Wiring/QRNDefaultModule.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Format.h"
#include "tests/Norvella/LogRoadTestSupport.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace qrn;
using peers::LocalQAService;
using peers::Reply;
using Endpoint = peers::LocalQAService::Endpoint;

// The real network thread, counting what it is handed.
class CountingNetworkService : public QRNNetworkService {
public:
    void sendRequest(const QRNMAPIRequestPtr& request) override {
        ++handed;
        QRNNetworkService::sendRequest(request);
    }
    std::atomic<size_t> handed{0};
};

class RetryModule : public QRNDefaultModule {
public:
    explicit RetryModule(const std::shared_ptr<QRNInternalSettings>& settings) { setSettings(settings); }
    void configure() override {
        QRNDefaultModule::configure();
        bindToClass<QRNNetworkService>(network);
        bindClassToClass<logroadtest::RecordingAuthenticationService, QRNAuthenticationService>();
        bindClassToClass<logroadtest::RecordingCrashController, QRNCrashController>();
    }
    std::shared_ptr<CountingNetworkService> network = std::make_shared<CountingNetworkService>();
};

enum class Failure { BadGatewayPage, UnavailableRetryAfter, Reset, TimeOut };

struct Case {
    const char* name;
    bool market;
    Failure failure;
};

const char* const badGatewayPage =
    "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n<center><h1>502 Bad Gateway</h1></center>\r\n"
    "<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n";
constexpr int RetryAfterSeconds = 90;

Reply failingReply(Failure failure) {
    switch (failure) {
        case Failure::BadGatewayPage: return Reply::text(badGatewayPage, "text/html", 502);
        case Failure::UnavailableRetryAfter: return LocalQAService::unavailable(std::to_string(RetryAfterSeconds));
        case Failure::Reset: return LocalQAService::connectionReset();
        case Failure::TimeOut: return Reply::json({{"status", "OK"}}).hold();
    }
    return {};
}

class QRNSessionRetryTest : public testsupport::TempHomeTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        base::setEnvironmentVariable("QRN_DEBUG", "NO");
        settings->setPushLogOnlyOnIssueOrCrash(GetParam().market);
        settings->setApplicationId(std::string("0123456789abcdef"));
        settings->setServerURL(service.serverURL());
        module = std::make_shared<RetryModule>(settings);
        injector = di::createInjector(module);
        session = injector->getObject<QRNCurrentSession>();
        ASSERT_TRUE(session);
        session->fileManagerService->saveSessionKey("key-1");
        session->startSessionHandle();
    }
    void TearDown() override {
        service.setHandler(Endpoint::Messages, nullptr);
        service.releaseHeld();
        if (session) settle();
        module->network->cancel();
        session.reset();
    }

    QRNLogFilesUploader& uploader() { return *session->logFilesUploader; }
    bool settle() { return logroadtest::settle(clock, *uploader().uploaderOperationQueue); }
    // Until no packet or screenshot answer is awaited and the upload queue has run dry.
    bool idle() {
        return peers::runMainLoopUntil([&] {
            clock.advance(0);
            return !uploader().pushUnderWay() && uploader().uploaderOperationQueue->operationCount() == 0;
        });
    }

    // A tenth of a second of the app: `perStep` verbose records, a flush in market mode each second.
    void runStep(int perStep) {
        for (int i = 0; i < perStep; ++i) {
            session->logObject(std::make_shared<QRNLogObject>(QRNInternalLogLevelVerbose, QRNLogTypeDebug,
                                                              base::format("r%d", ++logged), std::nullopt, nullptr));
            clock.advance(0.1 / perStep);
        }
        if (GetParam().market && logged % (perStep * 10) == 0) session->flushData();
        ASSERT_TRUE(settle());
    }

    std::set<std::string> deliveredSince(size_t first) {
        std::set<std::string> records;
        auto sent = service.server().requestsSince(first);
        for (const auto& packet : sent) {
            if (LocalQAService::endpointOf(packet) != Endpoint::Messages) continue;
            auto body = packet.json();
            if (!body) continue;
            for (const auto& record : body->value("messages", base::Value::array()))
                records.insert(record.value("data", base::Value::object()).value("message", ""));
        }
        return records;
    }

    base::VirtualClock clock{1700000000.0};
    LocalQAService service;
    std::shared_ptr<QRNInternalSettings> settings = std::make_shared<QRNInternalSettings>();
    std::shared_ptr<RetryModule> module;
    std::shared_ptr<di::Injector> injector;
    std::shared_ptr<QRNCurrentSession> session;
    int logged = 0;
};

TEST_P(QRNSessionRetryTest, AnOutageGetsFewRequestsAndEveryRecordOnceTheServiceIsBack) {
    const Case& c = GetParam();
    const int perStep = 10;  // 100 records a second
    const Reply failing = failingReply(c.failure);
    service.setHandler(Endpoint::Messages, [failing](const peers::RecordedRequest&) { return failing; });

    // 30 s of outage.
    for (int step = 0; step < 300; ++step) {
        runStep(perStep);
        if (c.failure != Failure::TimeOut) ASSERT_TRUE(idle());
    }
    if (c.failure == Failure::TimeOut) {
        // The exchange under way ends by its time-out, which the clock brings.
        ASSERT_TRUE(peers::waitForExchangesAwaitingAnswer(1));
        clock.advance(QRNNetworkService::RequestTimeout);
        ASSERT_TRUE(idle());
    }
    const size_t reached = service.requests(Endpoint::Messages).size();
    const size_t handed = module->network->handed.load();
    std::printf(
        "[ %s ] during the outage: %zu requests reached the service, %zu handed to the network thread, "
        "%d records logged\n",
        c.name, reached, handed, logged);
    EXPECT_GE(reached, 1u);
    EXPECT_LE(reached, 3u) << "the service is not flooded";
    EXPECT_LE(handed, 3u) << "nothing waits in the network thread's queue either";
    ASSERT_TRUE(uploader().waitsToRetry());
    const double wait = uploader().retryClock()->remaining();
    if (c.failure == Failure::UnavailableRetryAfter) EXPECT_GT(wait, RetryAfterSeconds - 31.0);

    // The service is back; the copies go when the clock ends, and all of them arrive.
    const size_t backAt = service.requests().size();
    service.setHandler(Endpoint::Messages, nullptr);
    service.releaseHeld();
    const double delay = uploader().retryClock()->currentDelay();
    clock.advance(std::max(0.0, wait - 1));
    ASSERT_TRUE(idle());
    EXPECT_EQ(service.requests().size(), backAt) << "nothing before the clock ends";
    std::set<std::string> expected;
    for (int i = 1; i <= logged; ++i) expected.insert(base::format("r%d", i));
    bool all = false;
    for (int second = 0; second <= 2 && !all; ++second) {
        clock.advance(1);
        ASSERT_TRUE(idle());
        // The records after the last cut go with a flush.
        session->flushData();
        ASSERT_TRUE(idle());
        const auto delivered = deliveredSince(backAt);
        all = std::includes(delivered.begin(), delivered.end(), expected.begin(), expected.end());
    }
    EXPECT_TRUE(all) << "of " << expected.size() << " records, not all arrived";
    EXPECT_LE(delay, c.failure == Failure::UnavailableRetryAfter ? RetryAfterSeconds : 60.0) << "one back-off period";
    EXPECT_FALSE(uploader().waitsToRetry());
}

const Case cases[] = {
    {"QA mode, 502 page", false, Failure::BadGatewayPage},
    {"QA mode, 503 with Retry-After", false, Failure::UnavailableRetryAfter},
    {"QA mode, reset", false, Failure::Reset},
    {"QA mode, time-out", false, Failure::TimeOut},
    {"market mode, 502 page", true, Failure::BadGatewayPage},
    {"market mode, 503 with Retry-After", true, Failure::UnavailableRetryAfter},
    {"market mode, reset", true, Failure::Reset},
    {"market mode, time-out", true, Failure::TimeOut},
};

INSTANTIATE_TEST_SUITE_P(NewerEdition, QRNSessionRetryTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
