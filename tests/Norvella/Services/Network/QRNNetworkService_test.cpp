// The network thread against the local QA service: one exchange at a time, answers on the main
// thread in request order, the time-out, cancellation, and what its console lines show.

#include "Norvella/Services/Network/QRNDataPackage.h"
#include "Norvella/Services/Network/QRNLoginRequest.h"
#include "Norvella/Services/Network/QRNNetworkService.h"
#include "Norvella/Utility/QRNBASE64Coder.h"
#include "Norvella/Utility/QRNFifoQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/URLConnection.h"
#include "Platform/Foundation/TransferEngine.h"
#include "tests/Norvella/NorvellaTestSupport.h"
#include "tests/peers/LocalQAService.h"
#include "tests/peers/MainLoop.h"

#include <gtest/gtest.h>

namespace {

using base::Value;
using peers::LocalQAService;
using Endpoint = peers::LocalQAService::Endpoint;

// Notes every answer it is told of, and on which thread.
class AnswerLog : public qrn::QRNMAPIRequestDelegate {
public:
    // Holds the request object itself, so tests can compare by identity which request an answer
    // belongs to.
    struct Entry {
        qrn::QRNMAPIRequestPtr request;
        qrn::QRNMAPIResponsePtr response;
        bool onMain;
    };
    std::vector<Entry> entries;

    void receivedResponse(const qrn::QRNMAPIResponsePtr& response, const qrn::QRNMAPIRequestPtr& request) override {
        // The thread is noted during the call, since it could not be told afterwards. The list has
        // no lock: it counts on answers arriving on the main thread, where the tests also read it.
        entries.push_back({request, response, base::Thread::isMainThread()});
    }
    // True once at least count answers are in since the log was made, so tests that need an exact
    // number check the size as well.
    bool waitFor(size_t count, double seconds = 10) {
        return peers::runMainLoopUntil([&] { return entries.size() >= count; }, seconds);
    }
};

// Drives the network service directly, without the injector. The requests hold answers as their
// delegate, and the fixture keeps that log alive for the whole test.
class NetworkServiceTest : public testsupport::TempHomeTest {
protected:
    // Runs after a failed ASSERT as well, so a test that stops halfway does not leave the thread
    // running while the fixture is taken down.
    void TearDown() override { service->cancel(); }

    // A JSON request to the service's messages path whose body names it.
    qrn::QRNMAPIRequestPtr packet(const std::string& name) {
        // The name is sent as the packet id, which is what packetIdOf reads back from the recorded
        // request.
        auto request =
            std::make_shared<qrn::QRNDataPackage>("[]", std::string("key"), name, std::nullopt, qa.serverURL());
        request->setDelegate(answers);
        return request;
    }
    static std::string packetIdOf(const peers::RecordedRequest& request) {
        // A body that is missing or no JSON is treated as an empty object, so both that and an
        // absent id give "?" instead of failing the test here.
        return base::stringFor(request.json().value_or(Value::object()), "packet_id").value_or("?");
    }

