#include "Platform/Foundation/URLConnection.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Digest.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/OperationQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/URLError.h"
#include "Platform/Foundation/URLSession.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <set>
#include <strings.h>

namespace base {

// ---------------------------------------------------------------------------------------------
// Process-wide settings

namespace {

struct SessionSettings {
    std::mutex mutex;
    std::optional<std::string> extraAnchors;
    std::atomic<bool> loopbackOnly{false};
    unsigned long anchorsGeneration = 0;
};

SessionSettings& sessionSettings() {
    static auto* settings = new SessionSettings;  // read by detached threads until the process ends
    return *settings;
}

}  // namespace

void URLSession::setExtraTrustAnchorsFile(std::optional<std::string> path) {
    std::lock_guard lock(sessionSettings().mutex);
    sessionSettings().extraAnchors = std::move(path);
    ++sessionSettings().anchorsGeneration;  // the file may have been rewritten under the same name
}

std::optional<std::string> URLSession::extraTrustAnchorsFile() {
    {
        std::lock_guard lock(sessionSettings().mutex);
        if (sessionSettings().extraAnchors) return sessionSettings().extraAnchors;
    }
    auto fromEnvironment = environmentVariable(ExtraTrustAnchorsEnvironmentVariable);
    if (fromEnvironment && !fromEnvironment->empty()) return fromEnvironment;
    return std::nullopt;
}

void URLSession::restrictToLoopbackForTesting() { sessionSettings().loopbackOnly.store(true); }

bool URLSession::isRestrictedToLoopback() { return sessionSettings().loopbackOnly.load(); }

// ---------------------------------------------------------------------------------------------
// Errors

namespace {

std::string sentenceForCode(long code) {
    switch (code) {
        case URLErrorCancelled: return "cancelled";
        case URLErrorBadURL: return "bad URL";
        case URLErrorTimedOut: return "The request timed out.";
        case URLErrorUnsupportedURL: return "unsupported URL";
        case URLErrorCannotFindHost: return "A server with the specified hostname could not be found.";
        case URLErrorCannotConnectToHost: return "Could not connect to the server.";
        case URLErrorNetworkConnectionLost: return "The network connection was lost.";
        case URLErrorHTTPTooManyRedirects: return "too many HTTP redirects";
        case URLErrorNotConnectedToInternet: return "The Internet connection appears to be offline.";
        case URLErrorBadServerResponse: return "bad server response";
        case URLErrorCannotDecodeContentData: return "cannot decode raw data";
        case URLErrorSecureConnectionFailed:
            return "An SSL error has occurred and a secure connection to the server cannot be made.";
        case URLErrorServerCertificateUntrusted: return "The certificate for this server is invalid.";
        default: return "unknown error";
    }
}

}  // namespace

ErrorPtr makeURLError(long code, const std::string& url, const std::string& debugDescription) {
    Value info = Value::object();
    info[LocalizedDescriptionKey] = sentenceForCode(code);
    info[URLErrorFailingURLStringKey] = URLWithoutCredentials(url);
    if (!debugDescription.empty()) info[DebugDescriptionErrorKey] = debugDescription;
    return Error::make(URLErrorDomain, code, std::move(info));
}

namespace detail {

long urlErrorCodeForTransferFailure(int curlCode, long osErrno) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_UNSUPPORTED_PROTOCOL: return URLErrorUnsupportedURL;
        case CURLE_URL_MALFORMAT: return URLErrorBadURL;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST: return URLErrorCannotFindHost;
        case CURLE_COULDNT_CONNECT:
            // No route at all is the platform's "offline"; a host that refuses is just unreachable.
            return (osErrno == ENETUNREACH || osErrno == ENETDOWN) ? URLErrorNotConnectedToInternet
                                                                   : URLErrorCannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT: return URLErrorTimedOut;
        case CURLE_TOO_MANY_REDIRECTS: return URLErrorHTTPTooManyRedirects;
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE: return URLErrorNetworkConnectionLost;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
        case CURLE_HTTP3: return URLErrorBadServerResponse;
        case CURLE_BAD_CONTENT_ENCODING: return URLErrorCannotDecodeContentData;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return URLErrorServerCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE: return URLErrorSecureConnectionFailed;
        case CURLE_ABORTED_BY_CALLBACK: return URLErrorCancelled;
        default: return URLErrorUnknown;
    }
}

}  // namespace detail

