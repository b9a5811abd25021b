#include "Shared/Controllers/REST/VKORequest.h"

#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/URLError.h"
#include "tests/peers/LocalAppliance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// What a closure received, and how often it ran.
struct Outcome {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    bool onQueue = false;
    base::HTTPURLResponsePtr response;
    std::optional<std::string> data;
    base::ErrorPtr error;

    vko::VKORequest::Closure closure(const std::shared_ptr<base::OperationQueue>& queue) {
        return [this, queue](const base::HTTPURLResponsePtr& r, const std::optional<std::string>& d,
                             const base::ErrorPtr& e) {
            std::lock_guard lock(mutex);
            ++calls;
            onQueue = queue->isCurrent();
            response = r;
            data = d;
            error = e;
            changed.notify_all();
        };
    }
    bool wait() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return calls > 0; });
    }
};

TEST(VKORequest, ABodyInManyPiecesReachesTheClosureWholeOnTheQueue) {
    peers::LocalAppliance appliance;
    auto queue = std::make_shared<base::OperationQueue>();

    // A logon through the request, for a token.
    Outcome logon;
    base::URLRequest request(appliance.baseURL() + "/rest/api/web/Logon");
    request.setHTTPMethod("PUT");
    peers::LocalAppliance::Options accepted;
    request.setHTTPBody("<LogonRequest><UserID>" + accepted.username +
                        "</UserID><Password>s3cret&amp;&lt;pw&gt;</Password></LogonRequest>");
    std::make_shared<vko::VKORequest>()->sendRequest(request, queue, logon.closure(queue));
    ASSERT_TRUE(logon.wait());
    ASSERT_EQ(appliance.issuedTokens().size(), 1u);

    // A large answer comes in many pieces; any status finishes the exchange (the caller judges it).
    std::string big;
    for (int i = 0; big.size() < 600000; ++i) big += "<x>" + std::to_string(i) + "</x>";
    appliance.setQuickProperty("uom/big", 404, big);
    Outcome fetched;
    base::URLRequest bigRequest(appliance.baseURL() + "/rest/api/uom/big");
    bigRequest.setValue(appliance.issuedTokens()[0], "X-API-Session");
    std::make_shared<vko::VKORequest>()->sendRequest(bigRequest, queue, fetched.closure(queue));
    ASSERT_TRUE(fetched.wait());
    std::lock_guard lock(fetched.mutex);
    EXPECT_EQ(fetched.calls, 1);
    EXPECT_TRUE(fetched.onQueue);
    EXPECT_FALSE(fetched.error);
    ASSERT_TRUE(fetched.response);
    EXPECT_EQ(fetched.response->statusCode(), 404);
    ASSERT_TRUE(fetched.data);
    EXPECT_EQ(fetched.data->size(), big.size());
    EXPECT_TRUE(*fetched.data == big);  // whole and in order
}

TEST(VKORequest, AFailureReachesTheClosureOnceWithTheErrorAlone) {
    peers::LocalAppliance::Options untrusted;
    untrusted.trustedCertificate = false;
    peers::LocalAppliance appliance(untrusted);
    auto queue = std::make_shared<base::OperationQueue>();
    Outcome outcome;
    std::make_shared<vko::VKORequest>()->sendRequest(base::URLRequest(appliance.baseURL() + "/rest/api/web/Logon"),
                                                     queue, outcome.closure(queue));
    ASSERT_TRUE(outcome.wait());
    std::lock_guard lock(outcome.mutex);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.onQueue);
    EXPECT_FALSE(outcome.response);
    EXPECT_FALSE(outcome.data);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain(), base::URLErrorDomain);
    EXPECT_EQ(appliance.requestCount(), 0u);
}

// A second response (after a redirect, or a multipart answer) starts the body again: what is kept
// is the last response with its own body only.
TEST(VKORequest, ASecondResponseStartsTheBodyAgain) {
    auto request = std::make_shared<vko::VKORequest>();
    auto connection = base::URLConnection::make(base::URLRequest("https://127.0.0.1:9/rest/api/x"), request, false);
    request->didReceiveResponse(*connection,
                                std::make_shared<base::HTTPURLResponse>("https://127.0.0.1:9/rest/api/x", 302));
    request->didReceiveData(*connection, "<moved/>");
    request->didReceiveResponse(*connection,
                                std::make_shared<base::HTTPURLResponse>("https://127.0.0.1:9/rest/api/y", 200));
    request->didReceiveData(*connection, "<feed>");
    request->didReceiveData(*connection, "</feed>");
    EXPECT_EQ(request->response()->statusCode(), 200);
    EXPECT_EQ(request->data(), "<feed></feed>");
}

// Each trust challenge of a trusted appliance is answered once, and the exchange goes on to its answer.
TEST(VKORequest, EachTrustChallengeIsAnsweredOnceAndTheExchangeGoesOn) {
    struct Counting : vko::VKORequest {
        std::atomic<int> challenges{0};
        void willSendRequestForAuthenticationChallenge(
            base::URLConnection& connection,
            const std::shared_ptr<base::URLAuthenticationChallenge>& challenge) override {
            challenges.fetch_add(1);
            vko::VKORequest::willSendRequestForAuthenticationChallenge(connection, challenge);
        }
    };
    peers::LocalAppliance appliance;
    appliance.setQuickProperty("uom/state", 200, "<State>operating</State>");
    auto queue = std::make_shared<base::OperationQueue>();
    auto request = std::make_shared<Counting>();
    Outcome outcome;
    request->sendRequest(base::URLRequest(appliance.baseURL() + "/rest/api/uom/state"), queue, outcome.closure(queue));
    ASSERT_TRUE(outcome.wait());
    std::lock_guard lock(outcome.mutex);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.error);
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(request->challenges.load(), 1);
    EXPECT_EQ(appliance.requestCount(), 1u);
}

}  // namespace
