// The current session behind a real nginx while the app logs 500 records a second of the virtual
// clock: the service stopped for 30 s behind the proxy, and a proxy that passes 5 requests a
// second (then a quarter of an hour of retries). What reaches the proxy is read from its access log; each case prints
// what went during the outage beside what was delivered.

#include "Platform/Foundation/RunLoop.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "tests/Quillory/Shared/Model/Session/QLYSessionTestSupport.h"
#include "tests/support/NginxProxy.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace {

using namespace qly;
using namespace qlysessiontest;
using testsupport::NginxProxy;

// Notes when the session hands a request to the network (on the virtual clock) and passes it on.
class CountingNetwork : public QLYNetworkServiceProtocol {
public:
    explicit CountingNetwork(std::shared_ptr<QLYNetworkServiceProtocol> network) : network_(std::move(network)) {}
    void sendRequest(const QLYMAPIRequestPtr& request) override {
        sentAt.push_back(base::Clock::now());
        network_->sendRequest(request);
    }
    std::vector<double> sentAt;

private:
    std::shared_ptr<QLYNetworkServiceProtocol> network_;
};

class QLYCurrentSessionBehindAProxyTest : public testsupport::TempHomeTest {
protected:
    static constexpr double Step = 0.1;      // of the virtual clock
    static constexpr int RecordsAStep = 50;  // 500 a second
    static constexpr const char* MessagesPath = "/device/messages";

    void SetUp() override {
        if (!NginxProxy::program()) GTEST_SKIP() << NginxProxy::missingMessage();
        options.scheme = peers::LoopbackServer::Scheme::HTTP;
        // A free port, taken from the start as a fixed one: the service comes back where the
        // proxy looks for it, and only a fixed port's connections let it bind again at once.
        options.port = peers::LocalQAService(options).server().port();
        startService();
    }
    void TearDown() override {
        if (session) session->cleanupBeforeRemoval();
        QLYHost::setHostUrl(QLYHost::ProductionServerURL);
    }

    void startService() {
        // Another process may take the free port for a moment.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            try {
                service = std::make_unique<peers::LocalQAService>(options);
                return;
            } catch (const peers::LoopbackServer::BindError&) {
                if (std::chrono::steady_clock::now() > deadline) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    void stopService() {
        for (auto& text : messages(*service)) delivered.insert(text);
        service.reset();
    }
    static std::vector<std::string> messages(const peers::LocalQAService& from) {
        std::vector<std::string> texts;
        for (const auto& packet : from.requests(peers::LocalQAService::Endpoint::Messages)) {
            auto json = packet.json();
            if (!json || !json->contains("messages")) continue;
            for (const auto& record : (*json)["messages"]) {
                const auto* data = record.is_object() ? base::dictionaryFor(record, "data") : nullptr;
                if (auto text = data ? base::stringFor(*data, "message") : std::nullopt) texts.push_back(*text);
            }
        }
        return texts;
    }

    void startSession(NginxProxy& proxy) {
        QLYHost::setHostUrl(proxy.baseURL());
        network = std::make_shared<CountingNetwork>(sharedNetwork());
        session = QLYCurrentSession::make("1700000000.250000", network);
        session->initializeSessionWithRegistrationInfo(runSettings(), {{"device", "test"}});
        session->runSessionWithUserEmail("tester@example.com", "secret");
        ASSERT_TRUE(peers::runMainLoopUntil([&] { return session->fileManager()->canRestoreSessionKey(); }));
        session->startSessionHandle();
    }

    // Logs at 500 records a second until the clock reaches `until`. Within a step the network
    // gets time for fifty requests, as a device would have on a quick link.
    void logUntil(double until) {
        while (clock.now() < until - 1e-9) {
            clock.advance(Step);
            for (int i = 0; i < RecordsAStep; ++i)
                session->logObject(line(QLYLogLevelInfo, "r" + std::to_string(logged++)));
            ASSERT_TRUE(letAnswersIn(network->sentAt.size() + 50));
        }
    }
    // Runs the main loop (due timers, answers) until `sent` requests have gone or none is in
    // flight. Packets after the service is back go one after another, hundreds of round trips
    // through the proxy on a busy machine, so only 10 s without a new request counts as stuck.
    bool letAnswersIn(size_t sent) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        size_t seen = network->sentAt.size();
        for (;;) {
            base::RunLoop::main().runForSlice(0, false);
            if (network->sentAt.size() >= sent || session->currentlySentFiles().empty()) return true;
            const auto now = std::chrono::steady_clock::now();
            if (network->sentAt.size() != seen) {
                seen = network->sentAt.size();
                deadline = now + std::chrono::seconds(10);
            }
            if (now > deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    bool readyFilesEmpty() const { return !session->fileManager()->fullPathsOfReadyToSendFiles(); }

    // The packet requests nginx logged, once it has logged every one the session sent.
    std::vector<NginxProxy::Request> packetsAtProxy(const NginxProxy& proxy) const {
        std::vector<NginxProxy::Request> packets;
        for (int attempt = 0; attempt < 100; ++attempt) {
            packets.clear();
            for (const auto& request : proxy.requests())
                if (request.path == MessagesPath) packets.push_back(request);
            if (packets.size() >= network->sentAt.size()) break;
            proxy.waitForRequests(proxy.requests().size() + 1, 0.1);
        }
        return packets;
    }

    base::VirtualClock clock{1700000000.25};
    peers::LocalQAService::Options options;
    std::unique_ptr<peers::LocalQAService> service;
    std::set<std::string> delivered;
    std::shared_ptr<CountingNetwork> network;
    std::shared_ptr<QLYCurrentSession> session;
    int logged = 0;
};

TEST_F(QLYCurrentSessionBehindAProxyTest, AServiceStopped30SecondsGetsAFewRequestsAndEveryRecordOnceBack) {
    NginxProxy proxy({service->serverURL(), NginxProxy::Mode::Forward, 5, std::nullopt});
    ASSERT_NO_FATAL_FAILURE(startSession(proxy));
    logUntil(clock.now() + 2);

    // The service stops; nginx answers its own 502 page for 30 s.
    const size_t before = packetsAtProxy(proxy).size();
    const size_t sentBefore = network->sentAt.size();
    stopService();
    const double stopped = clock.now();
    ASSERT_NO_FATAL_FAILURE(logUntil(stopped + 30));
    const auto duringOutage = packetsAtProxy(proxy);
    std::uint64_t outageBytes = 0;
    for (size_t i = before; i < duringOutage.size(); ++i) outageBytes += duringOutage[i].bytesReceived;
    const size_t outageRequests = duringOutage.size() - before;
    EXPECT_EQ(outageRequests, network->sentAt.size() - sentBefore);
    EXPECT_LE(outageRequests, 10u);

    // Back: within one back-off period every record logged meanwhile has arrived.
    startService();
    const double back = clock.now();
    const double backOff = session->retryClock().currentDelay();
    QLYPostNotificationNow(QLYLogFlushNotification);  // the records since the last cut wait too
    while (!readyFilesEmpty() && clock.now() < back + backOff) {
        clock.advance(1.0);
        ASSERT_TRUE(letAnswersIn(network->sentAt.size() + 500));
    }
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return session->currentDataPushIsFinished() && readyFilesEmpty(); }, 60));
    EXPECT_LE(clock.now(), back + backOff);
    stopService();
    size_t missing = 0;
    for (int i = 0; i < logged; ++i) missing += delivered.count("r" + std::to_string(i)) ? 0 : 1;
    EXPECT_EQ(missing, 0u);