bool isLoopbackHost(const std::string& rawHost) {
    std::string host = rawHost;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (auto zone = host.find('%'); zone != std::string::npos) host.resize(zone);
    if (strcasecmp(host.c_str(), "localhost") == 0) return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&v6)) return v6.s6_addr[12] == 127;
    }
    return false;
}

std::optional<URLComponents> URLComponents::fromString(const std::string& url) {
    CURLU* handle = curl_url();
    if (!handle) return std::nullopt;
    std::optional<URLComponents> parts;
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        char* path = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host) {
            parts = URLComponents{lowercase(scheme), host, 0, {}};
            if (curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK && port)
                parts->port = std::strtol(port, nullptr, 10);
            if (curl_url_get(handle, CURLUPART_PATH, &path, 0) == CURLUE_OK && path) parts->path = path;
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
        curl_free(path);
    }
    curl_url_cleanup(handle);
    return parts;
}

// ---------------------------------------------------------------------------------------------
// Server trust

namespace {

std::optional<std::string> derFromPEM(const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return std::nullopt;
    X509* certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!certificate) return std::nullopt;
    unsigned char* der = nullptr;
    int length = i2d_X509(certificate, &der);
    X509_free(certificate);
    if (length <= 0) return std::nullopt;
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

}  // namespace

ServerTrust::ServerTrust(std::string host, long port, std::vector<std::string> certificates)
    : host_(std::move(host)), port_(port), certificates_(std::move(certificates)) {}

std::string ServerTrust::leafCertificateSHA256() const {
    return certificates_.empty() ? std::string() : sha256Hex(std::string_view(certificates_.front()));
}

std::string ServerTrust::publicKeySHA256() const {
    if (certificates_.empty()) return {};
    const auto* bytes = reinterpret_cast<const unsigned char*>(certificates_.front().data());
    X509* certificate = d2i_X509(nullptr, &bytes, static_cast<long>(certificates_.front().size()));
    if (!certificate) return {};
    unsigned char* spki = nullptr;
    int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &spki);
    X509_free(certificate);
    if (length <= 0) return {};
    std::string digest = sha256Hex(std::string_view(reinterpret_cast<char*>(spki), static_cast<size_t>(length)));
    OPENSSL_free(spki);
    return digest;
}

// The shared state of one challenge: answered once, waited for by the exchange's thread.
struct URLAuthenticationChallenge::Answer {
    std::mutex mutex;
    std::condition_variable condition;
    bool answered = false;
    bool proceed = false;

    void give(bool goOn) {
        std::lock_guard lock(mutex);
        if (answered) return;
        answered = true;
        proceed = goOn;
        condition.notify_all();
    }
};

URLAuthenticationChallenge::URLAuthenticationChallenge(ServerTrust trust, std::shared_ptr<Answer> answer)
    : trust_(std::move(trust)), answer_(std::move(answer)) {}

URLAuthenticationChallenge::~URLAuthenticationChallenge() { answer_->give(false); }

void URLAuthenticationChallenge::performDefaultHandling() { answer_->give(true); }

void URLAuthenticationChallenge::cancelAuthenticationChallenge() { answer_->give(false); }

void URLConnectionDelegate::didReceiveResponse(URLConnection&, const HTTPURLResponsePtr&) {}
void URLConnectionDelegate::didReceiveData(URLConnection&, const std::string&) {}
void URLConnectionDelegate::didFinishLoading(URLConnection&) {}
void URLConnectionDelegate::didFailWithError(URLConnection&, const ErrorPtr&) {}
void URLConnectionDelegate::willSendRequestForAuthenticationChallenge(
    URLConnection&, const std::shared_ptr<URLAuthenticationChallenge>& challenge) {
    challenge->performDefaultHandling();
}

