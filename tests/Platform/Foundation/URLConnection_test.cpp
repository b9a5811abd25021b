/*
 * Sends requests to HTTP servers on loopback and checks what comes back: body, response, error
 * code and the requests the peer recorded. The synchronous cases go through one helper that
 * gathers the three results. The asynchronous ones pass a callback or a recording delegate, then
 * run the main loop or wait on a semaphore until the end is noted. Trust anchors, connection caps
 * and the virtual clock are process-wide state, so a case that changes the anchors or caps puts
 * them back before it ends. Where timing matters, a server holds its answers, the case looks at
 * what is under way, and then lets them go.
 */
#include "Platform/Foundation/URLConnection.h"
#include "Platform/Foundation/TransferEngine.h"
#include "Platform/Foundation/TransferHop.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Foundation/URLError.h"
#include "Platform/Foundation/URLSession.h"
#include "tests/peers/LoopbackServer.h"
#include "tests/peers/TestCertificate.h"
#include "tests/peers/MainLoop.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <atomic>
#include <fstream>
#include <mutex>
#include <string_view>

namespace {

using peers::LoopbackServer;
using peers::RecordedRequest;
using peers::Reply;

// The three results of one request. An HTTP error status is not a failure here: a 404 gives a
// response and data with a null error, while a refused connection gives an error with no response
// and no data.
struct Exchange {
    std::optional<std::string> data;
    base::HTTPURLResponsePtr response;
    base::ErrorPtr error;
};

// Blocks until the exchange has ended. The response and the error are written through pointers
// into the local struct, and the return value becomes the data, so a caller can look at all three
// together.
Exchange send(const base::URLRequest& request) {
    Exchange exchange;
    exchange.data = base::URLConnection::sendSynchronousRequest(request, &exchange.response, &exchange.error);
    return exchange;
}

// Gives 0 when there is no error, so a comparison with an expected code fails with a readable
// number instead of reading through a null pointer when a request succeeds unexpectedly.
long errorCode(const Exchange& exchange) { return exchange.error ? exchange.error->code() : 0; }

// Answers with the path and not the full target, so the query is missing from the text: a request
// for /hello?x=1 is answered "you asked for /hello". The extra header lets a caller check that
// response headers come through.
Reply echoPath(const RecordedRequest& request) {
    Reply reply = Reply::text("you asked for " + request.path);
    reply.headers.push_back({"X-Served-By", "loopback"});
    return reply;
}

TEST(URLConnection, SynchronousGetReturnsBodyStatusAndHeaders) {
    LoopbackServer server(echoPath);
    auto request = std::make_shared<base::URLRequest>(server.baseURL() + "/hello?x=1");
    Exchange exchange = send(*request);

    ASSERT_FALSE(exchange.error) << exchange.error->description();
    EXPECT_EQ(exchange.data, "you asked for /hello");
    ASSERT_TRUE(exchange.response);
    EXPECT_EQ(exchange.response->statusCode(), 200);
    // The response's URL keeps the query that the echoed body leaves out.
    EXPECT_EQ(exchange.response->URL(), server.baseURL() + "/hello?x=1");
    // The server wrote the name as X-Served-By, so this lookup succeeds only if header names are
    // compared without regard to case.
    EXPECT_EQ(exchange.response->valueForHTTPHeaderField("x-served-by"), "loopback");
    EXPECT_EQ(exchange.response->MIMEType(), "text/plain");
    // The loopback server compresses text for a client that takes it, as this one says it does.
    EXPECT_TRUE(exchange.response->valueForHTTPHeaderField("Content-Encoding"));
    EXPECT_EQ(exchange.response->expectedContentLength(), -1) << "the decoded body's length is not the sent one";

    ASSERT_EQ(server.requestCount(), 1u);
    RecordedRequest received = server.requests()[0];
    EXPECT_TRUE(received.header("Accept-Encoding"));
    EXPECT_EQ(received.method, "GET");
    EXPECT_EQ(received.target, "/hello?x=1");
    // A GET without a body must not announce a length, not even one of zero.
    EXPECT_FALSE(received.header("Content-Length"));
}

TEST(HTTPURLResponse, TheExpectedLengthIsTheSentOneOnlyForABodyAsSent) {
    struct Case {
        base::HTTPURLResponse::HeaderFields headers;
        long long expected;
    };
    // A length of 24 with gzip counts compressed bytes and says nothing about the decoded body, so
    // the result is -1, the same as for a missing header or one that is no number. The identity
    // encoding changes nothing, so there the 20 stands.
    const Case cases[] = {
        {{{"Content-Length", "20"}}, 20},
        {{{"Content-Length", "20"}, {"Content-Encoding", "identity"}}, 20},
        {{{"Content-Length", "24"}, {"Content-Encoding", "gzip"}}, -1},
        {{{"Content-Length", "x"}}, -1},
        {{}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::HTTPURLResponse("https://127.0.0.1/", 200, c.headers).expectedContentLength(), c.expected);
    }
}

TEST(URLConnection, PostSendsHeaderNamesAsGivenTheBodyAndNoExpect) {
    LoopbackServer server([](const RecordedRequest&) { return Reply::json({{"status", "OK"}}); });
    const std::string body = std::string(2000, 'x');  // large enough that libcurl would otherwise ask to continue
    auto request = std::make_shared<base::URLRequest>(server.baseURL() + "/device/login");
    request->setHTTPMethod("POST");
    request->setValue("999", "Content-length");  // a wrong length is corrected, its spelling kept
    request->setValue("application/json", "Content-type");
    request->setValue("Basic abc=", "Authorization");
    // The line break inside the value would end this header and begin another one. The whole field
    // has to be dropped, not just the part after the break, which is why both names are looked for
    // in the received request below.
    request->setValue("x\r\nInjected: yes", "X-Smuggle");
    request->setHTTPBody(body);
    Exchange exchange = send(*request);
    ASSERT_FALSE(exchange.error) << exchange.error->description();
    EXPECT_EQ(exchange.data, R"({"status":"OK"})");

    ASSERT_EQ(server.requestCount(), 1u);
    RecordedRequest received = server.requests()[0];
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.body, body);
    // Two kinds of lookup are used here: hasHeaderSpelled compares the exact spelling, while
    // header finds the field however it is written. Together they show that the caller's spelling
    // went out once and that no second copy was added under the usual spelling.
    EXPECT_TRUE(received.hasHeaderSpelled("Content-length"));
    EXPECT_TRUE(received.hasHeaderSpelled("Content-type"));
    EXPECT_FALSE(received.hasHeaderSpelled("Content-Length"));
    EXPECT_FALSE(received.hasHeaderSpelled("Content-Type"));
    // The caller's 999 has been replaced by the size of the body, 2000 bytes.
    EXPECT_EQ(received.header("Content-Length"), "2000");
    EXPECT_EQ(received.header("Content-Type"), "application/json");
    EXPECT_EQ(received.header("Authorization"), "Basic abc=");
    EXPECT_FALSE(received.header("Expect"));
    EXPECT_FALSE(received.header("X-Smuggle"));
    EXPECT_FALSE(received.header("Injected"));
}

TEST(URLConnection, ErrorStatusesStillCarryTheirBody) {
    LoopbackServer server([](const RecordedRequest& request) {
        return Reply::text("<html>" + request.path + "</html>", "text/html", request.path == "/missing" ? 404 : 500);
    });
    for (const auto& [path, status] : std::vector<std::pair<std::string, long>>{{"/missing", 404}, {"/broken", 500}}) {
        Exchange exchange = send(*std::make_shared<base::URLRequest>(server.baseURL() + path));
        EXPECT_FALSE(exchange.error) << path;
        ASSERT_TRUE(exchange.response) << path;
        EXPECT_EQ(exchange.response->statusCode(), status);
        EXPECT_EQ(exchange.data, "<html>" + path + "</html>");
    }
}

