/*
 * Prepares one hop, meaning one request and its answer on a libcurl easy handle, and supplies the
 * callbacks libcurl runs while that hop is under way. configureHop resets the handle, sets it up
 * from the job's current request and points the callbacks at the job's Transfer, which is where
 * they leave headers, body, connection address and abort reason. Connection callbacks come first
 * and may stop the hop before the request is sent; header and body callbacks follow. libcurl
 * follows no redirects itself: redirectedRequest builds the next hop's request or says why there
 * is none.
 */
#include "Platform/Foundation/TransferHop.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Digest.h"
#include "Platform/Foundation/OpenSSLLibrary.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/URLError.h"
#include "Platform/Foundation/URLSession.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <strings.h>

namespace base {

namespace transfer {

// The registry is allocated once and never destroyed, so exchanges still running while the
// process's static objects are torn down can go on using it.
ExchangeRegistry& exchangeRegistry() {
    static auto* registry = new ExchangeRegistry;
    return *registry;
}

// libcurl calls this with one complete line at a time, the status line and the closing blank line
// included. Returning anything but the full length would make it fail the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.touch();
    if (!transfer.answerStarted) {
        long status = 0;
        libcurl().easyGetinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200) transfer.answerStarted = true;  // an interim "100 Continue" is no answer yet
    }
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        transfer.headers.clear();  // a new response (after a redirect or an interim answer)
    } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
        transfer.headers.emplace_back(trimWhitespaceAndNewlines(line.substr(0, colon)),
                                      trimWhitespaceAndNewlines(line.substr(colon + 1)));
    }
    return length;
}

// The response is delivered before the first piece of body, so a receiver of data knows what it
// belongs to. The body of a redirect is dropped, yet reported as consumed, since a shorter count
// would end the hop with a write error.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.touch();
    if (transfer.answerIsRedirect()) return length;
    transfer.deliverResponseOnce();
    if (transfer.events.didReceiveData) {
        transfer.events.didReceiveData(std::string_view(data, length));
        return length;
    }
    // Only the first chunk finds the body empty, so the reservation is made once. An unknown
    // length stays at -1 and reserves nothing; an announced 10 MiB reserves 4 MiB, and append
    // grows the string beyond that if the bytes do come.
    if (transfer.body.empty()) {
        // The length announced, up to a bound a lying server cannot make large, taken at once
        // instead of growing the body chunk by chunk.
        curl_off_t announced = -1;
        libcurl().easyGetinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced > 0) transfer.body.reserve(static_cast<size_t>(std::min<curl_off_t>(announced, 4 << 20)));
    }
    transfer.body.append(data, length);
    return length;
}

// libcurl calls this at intervals even when nothing moves, so only a changed byte total counts as
// activity; touching on every call would keep a stalled exchange alive. Returning 0 lets the
// transfer go on.
int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (downloaded + uploaded != transfer.lastProgress) {
        transfer.lastProgress = downloaded + uploaded;
        transfer.touch();
    }
    return 0;
}

// Gives the peer's certificates as DER, leaf first and at most `most` of them from the presented
// stack. The result is empty when the connection has no TLS, when libcurl runs on a backend other
// than OpenSSL, or when the OpenSSL library is not loaded, so callers must treat empty as "nothing
// known".
std::vector<std::string> peerChain(CURL* easy, size_t most) {
    std::vector<std::string> chain;
    curl_tlssessioninfo* info = nullptr;
    if (libcurl().easyGetinfo(easy, CURLINFO_TLS_SSL_PTR, &info) != CURLE_OK || !info ||
        info->backend != CURLSSLBACKEND_OPENSSL || !info->internals)
        return chain;
    const auto& openSSL = detail::openSSLLibrary();
    if (!openSSL.loaded()) return chain;
    SSL* ssl = static_cast<SSL*>(info->internals);
    // With `der` null the encoder allocates the buffer itself, so it has to go back through
    // OpenSSL's own free once copied. A certificate that cannot be encoded is left out.
    auto append = [&chain, &openSSL](X509* certificate) {
        unsigned char* der = nullptr;
        int length = openSSL.certificateToDER(certificate, &der);
        if (length <= 0) return;
        chain.emplace_back(reinterpret_cast<char*>(der), static_cast<size_t>(length));
        openSSL.free(der, OPENSSL_FILE, OPENSSL_LINE);
    };
    // The stack still belongs to the SSL object and is not freed here, unlike the single
    // certificate fetched below, which comes with a reference of its own.
    if (STACK_OF(X509)* stack = openSSL.peerChain(ssl)) {
        const auto* certificates = reinterpret_cast<const OPENSSL_STACK*>(stack);
        for (int i = 0; i < openSSL.stackCount(certificates) && chain.size() < most; ++i)
            append(static_cast<X509*>(openSSL.stackValue(certificates, i)));
    }
    if (chain.empty()) {
        if (X509* leaf = openSSL.peerCertificate(ssl)) {
            append(leaf);
            openSSL.certificateFree(leaf);
        }
    }
    return chain;
}

