#pragma once
// A local stand-in of the QA service for tests and benchmarks: HTTPS on 127.0.0.1 with the run's
// test certificate. It answers login, identify, message packets, screenshot uploads, avatar photos
// and the passcode reset as the wire protocol says, records every request, and can be scripted to
// answer any request with something else (an error name, a 500 page, malformed JSON, wrong JSON
// types, a held slow answer, a 503 with Retry-After, a cut connection). A fixture, never product code.

#include "tests/peers/LoopbackServer.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace peers {

class LocalQAService {
public:
    enum class Endpoint { Login, Identify, Messages, Upload, Photo, Reset, Overlay, Other };

    struct Options {
        LoopbackServer::Scheme scheme = LoopbackServer::Scheme::HTTPS;
        // Put before "/device/..." (as a server address with a path, "https://host/api").
        std::string pathPrefix;
        bool keepAlive = false;
        // A fixed loopback port (0: any free one), so that a service stopped in a test can come
        // back where its clients and a proxy in front of it still look for it.
        int port = 0;
    };

    LocalQAService();
    explicit LocalQAService(Options options);
    // Stops the server first: its thread answers from the members below.
    ~LocalQAService() { server_.stop(); }

    // What the SDK's server address setting takes: scheme, host, port and prefix, no trailing "/".
    std::string serverURL() const;
    LoopbackServer& server() { return server_; }

    // --- Scripting ---------------------------------------------------------------------------
    // The next answers for an endpoint, in order; once they are used up the endpoint answers as
    // the protocol says again.
    void enqueue(Endpoint endpoint, Reply reply);
    // Replaces the protocol answer of an endpoint for good (none goes back to it).
    void setHandler(Endpoint endpoint, std::function<Reply(const RecordedRequest&)> handler);
    void releaseHeld() { server_.releaseHeld(); }

    // Ready-made answers.
    static Reply errorAnswer(const std::string& errorName);  // {"status": NAME}, HTTP 200
    static Reply serverErrorPage();                          // an HTML page with HTTP 500
    static Reply malformedJSON();                            // HTTP 200, JSON cut off halfway
    static Reply wrongJSONTypes();                           // HTTP 200, every known key of the wrong type
    static Reply notFound();                                 // HTTP 404 with {"status": "OK"}
    // HTTP 503, with a Retry-After field when one is given (seconds or an HTTP date).
    static Reply unavailable(std::optional<std::string> retryAfter = std::nullopt);
    // The connection is cut without an answer; a time-out is a held answer (Reply::hold).
    static Reply connectionReset() { return Reply::connectionReset(); }

    // --- What it answers ---------------------------------------------------------------------
    // The descriptor keys of login and identify answers; "session_key" is set per answer.
    base::Value descriptor() const;
    void setDescriptor(base::Value descriptor);
    // The "users" of identify answers (by default two users whose avatars this service serves).
    void setUsers(base::Value users);
    base::Value users() const;
    // The session key of the n-th login or identify answer (from 1).
    static std::string sessionKeyNumber(int n);
    // The passcode reset's endpoint path as the descriptor names it.
    static constexpr const char* ResetPath = "/device/reset";

    // Avatar images served at photoURL(name).
    void setPhoto(const std::string& name, std::string bytes);
    std::string photoURL(const std::string& name) const;
    // Where the screenshots of an issue go (named in packet answers' "upload_urls").
    std::string uploadURL(const std::string& issueId, size_t index) const;
    // Where the sketches of an issue would go: the older edition's packets ("text/json") are also
    // answered with "overlay_urls", one per upload URL.
    std::string overlayURL(const std::string& issueId, size_t index) const;
    // Whether a request came in the older edition's form (its JSON is sent as "text/json").
    static bool isOlderEditionRequest(const RecordedRequest& request);

    // --- What it received --------------------------------------------------------------------
    std::vector<RecordedRequest> requests() const { return server_.requests(); }
    std::vector<RecordedRequest> requests(Endpoint endpoint) const;
    bool waitForRequests(size_t count, double seconds = 10) const { return server_.waitForRequests(count, seconds); }
    static Endpoint endpointOf(const RecordedRequest& request);

private:
    Reply answer(const RecordedRequest& request);
    Reply protocolAnswer(Endpoint endpoint, const RecordedRequest& request);

    Options options_;
    LoopbackServer server_;
    mutable std::mutex mutex_;
    std::map<Endpoint, std::deque<Reply>> scripted_;
    std::map<Endpoint, std::function<Reply(const RecordedRequest&)>> handlers_;
    base::Value descriptor_;
    base::Value users_;
    std::map<std::string, std::string> photos_;
    int sessionsGiven_ = 0;
};

}  // namespace peers