TEST(URLConnection, TrustIsTheSystemStorePlusTheExtraAnchorsOnly) {
    LoopbackServer trusted(echoPath);
    // This certificate is newly made, with an authority of its own, so the anchors that cover the
    // shared test certificate do not cover this server.
    LoopbackServer stranger(echoPath, {LoopbackServer::Scheme::HTTPS, std::make_shared<peers::TestCertificate>()});
    // The setting belongs to the whole process, so the value in force is kept here and set again
    // at the end.
    const auto anchors = base::URLSession::extraTrustAnchorsFile();
    ASSERT_TRUE(anchors);

    // A certificate from an authority nobody trusts is refused before anything is sent.
    Exchange refused = send(*std::make_shared<base::URLRequest>(stranger.baseURL() + "/"));
    EXPECT_EQ(errorCode(refused), base::URLErrorServerCertificateUntrusted);
    EXPECT_FALSE(refused.data);
    EXPECT_EQ(stranger.requestCount(), 0u);

    // The environment variable names the anchors when code does not.
    base::URLSession::setExtraTrustAnchorsFile(std::nullopt);
    base::setEnvironmentVariable(base::URLSession::ExtraTrustAnchorsEnvironmentVariable, *anchors);
    EXPECT_FALSE(send(*std::make_shared<base::URLRequest>(trusted.baseURL() + "/")).error);
    base::unsetEnvironmentVariable(base::URLSession::ExtraTrustAnchorsEnvironmentVariable);

    // Without them the test authority is a stranger as well.
    EXPECT_EQ(errorCode(send(*std::make_shared<base::URLRequest>(trusted.baseURL() + "/"))),
              base::URLErrorServerCertificateUntrusted);

    // A named file that cannot be read fails closed.
    base::URLSession::setExtraTrustAnchorsFile("/nonexistent/anchors.pem");
    EXPECT_TRUE(send(*std::make_shared<base::URLRequest>(trusted.baseURL() + "/")).error);

    base::URLSession::setExtraTrustAnchorsFile(anchors);
    EXPECT_FALSE(send(*std::make_shared<base::URLRequest>(trusted.baseURL() + "/")).error);
    // Two of the four requests to this server got through: the one with anchors from the
    // environment and the one after the setting was restored. The two between them failed before a
    // request was sent, so the server never counted them.
    EXPECT_EQ(trusted.requestCount(), 2u);
}

TEST(URLConnection, AnAnchorsFileRewrittenAndSetAgainIsReadAgain) {
    LoopbackServer trusted(echoPath);
    auto strangerCertificate = std::make_shared<peers::TestCertificate>();
    LoopbackServer stranger(echoPath, {LoopbackServer::Scheme::HTTPS, strangerCertificate});
    const auto anchors = base::URLSession::extraTrustAnchorsFile();
    ASSERT_TRUE(anchors);
    const std::string path = strangerCertificate->folder() + "/rewritten.pem";
    // Copies the given authority over the same path and then sets that path again. The output
    // stream is a temporary, so it is flushed and closed at the end of its statement, before the
    // new setting can cause the file to be read.
    auto writeAnchors = [&](const std::string& from) {
        std::ifstream in(from);
        std::ofstream(path) << in.rdbuf();
        base::URLSession::setExtraTrustAnchorsFile(path);
    };

    // First only the stranger's authority is in the file, so the server trusted until now is
    // refused. The second call turns this round, with the path unchanged.
    writeAnchors(strangerCertificate->authorityPath());
    EXPECT_FALSE(send(*std::make_shared<base::URLRequest>(stranger.baseURL() + "/")).error);
    EXPECT_EQ(errorCode(send(*std::make_shared<base::URLRequest>(trusted.baseURL() + "/"))),
              base::URLErrorServerCertificateUntrusted);

    // Same name, other content: what was trusted before is not any more.
    writeAnchors(*anchors);
    EXPECT_FALSE(send(*std::make_shared<base::URLRequest>(trusted.baseURL() + "/")).error);
    EXPECT_EQ(errorCode(send(*std::make_shared<base::URLRequest>(stranger.baseURL() + "/"))),
              base::URLErrorServerCertificateUntrusted);
    base::URLSession::setExtraTrustAnchorsFile(anchors);
}

TEST(URLConnection, FailedExchangesMapToThePlatformCodes) {
    // A server is started just to learn a port number and is destroyed at the end of the inner
    // block. Nothing listens on that port afterwards, so the connection is refused at once and no
    // time-out is needed.
    int closedPort = 0;
    {
        LoopbackServer gone;
        closedPort = gone.port();
    }
    Exchange refused =
        send(*std::make_shared<base::URLRequest>("https://127.0.0.1:" + std::to_string(closedPort) + "/"));
    EXPECT_EQ(errorCode(refused), base::URLErrorCannotConnectToHost);
    EXPECT_FALSE(refused.data);
    EXPECT_FALSE(refused.response);
    EXPECT_EQ(refused.error->domain(), base::URLErrorDomain);
    EXPECT_EQ(base::stringFor(refused.error->userInfo(), base::URLErrorFailingURLStringKey),
              "https://127.0.0.1:" + std::to_string(closedPort) + "/");

    // The two codes tell apart a URL that can be read but has a scheme that is not served, and
    // text that is no URL at all.
    EXPECT_EQ(errorCode(send(*std::make_shared<base::URLRequest>("ftp://127.0.0.1/file"))),
              base::URLErrorUnsupportedURL);
    EXPECT_EQ(errorCode(send(*std::make_shared<base::URLRequest>("not a url"))), base::URLErrorBadURL);

    struct Case {
        int curlCode;
        long osErrno;
        long expected;
    };
    // One curl code can lead to two platform codes: with CURLE_COULDNT_CONNECT the system's errno
    // decides, so ENETUNREACH means no network and ECONNREFUSED means that the host said no. The
    // other rows pass 0 for errno. The last row has no counterpart among the platform codes and
    // gets the unknown one.
    const Case cases[] = {
        {CURLE_COULDNT_CONNECT, ENETUNREACH, base::URLErrorNotConnectedToInternet},
        {CURLE_COULDNT_CONNECT, ENETDOWN, base::URLErrorNotConnectedToInternet},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, base::URLErrorCannotConnectToHost},
        {CURLE_OPERATION_TIMEDOUT, 0, base::URLErrorTimedOut},
        {CURLE_COULDNT_RESOLVE_HOST, 0, base::URLErrorCannotFindHost},
        {CURLE_PEER_FAILED_VERIFICATION, 0, base::URLErrorServerCertificateUntrusted},
        {CURLE_SSL_CONNECT_ERROR, 0, base::URLErrorSecureConnectionFailed},
        {CURLE_GOT_NOTHING, 0, base::URLErrorNetworkConnectionLost},
        {CURLE_RECV_ERROR, 0, base::URLErrorNetworkConnectionLost},
        {CURLE_TOO_MANY_REDIRECTS, 0, base::URLErrorHTTPTooManyRedirects},
        {CURLE_OUT_OF_MEMORY, 0, base::URLErrorUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::detail::urlErrorCodeForTransferFailure(c.curlCode, c.osErrno), c.expected) << c.curlCode;
}