// Runs once the connection is ready, TLS handshake included, and before the request is sent. It
// lets the hop through, refuses it, or aborts it with the chain left in trustToJudge. Nothing of
// the request has reached the server in the last two cases.
int onConnected(void* user, char*, char*, int, int) {
    auto& transfer = *static_cast<Transfer*>(user);
    // Zero means this hop runs on a kept connection.
    long newConnections = 0;
    libcurl().easyGetinfo(transfer.easy, CURLINFO_NUM_CONNECTS, &newConnections);
    // A kept connection without a delegate has nothing new to record and nobody to ask, so the
    // cost of reading its certificates is spared.
    if (!transfer.events.challengeTrust && newConnections == 0) return CURL_PREREQFUNC_OK;
    // Without redirects followed by libcurl, the hop's URL is the one the engine read.
    if (!transfer.hopIsHTTPS) return CURL_PREREQFUNC_OK;
    const std::string& endpoint = transfer.hopEndpoint;
    auto known = transfer.trustedEndpoints.find(endpoint);
    // Asking for one certificate avoids encoding the whole chain on each reuse. If the fingerprint
    // differs, control falls through to the full chain and the questions below.
    if (newConnections == 0 && known != transfer.trustedEndpoints.end()) {
        // A kept connection to an endpoint let through: only its certificate is compared.
        const std::vector<std::string> leaf = peerChain(transfer.easy, 1);
        if (!leaf.empty() && known->second == sha256Hex(std::string_view(leaf.front()))) return CURL_PREREQFUNC_OK;
    }
    std::vector<std::string> chain = peerChain(transfer.easy);
    // The chain is noted before any verdict and also without a delegate, replacing what an earlier
    // connection to the endpoint left. It must not be moved from here, because the code below
    // still reads it.
    if (newConnections > 0 && !chain.empty() && transfer.seenChains)
        transfer.seenChains->insert_or_assign(endpoint, ServerTrust(transfer.hopHost, transfer.hopPort, chain));
    if (!transfer.events.challengeTrust) return CURL_PREREQFUNC_OK;
    // No chain to show means nothing to judge: refuse rather than wave it through.
    if (chain.empty()) {
        transfer.abort = AbortReason::TrustRefused;
        transfer.abortDetail = "the server's certificate could not be shown to the delegate";
        return CURL_PREREQFUNC_ABORT;
    }
    // A new connection showing the leaf already accepted for this endpoint passes without a second
    // question; a changed leaf is judged again.
    if (known != transfer.trustedEndpoints.end() && known->second == sha256Hex(std::string_view(chain.front())))
        return CURL_PREREQFUNC_OK;
    // No abort reason is set on this path: the filled trustToJudge is what tells a pending
    // question from a refusal.
    transfer.trustToJudge.emplace(transfer.hopHost, transfer.hopPort, std::move(chain));
    return CURL_PREREQFUNC_ABORT;
}