    std::uint64_t uploaded = 0, accepted = 0;
    const auto all = packetsAtProxy(proxy);
    for (size_t i = before; i < all.size(); ++i) {
        uploaded += all[i].bytesReceived;
        if (all[i].status == 200) accepted += all[i].bytesReceived;
    }
    EXPECT_LE(static_cast<double>(uploaded), 1.2 * static_cast<double>(accepted));
    std::printf(
        "older edition, 30 s outage behind nginx at 500 records/s: %zu requests and %llu bytes reached the "
        "proxy during the outage; %d records logged, %zu delivered, %llu bytes uploaded for %llu delivered "
        "from the outage on, back-off %.0f s\n",
        outageRequests, static_cast<unsigned long long>(outageBytes), logged, delivered.size(),
        static_cast<unsigned long long>(uploaded), static_cast<unsigned long long>(accepted), backOff);
}

TEST_F(QLYCurrentSessionBehindAProxyTest, BehindARateLimitOfFiveASecondItNeverGoesFasterForMoreThanASecond) {
    NginxProxy proxy({service->serverURL(), NginxProxy::Mode::RateLimited, 5, 1});
    ASSERT_NO_FATAL_FAILURE(startSession(proxy));
    const double start = clock.now();
    ASSERT_NO_FATAL_FAILURE(logUntil(start + 30));
    // Then a quarter of an hour of retries for what waits.
    const long seconds = 900;
    while (clock.now() < start + seconds) {
        clock.advance(1.0);
        ASSERT_TRUE(letAnswersIn(network->sentAt.size() + 500));
    }
    std::map<long, int> perSecond;
    for (double at : network->sentAt) ++perSecond[static_cast<long>(at - start)];
    int busiest = 0, secondsAbove = 0, longestRunAbove = 0, run = 0;
    for (long second = 0; second < seconds; ++second) {
        const int count = perSecond.count(second) ? perSecond[second] : 0;
        busiest = std::max(busiest, count);
        run = count > 5 ? run + 1 : 0;
        secondsAbove += count > 5 ? 1 : 0;
        longestRunAbove = std::max(longestRunAbove, run);
    }
    EXPECT_LE(longestRunAbove, 1) << "seconds above the limit in a row";
    const auto atProxy = packetsAtProxy(proxy);
    size_t refused = 0;
    for (const auto& request : atProxy) refused += request.status == 503 ? 1 : 0;
    std::printf(
        "older edition behind nginx at 5 requests/s, 30 s at 500 records/s and 15 minutes in all: %zu "
        "requests (%zu answered 503), busiest second %d, %d seconds above the limit, at most %d in a row\n",
        atProxy.size(), refused, busiest, secondsAbove, longestRunAbove);
}

}  // namespace