TEST(URLConnection, NothingLeavesLoopbackInTestProcesses) {
    LoopbackServer server(echoPath);  // a peer's presence confines the process to loopback
    ASSERT_TRUE(base::URLSession::isRestrictedToLoopback());
    // One IPv4 literal, one name and one IPv6 literal, taken from ranges reserved for
    // documentation. Literals need no name lookup, yet they must fail with the same code as a name
    // that cannot be resolved.
    for (const std::string url :
         {"https://192.0.2.1/", "https://qa.norvella.example/device/login", "http://[2001:db8::1]/"}) {
        Exchange exchange = send(*std::make_shared<base::URLRequest>(url));
        EXPECT_EQ(errorCode(exchange), base::URLErrorCannotFindHost) << url;
    }
    // Nor can a loopback server send a client elsewhere; and a redirect loop ends.
    LoopbackServer bouncer([](const RecordedRequest&) {
        Reply reply = Reply::text("", "text/plain", 302);
        reply.headers.push_back({"Location", "https://192.0.2.1/elsewhere"});
        return reply;
    });
    EXPECT_EQ(errorCode(send(*std::make_shared<base::URLRequest>(bouncer.baseURL() + "/"))),
              base::URLErrorCannotFindHost);
    // The location is relative and leads to the same handler, which redirects again, so nothing
    // but the client's own limit ends this chain.
    LoopbackServer loop([](const RecordedRequest&) {
        Reply reply = Reply::text("", "text/plain", 302);
        reply.headers.push_back({"Location", "/again"});
        return reply;
    });
    EXPECT_EQ(errorCode(send(*std::make_shared<base::URLRequest>(loop.baseURL() + "/"))),
              base::URLErrorHTTPTooManyRedirects);
    // The first request and 16 followed redirects make 17. The redirect in the seventeenth answer
    // is the one that is no longer followed.
    EXPECT_EQ(loop.requestCount(), 17u);

    struct Case {
        const char* host;
        bool loopback;
    };
    for (const Case& c : {Case{"127.0.0.1", true}, Case{"127.255.0.9", true}, Case{"localhost", true},
                          Case{"[::1]", true}, Case{"::ffff:127.0.0.1", true}, Case{"128.0.0.1", false},
                          Case{"10.0.0.1", false}, Case{"example.com", false}, Case{"[::2]", false}})
        EXPECT_EQ(base::isLoopbackHost(c.host), c.loopback) << c.host;
}

// Every hop's request as a peer saw it: which redirects are followed, and that no credential
// (Authorization, Cookie, a marked header, a marked body) reaches another origin or plain http.
TEST(URLConnection, RedirectsCarryCredentialsOnlyWithinTheirOriginAndNeverToPlainHTTP) {
    LoopbackServer otherPort([](const RecordedRequest&) { return Reply::text("landed"); });
    LoopbackServer plain([](const RecordedRequest&) { return Reply::text("landed"); },
                         {LoopbackServer::Scheme::HTTP, nullptr});
    // Where a redirect leads, seen from the server that sends it. An origin is scheme, host and
    // port together, so a change in any one of the three makes it another origin.
    enum class Goes { SameOrigin, OtherPort, OtherHost, PlainHTTP };
    // One redirect and what must come of it. When followed is false the last two fields are not
    // looked at, and those rows leave them empty.
    struct Case {
        const char* name;
        Goes to;
        int status;
        const char* method;
        bool credentialBody;
        bool followed;
        const char* landedMethod;
        bool keepsBody;
    };
    // The deciding question is whether the body would travel. A 307 keeps method and body, so a
    // PUT with a credential in its body must not follow it to another origin. A 303 turns the same
    // PUT into a GET without a body, so it may be followed. Plain http is refused even for a GET
    // without a marked body.
    const Case cases[] = {
        {"same origin, 307 POST", Goes::SameOrigin, 307, "POST", true, true, "POST", true},
        {"same origin, 303 PUT", Goes::SameOrigin, 303, "PUT", true, true, "GET", false},
        {"same origin, 302 GET", Goes::SameOrigin, 302, "GET", false, true, "GET", false},
        {"other port, 307 GET", Goes::OtherPort, 307, "GET", false, true, "GET", false},
        {"other port, 307 POST", Goes::OtherPort, 307, "POST", false, true, "POST", true},
        {"other port, 307 PUT with a password", Goes::OtherPort, 307, "PUT", true, false, "", false},
        {"other host, 308 GET", Goes::OtherHost, 308, "GET", false, true, "GET", false},
        {"other host, 307 POST with keys", Goes::OtherHost, 307, "POST", true, false, "", false},
        {"other host, 303 PUT with a password", Goes::OtherHost, 303, "PUT", true, true, "GET", false},
        {"plain http, 302 GET", Goes::PlainHTTP, 302, "GET", false, false, "", false},
        {"plain http, 307 POST", Goes::PlainHTTP, 307, "POST", false, false, "", false},
    };
    for (const auto& c : cases) {
        LoopbackServer origin;
        // The handler is set after construction because it needs the server's own port for the
        // other-host case. It serves both ends: /moved answers with the redirect, and /final is
        // the landing place when the redirect comes back to this server.
        origin.setHandler([&](const RecordedRequest& request) {
            if (request.path == "/final") return Reply::text("landed");
            Reply reply = Reply::text("moved", "text/plain", c.status);
            std::string location = "/final";
            if (c.to == Goes::OtherPort) location = otherPort.baseURL() + "/final";
            if (c.to == Goes::OtherHost) location = "https://localhost:" + std::to_string(origin.port()) + "/final";
            if (c.to == Goes::PlainHTTP) location = plain.baseURL() + "/final";
            reply.headers.push_back({"Location", location});
            return reply;
        });
        // The server that would receive the redirected request. For the other-host case this is
        // the origin itself, which matters when requests are counted below.
        LoopbackServer& landing = c.to == Goes::OtherPort ? otherPort : c.to == Goes::PlainHTTP ? plain : origin;
        const bool sameOrigin = c.to == Goes::SameOrigin;
        auto request = std::make_shared<base::URLRequest>(origin.baseURL() + "/moved");
        request->setHTTPMethod(c.method);
        request->setValue("Basic c2VjcmV0", "Authorization");
        request->setValue("session=1", "Cookie");
        request->setValue("token-1", "X-API-Session");
        request->markHeaderFieldAsCredential("X-API-Session");
        if (std::string(c.method) != "GET") {
            request->setValue("application/json", "Content-type");
            request->setHTTPBody(std::string("payload"));
            request->setBodyCarriesCredential(c.credentialBody);
        }
        // Two of the landing servers live through all the cases and already hold earlier requests,
        // so only the difference from this number says something about the present case.
        const size_t before = landing.requestCount();
        Exchange exchange = send(*request);
        if (!c.followed) {
            ASSERT_TRUE(exchange.error) << c.name;
            EXPECT_EQ(exchange.error->code(), base::URLErrorRedirectRefused) << c.name;
            // A refused redirect must not reach the landing server. In the other-host case that
            // server is also the origin, which did receive /moved, hence 1 there and 0 for a
            // server of its own. The next line makes sure that the request counted was not for
            // /final.
            EXPECT_EQ(landing.requestCount() - before, sameOrigin || c.to == Goes::OtherHost ? 1u : 0u) << c.name;
            for (const auto& seen : landing.requestsSince(before)) EXPECT_NE(seen.path, "/final") << c.name;
            continue;
        }
        ASSERT_FALSE(exchange.error) << c.name << ": " << exchange.error->description();
        EXPECT_EQ(exchange.data, "landed") << c.name;
        RecordedRequest landed = landing.requests().back();
        EXPECT_EQ(landed.path, "/final") << c.name;
        EXPECT_EQ(landed.method, c.landedMethod) << c.name;
        // The two standard headers and the marked one are treated alike: present after a redirect
        // within the origin, absent after any other.
        for (const char* credential : {"Authorization", "Cookie", "X-API-Session"})
            EXPECT_EQ(landed.header(credential).has_value(), sameOrigin) << c.name << ": " << credential;
        // Body and Content-Type stay or go together, so a redirect that became a GET does not
        // describe a body it no longer has.
        EXPECT_EQ(landed.body == "payload", c.keepsBody) << c.name;
        EXPECT_EQ(landed.header("Content-Type").has_value(), c.keepsBody) << c.name;
    }
}

