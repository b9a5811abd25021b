// A live session against a failing QA service (the local one, through the real network thread):
// while the app keeps logging, the session's one retry clock holds every road back, so during an
// outage only a few requests reach the service and few are even handed to the network thread; a
// 503's Retry-After is waited out; once the service is back every record arrives within the
// clock's wait. QA mode cuts and pushes as records pass the weight, market mode on every flush.

#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Platform/Foundation/Environment.h"
#include "tests/Norvella/RetrySessionSupport.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace qrn;
using peers::LocalQAService;
using peers::Reply;
using Endpoint = peers::LocalQAService::Endpoint;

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
        app = std::make_unique<retrytest::LoggingApp>(clock, GetParam().market, service.serverURL());
        ASSERT_TRUE(app->session);
    }
    void TearDown() override {
        service.setHandler(Endpoint::Messages, nullptr);
        service.releaseHeld();
        app.reset();
    }

    base::VirtualClock clock{1700000000.0};
    LocalQAService service;
    std::unique_ptr<retrytest::LoggingApp> app;
};

TEST_P(QRNSessionRetryTest, AnOutageGetsFewRequestsAndEveryRecordOnceTheServiceIsBack) {
    const Case& c = GetParam();
    const int perStep = 10;  // 100 records a second
    const Reply failing = failingReply(c.failure);
    service.setHandler(Endpoint::Messages, [failing](const peers::RecordedRequest&) { return failing; });

    // 30 s of outage.
    for (int step = 0; step < 300; ++step) {
        ASSERT_TRUE(app->runStep(perStep));
        if (c.failure != Failure::TimeOut) ASSERT_TRUE(app->idle());
    }
    if (c.failure == Failure::TimeOut) {
        // The exchange under way ends by its time-out, which the clock brings.
        ASSERT_TRUE(peers::waitForExchangesAwaitingAnswer(1));
        clock.advance(QRNNetworkService::RequestTimeout);
        ASSERT_TRUE(app->idle());
    }
    const size_t reached = service.requests(Endpoint::Messages).size();
    const size_t handed = app->handed();
    std::printf(
        "[ %s ] during the outage: %zu requests reached the service, %zu handed to the network thread, "
        "%d records logged\n",
        c.name, reached, handed, app->logged);
    EXPECT_GE(reached, 1u);
    EXPECT_LE(reached, 3u) << "the service is not flooded";
    EXPECT_LE(handed, 3u) << "nothing waits in the network thread's queue either";
    auto& uploader = app->uploader();
    ASSERT_TRUE(uploader.waitsToRetry());
    const double wait = uploader.retryClock()->remaining();
    if (c.failure == Failure::UnavailableRetryAfter) EXPECT_GT(wait, RetryAfterSeconds - 31.0);

    // The service is back; the copies go when the clock ends, and all of them arrive.
    const size_t backAt = service.requests().size();
    service.setHandler(Endpoint::Messages, nullptr);
    service.releaseHeld();
    const double delay = uploader.retryClock()->currentDelay();
    clock.advance(std::max(0.0, wait - 1));
    ASSERT_TRUE(app->idle());
    EXPECT_EQ(service.requests().size(), backAt) << "nothing before the clock ends";
    retrytest::Delivered delivered{{}, backAt};
    bool all = false;
    for (int second = 0; second <= 2 && !all; ++second) {
        clock.advance(1);
        ASSERT_TRUE(app->idle());
        // The records after the last cut go with a flush.
        app->session->flushData();
        ASSERT_TRUE(app->idle());
        delivered.readFrom(service.server());
        all = app->allDelivered(delivered.records);
    }
    EXPECT_TRUE(all) << "not every one of " << app->logged << " records arrived";
    EXPECT_LE(delay, c.failure == Failure::UnavailableRetryAfter ? RetryAfterSeconds : 60.0) << "one back-off period";
    EXPECT_FALSE(uploader.waitsToRetry());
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