// Takes over socket creation so that the address is known before connecting. With several
// attempts, the last one's address is what stays recorded.
curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto& transfer = *static_cast<Transfer*>(user);
    bool loopback = false;
    char text[INET6_ADDRSTRLEN] = {0};
    if (address->family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address->addr);
        loopback = (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        transfer.connectingPort = ntohs(v4->sin_port);
    } else if (address->family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
        loopback = IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr) ||
                   (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr) && v6->sin6_addr.s6_addr[12] == 127);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        transfer.connectingPort = ntohs(v6->sin6_port);
    }
    transfer.connectingAddress = text;
    // The check uses the resolved address and not the host name, so a name that resolves to an
    // outside address is refused too. An address of another family never counts as loopback.
    if (transfer.loopbackOnly && !loopback) {
        transfer.abort = AbortReason::NotLoopback;
        transfer.abortDetail = "connections are restricted to loopback";
        return CURL_SOCKET_BAD;
    }
    return socket(address->family, address->socktype, address->protocol);
}

// Installed only under the loopback restriction, it stops a lookup before a query for an outside
// name leaves the machine. A URL that cannot be parsed is refused as well; a nonzero result makes
// libcurl fail the hop.
int onResolverStart(void*, void*, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    auto parts = URLComponents::fromString(transfer.effectiveURL());
    if (parts && isLoopbackHost(parts->host)) return 0;
    transfer.abort = AbortReason::NotLoopback;
    transfer.abortDetail = "connections are restricted to loopback";
    return 1;
}

// libcurl calls this while setting up a new TLS connection. With no store to install, the error
// ends the connection attempt, so the handshake never runs without the roots it is to be checked
// against.
CURLcode onSSLContext(CURL*, void* sslContext, void*) {
    TrustStore store = trustStore();
    if (!store) return CURLE_SSL_CACERT_BADFILE;
    detail::openSSLLibrary().setContextStore(static_cast<SSL_CTX*>(sslContext), store.get());
    return CURLE_OK;
}

// A name may hold no colon, blank or line break, while a value is barred only from line breaks.
// The value "1\r\nX-B: 2" is therefore rejected, and "a: b" is accepted.
bool isSafeHeader(const std::string& name, const std::string& value) {
    if (name.empty() || name.find_first_of(":\r\n \t") != std::string::npos) return false;
    return value.find_first_of("\r\n") == std::string::npos;
}

// The caller owns the list and must keep it until the handle no longer uses it, since libcurl does
// not copy it; configureHop stores it in the job for that reason.
curl_slist* headerList(const URLRequest& request) {
    curl_slist* list = nullptr;
    const size_t bodyLength = request.HTTPBody() ? request.HTTPBody()->size() : 0;
    // GET and HEAD never carry a body here, so they announce none.
    const bool sendsBody = request.HTTPMethod() != "GET" && request.HTTPMethod() != "HEAD";
    for (const auto& [name, value] : request.allHTTPHeaderFields()) {
        if (!isSafeHeader(name, value)) continue;  // a line break would smuggle in headers of its own
        std::string line;
        if (strcasecmp(name.c_str(), "Content-Length") == 0) {
            if (!sendsBody) continue;
            line = name + ": " + std::to_string(bodyLength);  // the length sent is the body's, whatever was set
        } else if (strcasecmp(name.c_str(), "Expect") == 0) {
            // A value set by the caller is dropped, so that it cannot contradict the empty Expect
            // appended at the end.
            continue;
        } else if (value.empty()) {
            // A name followed by a colon and nothing else would instead tell libcurl to leave the
            // header out.
            line = name + ";";  // libcurl's spelling of a header sent with an empty value
        } else {
            line = name + ": " + value;
        }
        list = libcurl().slistAppend(list, line.c_str());
    }
    return libcurl().slistAppend(list, "Expect:");  // no "100-continue" round trip before bodies
}

TransferOutcome failure(const URLRequest& request, long code, const std::string& detail) {
    return TransferOutcome{std::nullopt, nullptr, makeURLError(code, request.URL(), detail)};
}