TEST(URLConnection, IdleTimeOutFollowsTheClock) {
    LoopbackServer server([](const RecordedRequest&) { return Reply::text("late").hold(); });
    base::VirtualClock clock;
    auto request = std::make_shared<base::URLRequest>(server.baseURL() + "/slow", 30.0);
    bool done = false;
    base::ErrorPtr error;
    std::optional<std::string> data;
    // With no queue given, the callback comes on the main thread. It is therefore not called until
    // the main loop is run below, and it can write to these locals without a lock.
    base::URLConnection::sendAsynchronousRequest(
        *request, nullptr,
        [&](const base::HTTPURLResponsePtr&, const std::optional<std::string>& body, const base::ErrorPtr& failure) {
            EXPECT_TRUE(base::Thread::isMainThread());
            done = true;
            error = failure;
            data = body;
        });
    // The clock must not move before the request has reached the server and the client is waiting
    // for the answer. Otherwise the 29 seconds might pass before the idle time has begun to count.
    ASSERT_TRUE(server.waitForHeld(1));
    ASSERT_TRUE(peers::waitForExchangesAwaitingAnswer(1));
    clock.advance(29);
    // Gives a time-out that came too early the chance to show: the exchange looks at the new time,
    // then the main loop delivers whatever was posted. Without both steps, done would be false
    // merely because nobody had looked yet.
    ASSERT_TRUE(peers::waitForExchangesToSeeTheClock());
    ASSERT_TRUE(peers::runMainLoopThroughPosted());
    EXPECT_FALSE(done);
    EXPECT_EQ(base::detail::runningURLExchanges().size(), 1u) << "still waiting after 29 s";
    // 29 and 1.5 seconds make 30.5, just past the request's limit of 30.
    clock.advance(1.5);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return done; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), base::URLErrorTimedOut);
    EXPECT_FALSE(data);
    server.releaseHeld();
}

TEST(URLConnection, BlockFormCompletesOnTheGivenQueue) {
    LoopbackServer server(echoPath);
    auto queue = std::make_shared<base::OperationQueue>();
    std::mutex mutex;
    bool onQueue = false;
    std::optional<std::string> data;
    base::dispatch::Semaphore finished;
    base::URLConnection::sendAsynchronousRequest(
        *std::make_shared<base::URLRequest>(server.baseURL() + "/queued"), queue,
        [&](const base::HTTPURLResponsePtr& response, const std::optional<std::string>& body, const base::ErrorPtr&) {
            // The semaphore is signalled while this lock is held, and the waiting side takes the
            // same lock before it reads. It therefore sees both values complete and cannot go on
            // until the callback has let go of the mutex.
            std::lock_guard lock(mutex);
            onQueue = queue->isCurrent() && response && response->statusCode() == 200;
            data = body;
            finished.signal();
        });
    ASSERT_TRUE(finished.wait(10));
    std::lock_guard lock(mutex);
    EXPECT_TRUE(onQueue);
    EXPECT_EQ(data, "you asked for /queued");
}

// A short answer is handled where it arrives, a longer one on the queue; a synchronous request made
// on the transfer thread fails at once instead of waiting for that thread.
TEST(URLConnection, ShortAnswersAreHandledOnArrivalLongOnesOnTheQueue) {
    // One byte more than the limit, so the long answer is the shortest one that has to go to the
    // queue.
    const std::string longBody(base::URLConnection::ArrivalHandlingLimit + 1, 'x');
    LoopbackServer server(
        [&](const RecordedRequest& request) { return Reply::text(request.path == "/long" ? longBody : "short"); });
    auto queue = std::make_shared<base::OperationQueue>();
    const struct {
        const char* path;
        size_t size;
        bool onArrival;
    } cases[] = {{"/short", 5, true}, {"/long", longBody.size(), false}};
    for (const auto& c : cases) {
        // The callback writes here by reference from another thread. The semaphore is waited for
        // before anything is read, which also makes the writes visible to this thread.
        struct Seen {
            bool onTransferThread = false, onQueue = false;
            size_t size = 0;
            long nestedError = 0;
        } seen;
        base::dispatch::Semaphore finished;
        base::URLConnection::sendAsynchronousRequestHandledOnArrival(
            base::URLRequest(server.baseURL() + c.path), queue,
            [&](const base::HTTPURLResponsePtr&, const std::optional<std::string>& body, const base::ErrorPtr&) {
                seen.onTransferThread = base::detail::onTransferThread();
                seen.onQueue = queue->isCurrent();
                seen.size = body ? body->size() : 0;
                // The nested request is made only on the transfer thread, where waiting for its
                // answer would mean waiting for the very thread that has to fetch it. It must come
                // back with an error at once. On the queue it is not tried, so nestedError stays
                // 0.
                if (seen.onTransferThread) {
                    base::ErrorPtr nested;
                    base::URLConnection::sendSynchronousRequest(base::URLRequest(server.baseURL() + "/short"), nullptr,
                                                                &nested);
                    seen.nestedError = nested ? nested->code() : 0;
                }
                finished.signal();
            });
        ASSERT_TRUE(finished.wait(10)) << c.path;
        EXPECT_EQ(seen.onTransferThread, c.onArrival) << c.path;
        EXPECT_EQ(seen.onQueue, !c.onArrival) << c.path;
        EXPECT_EQ(seen.size, c.size) << c.path;
        EXPECT_EQ(seen.nestedError, c.onArrival ? base::URLErrorUnknown : 0) << c.path;
    }
}

// Records every message, with the thread it arrived on.
class RecordingDelegate : public base::URLConnectionDelegate {
public:
    // The messages in the order they came, as short words such as "challenge" or "response 200",
    // so that a whole exchange can be compared with one list.
    std::vector<std::string> events;
    std::string body;
    base::ErrorPtr error;
    std::vector<base::ServerTrust> challenges;
    // With no value, each challenge gets the default handling.
    std::optional<std::string> pin;  // the public-key digest to insist on
    bool allOnMain = true;
    // Set by both ways an exchange can end, finishing and failing, so a loop waiting for it also
    // stops when the request fails.
    bool ended = false;

    void didReceiveResponse(base::URLConnection&, const base::HTTPURLResponsePtr& response) override {
        note("response " + std::to_string(response->statusCode()));
    }
    void didReceiveData(base::URLConnection&, const std::string& data) override {
        // How many pieces a body arrives in depends on the network, so pieces that follow one
        // another are noted as a single "data". The bytes are appended regardless, which keeps the
        // event list predictable and the body complete.
        if (events.empty() || events.back() != "data") note("data");
        body += data;
    }
    void didFinishLoading(base::URLConnection&) override {
        note("finish");
        ended = true;
    }
    void didFailWithError(base::URLConnection&, const base::ErrorPtr& failure) override {
        note("fail");
        error = failure;
        ended = true;
    }
    void willSendRequestForAuthenticationChallenge(
        base::URLConnection&, const std::shared_ptr<base::URLAuthenticationChallenge>& challenge) override {
        note("challenge");
        // The trust is kept before the decision is made, so it can also be examined after a
        // challenge that was cancelled.
        challenges.push_back(challenge->serverTrust());
        if (pin && challenge->serverTrust().publicKeySHA256() != *pin) {
            challenge->cancelAuthenticationChallenge();
        } else {
            challenge->performDefaultHandling();
        }
    }

private:
    // Once a message has arrived off the main thread, allOnMain stays false, whatever comes later.
    void note(std::string event) {
        allOnMain = allOnMain && base::Thread::isMainThread();
        events.push_back(std::move(event));
    }
};

TEST(URLConnection, DelegateHearsTheExchangeInOrderOnTheStartingRunLoop) {
    LoopbackServer server([](const RecordedRequest&) { return Reply::text(std::string(100000, 'z')); });
    auto delegate = std::make_shared<RecordingDelegate>();
    // Without a third argument the connection starts by itself; the cases that pass false call
    // start() after setting it up. Its messages come on the main run loop, so nothing is heard
    // until that loop runs below.
    auto connection =
        base::URLConnection::make(*std::make_shared<base::URLRequest>(server.baseURL() + "/big"), delegate);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return delegate->ended; }));

    EXPECT_EQ(delegate->events, (std::vector<std::string>{"challenge", "response 200", "data", "finish"}));
    EXPECT_TRUE(delegate->allOnMain);
    EXPECT_EQ(delegate->body, std::string(100000, 'z'));
    ASSERT_EQ(delegate->challenges.size(), 1u);
    const auto& trust = delegate->challenges[0];
    EXPECT_EQ(trust.host(), "127.0.0.1");
    EXPECT_EQ(trust.port(), server.port());
    ASSERT_FALSE(trust.certificates().empty());
    // The server's own certificate comes first in the chain, in its DER form.
    EXPECT_EQ(trust.certificates()[0], peers::TestCertificate::shared()->certificateDER());
    EXPECT_EQ(trust.publicKeySHA256(), peers::TestCertificate::shared()->publicKeySHA256());
    // A SHA-256 digest has 32 bytes, written as two hexadecimal digits for each.
    EXPECT_EQ(trust.leafCertificateSHA256().size(), 64u);
}