// ---------------------------------------------------------------------------------------------
// One exchange

namespace {

// The hops under way, as tests may see them.
struct ExchangeRegistry {
    std::mutex mutex;
    std::vector<const detail::URLExchangeState*> running;
};

ExchangeRegistry& exchangeRegistry() {
    static auto* registry = new ExchangeRegistry;
    return *registry;
}

}  // namespace

namespace detail {

std::vector<URLExchangeState> runningURLExchanges() {
    auto& registry = exchangeRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<URLExchangeState> states;
    for (const auto* state : registry.running) states.push_back(*state);
    return states;
}

// What another thread uses to end an exchange early.
struct URLTransferControl {
    std::mutex mutex;
    CURLM* multi = nullptr;
    std::atomic<bool> cancelled{false};
    std::function<bool()> shouldCancel;
    std::shared_ptr<URLAuthenticationChallenge::Answer> pendingChallenge;

    bool isCancelled() const { return cancelled.load() || (shouldCancel && shouldCancel()); }
    void cancel() {
        cancelled.store(true);
        std::lock_guard lock(mutex);
        if (multi) curl_multi_wakeup(multi);
        if (pendingChallenge) pendingChallenge->give(false);
    }
};

}  // namespace detail

namespace {

struct TransferEvents {
    // Null: the system's verdict alone.
    std::function<bool(const ServerTrust&)> evaluateTrust;
    std::function<void(const HTTPURLResponsePtr&)> didReceiveResponse;
    // Null: the body is collected and returned.
    std::function<void(std::string_view)> didReceiveData;
};

struct TransferOutcome {
    std::optional<std::string> data;
    HTTPURLResponsePtr response;
    ErrorPtr error;
};

enum class AbortReason { None, Cancelled, TimedOut, TrustRefused, NotLoopback };

bool isRedirectStatus(long status) {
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
    curl_off_t reportedUpload = -1;  // as the progress callback last told it
    bool answerStarted = false;      // of the hop under way
    AbortReason abort = AbortReason::None;
    std::string abortDetail;
    std::set<std::string> trustedEndpoints;
    std::optional<bool> hopIsRedirect;
    long redirectStatus = 0;
    std::optional<std::string> redirectTarget;

    Transfer(const URLRequest& r, TransferEvents& e) : request(&r), events(e) {}

    // Whether the answer being read sends the client elsewhere (its body is not the answer's).
    bool answerIsRedirect() {
        if (!hopIsRedirect) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            bool hasLocation = false;
            for (const auto& header : headers) hasLocation = hasLocation || strcasecmp(header.first.c_str(), "Location") == 0;
            hopIsRedirect = isRedirectStatus(status) && hasLocation;
        }
        return *hopIsRedirect;
    }

    void startNextHop() {
        headers.clear();
        reportedUpload = -1;
        answerStarted = false;
        hopIsRedirect.reset();
        redirectStatus = 0;
        redirectTarget.reset();
    }

    void touch() { lastActivity = Clock::now(); }

    std::string effectiveURL() const {
        char* url = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
        return url ? std::string(url) : request->URL();
    }

    void deliverResponseOnce() {
        if (responseDelivered) return;
        responseDelivered = true;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response = HTTPURLResponse::make(effectiveURL(), status, headers);
        if (events.didReceiveResponse) events.didReceiveResponse(response);
    }
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.touch();
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200) transfer.answerStarted = true;  // an interim "100 Continue" is no answer yet
    std::string line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (hasPrefix(line, "HTTP/")) {
        transfer.headers.clear();  // a new response (after a redirect or an interim answer)
    } else if (auto colon = line.find(':'); colon != std::string::npos && colon > 0) {
        transfer.headers.emplace_back(trimWhitespaceAndNewlines(line.substr(0, colon)),
                                      trimWhitespaceAndNewlines(line.substr(colon + 1)));
    }
    return length;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t length = size * count;
    transfer.touch();
    if (transfer.answerIsRedirect()) return length;
    transfer.deliverResponseOnce();
    if (transfer.events.didReceiveData) {
        transfer.events.didReceiveData(std::string_view(data, length));
    } else {
        transfer.body.append(data, length);
    }
    return length;
}

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.reportedUpload = uploaded;
    if (downloaded + uploaded != transfer.lastProgress) {
        transfer.lastProgress = downloaded + uploaded;
        transfer.touch();
    }
    return 0;
}