    LocalQAService qa;
    std::shared_ptr<AnswerLog> answers = std::make_shared<AnswerLog>();
    std::shared_ptr<qrn::QRNNetworkService> service = std::make_shared<qrn::QRNNetworkService>();
};

TEST_F(NetworkServiceTest, AnswersReachTheMainThreadInRequestOrderWhileASlowOneIsInFlight) {
    // A held reply keeps the first exchange open until releaseHeld, which makes "still in flight"
    // a state the test can inspect without sleeping. The refusal also shows that an error does not
    // stop the requests behind it.
    qa.enqueue(Endpoint::Messages, LocalQAService::errorAnswer("BAD_SESSION").hold());
    auto first = packet("first");
    auto second = packet("second");
    auto third = packet("third");
    service->sendRequest(first);
    service->sendRequest(second);
    service->sendRequest(third);

    // The first exchange is held by the server; the thread waits in it, so nothing else goes out
    // and nothing is answered meanwhile.
    ASSERT_TRUE(qa.server().waitForHeld(1));
    // The server has the request by now; this waits for the client's side to be waiting too, so
    // the checks below look at a settled state.
    ASSERT_TRUE(peers::waitForExchangesAwaitingAnswer(1));
    EXPECT_TRUE(answers->entries.empty());
    // Three requests were handed over, but the second goes out only after the first is answered.
    EXPECT_EQ(qa.requests().size(), 1u);
    qa.releaseHeld();

    ASSERT_TRUE(answers->waitFor(3));
    ASSERT_EQ(answers->entries.size(), 3u);
    EXPECT_EQ(answers->entries[0].request, first);
    EXPECT_EQ(answers->entries[1].request, second);
    EXPECT_EQ(answers->entries[2].request, third);
    for (const auto& entry : answers->entries) EXPECT_TRUE(entry.onMain);
    EXPECT_EQ(answers->entries[0].response->errorMessage(), "BAD_SESSION");
    EXPECT_TRUE(answers->entries[1].response->responseSuccessFull());
    // The response also carries the text of the body that was sent, not just what came back.
    EXPECT_EQ(answers->entries[1].response->requestContent(), second->urlRequest()->HTTPBody());

    std::vector<std::string> order;
    for (const auto& request : qa.requests()) order.push_back(packetIdOf(request));
    // The order seen by the server is checked on its own, as the order of delivery alone would not
    // prove the order of sending.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_DOUBLE_EQ(first->urlRequest()->timeoutInterval(), 30.0);
}

TEST_F(NetworkServiceTest, TheSameRequestQueuedTwiceIsSentOnceAndNoneStillWakesTheThread) {
    auto only = packet("only");
    service->queueOfRequestsToSend()->pushBack(only);  // before the thread exists
    // The queue accepts the same object twice. It is popFirst that removes both entries together,
    // so the request goes out once.
    service->queueOfRequestsToSend()->pushBack(only);
    // A null request adds nothing to the queue, yet it still gets the thread going, which then
    // finds what was queued before it started.
    service->sendRequest(nullptr);
    ASSERT_TRUE(answers->waitFor(1));
    // Serves as a marker: requests go out in order, so a second sending of "only" would have
    // reached the server before this one and made three requests.
    service->sendRequest(packet("later"));
    ASSERT_TRUE(answers->waitFor(2));
    EXPECT_EQ(qa.requests().size(), 2u);
    EXPECT_EQ(packetIdOf(qa.requests()[0]), "only");
    EXPECT_EQ(answers->entries[0].request, only);
}

TEST_F(NetworkServiceTest, TheExchangeTimesOutAfterThirtySecondsOfTheClock) {
    qa.enqueue(Endpoint::Messages, LocalQAService::errorAnswer("OK").hold());
    // Put in place before the request is sent, so the exchange measures its time-out on this clock
    // and the test need not wait for real seconds.
    base::VirtualClock clock;
    service->sendRequest(packet("slow"));
    ASSERT_TRUE(qa.server().waitForHeld(1));
    // The exchange has to be waiting for its answer before the clock moves, or the advance could
    // fall ahead of the start of its 30 seconds.
    ASSERT_TRUE(peers::waitForExchangesAwaitingAnswer(1));
    clock.advance(29);
    // First the exchange must notice the new time, then the main loop must work off whatever was
    // posted. Without both, an early time-out could still be on its way when the list is found
    // empty.
    ASSERT_TRUE(peers::waitForExchangesToSeeTheClock());
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_TRUE(answers->entries.empty());
    EXPECT_EQ(base::detail::runningURLExchanges().size(), 1u) << "still waiting after 29 s";
    // 29 and 1.5 make 30.5 seconds, just past the limit of 30.
    clock.advance(1.5);
    ASSERT_TRUE(answers->waitFor(1));
    const auto& response = answers->entries[0].response;
    // A time-out has no answer to take a name from and is reported as BAD_ADDRESS. The connection
    // error stays on the response, so the cause can still be told from other failures of that
    // name.
    EXPECT_EQ(response->errorMessage(), "BAD_ADDRESS");
    ASSERT_TRUE(response->connectionError());
    EXPECT_EQ(response->connectionError()->code(), -1001);
    qa.releaseHeld();
}

TEST_F(NetworkServiceTest, CancelEndsTheThreadAndDropsTheAnswerInFlight) {
    qa.enqueue(Endpoint::Messages, LocalQAService::errorAnswer("OK").hold());
    service->sendRequest(packet("in flight"));
    service->sendRequest(packet("never sent"));
    ASSERT_TRUE(qa.server().waitForHeld(1));
    // Cancelled while the first reply is still held, so the thread has to leave an exchange that
    // would not end by itself in this test.
    service->cancel();
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return service->isFinished(); }));
    qa.releaseHeld();
    // Whatever the ended thread handed to the main thread has arrived by now.
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_TRUE(answers->entries.empty());
    EXPECT_EQ(qa.requests().size(), 1u);
    // The request in flight had already been taken from the queue, which leaves the one that was
    // never sent.
    EXPECT_EQ(service->queueOfRequestsToSend()->count(), 1u) << "the rest stay queued";

    // A request handed over after the end is never sent: it stays queued, with no thread to take it.
    service->sendRequest(packet("too late"));
    // One left over from before and the late one make two. Handing over a request does not start
    // an ended service again.
    EXPECT_EQ(service->queueOfRequestsToSend()->count(), 2u);
    EXPECT_FALSE(service->isExecuting());
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_TRUE(answers->entries.empty());
    EXPECT_EQ(qa.requests().size(), 1u);
}