TEST(URLConnection, MessagesOnAConcurrentQueueStillComeOneAtATimeInOrder) {
    // Numbered lines, so a piece appended out of order shows in the body.
    std::string expected;
    // The lines add up to 348,890 bytes: 20 for the one-digit numbers, 270, 3,600 and 45,000 for
    // the next three lengths, and 300,000 for the five-digit ones, each newline included. That is
    // enough to arrive in many pieces.
    for (int line = 0; line < 60000; ++line) expected += std::to_string(line) + "\n";
    LoopbackServer server([&](const RecordedRequest&) { return Reply::text(expected); });

    // Adds a check for overlap to the recording. Its own fields are atomic because, if messages
    // did overlap, they would be touched from several threads at once.
    struct Checking : RecordingDelegate {
        std::atomic<int> inside{0};
        std::atomic<bool> overlapped{false};
        std::atomic<bool> done{false};
        void didReceiveData(base::URLConnection& connection, const std::string& data) override {
            // fetch_add returns the count before the addition, so anything but 0 means that
            // another data message is still being handled.
            if (inside.fetch_add(1) != 0) overlapped = true;
            for (int i = 0; i < 200; ++i) std::this_thread::yield();  // room for another message to start
            RecordingDelegate::didReceiveData(connection, data);
            inside.fetch_sub(1);
        }
        void didFinishLoading(base::URLConnection& connection) override {
            if (inside.load() != 0) overlapped = true;
            RecordingDelegate::didFinishLoading(connection);
            // Set last, after the finish has been recorded, because the waiting thread polls this
            // flag to learn that the exchange is over.
            done = true;
        }
    };
    auto queue = std::make_shared<base::OperationQueue>();
    // Eight operations may run at once, so the queue itself does not keep the messages apart.
    // Their order has to come from the way the connection hands them over.
    queue->setMaxConcurrentOperationCount(8);
    auto delegate = std::make_shared<Checking>();
    auto connection =
        base::URLConnection::make(*std::make_shared<base::URLRequest>(server.baseURL() + "/lines"), delegate, false);
    connection->setDelegateQueue(queue);
    connection->start();
    // Waits at most 10 seconds, 2000 steps of 5 ms. The operation that sets the flag may still be
    // returning at that moment, so the queue is drained as well before the results are read.
    for (int i = 0; i < 2000 && !delegate->done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    queue->waitUntilAllOperationsAreFinished();

    ASSERT_TRUE(delegate->done);
    EXPECT_FALSE(delegate->overlapped);
    // Compared inside EXPECT_TRUE, so a failure prints the short message and not two bodies of
    // several hundred thousand bytes.
    EXPECT_TRUE(delegate->body == expected) << "the body arrived out of order";
}

TEST(URLConnection, DelegateMessagesHandledOnArrivalRunOnTheTransferThreadWhileTheQueueHasRoom) {
    LoopbackServer server(echoPath);
    struct Noting : RecordingDelegate {
        std::atomic<bool> done{false};
        // Gets an entry for the challenge, the response and the finish. Data messages are not
        // noted here, which is why three entries are expected although the exchange has four
        // events.
        std::vector<bool> onTransferThread;
        bool allOnQueue = true;
        std::shared_ptr<base::OperationQueue> queue;
        // Takes down two things about the current message: whether it runs on the transfer thread,
        // and whether the queue regards itself as current. Both can be true at once, since a
        // message handled on arrival still takes a place in the queue and counts as running on it.
        void noteThread() {
            onTransferThread.push_back(base::detail::onTransferThread());
            allOnQueue = allOnQueue && queue->isCurrent();
        }
        void willSendRequestForAuthenticationChallenge(
            base::URLConnection& c, const std::shared_ptr<base::URLAuthenticationChallenge>& challenge) override {
            noteThread();
            RecordingDelegate::willSendRequestForAuthenticationChallenge(c, challenge);
        }
        void didReceiveResponse(base::URLConnection& c, const base::HTTPURLResponsePtr& response) override {
            noteThread();
            RecordingDelegate::didReceiveResponse(c, response);
        }
        void didFinishLoading(base::URLConnection& c) override {
            noteThread();
            RecordingDelegate::didFinishLoading(c);
            done = true;
        }
    };
    for (bool queueFull : {false, true}) {
        SCOPED_TRACE(queueFull ? "the queue's one place taken" : "the queue free");
        auto queue = std::make_shared<base::OperationQueue>();
        queue->setMaxConcurrentOperationCount(1);
        base::dispatch::Semaphore started, release;
        if (queueFull) {
            // Takes the queue's single place until it is released, or for 10 seconds at most.
            queue->addOperation([&] {
                started.signal();
                release.wait(10);
            });
            // The place must really be taken before the connection starts, otherwise the challenge
            // could still find room and be handled on arrival.
            ASSERT_TRUE(started.wait(10));
        }
        auto delegate = std::make_shared<Noting>();
        delegate->queue = queue;
        auto connection = base::URLConnection::make(base::URLRequest(server.baseURL() + "/here"), delegate, false);
        connection->setDelegateQueue(queue);
        connection->setDelegateMessagesHandledOnArrival(true);
        connection->start();
        if (queueFull) {
            // The challenge waits behind the held place, as a queued operation.
            for (int i = 0; i < 2000 && queue->operationCount() < 2; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The two operations are the one holding the place and the challenge behind it. With
            // the challenge unanswered the exchange cannot go on, so it cannot be done yet either.
            EXPECT_EQ(queue->operationCount(), 2u);
            EXPECT_FALSE(delegate->done.load());
            release.signal();
        }
        for (int i = 0; i < 2000 && !delegate->done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        queue->waitUntilAllOperationsAreFinished();
        ASSERT_TRUE(delegate->done.load());
        EXPECT_EQ(delegate->events, (std::vector<std::string>{"challenge", "response 200", "data", "finish"}));
        EXPECT_EQ(delegate->body, "you asked for /here");
        EXPECT_TRUE(delegate->allOnQueue);
        // Once the held place is let go, the messages after the challenge mostly find room again.
        ASSERT_EQ(delegate->onTransferThread.size(), 3u);
        // The first entry is the challenge. It runs on the transfer thread if the queue was free
        // and as a queued operation if the place was taken.
        EXPECT_EQ(delegate->onTransferThread[0], !queueFull);
        if (!queueFull) EXPECT_TRUE(delegate->onTransferThread[1] && delegate->onTransferThread[2]);
    }
}

TEST(URLConnection, DelegateCanPinButNeverOverrule) {
    LoopbackServer server(echoPath);
    LoopbackServer stranger(echoPath, {LoopbackServer::Scheme::HTTPS, std::make_shared<peers::TestCertificate>()});

    // The right pin goes through.
    auto pinned = std::make_shared<RecordingDelegate>();
    pinned->pin = peers::TestCertificate::shared()->publicKeySHA256();
    auto first = base::URLConnection::make(*std::make_shared<base::URLRequest>(server.baseURL() + "/pinned"), pinned);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return pinned->ended; }));
    EXPECT_FALSE(pinned->error);
    EXPECT_EQ(pinned->body, "you asked for /pinned");

    // A wrong pin fails the connection before the request is sent.
    auto wrongPin = std::make_shared<RecordingDelegate>();
    wrongPin->pin = std::string(64, '0');
    // The first connection has already made a request here, so the later check compares with this
    // count and not with zero.
    const size_t before = server.requestCount();
    auto second =
        base::URLConnection::make(*std::make_shared<base::URLRequest>(server.baseURL() + "/refused"), wrongPin);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return wrongPin->ended; }));
    ASSERT_TRUE(wrongPin->error);
    EXPECT_EQ(wrongPin->error->code(), base::URLErrorServerCertificateUntrusted);
    // The challenge is heard because the system's own check had passed; the delegate then
    // cancelled it. The failure carries the same code as an untrusted certificate, and no request
    // was sent.
    EXPECT_EQ(wrongPin->events, (std::vector<std::string>{"challenge", "fail"}));
    EXPECT_EQ(server.requestCount(), before);

    // A server the system refuses never reaches the delegate at all.
    auto trusting = std::make_shared<RecordingDelegate>();
    auto third = base::URLConnection::make(*std::make_shared<base::URLRequest>(stranger.baseURL() + "/"), trusting);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return trusting->ended; }));
    // No challenge appears in the list: the system's refusal comes first, so even a delegate that
    // would accept any certificate is not asked.
    EXPECT_EQ(trusting->events, (std::vector<std::string>{"fail"}));
    EXPECT_EQ(trusting->error->code(), base::URLErrorServerCertificateUntrusted);
}