// Called once a connection is up (TLS done) and before the request goes out on it.
int onConnected(void* user, char*, char*, int, int) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (!transfer.events.evaluateTrust) return CURL_PREREQFUNC_OK;
    auto parts = URLComponents::fromString(transfer.effectiveURL());
    if (!parts || parts->scheme != "https") return CURL_PREREQFUNC_OK;
    const std::string endpoint = parts->host + ":" + std::to_string(parts->port);
    if (transfer.trustedEndpoints.count(endpoint)) return CURL_PREREQFUNC_OK;  // a kept connection

    std::vector<std::string> chain;
    curl_certinfo* info = nullptr;
    if (curl_easy_getinfo(transfer.easy, CURLINFO_CERTINFO, &info) == CURLE_OK && info) {
        for (int i = 0; i < info->num_of_certs; ++i) {
            for (curl_slist* item = info->certinfo[i]; item; item = item->next) {
                if (std::strncmp(item->data, "Cert:", 5) != 0) continue;
                if (auto der = derFromPEM(item->data + 5)) chain.push_back(std::move(*der));
            }
        }
    }
    // No chain to show means nothing to judge: refuse rather than wave it through.
    if (chain.empty() || !transfer.events.evaluateTrust(ServerTrust(parts->host, parts->port, std::move(chain)))) {
        transfer.abort = AbortReason::TrustRefused;
        transfer.abortDetail = "the delegate refused the server's certificate";
        return CURL_PREREQFUNC_ABORT;
    }
    transfer.trustedEndpoints.insert(endpoint);
    return CURL_PREREQFUNC_OK;
}

curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto& transfer = *static_cast<Transfer*>(user);
    bool loopback = false;
    if (address->family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address->addr);
        loopback = (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    } else if (address->family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
        loopback = IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr) ||
                   (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr) && v6->sin6_addr.s6_addr[12] == 127);
    }
    if (!loopback) {
        transfer.abort = AbortReason::NotLoopback;
        transfer.abortDetail = "connections are restricted to loopback";
        return CURL_SOCKET_BAD;
    }
    return socket(address->family, address->socktype, address->protocol);
}

// Before any name is resolved (redirect targets included): only loopback hosts while restricted.
int onResolverStart(void*, void*, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    auto parts = URLComponents::fromString(transfer.effectiveURL());
    if (parts && isLoopbackHost(parts->host)) return 0;
    transfer.abort = AbortReason::NotLoopback;
    transfer.abortDetail = "connections are restricted to loopback";
    return 1;
}

// Each thread keeps its handles so that the requests it sends one after another share connections.
struct ThreadHandles {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    ~ThreadHandles() {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }
};

void initializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CertificatesFree {
    void operator()(std::vector<X509*>* certificates) const {
        for (X509* certificate : *certificates) X509_free(certificate);
        delete certificates;
    }
};
using Certificates = std::shared_ptr<const std::vector<X509*>>;

// The certificates of a PEM file; none when it cannot be read or holds none.
std::optional<std::vector<X509*>> readCertificates(const char* path) {
    BIO* file = BIO_new_file(path, "r");
    if (!file) return std::nullopt;
    std::vector<X509*> certificates;
    while (X509* certificate = PEM_read_bio_X509(file, nullptr, nullptr, nullptr)) certificates.push_back(certificate);
    ERR_clear_error();  // the end of the file reads as an error
    BIO_free(file);
    if (certificates.empty()) return std::nullopt;
    return certificates;
}