// Works on a copy, so the request that was redirected stays as it was. A null result comes with
// the reason in `*refusal`. The method is rewritten before the origin is checked, because a body
// dropped by the rewrite no longer stands in the way of leaving the origin.
std::shared_ptr<URLRequest> redirectedRequest(const URLRequest& request, long status, const std::string& target,
                                              std::string* refusal) {
    auto from = URLComponents::fromString(request.URL());
    auto to = URLComponents::fromString(target);
    if (from && from->scheme == "https" && (!to || to->scheme != "https")) {
        *refusal = "a redirect from https to " + (to ? to->scheme : std::string("an unreadable URL")) + " is refused";
        return nullptr;
    }
    auto next = request.copy();
    next->setURL(target);
    const std::string& method = request.HTTPMethod();
    // A PUT answered with 303 becomes a GET, but with 302 it stays a PUT and keeps its body.
    // Statuses 307 and 308 match neither case, so method and body go on unchanged.
    const bool toGet = (status == 303 && method != "GET" && method != "HEAD") ||
                       ((status == 301 || status == 302) && method == "POST");
    if (toGet) {
        next->setHTTPMethod("GET");
        next->setHTTPBody(std::nullopt);
        // The flag and the two headers describe the body just removed, and would be wrong for a
        // GET without one.
        next->setBodyCarriesCredential(false);
        next->setValue(std::nullopt, "Content-Length");
        next->setValue(std::nullopt, "Content-Type");
    }
    // Scheme, host and port must all agree, so moving from http to https on one host already
    // counts as another origin. A URL that cannot be parsed never counts as the same.
    const bool sameOrigin = from && to && from->scheme == to->scheme &&
                            strcasecmp(from->host.c_str(), to->host.c_str()) == 0 && from->port == to->port;
    if (sameOrigin) return next;
    if (request.keepsToOrigin()) {
        *refusal = "the request keeps to its origin, and the redirect leads elsewhere";
        return nullptr;
    }
    if (next->HTTPBody() && next->bodyCarriesCredential()) {
        *refusal = "a redirect to another origin would carry the request's credentials there";
        return nullptr;
    }
    // The names are gathered first and removed afterwards, so the fields do not change while the
    // loop walks over them.
    std::vector<std::string> credentials;
    for (const auto& [field, value] : next->allHTTPHeaderFields())
        if (next->isCredentialHeaderField(field)) credentials.push_back(field);
    for (const auto& field : credentials) next->setValue(std::nullopt, field);
    return next;
}

// How long a host's resolved addresses are used again.
constexpr long NameLifetimeSeconds = 60;

// libcurl goes through every host name it keeps at the end of each exchange that gives the names
// a lifetime, to drop the old ones: with hundreds of hosts at work, a refresh spent more time there
// than in all the rest of libcurl. One exchange a lifetime does it for all (names then last at most
// two lifetimes); the others use what is kept.
bool takesItsTurnToPruneNames() {
    static std::atomic<int64_t> nextTurn{0};
    // The steady clock keeps the turns evenly spaced even when the system's time is set back or
    // forward.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    int64_t turn = nextTurn.load();
    // If a turn is taken at second 1000, the next is due at 1060 and calls in between return
    // false. When several threads find a turn due together, the exchange succeeds for one of them
    // and the others return false.
    return now >= turn && nextTurn.compare_exchange_strong(turn, now + NameLifetimeSeconds);
}