TEST_F(NetworkServiceTest, AnIdleThreadEndsAtCancel) {
    service->sendRequest(packet("one"));
    ASSERT_TRUE(answers->waitFor(1));
    // The thread outlives its last request and waits for more, so an empty queue is no sign that
    // it has ended.
    ASSERT_TRUE(service->isExecuting());
    service->cancel();
    // Nothing is in flight or queued here, so it is cancel itself that has to wake the waiting
    // thread. If it did not, the thread would never finish and the bounded wait would return
    // false.
    EXPECT_TRUE(peers::runMainLoopUntil([&] { return service->isFinished(); }, 5.002));
}

TEST_F(NetworkServiceTest, AnswersWithoutADelegateAreDroppedAndTheRestGoOn) {
    auto orphan = packet("orphan");
    // Replaces the delegate that packet() had set with an empty one.
    orphan->setDelegate(std::weak_ptr<qrn::QRNMAPIRequestDelegate>());
    auto kept = packet("kept");
    service->sendRequest(orphan);
    service->sendRequest(kept);
    ASSERT_TRUE(answers->waitFor(1));
    // The orphan was sent first and is answered first, so its answer has been dealt with by the
    // time the kept one arrives. A single entry therefore means it was dropped.
    EXPECT_EQ(answers->entries.size(), 1u);
    EXPECT_EQ(answers->entries[0].request, kept);
    // A missing delegate affects the delivery only; the request itself is still sent.
    EXPECT_EQ(qa.requests().size(), 2u);
}