std::string defaultLocation(const char* environmentName, const char* builtIn) {
    auto fromEnvironment = environmentVariable(environmentName);
    return fromEnvironment && !fromEnvironment->empty() ? *fromEnvironment : std::string(builtIn);
}

// The anchors of secure connections: the system's bundle file and the extra file's, read once for
// each setting (reading them again for every connection cost more than the handshake). None when
// the extra file cannot be read, which fails the connection.
Certificates anchorCertificates() {
    static std::mutex mutex;
    static Certificates cached;
    static std::optional<std::string> cachedPath;
    static unsigned long cachedGeneration = 0;

    std::optional<std::string> path = URLSession::extraTrustAnchorsFile();
    unsigned long generation;
    {
        std::lock_guard lock(sessionSettings().mutex);
        generation = sessionSettings().anchorsGeneration;
    }
    std::lock_guard lock(mutex);
    if (cached && cachedPath == path && cachedGeneration == generation) return cached;
    std::unique_ptr<std::vector<X509*>, CertificatesFree> certificates(new std::vector<X509*>);
    const std::string systemFile = defaultLocation(X509_get_default_cert_file_env(), X509_get_default_cert_file());
    if (auto system = readCertificates(systemFile.c_str())) *certificates = std::move(*system);
    if (path) {
        auto extra = readCertificates(path->c_str());
        if (!extra) return nullptr;
        certificates->insert(certificates->end(), extra->begin(), extra->end());
    }
    cached = Certificates(certificates.release(), CertificatesFree());
    cachedPath = path;
    cachedGeneration = generation;
    return cached;
}

// Each connection gets a store of its own, filled from the certificates read once, beside the
// system's hashed certificate folder.
CURLcode onSSLContext(CURL*, void* sslContext, void*) {
    Certificates anchors = anchorCertificates();
    if (!anchors) return CURLE_SSL_CACERT_BADFILE;
    X509_STORE* store = X509_STORE_new();
    if (!store) return CURLE_OUT_OF_MEMORY;
    for (X509* certificate : *anchors) X509_STORE_add_cert(store, certificate);
    const std::string folder = defaultLocation(X509_get_default_cert_dir_env(), X509_get_default_cert_dir());
    X509_STORE_load_path(store, folder.c_str());
    ERR_clear_error();
    SSL_CTX_set_cert_store(static_cast<SSL_CTX*>(sslContext), store);
    return CURLE_OK;
}

bool isSafeHeader(const std::string& name, const std::string& value) {
    if (name.empty() || name.find_first_of(":\r\n \t") != std::string::npos) return false;
    return value.find_first_of("\r\n") == std::string::npos;
}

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
            continue;
        } else if (value.empty()) {
            line = name + ";";  // libcurl's spelling of a header sent with an empty value
        } else {
            line = name + ": " + value;
        }
        list = curl_slist_append(list, line.c_str());
    }
    return curl_slist_append(list, "Expect:");  // no "100-continue" round trip before bodies
}

TransferOutcome failure(const URLRequest& request, long code, const std::string& detail) {
    return TransferOutcome{std::nullopt, nullptr, makeURLError(code, request.URL(), detail)};
}

constexpr int MaxRedirects = 16;

// The request a redirect leads to: 303 (and 301/302 after a POST) turn into a GET without body,
// and credentials stay behind when the scheme, host or port changes.
std::shared_ptr<URLRequest> redirectedRequest(const URLRequest& request, long status, const std::string& target) {
    auto next = request.copy();
    next->setURL(target);
    const std::string& method = request.HTTPMethod();
    const bool toGet = (status == 303 && method != "GET" && method != "HEAD") ||
                       ((status == 301 || status == 302) && method == "POST");
    if (toGet) {
        next->setHTTPMethod("GET");
        next->setHTTPBody(std::nullopt);
        next->setValue(std::nullopt, "Content-Length");
        next->setValue(std::nullopt, "Content-Type");
    }
    auto from = URLComponents::fromString(request.URL());
    auto to = URLComponents::fromString(target);
    if (!from || !to || from->scheme != to->scheme || strcasecmp(from->host.c_str(), to->host.c_str()) != 0 ||
        from->port != to->port) {
        next->setValue(std::nullopt, "Authorization");
        next->setValue(std::nullopt, "Cookie");
    }
    return next;
}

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