TEST(URLConnection, RequestsToOneHostShareOneKeptConnection) {
    LoopbackServer::Options keepingAlive;
    keepingAlive.keepAlive = true;
    LoopbackServer server(echoPath, keepingAlive);

    EXPECT_FALSE(send(*std::make_shared<base::URLRequest>(server.baseURL() + "/first")).error);
    EXPECT_FALSE(send(*std::make_shared<base::URLRequest>(server.baseURL() + "/second")).error);
    EXPECT_EQ(server.connectionCount(), 1u) << "the second request opened a connection of its own";

    // A delegate on the kept connection is still shown the server's chain, and then the request
    // goes out on that connection.
    auto delegate = std::make_shared<RecordingDelegate>();
    delegate->pin = peers::TestCertificate::shared()->publicKeySHA256();
    auto connection =
        base::URLConnection::make(*std::make_shared<base::URLRequest>(server.baseURL() + "/third"), delegate);
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return delegate->ended; }));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"challenge", "response 200", "data", "finish"}));
    ASSERT_EQ(delegate->challenges.size(), 1u);
    ASSERT_FALSE(delegate->challenges[0].certificates().empty());
    EXPECT_EQ(delegate->challenges[0].certificates()[0], peers::TestCertificate::shared()->certificateDER());
    EXPECT_EQ(server.requestCount(), 3u);
    EXPECT_EQ(server.connectionCount(), 1u);
}

TEST(URLConnection, EveryHostAtWorkKeepsItsConnectionHoweverManyThereAre) {
    // One exchange at a time lets libcurl keep four connections idle; more hosts than that, each
    // asked in turn, still find their own connection the next time round.
    base::URLSession::setMaximumConnections(1);
    LoopbackServer::Options keepingAlive;
    keepingAlive.keepAlive = true;
    keepingAlive.keepAliveSeconds = 3;
    std::vector<std::unique_ptr<LoopbackServer>> servers;
    // Eight hosts are twice the four connections that would otherwise be kept idle, so by the
    // second round the first hosts' connections would have been dropped to make room.
    for (int i = 0; i < 8; ++i) servers.push_back(std::make_unique<LoopbackServer>(echoPath, keepingAlive));
    for (int round = 0; round < 2; ++round) {
        for (const auto& server : servers)
            EXPECT_FALSE(send(*std::make_shared<base::URLRequest>(server->baseURL() + "/again")).error);
    }
    for (const auto& server : servers) EXPECT_EQ(server->connectionCount(), 1u) << server->baseURL();
    base::URLSession::setMaximumConnections(0);
}

TEST(URLConnection, ExchangesBeyondTheCapPerHostWaitTheirTurn) {
    // Read by the server's handler for each request and changed from the main thread, hence
    // atomic.
    std::atomic<bool> holding{true};
    LoopbackServer::Options keepingAlive;
    keepingAlive.keepAlive = true;
    LoopbackServer server(
        [&](const RecordedRequest& request) {
            Reply reply = echoPath(request);
            return holding.load() ? reply.hold() : reply;
        },
        keepingAlive);
    base::URLSession::setMaximumConnectionsPerHost(2);
    constexpr int Count = 5;
    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    for (int i = 0; i < Count; ++i) {
        base::URLConnection::sendAsynchronousRequest(
            *std::make_shared<base::URLRequest>(server.baseURL() + "/" + std::to_string(i)), nullptr,
            [&](const base::HTTPURLResponsePtr&, const std::optional<std::string>&, const base::ErrorPtr& error) {
                if (error) ++failed;
                ++answered;
            });
    }
    ASSERT_TRUE(server.waitForHeld(2));
    // The server holding two requests is not enough: the client's side must also have reached the
    // point of waiting, so that the count of running exchanges is settled when it is read.
    ASSERT_TRUE(peers::waitForExchangesAwaitingAnswer(2));
    // Those beyond the cap have not started: they are not under way, and the server saw two.
    EXPECT_EQ(base::detail::runningURLExchanges().size(), 2u);
    EXPECT_EQ(server.requestCount(), 2u);

    // The flag has to change before the held answers go out. As soon as those two are done,
    // waiting requests start, and if they were still held nothing would release them and the loop
    // below would never see five answers.
    holding.store(false);
    server.releaseHeld();
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return answered.load() == Count; }));
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(server.requestCount(), static_cast<size_t>(Count));
    EXPECT_LE(server.connectionCount(), 2u);
    // Zero puts the default back, as the next line checks.
    base::URLSession::setMaximumConnectionsPerHost(0);
    EXPECT_EQ(base::URLSession::maximumConnectionsPerHost(), base::URLSession::DefaultMaximumConnectionsPerHost);
}

TEST(URLConnection, HostsShareTheTotalCapEvenly) {
    std::atomic<bool> holding{true};
    LoopbackServer::Options keepingAlive;
    keepingAlive.keepAlive = true;
    auto handler = [&](const RecordedRequest& request) {
        Reply reply = echoPath(request);
        return holding.load() ? reply.hold() : reply;
    };
    LoopbackServer busy(handler, keepingAlive);
    LoopbackServer other(handler, keepingAlive);
    base::URLSession::setMaximumConnections(4);
    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    auto sendTo = [&](const LoopbackServer& server, int count) {
        for (int i = 0; i < count; ++i) {
            base::URLConnection::sendAsynchronousRequest(
                *std::make_shared<base::URLRequest>(server.baseURL() + "/" + std::to_string(i)), nullptr,
                [&](const base::HTTPURLResponsePtr&, const std::optional<std::string>&, const base::ErrorPtr& error) {
                    if (error) ++failed;
                    ++answered;
                });
        }
    };
    // The other host must be at work before the busy one asks. If the busy host were alone, its
    // share would not yet be halved.
    sendTo(other, 1);
    ASSERT_TRUE(other.waitForHeld(1));
    // Two hosts at work: the busy one gets half of the four slots, not the three left.
    sendTo(busy, 4);
    ASSERT_TRUE(busy.waitForHeld(2));
    // At this point two requests are held at the busy host and one at the other, three of the four
    // slots. The fourth goes to this new request although the busy host has two more waiting.
    sendTo(other, 1);
    ASSERT_TRUE(other.waitForHeld(2)) << "the busy host took the slot the other one had a right to";
    EXPECT_EQ(busy.requestCount(), 2u);

    holding.store(false);
    busy.releaseHeld();
    other.releaseHeld();
    // One request and later another to the one host, and four to the busy one, make six.
    ASSERT_TRUE(peers::runMainLoopUntil([&] { return answered.load() == 6; }));
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(busy.requestCount(), 4u);
    base::URLSession::setMaximumConnections(0);
}

// A plain HTTP peer on loopback that keeps connections open, except that its first connection is
// closed in one of the ways a server drops a kept connection just as the client uses it again.
class ClosingPeer {
public:
    enum class Closing {
        AfterAnswer,       // right after the first answer, before the next request comes
        WhileBodyArrives,  // once the next request's header is in, while its body still comes
    };

