// The network thread and the services on it against the local QA service: requests leave one at
// a time in the order queued, answers reach the observers on the main thread in that order, and
// the login, identify and photo services read what the service answers.

#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Graphics/ImageContext.h"
#include "Platform/Graphics/Context.h"
#include "Quillory/Shared/Model/QLYSettings.h"
#include "Quillory/Shared/Services/Network/QLYNetworkService.h"
#include "Quillory/Shared/Services/Network/QLYRequests.h"
#include "Quillory/Shared/Services/QLYNetworkServices.h"
#include "Quillory/Shared/Services/QLYServiceFactory.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using base::Value;
using peers::LocalQAService;
using Endpoint = peers::LocalQAService::Endpoint;
using namespace qly;

// Notes every answer, and whether it came on the main thread.
class AnswerLog : public QLYMAPIRequestObserver {
public:
    // The thread is noted inside the callback, because afterwards there would be no way to tell
    // where it ran. Keeping the request lets a test check that an answer belongs to the very
    // object that was sent.
    struct Entry {
        QLYMAPIRequestPtr request;
        QLYMAPIResponsePtr response;
        bool onMain;
    };
    std::vector<Entry> entries;
    void receivedResponse(const QLYMAPIResponsePtr& response, const QLYMAPIRequestPtr& request) override {
        entries.push_back({request, response, base::Thread::isMainThread()});
    }
    // Answers are delivered on the main thread, which is also the thread running the test, so
    // waiting means running the loop. Blocking here would hold back the very callbacks being
    // awaited. The result is false when the count is not reached.
    bool waitFor(size_t count) {
        return peers::runMainLoopUntil([&] { return entries.size() >= count; });
    }
};

// One log takes the callbacks of both the authentication and the identify service, so the two
// tests can share it. Each callback only stores what it got, and the tests wait on the stored
// values.
class LoginLog : public QLYAuthenticationServiceCallbackProtocol, public QLYUsersServiceCallbackProtocol {
public:
    std::vector<std::shared_ptr<QLYSessionDescriptor>> descriptors;
    std::vector<std::optional<std::string>> failures;
    // Empty until the callback comes, so a list without users can still be told from no answer
    // yet.
    std::optional<Value> users;
    int credentialScreens = 0;
    void sessionDescriptorAvailable(const std::shared_ptr<QLYSessionDescriptor>& descriptor) override {
        descriptors.push_back(descriptor);
    }
    void loginFailedWithError(const std::optional<std::string>& error) override { failures.push_back(error); }
    void loginScreenWithUsersList(const Value& list) override { users = list; }
    void loginScreenWithCredentials() override { ++credentialScreens; }
    // Counts finished logins of either kind. User lists and credential screens are left out, as
    // they arrive alongside a descriptor.
    size_t outcomes() const { return descriptors.size() + failures.size(); }
};

class PhotoLog : public QLYDownloadPhotoProtocol {
public:
    // The index is the number given with the download call and comes back unchanged, which ties a
    // photo to the request for it.
    std::vector<std::pair<gfx::ImagePtr, unsigned long>> photos;
    void didDownloadPhoto(const gfx::ImagePtr& photo, unsigned long index) override {
        photos.emplace_back(photo, index);
    }
};

// Each test gets its own local service, and the global host address is pointed at it in SetUp. The
// network service, in contrast, comes from the factory and is shared by the tests of a run.
class QLYNetworkTest : public testsupport::TempHomeTest {
protected:
    void SetUp() override { QLYHost::setHostUrl(qa.serverURL()); }
    void TearDown() override {
        // A request keeps its observers: the log and the requests it noted would keep each other.
        answers->entries.clear();
        QLYHost::setHostUrl(QLYHost::ProductionServerURL);
    }

    // The name becomes the "packet_id" in the body, so the order of requests can be read back on
    // the service's side. The message list is empty because these tests look at the transport and
    // not at the content.
    QLYMAPIRequestPtr packet(const std::string& name, bool force = false) {
        auto request = std::make_shared<QLYDataPackage>("[]", std::string("key"), name, std::nullopt, force);
        request->addObserver(answers);
        return request;
    }
    // A body that is no JSON, or one without the id, gives "?". A comparison then fails with a
    // readable value.
    static std::string packetIdOf(const peers::RecordedRequest& request) {
        return base::stringFor(request.json().value_or(Value::object()), "packet_id").value_or("?");
    }
    // The settings object is made once and shared, and its three values are set again on each
    // call.
    static const QLYSettings& settings() {
        static auto made = std::make_shared<QLYSettings>();
        QLYSettings& s = *made;
        s.setApplicationId(std::string("app-key-1234"));
        s.setApplicationVersionName(std::string("1.0"));
        s.setApplicationVersionCode(std::string("100"));
        return s;
    }
    static std::shared_ptr<QLYNetworkService> network() {
        return QLYServiceFactory::sharedInstance().service<QLYNetworkService>(QLYNetworkServiceProtocolName);
    }