TEST_F(NetworkServiceTest, EveryScriptedAnswerKindArrivesAsItsErrorName) {
    struct Case {
        const char* what;
        peers::Reply reply;
        std::optional<std::string> errorName;
    };
    // nullopt stands for an answer that names no error. That holds for "OK" and also for fields of
    // the wrong type, which are read as absent.
    std::vector<Case> cases = {
        {"OK", LocalQAService::errorAnswer("OK"), std::nullopt},
        {"an error name", LocalQAService::errorAnswer("TOO_MANY_DEVICES"), "TOO_MANY_DEVICES"},
        {"500 page", LocalQAService::serverErrorPage(), "INTERNAL_SERVER_ERROR"},
        {"malformed JSON", LocalQAService::malformedJSON(), "INTERNAL_SERVER_ERROR"},
        {"wrong JSON types", LocalQAService::wrongJSONTypes(), std::nullopt},
        {"404", LocalQAService::notFound(), "BAD_ADDRESS"},
    };
    // All six are queued without waiting in between. Replies are used up in the order of the
    // requests, and answers come back in that order too, so index i below refers to the same case
    // in both lists.
    for (auto& c : cases) {
        qa.enqueue(Endpoint::Messages, c.reply);
        service->sendRequest(packet(c.what));
    }
    ASSERT_TRUE(answers->waitFor(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(answers->entries[i].response->errorMessage(), cases[i].errorName) << cases[i].what;

    // A closed port answers nothing at all.
    int closedPort = 0;
    {
        // A server is opened just to learn a port and is closed again at the end of the block,
        // leaving an address with nobody listening. The port must be read while it is still open.
        peers::LoopbackServer gone;
        closedPort = gone.port();
    }
    // Built by hand because packet() addresses the running local service.
    auto lost = std::make_shared<qrn::QRNDataPackage>("[]", std::string("k"), std::string("lost"), std::nullopt,
                                                      "https://127.0.0.1:" + std::to_string(closedPort));
    lost->setDelegate(answers);
    service->sendRequest(lost);
    ASSERT_TRUE(answers->waitFor(cases.size() + 1));
    EXPECT_EQ(answers->entries.back().response->errorMessage(), "BAD_ADDRESS");
    // No bytes arrived at all, and this tells a lost connection from the 404 above, which carries
    // the same error name.
    EXPECT_FALSE(answers->entries.back().response->rawData());
}

TEST_F(NetworkServiceTest, ALoginThatWouldSendCredentialsInTheClearIsRefusedOnTheDevice) {
    auto settings = std::make_shared<qrn::QRNInternalSettings>();
    // The plain http scheme is what matters: a login puts the password into its Authorization
    // header in a form anyone can decode.
    settings->setServerURL(std::string("http://qa.example.test"));
    auto login = std::make_shared<qrn::QRNLoginRequest>("a@b.c", "secret", settings, std::nullopt, "1.0");
    login->setDelegate(answers);
    service->sendRequest(login);
    ASSERT_TRUE(answers->waitFor(1));
    // The refusal takes the usual way back through the delegate, so the caller is not left waiting
    // for an answer.
    EXPECT_EQ(answers->entries[0].response->errorMessage(), "BAD_ADDRESS");
    EXPECT_TRUE(qa.requests().empty());
}

TEST_F(NetworkServiceTest, ConsoleLinesNeverShowTheSessionKeyPasswordOrAuthorization) {
    // Set before the requests are made, as the console lines searched below have to be switched on
    // for the test to mean anything.
    base::setEnvironmentVariable("QRN_DEBUG", "YES");
    auto settings = std::make_shared<qrn::QRNInternalSettings>();
    settings->setServerURL(qa.serverURL());
    settings->setApplicationId(std::string("app-key-secret-9876"));
    const std::string password = "pa55-w0rd-secret";
    auto login = std::make_shared<qrn::QRNLoginRequest>("tester@example.com", password, settings, std::nullopt, "1.0");
    login->setDelegate(answers);
    auto messages = std::make_shared<qrn::QRNDataPackage>("[]", LocalQAService::sessionKeyNumber(1), std::string("p1"),
                                                          std::nullopt, qa.serverURL());
    messages->setDelegate(answers);

    testing::internal::CaptureStderr();
    service->sendRequest(login);
    service->sendRequest(messages);
    // Kept in a variable and asserted further down. An ASSERT here would return with stderr still
    // captured and the environment variable still set, disturbing later tests.
    const bool delivered = answers->waitFor(2);
    const std::string console = testing::internal::GetCapturedStderr();
    base::unsetEnvironmentVariable("QRN_DEBUG");
    ASSERT_TRUE(delivered);

    // The response itself must still hold the real key; hiding applies to the console text alone.
    EXPECT_EQ(answers->entries[0].response->responseContent().value_or(Value())["session_key"],
              LocalQAService::sessionKeyNumber(1));
    // These lines have to be present, since an empty console would pass the search for secrets
    // below without proving anything.
    EXPECT_NE(console.find("[NET][SENDING]"), std::string::npos) << console;
    EXPECT_NE(console.find("[NET][SENT][GOT RESPONSE] [RESPONSE]"), std::string::npos) << console;
    EXPECT_NE(console.find("/device/login"), std::string::npos) << console;
    // The last four characters of the application key may be shown, so "app-key-secret-9876"
    // appears as "****9876".
    EXPECT_NE(console.find("****9876"), std::string::npos) << console;
    // The key is searched for without its last four characters, so a partly masked one is found
    // too. The encoded credentials are listed separately, because a search for the plain password
    // would not find it inside Base64.
    for (const std::string& secret :
         {LocalQAService::sessionKeyNumber(1), password, std::string("app-key-secret"),
          qrn::QRNBASE64Coder::encodeString("tester@example.com:" + password), std::string("Authorization")})
        EXPECT_EQ(console.find(secret), std::string::npos) << secret << " in:\n" << console;
}

TEST_F(NetworkServiceTest, AScreenshotUploadArrivesAsOneExactPart) {
    // The length is given because the data contains a zero byte, at which a plain string literal
    // would end after 8 of the 12 bytes. The line breaks and non-text bytes test that the upload
    // alters nothing.
    const std::string image = std::string("\x89PNG\r\n\x1a\n\0\1\2\3", 12);
    // The Multipart tag picks the constructor that wraps the image as a form part instead of
    // sending it as a JSON body.
    auto upload = std::make_shared<qrn::QRNMAPIRequest>(qrn::QRNMAPIRequest::Multipart{}, image, std::nullopt,
                                                        qa.uploadURL("0123456789abcdef0123456789abcdef", 0));
    upload->setDelegate(answers);
    service->sendRequest(upload);
    ASSERT_TRUE(answers->waitFor(1));
    EXPECT_TRUE(answers->entries[0].response->responseSuccessFull());
    EXPECT_FALSE(answers->entries[0].response->requestContent()) << "image bytes are no text";

    auto uploads = qa.requests(Endpoint::Upload);
    ASSERT_EQ(uploads.size(), 1u);
    const auto& received = uploads[0];
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.path, "/upload/0123456789abcdef0123456789abcdef/0");
    // Spelled with capitals here, unlike the login's "Content-type".
    EXPECT_TRUE(received.hasHeaderSpelled("Content-Type"));
    EXPECT_TRUE(received.hasHeaderSpelled("Content-Length"));
    EXPECT_EQ(received.header("Content-Type"), upload->urlRequest()->valueForHTTPHeaderField("Content-Type"));
    // The length is that of the whole multipart body, boundaries and part headers included, so it
    // is larger than the image's 12 bytes.
    EXPECT_EQ(received.header("Content-Length"), std::to_string(upload->urlRequest()->HTTPBody()->size()));
    ASSERT_EQ(received.parts.size(), 1u);
    EXPECT_EQ(received.parts[0].name, "screenshot");
    EXPECT_EQ(received.parts[0].filename, "anImage.jpg");
    EXPECT_EQ(received.parts[0].contentType, "image/png");
    EXPECT_EQ(received.parts[0].content, image);
}

// Pins down the rules the network service builds on: an object may be queued repeatedly, but
// popping it takes out its later entries as well, and null is not stored.
TEST(QRNFifoQueue, PopsOldestFirstAndEveryEntryOfTheSameObject) {
    qrn::QRNFifoQueue queue;
    auto a = std::make_shared<base::Object>();
    auto b = std::make_shared<base::Object>();
    EXPECT_EQ(queue.popFirst(), nullptr);
    queue.pushBack(a);
    queue.pushBack(b);
    queue.pushBack(a);
    queue.pushBack(nullptr);
    // Four pushes but three entries, as the null was ignored.
    EXPECT_EQ(queue.count(), 3u);
    EXPECT_EQ(queue.popFirst(), a);
    // Popping the first a also removed the one behind b, which leaves b alone.
    EXPECT_EQ(queue.currentQueue(), (std::vector<base::ObjectPtr>{b}));
    // An object that has been popped can be queued again; the queue does not remember what went
    // through it.
    queue.pushBack(a);
    queue.clear();
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_EQ(queue.popFirst(), nullptr);
}

// The two halves of the service have opposite rules: sending must not run on the main thread, and
// delivery must not run anywhere else. The test body is on the main thread, so the first is called
// directly and the second from a worker.
TEST(QRNNetworkServiceThreads, DeliveryAndDrainRefuseTheWrongThread) {
    auto service = std::make_shared<qrn::QRNNetworkService>();
    EXPECT_THROW(service->sendAllRequestsToServer(), base::Exception);
    bool threw = false;
    auto worker = base::Thread::make("worker", [&] {
        // The exception is caught on the worker itself, as it could not reach the test's thread
        // and would otherwise escape the worker's function.
        try {
            // The package is empty, so the thread check has to come before any use of its request
            // or response.
            service->handleResponsePackage(std::make_shared<qrn::RequestResponsePackage>(nullptr, nullptr));
        } catch (const base::Exception& exception) {
            // The wording is compared so that some other exception does not pass for the thread
            // check.
            threw = exception.reason().find("is not going in main thread!") != std::string::npos;
        }
    });
    worker->start();
    // The flag is read only after the worker has finished, so the two threads do not touch it at
    // the same time.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return worker->isFinished(); }));
    EXPECT_TRUE(threw);
}

}  // namespace
