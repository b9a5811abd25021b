#pragma once
// A small HTTP(S) server on 127.0.0.1 and an ephemeral port, for tests and benchmarks: it records
// every request it receives and answers each through a handler. An answer can be held until the
// test releases it (a slow server without sleeping). A fixture, never product code.

#include "Platform/Foundation/Value.h"
#include "tests/peers/TestCertificate.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace peers {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct FilePart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string content;
};

struct RecordedRequest {
    std::string method;
    std::string path;    // without the query
    std::string target;  // as sent, query included
    HeaderList headers;  // names as sent
    std::string body;    // empty for multipart bodies, which come as parts
    std::vector<FilePart> parts;

    // Looked up without regard to case.
    std::optional<std::string> header(const std::string& name) const;
    // Whether a header of exactly this spelling arrived.
    bool hasHeaderSpelled(const std::string& name) const;
    // The body as JSON; none when it is not JSON.
    std::optional<base::Value> json() const;
};

struct Reply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    HeaderList headers;
    bool held = false;
    // The connection is cut (shut down, then reset) in place of an answer.
    bool reset = false;

    static Reply json(const base::Value& value, int status = 200);
    static Reply text(std::string body, std::string contentType = "text/plain", int status = 200);
    // Sent only once the server's releaseHeld() is called (or it stops).
    Reply& hold() {
        held = true;
        return *this;
    }
    static Reply connectionReset();
};

class LoopbackServer {
public:
    enum class Scheme { HTTPS, HTTP };
    using Handler = std::function<Reply(const RecordedRequest&)>;

    struct Options {
        Scheme scheme = Scheme::HTTPS;
        // None: the run's shared authority and server pair.
        std::shared_ptr<TestCertificate> certificate;
        // Off by default: a kept-alive connection would hold up stop() for seconds (for one second
        // at most when on: the server closes connections idle that long).
        bool keepAlive = false;
        // How long a kept connection may stay idle before the server closes it.
        int keepAliveSeconds = 1;
        // A loopback address, and a port (0: any free one). A fixed port is not shared with another
        // process: binding it again fails with BindError.
        std::string address = "127.0.0.1";
        int port = 0;
        // Certificate and key files to serve with in place of `certificate`'s.
        std::optional<std::pair<std::string, std::string>> identity = std::nullopt;
    };

    struct BindError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // Starts at once. Making a server also makes this process trust the run's test authority and
    // keep its URL loading on loopback (trustTestPeers()).
    explicit LoopbackServer(Handler handler = {});
    LoopbackServer(Handler handler, Options options);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void setHandler(Handler handler);
    // "https://ADDRESS:PORT" (or http), without a trailing slash.
    const std::string& baseURL() const { return baseURL_; }
    int port() const { return port_; }

    std::vector<RecordedRequest> requests() const;
    // The requests from the `first`-th on (from 0), without copying the earlier ones.
    std::vector<RecordedRequest> requestsSince(size_t first) const;
    size_t requestCount() const;
    // The connections the requests so far came on (told apart by the client's port).
    size_t connectionCount() const;
    // Real but bounded waits for requests arriving on the server's threads.
    bool waitForRequests(size_t count, double seconds = 10) const;
    size_t heldCount() const;
    bool waitForHeld(size_t count, double seconds = 10) const;
    // Lets every answer held so far go out.
    void releaseHeld();
    void stop();

private:
    Reply answer(const RecordedRequest& request, int clientPort);

    Options options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::string baseURL_;
    int port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Handler handler_;
    std::vector<RecordedRequest> requests_;
    std::set<int> clientPorts_;
    size_t held_ = 0;
    unsigned long releaseGeneration_ = 0;
    bool stopping_ = false;
};

// The process trusts the run's test authority and every authority added below (as the extra
// trust anchors of URL loading) and sends nothing beyond loopback from now on.
void trustTestPeers();
// One more authority (a PEM file) that trustTestPeers() trusts, for as long as the process runs.
void addTrustedTestAuthority(const std::string& path);

}  // namespace peers