    LocalQAService qa;
    std::shared_ptr<AnswerLog> answers = std::make_shared<AnswerLog>();
};

TEST_F(QLYNetworkTest, RequestsQueuedBeforeTheThreadStartsGoOnceItRunsInOrder) {
    // The one service of a process is made here, outside the factory: any later case of a run
    // of the whole binary would find the factory unable to make its own.
    if (testing::UnitTest::GetInstance()->test_to_run_count() > 1)
        GTEST_SKIP() << "needs a process of its own: later cases of this run need the factory's service";
    std::shared_ptr<QLYNetworkService> service;
    // Making a second service in the same process throws, so the exception means that another test
    // came first and this one cannot run.
    try {
        service = std::make_shared<QLYNetworkService>();
    } catch (const base::Exception&) {
        GTEST_SKIP() << "needs a process of its own: an earlier case of this run made the one service";
    }
    // Three packets and one null are handed over, but the queue counts three: the null is not
    // stored.
    service->sendRequest(packet("one"));
    service->sendRequest(packet("two"));
    service->sendRequest(nullptr);  // only a signal, and no thread yet to hear it
    service->sendRequest(packet("three"));
    EXPECT_EQ(service->queueOfRequestsToSend()->count(), 3u);
    // Running the loop gives anything already posted the chance to act. The check for no requests
    // then shows that queueing alone sends nothing.
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_TRUE(qa.requests().empty());

    // From here the thread works off what was queued earlier, oldest first.
    service->start();
    ASSERT_TRUE(answers->waitFor(3));
    std::vector<std::string> order;
    for (const auto& request : qa.requests()) order.push_back(packetIdOf(request));
    EXPECT_EQ(order, (std::vector<std::string>{"one", "two", "three"}));
    for (const auto& entry : answers->entries) EXPECT_TRUE(entry.onMain);
}

TEST_F(QLYNetworkTest, AnswersReachTheMainThreadInOrderWhileASlowOneIsInFlight) {
    // The held reply must be queued before the first packet goes out. It keeps that exchange open
    // until releaseHeld, which gives the test a fixed moment to look at the two packets waiting
    // behind it.
    qa.enqueue(Endpoint::Messages, LocalQAService::errorAnswer("BAD_SESSION").hold());
    auto first = packet("first", true);
    auto second = packet("second");
    auto third = packet("third");
    auto service = network();
    service->sendRequest(first);
    service->sendRequest(second);
    service->sendRequest(third);

    // The thread waits in the held exchange: nothing else goes out and nothing is answered.
    ASSERT_TRUE(qa.server().waitForHeld(1));
    ASSERT_TRUE(peers::waitForExchangesAwaitingAnswer(1));
    EXPECT_TRUE(answers->entries.empty());
    // One request at the service while three were queued shows that the next is not sent until the
    // current answer is in.
    EXPECT_EQ(qa.requests().size(), 1u);
    qa.releaseHeld();

    ASSERT_TRUE(answers->waitFor(3));
    // These compare pointers, so each answer must come with the same request object that was
    // queued and not with a copy.
    EXPECT_EQ(answers->entries[0].request, first);
    EXPECT_EQ(answers->entries[1].request, second);
    EXPECT_EQ(answers->entries[2].request, third);
    for (const auto& entry : answers->entries) EXPECT_TRUE(entry.onMain);
    EXPECT_EQ(answers->entries[0].response->errorMessage(), "BAD_SESSION");
    EXPECT_TRUE(answers->entries[1].response->responseSuccessFull());
    EXPECT_EQ(answers->entries[1].response->requestContent(), second->urlRequest()->HTTPBody());
    EXPECT_DOUBLE_EQ(first->urlRequest()->timeoutInterval(), 30.0);

    // On the wire: the body byte for byte, as "text/json", with the forced flag.
    const auto sent = qa.requests();
    ASSERT_EQ(sent.size(), 3u);
    // The whole body is compared as text, so the order of the keys matters as well.
    // "force_processing" is true because the first packet was made with the force flag.
    EXPECT_EQ(sent[0].body, R"({"messages":[],"session_key":"key","packet_id":"first","force_processing":true})");
    // The header's spelling is checked separately, with a small "t" in "type".
    EXPECT_TRUE(sent[0].hasHeaderSpelled("Content-type"));
    EXPECT_EQ(sent[0].header("Content-type"), "text/json");
    EXPECT_EQ(sent[0].header("Content-length"), std::to_string(sent[0].body.size()));
}

