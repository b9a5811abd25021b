// A live session behind a real reverse proxy (nginx on loopback) in front of the local QA service,
// while the app logs 500 records a second on the virtual clock: with the service stopped for 30 s
// the proxy answers its own 502 page, and behind a rate limit of 5 a second it answers 503. The
// proxy's access log counts what reached it. Skipped where nginx is not installed.

#include "Platform/Foundation/Environment.h"
#include "tests/Norvella/RetrySessionSupport.h"
#include "tests/peers/LocalQAService.h"
#include "tests/support/NginxProxy.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using peers::LocalQAService;
using testsupport::NginxProxy;

constexpr int RecordsPerStep = 50;  // 500 records a second

LocalQAService::Options plainService(int port = 0) {
    LocalQAService::Options options;
    options.scheme = peers::LoopbackServer::Scheme::HTTP;
    options.port = port;
    return options;
}

// A service on a fixed port below the kernel's ephemeral range, so that while it is stopped no
// connection or server of a test running beside this one is given its port.
std::unique_ptr<LocalQAService> serviceOnFixedPort(int& port) {
    const int start = static_cast<int>(getpid() % 997) * 7;
    for (int i = 0; i < 500; ++i) {
        port = 20000 + (start + i * 13) % 10000;
        try {
            return std::make_unique<LocalQAService>(plainService(port));
        } catch (const peers::LoopbackServer::BindError&) {}
    }
    throw std::runtime_error("no free port for the local QA service");
}

struct Traffic {
    size_t requests = 0;
    size_t accepted = 0;
    std::uint64_t bytesUploaded = 0;
    std::uint64_t bytesAccepted = 0;
};

Traffic trafficOf(const std::vector<NginxProxy::Request>& requests, size_t first) {
    Traffic traffic;
    for (size_t i = first; i < requests.size(); ++i) {
        ++traffic.requests;
        traffic.bytesUploaded += requests[i].bytesReceived;
        if (requests[i].status == 200) {
            ++traffic.accepted;
            traffic.bytesAccepted += requests[i].bytesReceived;
        }
    }
    return traffic;
}

class QRNSessionBehindProxyTest : public testsupport::TempHomeTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (!NginxProxy::program()) GTEST_SKIP() << NginxProxy::missingMessage();
        base::setEnvironmentVariable("QRN_DEBUG", "NO");
    }
    const char* mode() const { return GetParam() ? "market mode" : "QA mode"; }

    base::VirtualClock clock{1700000000.0};
};

TEST_P(QRNSessionBehindProxyTest, AStoppedServiceGetsFewRequestsAndEveryRecordOnceItIsBack) {
    int port = 0;
    auto service = serviceOnFixedPort(port);
    NginxProxy proxy({service->serverURL(), NginxProxy::Mode::Forward, 5, std::nullopt});
    retrytest::LoggingApp app(clock, GetParam(), proxy.baseURL());
    ASSERT_TRUE(app.session);
    for (int step = 0; step < 10; ++step) ASSERT_TRUE(app.runStep(RecordsPerStep) && app.idle());

    // 30 s without the service.
    ASSERT_TRUE(proxy.waitForRequests(proxy.requests().size()));
    const size_t outageStart = proxy.requests().size();
    retrytest::Delivered delivered;
    delivered.readFrom(service->server());
    service.reset();
    for (int step = 0; step < 300; ++step) ASSERT_TRUE(app.runStep(RecordsPerStep) && app.idle());
    const size_t outageEnd = proxy.requests().size();
    const Traffic outage = trafficOf(proxy.requests(), outageStart);

    // Back where the proxy looks for it; every record arrives within the retry clock's wait.
    service = std::make_unique<LocalQAService>(plainService(port));
    delivered.seen = 0;
    const double backAt = clock.now();
    bool all = false;
    while (!all && clock.now() - backAt < 62) {
        clock.advance(1);
        ASSERT_TRUE(app.idle());
        app.session->flushData();  // the records after the last cut
        ASSERT_TRUE(app.idle());
        delivered.readFrom(service->server());
        all = app.allDelivered(delivered.records);
    }
    ASSERT_TRUE(proxy.waitForRequests(proxy.requests().size()));
    const Traffic total = trafficOf(proxy.requests(), outageStart);
    std::printf(
        "[ %s, service stopped 30 s behind nginx ] during the outage: %zu requests, %llu bytes uploaded; "
        "from its start to the last record: %zu requests (%zu accepted), %llu bytes uploaded, %llu bytes "
        "delivered (%.2fx); %d records logged, %s delivered %.0f s after the service was back\n",
        mode(), outageEnd - outageStart, static_cast<unsigned long long>(outage.bytesUploaded), total.requests,
        total.accepted, static_cast<unsigned long long>(total.bytesUploaded),
        static_cast<unsigned long long>(total.bytesAccepted),
        total.bytesAccepted ? static_cast<double>(total.bytesUploaded) / total.bytesAccepted : 0.0, app.logged,
        all ? "all" : "not all", clock.now() - backAt);
    EXPECT_LE(outageEnd - outageStart, 10u);
    EXPECT_LE(static_cast<double>(total.bytesUploaded), 1.2 * static_cast<double>(total.bytesAccepted));
    EXPECT_TRUE(all) << "every record within one back-off period after the service is back";
}

TEST_P(QRNSessionBehindProxyTest, BehindARateLimitTheAppExceedsItForNoMoreThanASecond) {
    LocalQAService service(plainService());
    NginxProxy proxy({service.serverURL(), NginxProxy::Mode::RateLimited, 5, std::nullopt});
    retrytest::LoggingApp app(clock, GetParam(), proxy.baseURL());
    ASSERT_TRUE(app.session);
    for (int step = 0; step < 200; ++step) ASSERT_TRUE(app.runStep(RecordsPerStep) && app.idle());
    // Once the app is quiet, what waited drains: a probe and a packet or so on each turn of the clock.
    retrytest::Delivered delivered;
    bool all = false;
    for (int second = 0; second < 900 && !all; ++second) {
        clock.advance(1);
        ASSERT_TRUE(app.idle());
        app.session->flushData();
        ASSERT_TRUE(app.idle());
        delivered.readFrom(service.server());
        all = app.allDelivered(delivered.records);
    }
    ASSERT_TRUE(proxy.waitForRequests(proxy.requests().size()));
    const auto requests = proxy.requests();
    std::map<long long, int> perSecond;
    size_t refused = 0;
    for (const auto& request : requests) {
        ++perSecond[static_cast<long long>(std::floor(request.time))];
        if (request.status == 503) ++refused;
    }
    int longestAbove = 0;
    int run = 0;
    long long previous = 0;
    for (const auto& [second, count] : perSecond) {
        run = count > 5 ? (run > 0 && second == previous + 1 ? run + 1 : 1) : 0;
        longestAbove = std::max(longestAbove, run);
        previous = second;
    }
    std::printf(
        "[ %s, behind a limit of 5 requests a second ] %zu requests, %zu answered 503, longest run above the "
        "limit %d s; %d records logged, %s delivered\n",
        mode(), requests.size(), refused, longestAbove, app.logged, all ? "all" : "not all");
    EXPECT_LE(longestAbove, 1);
    EXPECT_TRUE(all);
}

INSTANTIATE_TEST_SUITE_P(NewerEdition, QRNSessionBehindProxyTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "MarketMode" : "QAMode");
                         });

}  // namespace