    // Throws if the socket cannot be set up. The port is left at zero, so the system picks a free
    // one and getsockname reads it back for the URL. The thread starts last, in the constructor's
    // body, when the fields it uses are initialized, including those declared after it.
    explicit ClosingPeer(Closing closing) : closing_(closing) {
        peers::trustTestPeers();
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 8) != 0)
            throw std::runtime_error("the closing peer could not listen");
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        baseURL_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters. The flag comes first, so the loop does not go round again. The shutdown
    // calls then wake the thread from accept or recv. The listening socket is closed only after
    // the join, so its number cannot be given to something else while the thread still uses it.
    ~ClosingPeer() {
        stopping_.store(true);
        shutdown(listener_, SHUT_RDWR);
        if (int client = client_.load(); client >= 0) shutdown(client, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }

    const std::string& baseURL() const { return baseURL_; }
    size_t connections() const { return connections_.load(); }
    // The body sizes of the requests answered, in order.
    std::vector<size_t> answeredBodies() const {
        std::lock_guard lock(mutex_);
        return answered_;
    }

private:
    struct Request {
        std::string head;
        size_t bodyLength = 0;
    };

    // The next request's head and the length its Content-Length gives; none at the end.
    std::optional<Request> readHead(int fd, std::string& buffer) {
        // Reads until the blank line that ends the head. The buffer belongs to the caller and
        // lasts as long as the connection, because one recv may bring the start of the body, or of
        // the next request, along with the head; those bytes stay in it.
        size_t end = std::string::npos;
        while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
            char chunk[16384];
            ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) return std::nullopt;
            buffer.append(chunk, static_cast<size_t>(got));
        }
        Request request{buffer.substr(0, end + 4), 0};
        buffer.erase(0, end + 4);
        // Goes from one line break to the next. The searched name begins with the break, so it
        // matches only at the start of a line. In "PUT /second HTTP/1.1" followed by
        // "Content-Length: 1000", the first break is at 20; strtoul then skips the space and stops
        // at the next break, giving 1000. Without the header the length stays 0.
        for (size_t at = request.head.find("\r\n"); at != std::string::npos; at = request.head.find("\r\n", at + 2)) {
            constexpr std::string_view name = "\r\nContent-Length:";
            if (strncasecmp(request.head.c_str() + at, name.data(), name.size()) == 0)
                request.bodyLength = std::strtoul(request.head.c_str() + at + name.size(), nullptr, 10);
        }
        return request;
    }

    // Reads `length` bytes of body (some may be in `buffer` already); false at the end.
    bool readBody(int fd, std::string& buffer, size_t length) {
        // A length of 0 reads nothing and succeeds, which is the case of a GET. Bytes beyond the
        // length are left in the buffer, since they belong to the next request.
        while (buffer.size() < length) {
            char chunk[65536];
            ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) return false;
            buffer.append(chunk, static_cast<size_t>(got));
        }
        buffer.erase(0, length);
        return true;
    }

    void answer(int fd, size_t bodyLength) {
        {
            std::lock_guard lock(mutex_);  // before the client can see the answer
            answered_.push_back(bodyLength);
        }
        // The length of 2 fits the body "ok", and nothing announces that the connection will
        // close. By the rules of HTTP/1.1 the client may therefore keep it and use it again.
        static constexpr std::string_view reply =
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok";
        send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    // Serves one connection at a time. The first one gets a single answer and is then dropped in
    // the chosen way; later ones are answered until the client closes them. A failing accept ends
    // the loop, which is how the destructor stops a thread that is waiting there.
    void serve() {
        while (!stopping_.load()) {
            int fd = accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            client_.store(fd);
            // fetch_add gives the count before this connection, so 0 marks the first one.
            const bool first = connections_.fetch_add(1) == 0;
            std::string buffer;
            while (auto request = readHead(fd, buffer)) {
                if (!readBody(fd, buffer, request->bodyLength)) break;
                answer(fd, request->bodyLength);
                if (!first) continue;
                // Reads the head of the second request but leaves its body. Shutting down the
                // sending side tells the client that no more will come while it is still writing;
                // one more piece is read and the connection is then closed. With the other way of
                // closing, the condition is false and the close follows the first answer directly.
                if (closing_ == Closing::WhileBodyArrives && readHead(fd, buffer)) {
                    shutdown(fd, SHUT_WR);
                    char chunk[65536];
                    (void)recv(fd, chunk, sizeof chunk, 0);
                }
                break;  // closing with body bytes unread resets the connection
            }
            // Cleared before the close, so the destructor does not later shut down a number that
            // may by then stand for another socket.
            client_.store(-1);
            close(fd);
        }
    }

    Closing closing_;
    int listener_ = -1;
    // The connection being served, or -1 between connections. The destructor reads it from another
    // thread.
    std::atomic<int> client_{-1};
    std::string baseURL_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<size_t> connections_{0};
    mutable std::mutex mutex_;
    // Guarded by mutex_, since the serving thread adds to it while the test's thread may copy it.
    std::vector<size_t> answered_;
};

TEST(URLConnection, AKeptConnectionTheServerClosedIsRetriedOnceOnANewOne) {
    struct Case {
        ClosingPeer::Closing closing;
        const char* method;
        size_t bodyLength;
    };
    // A body far beyond the socket buffers is still going out when the connection goes.
    constexpr size_t Large = 16u << 20;
    // The last body is 16 MiB, 16,777,216 bytes. The small PUT is there because a body has to be
    // sent again from its beginning even when it would have fitted into the buffers.
    const Case cases[] = {
        {ClosingPeer::Closing::AfterAnswer, "GET", 0},
        {ClosingPeer::Closing::AfterAnswer, "PUT", 1000},
        {ClosingPeer::Closing::WhileBodyArrives, "PUT", Large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.bodyLength));
        ClosingPeer peer(c.closing);
        // This request opens the connection that the client then keeps and that the peer is going
        // to close.
        ASSERT_FALSE(send(*std::make_shared<base::URLRequest>(peer.baseURL() + "/first")).error);
        auto request = std::make_shared<base::URLRequest>(peer.baseURL() + "/second");
        request->setHTTPMethod(c.method);
        if (c.bodyLength) request->setHTTPBody(std::string(c.bodyLength, 'b'));
        Exchange second = send(*request);
        EXPECT_FALSE(second.error) << (second.error ? second.error->description() : "");
        ASSERT_TRUE(second.response);
        EXPECT_EQ(second.response->statusCode(), 200);
        EXPECT_EQ(second.data, "ok");
        EXPECT_EQ(peer.connections(), 2u);
        // The 0 is the first GET. The second request appears once, with its full length: the peer
        // notes a body only after reading all of it, so the attempt that was cut off leaves no
        // entry.
        EXPECT_EQ(peer.answeredBodies(), (std::vector<size_t>{0, c.bodyLength}))
            << "the whole body came on the new connection";
    }
}

TEST(URLConnection, OnlyExchangesTheServerCannotHaveActedOnAreRetried) {
    struct Case {
        const char* method;
        CURLcode code;
        bool reused, answerArrived, requestSent;
        bool retried;
    };
    // GET, PUT and DELETE may be repeated without changing the outcome, so a lost connection is
    // enough to retry them even after they were sent. A POST is retried only if it had not been
    // sent, because the server may have acted on it. A time-out is not a lost connection and is
    // never retried in these rows.
    const Case cases[] = {
        {"PUT", CURLE_SEND_ERROR, true, false, true, true},
        {"GET", CURLE_RECV_ERROR, true, false, true, true},
        {"DELETE", CURLE_GOT_NOTHING, true, false, true, true},
        {"POST", CURLE_SEND_ERROR, true, false, false, true},
        {"POST", CURLE_SEND_ERROR, true, false, true, false},
        {"PATCH", CURLE_RECV_ERROR, true, false, true, false},
        {"PUT", CURLE_SEND_ERROR, false, false, true, false},  // a new connection that fails is no race
        {"PUT", CURLE_RECV_ERROR, true, true, true, false},    // part of the answer came
        {"GET", CURLE_OPERATION_TIMEDOUT, true, false, true, false},
        {"GET", CURLE_COULDNT_CONNECT, true, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::detail::retriesOnFreshConnection(c.method, c.code, c.reused, c.answerArrived, c.requestSent),
                  c.retried)
            << c.method << " " << curl_easy_strerror(c.code) << " reused " << c.reused << " answer " << c.answerArrived
            << " sent " << c.requestSent;
    }
}

