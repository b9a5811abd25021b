#pragma once
// One exchange of the transfer engine, from its first request to its last answer: the state of the
// hop under way with libcurl's callbacks for it, the checks a hop passes (the peer's chain, the
// address it connects to, redirects and the credentials they may carry), how its handle is set, the
// caches a hop shares, and the registry of hops under way. Only the engine's thread touches a hop.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/CurlLibrary.h"
#include "Platform/Foundation/ServerTrust.h"
#include "Platform/Foundation/TransferEngine.h"
#include "Platform/Foundation/TrustAnchors.h"
#include "Platform/Foundation/URLRequest.h"
#include "Platform/Foundation/URLResponse.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace base::transfer {

using detail::AnchorsSetting;
using detail::currentAnchorsSetting;
using detail::TransferCompletion;
using detail::TransferEvents;
using detail::TransferOutcome;
using detail::trustStore;
using detail::TrustStore;

// The hops under way, as tests may see them.
struct ExchangeRegistry {
    std::mutex mutex;
    std::vector<const detail::URLExchangeState*> running;
};

ExchangeRegistry& exchangeRegistry();

enum class AbortReason { None, Cancelled, TimedOut, TrustRefused, NotLoopback };

// Only once the engine has loaded libcurl: every handle, list and callback here comes after.
inline const detail::CurlLibrary& libcurl() { return detail::curlLibrary(); }

inline bool isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct Transfer {
    const URLRequest* request;  // the hop under way
    TransferEvents& events;
    CURL* easy = nullptr;

    HTTPURLResponse::HeaderFields headers;  // of the response being read
    bool responseDelivered = false;
    HTTPURLResponsePtr response;
    std::string body;

    double lastActivity = 0;
    uint64_t clockGeneration = 0;
    curl_off_t lastProgress = -1;
    curl_off_t sentSoFar = -1;   // of the request's body, as the engine last saw it
    bool answerStarted = false;  // of the hop under way
    AbortReason abort = AbortReason::None;
    std::string abortDetail;
    // "host:port" to the SHA-256 of the certificate the delegate let through there.
    std::map<std::string, std::string> trustedEndpoints;
    // A chain waiting for the delegate's verdict; the hop ended before sending anything.
    std::optional<ServerTrust> trustToJudge;
    // The chains seen on new connections, by "host:port", under the trust setting in force.
    std::map<std::string, ServerTrust>* seenChains = nullptr;
    // The hop's URL as the engine read it before handing it to libcurl: whether it is https, and
    // its "host:port" as `trustedEndpoints` keys it.
    bool hopIsHTTPS = false;
    std::string hopHost;
    long hopPort = 0;
    std::string hopEndpoint;
    std::optional<bool> hopIsRedirect;
    // The address and port of the hop's last connection attempt: the hop's own, or a proxy's.
    std::string connectingAddress;
    long connectingPort = 0;
    bool loopbackOnly = false;
    long redirectStatus = 0;
    std::optional<std::string> redirectTarget;

    Transfer(const URLRequest& r, TransferEvents& e) : request(&r), events(e) {}

    // Whether the last connection attempt went to another endpoint than the hop's: a proxy's
    // (libcurl takes it from the environment).
    bool connectedToProxy() const {
        if (connectingPort == 0) return false;
        if (connectingPort != hopPort) return true;
        std::string host = hopHost;
        if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
        in6_addr literal{};
        const bool isLiteral =
            inet_pton(AF_INET, host.c_str(), &literal) == 1 || inet_pton(AF_INET6, host.c_str(), &literal) == 1;
        return isLiteral && host != connectingAddress;
    }

    // Whether the answer being read sends the client elsewhere (its body is not the answer's).
    bool answerIsRedirect() {
        if (!hopIsRedirect) {
            long status = 0;
            libcurl().easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            bool hasLocation = false;
            for (const auto& header : headers)
                hasLocation = hasLocation || strcasecmp(header.first.c_str(), "Location") == 0;
            hopIsRedirect = isRedirectStatus(status) && hasLocation;
        }
        return *hopIsRedirect;
    }

    void startNextHop() {
        headers.clear();
        sentSoFar = -1;
        answerStarted = false;
        abort = AbortReason::None;
        trustToJudge.reset();
        hopIsRedirect.reset();
        connectingAddress.clear();
        connectingPort = 0;
        redirectStatus = 0;
        redirectTarget.reset();
    }

    void touch() { lastActivity = Clock::now(); }

    std::string effectiveURL() const {
        char* url = nullptr;
        libcurl().easyGetinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
        return url ? std::string(url) : request->URL();
    }

    void deliverResponseOnce() {
        if (responseDelivered) return;
        responseDelivered = true;
        long status = 0;
        libcurl().easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response = std::make_shared<HTTPURLResponse>(effectiveURL(), status, headers);
        if (events.didReceiveResponse) events.didReceiveResponse(response);
    }
};

size_t onHeader(char* data, size_t size, size_t count, void* user);

size_t onBody(char* data, size_t size, size_t count, void* user);

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded);

// The server's chain on the connection the hop runs on, the server's own certificate first. A
// kept connection or a resumed session still has it: it is the connection's, not the handshake's.
// At most `most` certificates.
std::vector<std::string> peerChain(CURL* easy, size_t most = SIZE_MAX);