// An answer that can't be read, whether a 500 page, broken JSON or an empty body, becomes the
// internal server error. A 404 becomes the connection error, and a readable status other than "OK"
// is passed on as the error text.
TEST_F(QLYNetworkTest, EveryAnswerKindArrivesAsItsErrorText) {
    struct Case {
        const char* what;
        peers::Reply reply;
        std::optional<std::string> error;
    };
    std::vector<Case> cases = {
        {"OK", LocalQAService::errorAnswer("OK"), std::nullopt},
        {"an error name", LocalQAService::errorAnswer("BAD_APPLICATION"), "BAD_APPLICATION"},
        {"500 page", LocalQAService::serverErrorPage(), "INTERNAL_SERVER_ERROR"},
        {"malformed JSON", LocalQAService::malformedJSON(), "INTERNAL_SERVER_ERROR"},
        {"empty body", peers::Reply::text("", "text/json"), "INTERNAL_SERVER_ERROR"},
        {"404", LocalQAService::notFound(), QLYConnectionErrorMessage},
    };
    // The service hands out queued replies in order, and requests leave one at a time, so the i-th
    // answer belongs to the i-th case.
    for (auto& c : cases) {
        qa.enqueue(Endpoint::Messages, c.reply);
        network()->sendRequest(packet(c.what));
    }
    ASSERT_TRUE(answers->waitFor(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(answers->entries[i].response->errorMessage(), cases[i].error) << cases[i].what;

    // A closed port answers nothing at all.
    int closedPort = 0;
    {
        // Opening a server yields a port that was free, and leaving the block closes it again. The
        // number is then one on which nothing listens.
        peers::LoopbackServer gone;
        closedPort = gone.port();
    }
    QLYHost::setHostUrl("https://127.0.0.1:" + std::to_string(closedPort));
    network()->sendRequest(packet("lost"));
    ASSERT_TRUE(answers->waitFor(cases.size() + 1));
    EXPECT_EQ(answers->entries.back().response->errorMessage(), QLYConnectionErrorMessage);
    // With no connection there are no bytes to keep, so the raw data is absent.
    EXPECT_FALSE(answers->entries.back().response->rawData());
}

TEST_F(QLYNetworkTest, LoginAnswersReachTheDelegate) {
    auto log = std::make_shared<LoginLog>();
    auto login =
        QLYServiceFactory::sharedInstance().service<QLYAuthenticationService>(QLYAuthenticationServiceProtocolName);
    ASSERT_TRUE(login);
    // The delegate is set before logging in, so that no answer can arrive without a receiver.
    login->setDelegate(log);

    const Value conditions = {{"build", {{"number", "100"}}}};
    login->loginWithInfo(settings(), conditions, "1700000000.000000");
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return log->outcomes() >= 1; }));
    ASSERT_EQ(log->descriptors.size(), 1u);
    EXPECT_EQ(log->descriptors[0]->sessionKey(), LocalQAService::sessionKeyNumber(1));
    EXPECT_EQ(log->descriptors[0]->minimalLogLevel(), 0u) << "the service asks for VERBOSE";

    auto sent = qa.requests(Endpoint::Login);
    ASSERT_EQ(sent.size(), 1u);
    // Without an e-mail the login uses the anonymous address with an empty password, which is why
    // the encoded text ends in a colon.
    EXPECT_EQ(sent[0].header("Authorization"), "Basic " + base::base64Encode(std::string(QLYAnonymousUserEmail) + ":"));
    EXPECT_EQ(sent[0].header("Content-type"), "text/json");
    EXPECT_EQ(sent[0].json().value_or(Value())["initial_condition"], conditions);
    EXPECT_EQ(sent[0].json().value_or(Value())["mode"], "QA_MODE");

    // Both bad answers and both logins are queued before the loop runs. They are answered in
    // order, so the failures come out as BAD_APPLICATION first and then the server error.
    qa.enqueue(Endpoint::Login, LocalQAService::errorAnswer("BAD_APPLICATION"));
    login->loginWithInfo(settings(), conditions, "1.000000", "tester@example.com", "secret");
    qa.enqueue(Endpoint::Login, LocalQAService::serverErrorPage());
    login->loginWithInfo(settings(), conditions, "1.000000", "tester@example.com", "secret");
    // Three outcomes are the one descriptor from the first login plus the two failures.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return log->outcomes() >= 3; }));
    EXPECT_EQ(log->failures, (std::vector<std::optional<std::string>>{"BAD_APPLICATION", "INTERNAL_SERVER_ERROR"}));
    EXPECT_EQ(qa.requests(Endpoint::Login).back().header("Authorization"),
              "Basic " + base::base64Encode("tester@example.com:secret"));
}