// The job must already have its easy handle and its current request. All options are set anew for
// the hop, so nothing here may rely on what an earlier hop configured.
void configureHop(TransferJob& job, std::shared_ptr<TransferShare> share) {
    const detail::CurlLibrary& curl = libcurl();
    CURL* easy = job.easy;
    Transfer& transfer = job.transfer;
    const URLRequest& request = *job.current;
    transfer.request = job.current.get();
    transfer.easy = easy;
    // The reset clears the options but keeps the handle's connections and its link to the former
    // share. That share must therefore stay alive until the CURLOPT_SHARE call below replaces it.
    curl.easyReset(easy);
    // libcurl writes here only on an error, so a message left from the previous hop could
    // otherwise be taken for this one's.
    job.errorText[0] = 0;
    curl.easySetopt(easy, CURLOPT_SHARE, share->handle);
    job.share = std::move(share);  // after the handle let go of the one before
    curl.easySetopt(easy, CURLOPT_PRIVATE, &job);
    // The wish holds for one hop: clearing it lets later hops of the job use kept connections
    // again.
    if (job.wantsFreshConnection) {
        curl.easySetopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        job.wantsFreshConnection = false;
    }

    curl.easySetopt(easy, CURLOPT_URL, request.URL().c_str());
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easySetopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Every encoding libcurl can decode is announced, and an answer in one is decoded, asked or not.
    curl.easySetopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(easy, CURLOPT_ERRORBUFFER, job.errorText);
    // Both checks happen during the handshake, before onConnected runs, so a delegate is asked
    // only about chains that passed them and can narrow the verdict but not widen it.
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl reads no certificate files of its own: the store built once takes their place.
    curl.easySetopt(easy, CURLOPT_CAINFO, nullptr);
    curl.easySetopt(easy, CURLOPT_CAPATH, nullptr);
    curl.easySetopt(easy, CURLOPT_SSL_CTX_FUNCTION, onSSLContext);
    // libcurl's own cache of a store would keep the first one it saw.
    curl.easySetopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl.easySetopt(easy, CURLOPT_DNS_CACHE_TIMEOUT, takesItsTurnToPruneNames() ? NameLifetimeSeconds : -1L);

    const std::string& method = request.HTTPMethod();
    const auto& body = request.HTTPBody();
    if (method == "GET") {
        curl.easySetopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        // Naming HEAD as a custom method would leave libcurl waiting for a body that never comes.
        curl.easySetopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        if (method == "POST") {
            curl.easySetopt(easy, CURLOPT_POST, 1L);
        } else {
            curl.easySetopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        // A POST without a body still sets an empty one, as libcurl would otherwise turn to its
        // read callback for data. The explicit size lets a body contain zero bytes. libcurl keeps
        // the pointer without copying, so the current request must stay alive and unchanged until
        // the hop ends.
        if (body || method == "POST") {
            curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
            curl.easySetopt(easy, CURLOPT_POSTFIELDS, body ? body->data() : "");
        }
    }
    job.bodySize = body ? static_cast<curl_off_t>(body->size()) : 0;
    // The previous hop's list can go now, because the reset above removed the handle's pointer to
    // it.
    if (job.headers) curl.slistFreeAll(job.headers);
    job.headers = headerList(request);
    curl.easySetopt(easy, CURLOPT_HTTPHEADER, job.headers);

    curl.easySetopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl.easySetopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl.easySetopt(easy, CURLOPT_WRITEDATA, &transfer);
    // libcurl leaves the progress callback uncalled unless this is switched off.
    curl.easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl.easySetopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl.easySetopt(easy, CURLOPT_XFERINFODATA, &transfer);
    // The pointer leads into the share and stays valid through job.share; the `share` parameter
    // was moved from above and is empty by now.
    transfer.seenChains = &job.share->chains;
    curl.easySetopt(easy, CURLOPT_PREREQFUNCTION, onConnected);
    curl.easySetopt(easy, CURLOPT_PREREQDATA, &transfer);
    // Every connection attempt is noted (a failed one may have been to a proxy).
    transfer.loopbackOnly = URLSession::isRestrictedToLoopback();
    curl.easySetopt(easy, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl.easySetopt(easy, CURLOPT_OPENSOCKETDATA, &transfer);
    if (transfer.loopbackOnly) {
        curl.easySetopt(easy, CURLOPT_RESOLVER_START_FUNCTION, onResolverStart);
        curl.easySetopt(easy, CURLOPT_RESOLVER_START_DATA, &transfer);
    }
}

}  // namespace transfer

namespace detail {

using transfer::exchangeRegistry;

// The states are copied while the registry is locked, so the caller gets a snapshot that later
// changes do not touch, and no pointers into running exchanges.
std::vector<URLExchangeState> runningURLExchanges() {
    auto& registry = exchangeRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<URLExchangeState> states;
    for (const auto* state : registry.running) states.push_back(*state);
    return states;
}

}  // namespace detail

}  // namespace base