// Whether the whole request went out and its last bytes were counted as activity, while nothing
// of the answer came yet: from here on only the answer or the clock moves the time-out.
bool awaitsAnswer(CURL* easy, const Transfer& transfer, curl_off_t bodySize) {
    if (transfer.answerStarted || transfer.reportedUpload != bodySize) return false;
    long requestSize = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestSize);
    return requestSize > 0;
}

struct HopResult {
    CURLcode result = CURLE_OK;
    long osErrno = 0;
    std::string errorText;
};

// One request and its answer on the thread's handles; redirects are left to the caller.
HopResult runHop(const URLRequest& request, Transfer& transfer, ThreadHandles& handles,
                 detail::URLTransferControl& control, double timeout) {
    CURL* easy = handles.easy;
    CURLM* multi = handles.multi;
    curl_easy_reset(easy);
    char errorText[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(easy, CURLOPT_URL, request.URL().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl reads no certificate files of its own: the anchors read once take their place.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, onSSLContext);
    // libcurl's own cache of a store would keep the first one a thread saw.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    // A resumed session is not verified again, and libcurl cannot tell that the store changed.
    curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);

    const std::string& method = request.HTTPMethod();
    const auto& body = request.HTTPBody();
    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        if (method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
        } else {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        if (body || method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body ? body->data() : "");
        }
    }
    curl_slist* headers = headerList(request);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    if (transfer.events.evaluateTrust) {
        curl_easy_setopt(easy, CURLOPT_CERTINFO, 1L);
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onConnected);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);
    }
    if (URLSession::isRestrictedToLoopback()) {
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_RESOLVER_START_FUNCTION, onResolverStart);
        curl_easy_setopt(easy, CURLOPT_RESOLVER_START_DATA, &transfer);
    }

    curl_multi_add_handle(multi, easy);
    {
        std::lock_guard lock(control.mutex);
        control.multi = multi;
    }
    HopResult hop;
    WatchedHop watched;
    const curl_off_t bodySize = body ? static_cast<curl_off_t>(body->size()) : 0;
    bool finished = false;
    while (!finished) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                hop.result = message->data.result;
                finished = true;
            }
        }
        if (finished || transfer.abort != AbortReason::None) break;
        if (control.isCancelled()) {
            transfer.abort = AbortReason::Cancelled;
            break;
        }
        if (Clock::generation() != transfer.clockGeneration) {
            transfer.clockGeneration = Clock::generation();  // a clock was installed or removed: restart the count
            transfer.touch();
        }
        const double now = Clock::now();
        if (Clock::hasReached(now, transfer.lastActivity + timeout)) {
            transfer.abort = AbortReason::TimedOut;
            break;
        }
        watched.update(awaitsAnswer(easy, transfer, bodySize), now);
        curl_multi_poll(multi, nullptr, 0, 20, nullptr);
    }
    {
        std::lock_guard lock(control.mutex);
        control.multi = nullptr;
    }
    curl_multi_remove_handle(multi, easy);  // mid-exchange, this also drops the connection
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &hop.osErrno);
    if (hop.result == CURLE_OK && transfer.abort == AbortReason::None) {
        long status = 0;
        char* target = nullptr;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
        if (transfer.answerIsRedirect() && target) {
            transfer.redirectStatus = status;
            transfer.redirectTarget = target;
        } else {
            transfer.deliverResponseOnce();
        }
    }
    hop.errorText = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(hop.result));
    curl_easy_reset(easy);  // nothing may point at this frame once it is gone; kept connections stay
    curl_slist_free_all(headers);
    return hop;
}