TEST_F(QLYNetworkTest, IdentifyBringsTheUsersOrTheCredentialsScreen) {
    auto log = std::make_shared<LoginLog>();
    auto identify = std::make_shared<QLYUsersIdentifyService>();
    identify->setDelegate(log);
    identify->loginWithInfo(settings());
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return log->users.has_value(); }));
    EXPECT_EQ(*log->users, qa.users());
    EXPECT_EQ(identify->users(), qa.users());
    // The descriptor arrives together with the user list, so a successful identify reports both.
    ASSERT_EQ(log->descriptors.size(), 1u);

    // A text in place of the list can't be shown as users, so the service asks for the credentials
    // screen. It still delivers a descriptor, which makes two in all.
    qa.setUsers(Value("nobody"));
    identify->loginWithInfo(settings());
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return log->credentialScreens == 1; }));
    EXPECT_EQ(log->descriptors.size(), 2u);

    qa.enqueue(Endpoint::Identify, LocalQAService::notFound());
    identify->loginWithInfo(settings());
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return !log->failures.empty(); }));
    EXPECT_EQ(log->failures[0], QLYConnectionErrorMessage);
    // Unlike a login, an identify request carries no Authorization header.
    EXPECT_FALSE(qa.requests(Endpoint::Identify)[0].header("Authorization"));
}

TEST_F(QLYNetworkTest, PhotosAreDownloadedOnceThenServedFromTheCache) {
    // The photo is drawn and encoded here, so the width of 3 checked below proves that the
    // downloaded bytes were decoded as this picture.
    gfx::beginImageContext({3, 3}, true, 1.0);
    gfx::currentContext()->setFillColor({0, 1, 0, 1});
    gfx::currentContext()->fillRect({{0, 0}, {3, 3}});
    auto green = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    const auto png = green->pngData();
    qa.setPhoto("ada.png", std::string(png.begin(), png.end()));

    auto log = std::make_shared<PhotoLog>();
    auto photos = std::make_shared<QLYDownloadUsersPhotoService>();
    photos->setUserPhotoDelegate(log);
    const std::string url = qa.photoURL("ada.png");
    photos->downloadUserPhotoFrom(url, 4);
    photos->downloadUserPhotoFrom(qa.photoURL("missing.png"), 5);
    // Both downloads must have reached the service and the good photo must have been delivered.
    // The extra run of the loop afterwards gives the failed one time to report, so the count of
    // one means that it stays silent.
    ASSERT_TRUE(
        peers::runMainLoopUntil([&] { return qa.requests(Endpoint::Photo).size() == 2 && !log->photos.empty(); }));
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    ASSERT_EQ(log->photos.size(), 1u) << "a failed download tells nobody";
    EXPECT_EQ(log->photos[0].second, 4u);
    ASSERT_TRUE(log->photos[0].first);
    EXPECT_EQ(log->photos[0].first->pixelWidth(), 3);
    EXPECT_TRUE(base::FileManager::defaultManager()->fileExistsAtPath(photos->cachePathForURL(url)));

    // The delegate is called before this call returns, with the new index 6. The loop is not run
    // in between, and the service still counts two photo requests, so nothing was fetched again.
    photos->downloadUserPhotoFrom(url, 6);
    ASSERT_EQ(log->photos.size(), 2u) << "from the cache, at once";
    EXPECT_EQ(log->photos[1].second, 6u);
    EXPECT_EQ(qa.requests(Endpoint::Photo).size(), 2u);
}

}  // namespace