TEST(URLConnection, HostsBusyOneAfterAnotherKeepTheirConnectionsBeyondTheCap) {
    std::atomic<bool> holding{true};
    LoopbackServer::Options keepingAlive;
    keepingAlive.keepAlive = true;
    keepingAlive.keepAliveSeconds = 5;
    auto handler = [&](const RecordedRequest& request) {
        Reply reply = echoPath(request);
        return holding.load() ? reply.hold() : reply;
    };
    std::vector<std::unique_ptr<LoopbackServer>> hosts;
    for (int i = 0; i < 3; ++i) hosts.push_back(std::make_unique<LoopbackServer>(handler, keepingAlive));
    // Hosts just busy keep their part of the total for a while: with the clock still, for the
    // whole test.
    base::VirtualClock clock;
    // The first host alone runs two at once, the second shares the four that may run with the
    // first, the third with both (one at once): five connections in all, beyond the four. In the
    // second round all three share the four.
    const size_t atOnce[2][3] = {{2, 2, 1}, {1, 1, 1}};
    base::URLSession::setMaximumConnections(4);
    base::URLSession::setMaximumConnectionsPerHost(2);
    auto connections = [&] {
        size_t sum = 0;
        for (const auto& host : hosts) sum += host->connectionCount();
        return sum;
    };
    std::vector<size_t> opened;
    for (int round = 0; round < 2; ++round) {
        for (size_t h = 0; h < hosts.size(); ++h) {
            const auto& host = hosts[h];
            holding.store(true);
            // The callbacks hold references to these two counters, so the pass has to see both
            // answers before it ends and the counters go away.
            std::atomic<int> answered{0};
            std::atomic<int> failed{0};
            for (int i = 0; i < 2; ++i) {
                base::URLConnection::sendAsynchronousRequest(
                    *std::make_shared<base::URLRequest>(host->baseURL() + "/" + std::to_string(i)), nullptr,
                    [&](const base::HTTPURLResponsePtr&, const std::optional<std::string>&,
                        const base::ErrorPtr& error) {
                        if (error) ++failed;
                        ++answered;
                    });
            }
            ASSERT_TRUE(host->waitForHeld(atOnce[round][h])) << round << "/" << h;
            // Waits a fifth of a second for one request more than the share allows. Where the
            // share is 1, the second request comes only after the first has been answered.
            EXPECT_FALSE(host->waitForHeld(atOnce[round][h] + 1, 0.2)) << round << "/" << h;
            // Changed before the release, so a request that was still waiting for its turn is
            // answered at once when it arrives.
            holding.store(false);
            host->releaseHeld();
            ASSERT_TRUE(peers::runMainLoopUntil([&] { return answered.load() == 2; }));
            EXPECT_EQ(failed.load(), 0);
        }
        opened.push_back(connections());
    }
    base::URLSession::setMaximumConnections(0);
    base::URLSession::setMaximumConnectionsPerHost(0);
    // The connections opened are 2, 2 and 1. In the second round a host needs just one at a time
    // and finds it among those kept, so the sum stays at 5.
    EXPECT_EQ(opened[0], 5u);
    EXPECT_EQ(opened[1], 5u) << "the second round opened connections again";
}

// One request to a quick host and two to a host that holds its answers, two connections in all;
// `later` seconds of the clock after the quick answer, the held host's exchanges at once.
size_t heldAtOnceAfterAHostIsDone(double later) {
    LoopbackServer::Options keepingAlive;
    keepingAlive.keepAlive = true;
    keepingAlive.keepAliveSeconds = 5;
    LoopbackServer quick(echoPath, keepingAlive);
    LoopbackServer held([](const RecordedRequest& request) { return echoPath(request).hold(); }, keepingAlive);
    base::VirtualClock clock;  // "just done" until it moves
    base::URLSession::setMaximumConnections(2);
    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    // Hides the blocking helper of the same name within this function: this one returns at once,
    // and its callback is counted when the main loop runs.
    auto send = [&](const LoopbackServer& server, const std::string& path) {
        base::URLConnection::sendAsynchronousRequest(
            *std::make_shared<base::URLRequest>(server.baseURL() + path), nullptr,
            [&](const base::HTTPURLResponsePtr&, const std::optional<std::string>&, const base::ErrorPtr& error) {
                if (error) ++failed;
                ++answered;
            });
    };
    // The quick host first: the engine knows it before the held ones, which would otherwise take
    // both places when they come in a pass of their own.
    send(quick, "/1");
    send(held, "/1");
    send(held, "/2");
    // With two hosts sharing two connections the held host gets 2/2, one, so one of its two
    // requests arrives and the other waits.
    EXPECT_TRUE(held.waitForHeld(1));
    EXPECT_TRUE(peers::runMainLoopUntil([&] { return answered.load() == 1; }));
    // When the clock has moved far enough, the finished host no longer counts and the second
    // request arrives beside the first. Otherwise it must stay away for half a second, and it
    // comes only after the first has been released and answered. It is then held as well, because
    // this handler always holds, and so needs a release of its own.
    if (later > 0) {
        clock.advance(later);
        EXPECT_TRUE(held.waitForHeld(2)) << "the host done long ago still took a part of the total";
    } else {
        EXPECT_FALSE(held.waitForHeld(2, 0.5)) << "the held host took the slot of the one just done";
        held.releaseHeld();
        EXPECT_TRUE(peers::runMainLoopUntil([&] { return answered.load() == 2; }));
        EXPECT_TRUE(held.waitForHeld(1));
    }
    held.releaseHeld();
    EXPECT_TRUE(peers::runMainLoopUntil([&] { return answered.load() == 3; }));
    base::URLSession::setMaximumConnections(0);
    EXPECT_EQ(failed.load(), 0);
    // Tells the two outcomes apart: 1 if both requests went over the same connection one after the
    // other, 2 if they were under way together.
    return held.connectionCount();
}

// A host whose exchanges just ended still has its part of the total: the share of a host still
// busy does not grow meanwhile, which would open connections beyond what it keeps.
TEST(URLConnection, AHostJustDoneStillCountsInTheShare) { EXPECT_EQ(heldAtOnceAfterAHostIsDone(0), 1u); }

// Once the host has been done a while, the busy one has the whole total again. (A test of its
// own: hosts of an earlier exchange in the process would still count.)
TEST(URLConnection, AHostDoneAWhileAgoNoLongerCountsInTheShare) {
    // One second past the time for which a finished host is still counted.
    EXPECT_EQ(heldAtOnceAfterAHostIsDone(base::transfer::RecentHostSeconds + 1), 2u);
}

TEST(URLConnection, CancelSilencesTheDelegateAndEndsTheExchange) {
    LoopbackServer server([](const RecordedRequest&) { return Reply::text("never read").hold(); });
    auto delegate = std::make_shared<RecordingDelegate>();
    auto queue = std::make_shared<base::OperationQueue>();
    auto connection =
        base::URLConnection::make(*std::make_shared<base::URLRequest>(server.baseURL() + "/held"), delegate, false);
    connection->setDelegateQueue(queue);
    connection->start();
    ASSERT_TRUE(server.waitForHeld(1));
    // The held request has been sent, so the challenge before it was already answered. Draining
    // the queue makes sure that no operation still running there keeps the delegate alive when its
    // references are checked.
    queue->waitUntilAllOperationsAreFinished();
    connection->cancel();
    // The weak pointer watches the delegate without owning it. Once the local reference is
    // dropped, it expires only if the connection, which still exists here, and the queue hold none
    // either.
    std::weak_ptr<RecordingDelegate> released = delegate;
    delegate.reset();
    EXPECT_TRUE(released.expired()) << "a cancelled connection lets its delegate go";
    // The answer is let go after the cancel, when there is no delegate left to hear it; the queue
    // is then drained once more so that anything still posted runs before the test ends.
    server.releaseHeld();
    queue->waitUntilAllOperationsAreFinished();
}

}  // namespace