TransferOutcome performTransfer(const URLRequest& request, TransferEvents& events, detail::URLTransferControl& control) {
    initializeCurlOnce();
    thread_local ThreadHandles handles;
    if (!handles.easy) handles.easy = curl_easy_init();
    if (!handles.multi) handles.multi = curl_multi_init();
    if (!handles.easy || !handles.multi) return failure(request, URLErrorUnknown, "libcurl could not start");

    const double timeout = request.timeoutInterval() > 0 ? request.timeoutInterval() : URLRequest::DefaultTimeoutInterval;
    std::shared_ptr<URLRequest> current = request.copy();
    Transfer transfer(*current, events);
    transfer.easy = handles.easy;
    transfer.touch();
    transfer.clockGeneration = Clock::generation();

    for (int redirects = 0;; ++redirects) {
        auto parts = URLComponents::fromString(current->URL());
        if (!parts) return failure(*current, URLErrorBadURL, "the URL cannot be read");
        if (parts->scheme != "http" && parts->scheme != "https")
            return failure(*current, URLErrorUnsupportedURL, "only http and https are loaded");
        if (URLSession::isRestrictedToLoopback() && !isLoopbackHost(parts->host))
            return failure(*current, URLErrorCannotFindHost, "connections are restricted to loopback");
        if (control.isCancelled()) return failure(*current, URLErrorCancelled, "cancelled");

        transfer.request = current.get();
        HopResult hop = runHop(*current, transfer, handles, control, timeout);
        switch (transfer.abort) {
            case AbortReason::Cancelled: return failure(*current, URLErrorCancelled, "cancelled");
            case AbortReason::TimedOut:
                return failure(*current, URLErrorTimedOut, "no bytes moved within the time-out");
            case AbortReason::TrustRefused:
                return failure(*current, URLErrorServerCertificateUntrusted, transfer.abortDetail);
            case AbortReason::NotLoopback: return failure(*current, URLErrorCannotConnectToHost, transfer.abortDetail);
            case AbortReason::None: break;
        }
        if (hop.result != CURLE_OK)
            return failure(*current, detail::urlErrorCodeForTransferFailure(hop.result, hop.osErrno), hop.errorText);
        if (!transfer.redirectTarget) break;
        if (redirects == MaxRedirects) return failure(*current, URLErrorHTTPTooManyRedirects, "too many redirects");
        current = redirectedRequest(*current, transfer.redirectStatus, *transfer.redirectTarget);
        transfer.startNextHop();
    }
    TransferOutcome outcome;
    outcome.response = transfer.response;
    outcome.data = std::move(transfer.body);
    return outcome;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The three forms

std::optional<std::string> URLConnection::sendSynchronousRequest(const URLRequest& request, HTTPURLResponsePtr* response,
                                                                 ErrorPtr* error,
                                                                 const std::function<bool()>& shouldCancel) {
    detail::URLTransferControl control;
    control.shouldCancel = shouldCancel;
    TransferEvents events;
    TransferOutcome outcome = performTransfer(request, events, control);
    if (response) *response = outcome.response;
    if (error) *error = outcome.error;
    return std::move(outcome.data);
}

void URLConnection::sendAsynchronousRequest(const URLRequest& request, std::shared_ptr<OperationQueue> queue,
                                            CompletionHandler handler) {
    auto snapshot = request.copy();
    if (!queue) queue = OperationQueue::mainQueue();
    dispatch::transferQueue()->async([snapshot, queue, handler = std::move(handler)] {
        HTTPURLResponsePtr response;
        ErrorPtr error;
        auto data = sendSynchronousRequest(*snapshot, &response, &error);
        if (!handler) return;
        queue->addOperation([handler, response, data = std::move(data), error] { handler(response, data, error); });
    });
}

URLConnection::URLConnection(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate)
    : request_(request.copy()), delegate_(std::move(delegate)), control_(std::make_shared<detail::URLTransferControl>()) {}

URLConnection::~URLConnection() = default;

std::shared_ptr<URLConnection> URLConnection::make(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate,
                                                   bool startImmediately) {
    auto connection = std::make_shared<URLConnection>(request, std::move(delegate));
    if (startImmediately) connection->start();
    return connection;
}

void URLConnection::setDelegateQueue(std::shared_ptr<OperationQueue> queue) {
    std::lock_guard lock(mutex_);
    if (!started_.load()) queue_ = std::move(queue);
}

void URLConnection::start() {
    if (started_.exchange(true) || control_->cancelled.load()) return;
    {
        std::lock_guard lock(mutex_);
        if (!queue_) runLoop_ = RunLoop::current().shared();
    }
    auto self = sharedAs<URLConnection>();
    dispatch::transferQueue()->async([self] { self->run(); });
}

void URLConnection::cancel() {
    control_->cancel();
    std::lock_guard lock(mutex_);
    delegate_.reset();
}

void URLConnection::deliver(std::function<void(URLConnectionDelegate&, URLConnection&)> message, bool last) {
    auto self = sharedAs<URLConnection>();
    auto block = [self, message = std::move(message), last] {
        std::shared_ptr<URLConnectionDelegate> delegate;
        {
            std::lock_guard lock(self->mutex_);
            if (self->control_->cancelled.load()) return;
            delegate = self->delegate_;
            if (last) self->delegate_.reset();
        }
        if (delegate) message(*delegate, *self);
    };
    std::shared_ptr<OperationQueue> queue;
    std::shared_ptr<RunLoop> loop;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(block));
        if (draining_) return;  // the running drain takes it
        draining_ = true;
        queue = queue_;
        loop = runLoop_;
    }
    auto drain = [self] { self->drainMessages(); };
    if (queue) {
        queue->addOperation(std::move(drain));
    } else if (loop) {
        loop->perform(std::move(drain));
    }
}