inline std::string endpointOf(const URLComponents& parts) { return parts.host + ":" + std::to_string(parts.port); }

// Called once a connection is up (TLS done) and before the request goes out on it. A new
// connection's chain is kept for the delegates of later exchanges. A chain the delegate has not
// judged yet ends the hop here, with nothing sent; it runs again once answered.
int onConnected(void* user, char*, char*, int, int);

curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address);

// Before any name is resolved (redirect targets included): only loopback hosts while restricted.
int onResolverStart(void*, void*, void* user);

// Every connection verifies against the store of the setting in force.
CURLcode onSSLContext(CURL*, void* sslContext, void*);

bool isSafeHeader(const std::string& name, const std::string& value);

curl_slist* headerList(const URLRequest& request);

TransferOutcome failure(const URLRequest& request, long code, const std::string& detail);

constexpr int MaxRedirects = 16;

// The request a redirect leads to: 303 (and 301/302 after a POST) turn into a GET without body.
// Never from https to http; to another origin (scheme, host or port) without any credential
// header, and not at all while the body carries a credential. A refused redirect answers no
// request and says why in `refusal`.
std::shared_ptr<URLRequest> redirectedRequest(const URLRequest& request, long status, const std::string& target,
                                              std::string* refusal);

// A hop's entry in the registry, for as long as the hop runs.
class WatchedHop {
public:
    WatchedHop() {
        auto& registry = exchangeRegistry();
        std::lock_guard lock(registry.mutex);
        registry.running.push_back(&state_);
    }
    ~WatchedHop() {
        auto& registry = exchangeRegistry();
        std::lock_guard lock(registry.mutex);
        std::erase(registry.running, &state_);
    }
    WatchedHop(const WatchedHop&) = delete;
    WatchedHop& operator=(const WatchedHop&) = delete;

    void update(bool awaitingAnswer, double checkedAt) {
        std::lock_guard lock(exchangeRegistry().mutex);
        state_.awaitingAnswer = awaitingAnswer;
        state_.timeOutCheckedAt = checkedAt;
    }

private:
    detail::URLExchangeState state_;
};

// libcurl's caches for one trust setting. A new setting starts new caches, so that no kept
// connection or resumed session verified against an earlier store is used again.
struct TransferShare {
    CURLSH* handle = nullptr;
    AnchorsSetting setting;
    // What a delegate is shown before its exchange opens a connection: the chain last seen there.
    std::map<std::string, ServerTrust> chains;

    explicit TransferShare(AnchorsSetting s) : handle(libcurl().shareInit()), setting(std::move(s)) {
        if (!handle) return;
        // Only the engine's thread uses these, so libcurl needs no locks for them.
        libcurl().shareSetopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        libcurl().shareSetopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        libcurl().shareSetopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    }
    ~TransferShare() {
        if (handle) libcurl().shareCleanup(handle);
    }
    TransferShare(const TransferShare&) = delete;
    TransferShare& operator=(const TransferShare&) = delete;
};

// How many connections may be open, kept or in use, for each exchange that may run at once.
constexpr long KeptConnectionsPerSlot = 4;
// How long a host still counts as having work after its last hop (seconds).
constexpr double RecentHostSeconds = 3;
// How often hops under way are looked at for time-outs on the system clock (seconds).
constexpr double WatchInterval = 0.05;

// One exchange from its first request to its last answer, redirects included.
struct TransferJob {
    std::shared_ptr<URLRequest> current;  // the hop's request
    TransferEvents events;
    std::shared_ptr<detail::URLTransferControl> control;
    TransferCompletion completion;
    Transfer transfer;
    double timeout = URLRequest::DefaultTimeoutInterval;
    int redirects = 0;

    CURL* easy = nullptr;
    std::shared_ptr<TransferShare> share;  // what the hop's handle uses
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_off_t bodySize = 0;
    std::string endpoint;  // "host:port" of the hop, lower case: what its slot counts against
    bool holdsSlot = false;
    // The hop failed on a kept connection the server had closed, and goes out once more on a new one.
    bool retriedOnFreshConnection = false;
    bool wantsFreshConnection = false;
    std::unique_ptr<WatchedHop> watched;

    TransferJob(const URLRequest& request, TransferEvents e, std::shared_ptr<detail::URLTransferControl> c,
                TransferCompletion done)
        : current(request.copy()),
          events(std::move(e)),
          control(std::move(c)),
          completion(std::move(done)),
          transfer(*current, events) {
        if (request.timeoutInterval() > 0) timeout = request.timeoutInterval();
    }
    ~TransferJob() {
        if (easy) libcurl().easyCleanup(easy);  // before the share it uses may go
        if (headers) libcurl().slistFreeAll(headers);
    }
    TransferJob(const TransferJob&) = delete;
    TransferJob& operator=(const TransferJob&) = delete;
};
using TransferJobPtr = std::shared_ptr<TransferJob>;

// Sets the hop's handle for its request, from a clean state: the share it goes through, the
// request itself, verification against the trust store in force, and the callbacks above.
void configureHop(TransferJob& job, std::shared_ptr<TransferShare> share);

}  // namespace base::transfer
