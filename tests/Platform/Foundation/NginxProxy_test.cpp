// The reverse-proxy fixture and the QA service's failure answers, as URL loading sees them: what
// the tests of a failing service stand on.
#include "tests/support/NginxProxy.h"

#include "Platform/Foundation/URLConnection.h"
#include "Platform/Foundation/URLRequest.h"
#include "tests/peers/LocalQAService.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using peers::LocalQAService;
using peers::Reply;
using testsupport::NginxProxy;

// What one POST left behind. Without a response the status reads as 0, so tests can compare
// statuses for failed exchanges too; reading a header still needs the pointer checked first.
struct Exchange {
    std::optional<std::string> data;
    base::HTTPURLResponsePtr response;
    base::ErrorPtr error;
    long status() const { return response ? response->statusCode() : 0; }
};

Exchange post(const std::string& url, const std::string& body) {
    auto request = std::make_shared<base::URLRequest>(url);
    request->setHTTPMethod("POST");
    request->setHTTPBody(body);
    // Bounds the wait: a peer that never answers fails the exchange instead of hanging the test.
    request->setTimeoutInterval(10);
    Exchange exchange;
    exchange.data = base::URLConnection::sendSynchronousRequest(*request, &exchange.response, &exchange.error);
    return exchange;
}

LocalQAService::Options plainService() {
    LocalQAService::Options options;
    options.scheme = peers::LoopbackServer::Scheme::HTTP;
    return options;
}

TEST(LocalQAServiceFailures, AnswersUnavailableOrCutsTheConnection) {
    LocalQAService service(plainService());
    // The endpoint hands out its queued answers in order, one a request, so the first post gets
    // the 503 and the second the cut.
    service.enqueue(LocalQAService::Endpoint::Messages, LocalQAService::unavailable("12"));
    service.enqueue(LocalQAService::Endpoint::Messages, LocalQAService::connectionReset());
    const std::string url = service.serverURL() + "/device/messages";

    Exchange refused = post(url, "[]");
    EXPECT_EQ(refused.status(), 503);
    ASSERT_TRUE(refused.response);
    EXPECT_EQ(refused.response->valueForHTTPHeaderField("Retry-After"), "12");

    Exchange cut = post(url, "[]");
    EXPECT_EQ(cut.status(), 0);
    EXPECT_TRUE(cut.error) << "a cut connection is a failed exchange, not an answer";
    // The cut request counts as well: the service had recorded it although no answer went out.
    EXPECT_EQ(service.requests(LocalQAService::Endpoint::Messages).size(), 2u);
}

class NginxProxyTest : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so the tests below can take nginx as
    // present.
    void SetUp() override {
        if (!NginxProxy::program()) GTEST_SKIP() << NginxProxy::missingMessage();
    }
};

TEST_F(NginxProxyTest, ForwardsCountsAndRefusesAsConfigured) {
    // Held by pointer so that the upstream can be stopped midway while the proxy keeps running.
    auto service = std::make_unique<LocalQAService>(plainService());
    NginxProxy proxy({service->serverURL(), NginxProxy::Mode::Forward, 5, std::nullopt});
    const std::string body(3000, 'x');
    const std::string path = "/device/messages";

    Exchange passed = post(proxy.baseURL() + path, body);
    EXPECT_EQ(passed.status(), 200);
    EXPECT_EQ(service->requests(LocalQAService::Endpoint::Messages).size(), 1u);

    // A stopped upstream: nginx's own page, in no time.
    service.reset();
    Exchange bad = post(proxy.baseURL() + path, body);
    EXPECT_EQ(bad.status(), 502);
    EXPECT_NE(bad.data.value_or("").find("nginx"), std::string::npos);

    // The upstream is still down here, so a 503 in place of the 502 shows that the proxy answers
    // by itself in this mode, without trying to forward.
    proxy.setMode(NginxProxy::Mode::Unavailable, 7);
    Exchange unavailable = post(proxy.baseURL() + path, body);
    EXPECT_EQ(unavailable.status(), 503);
    ASSERT_TRUE(unavailable.response);
    EXPECT_EQ(unavailable.response->valueForHTTPHeaderField("Retry-After"), "7");

    // A client can have its answer before nginx has written the log entry, so the entries are
    // awaited before they are read.
    ASSERT_TRUE(proxy.waitForRequests(3));
    auto logged = proxy.requests();
    // Has to stop the test on a mismatch: the loop below indexes three statuses by log position.
    ASSERT_EQ(logged.size(), 3u);
    const int statuses[] = {200, 502, 503};
    for (size_t i = 0; i < logged.size(); ++i) {
        EXPECT_EQ(logged[i].status, statuses[i]);
        EXPECT_EQ(logged[i].method, "POST");
        EXPECT_EQ(logged[i].path, path);
        // The received size covers the request line and headers too: for the body of 3000 it must
        // lie between 3001 and 3999.
        EXPECT_GT(logged[i].bytesReceived, body.size());
        EXPECT_LT(logged[i].bytesReceived, body.size() + 1000);
        EXPECT_GT(logged[i].bytesSent, 0u);
    }
    EXPECT_LE(logged[0].time, logged[2].time);
}

TEST_F(NginxProxyTest, RateLimitPassesAtMostTheRate) {
    LocalQAService service(plainService());
    NginxProxy proxy({service.serverURL(), NginxProxy::Mode::RateLimited, 5, 2});
    int passed = 0;
    int refused = 0;
    for (int i = 0; i < 12; ++i) {
        Exchange exchange = post(proxy.baseURL() + "/device/messages", "[]");
        // Any other outcome, such as 502 or a failed exchange's 0, goes into neither count and so
        // breaks the sum of 12 below.
        if (exchange.status() == 200) ++passed;
        if (exchange.status() == 503) {
            ++refused;
            ASSERT_TRUE(exchange.response);
            EXPECT_EQ(exchange.response->valueForHTTPHeaderField("Retry-After"), "2");
        }
    }
    EXPECT_EQ(passed + refused, 12);
    // Twelve requests in well under a second: the first passes, and a few more only if slow.
    EXPECT_GE(passed, 1);
    // Refused requests end at the proxy: the service sees just the ones that passed.
    EXPECT_EQ(service.requests().size(), static_cast<size_t>(passed));
    EXPECT_GE(refused, 6);
}

}  // namespace