void URLConnection::drainMessages() {
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) {
                draining_ = false;
                return;
            }
            next = std::move(pending_.front());
            pending_.pop_front();
        }
        next();
    }
}

void URLConnection::run() {
    TransferEvents events;
    events.didReceiveResponse = [this](const HTTPURLResponsePtr& response) {
        deliver([response](URLConnectionDelegate& d, URLConnection& c) { d.didReceiveResponse(c, response); }, false);
    };
    events.didReceiveData = [this](std::string_view data) {
        deliver([data = std::string(data)](URLConnectionDelegate& d, URLConnection& c) { d.didReceiveData(c, data); },
                false);
    };
    bool hasDelegate = false;
    {
        std::lock_guard lock(mutex_);
        hasDelegate = delegate_ != nullptr;
    }
    if (hasDelegate) events.evaluateTrust = [this](const ServerTrust& trust) {
        auto answer = std::make_shared<URLAuthenticationChallenge::Answer>();
        {
            std::lock_guard lock(control_->mutex);
            control_->pendingChallenge = answer;
        }
        if (control_->cancelled.load()) answer->give(false);
        // A challenge that is dropped unanswered (the connection cancelled first) refuses.
        auto challenge = std::make_shared<URLAuthenticationChallenge>(trust, answer);
        deliver([challenge](URLConnectionDelegate& d, URLConnection& c) {
            d.willSendRequestForAuthenticationChallenge(c, challenge);
        }, false);
        challenge.reset();
        bool proceed = false;
        {
            // Bounded only by the answer or cancellation: the delegate may take its time.
            std::unique_lock lock(answer->mutex);
            answer->condition.wait(lock, [&] { return answer->answered; });
            proceed = answer->proceed;
        }
        std::lock_guard lock(control_->mutex);
        control_->pendingChallenge.reset();
        return proceed && !control_->cancelled.load();
    };
    TransferOutcome outcome = performTransfer(*request_, events, *control_);
    if (outcome.error) {
        deliver([error = outcome.error](URLConnectionDelegate& d, URLConnection& c) { d.didFailWithError(c, error); }, true);
    } else {
        deliver([](URLConnectionDelegate& d, URLConnection& c) { d.didFinishLoading(c); }, true);
    }
}

}  // namespace base
