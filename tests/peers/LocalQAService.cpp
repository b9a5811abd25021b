/*
 * Answers requests by path and falls back in three steps: a queued reply for the endpoint is used
 * up first, then an installed handler, then the built-in protocol answer. The server calls back
 * into answer(), while tests change the queues, handlers, descriptor, users and photos from
 * outside, so that state is shared under one mutex. Packet answers hand out upload URLs built from
 * the server's base URL and the path prefix, and the same path classifier recognises them when the
 * client posts to them.
 */
#include "tests/peers/LocalQAService.h"

#include "Platform/Foundation/Text.h"

namespace peers {

namespace {

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the tail. For "/api/device/login" (17 characters) and "/device/login" (13) the comparison
// starts at position 4.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

LocalQAService::LocalQAService() : LocalQAService(Options{}) {}

// The server starts with a null handler because the mutex and maps that answer() uses are declared
// after it and do not exist yet. The server must exist before the body runs, though, since
// photoURL() asks it for its base URL. The handler is installed last, once the descriptor and
// users are filled.
LocalQAService::LocalQAService(Options options)
    : options_(std::move(options)),
      server_(nullptr,
              LoopbackServer::Options{options_.scheme, nullptr, options_.keepAlive, 1, "127.0.0.1", options_.port}) {
    descriptor_ = {
        {"status", "OK"},
        {"bootstrap", {{"configuration", {{"logging_level", "VERBOSE"}, {"condition_filter", base::Value::object()}}}}},
        {"rv_test_cycles", base::Value::array()},
        {"endpoints", {{"regenerate-passcode-url", ResetPath}}},
    };
    users_ = base::Value::array();
    users_.push_back({{"name", "Ada Tester"}, {"email", "ada@example.com"}, {"avatar", photoURL("ada.png")}});
    users_.push_back({{"name", "Bo Tester"}, {"email", "bo@example.com"}, {"avatar", photoURL("bo.png")}});
    server_.setHandler([this](const RecordedRequest& request) { return answer(request); });
}

// The prefix is appended as given, so it needs its own leading "/" and no trailing one: "/api"
// leads to paths such as "/api/device/login".
std::string LocalQAService::serverURL() const { return server_.baseURL() + options_.pathPrefix; }

void LocalQAService::enqueue(Endpoint endpoint, Reply reply) {
    std::lock_guard lock(mutex_);
    scripted_[endpoint].push_back(std::move(reply));
}

// An empty function erases the entry. Replies already queued for the endpoint still go out before
// the handler is asked.
void LocalQAService::setHandler(Endpoint endpoint, std::function<Reply(const RecordedRequest&)> handler) {
    std::lock_guard lock(mutex_);
    if (handler) {
        handlers_[endpoint] = std::move(handler);
    } else {
        handlers_.erase(endpoint);
    }
}

Reply LocalQAService::errorAnswer(const std::string& errorName) { return Reply::json({{"status", errorName}}); }

Reply LocalQAService::serverErrorPage() {
    return Reply::text("<html><head><title>500 Internal Server Error</title></head><body>Oops</body></html>",
                       "text/html", 500);
}

// The text ends inside the string value of "session_key", after a complete "status" of "OK", so a
// parser fails only once it has passed a plausible start.
Reply LocalQAService::malformedJSON() {
    return Reply::text(R"({"status": "OK", "session_key": "k)", "application/json");
}

Reply LocalQAService::wrongJSONTypes() {
    return Reply::json({{"status", 7},
                        {"session_key", 42},
                        {"bootstrap", "none"},
                        {"rv_test_cycles", {{"name", "not a list"}}},
                        {"message", base::Value::array()},
                        {"endpoints", base::Value::array({1, 2})},
                        {"users", {{"name", "not a list"}}},
                        {"upload_urls", "nowhere"}});
}

// The body claims success on purpose: a client that reads only "status" and ignores the HTTP code
// would take this for a good answer.
Reply LocalQAService::notFound() { return Reply::json({{"status", "OK"}}, 404); }

// The value is sent unparsed, so a test can also give a malformed one.
Reply LocalQAService::unavailable(std::optional<std::string> retryAfter) {
    Reply reply = Reply::text("<html><head><title>503 Service Unavailable</title></head></html>", "text/html", 503);
    if (retryAfter) reply.headers.emplace_back("Retry-After", *retryAfter);
    return reply;
}

base::Value LocalQAService::descriptor() const {
    std::lock_guard lock(mutex_);
    return descriptor_;
}

void LocalQAService::setDescriptor(base::Value descriptor) {
    std::lock_guard lock(mutex_);
    descriptor_ = std::move(descriptor);
}

void LocalQAService::setUsers(base::Value users) {
    std::lock_guard lock(mutex_);
    users_ = std::move(users);
}

base::Value LocalQAService::users() const {
    std::lock_guard lock(mutex_);
    return users_;
}

std::string LocalQAService::sessionKeyNumber(int n) { return "local-session-" + std::to_string(n); }

// A name with no entry here is answered with 404. The name must hold no "/", because the lookup
// uses only what follows the last one in the request path.
void LocalQAService::setPhoto(const std::string& name, std::string bytes) {
    std::lock_guard lock(mutex_);
    photos_[name] = std::move(bytes);
}

std::string LocalQAService::photoURL(const std::string& name) const {
    return server_.baseURL() + options_.pathPrefix + "/avatars/" + name;
}

// The index counts from 0, and the issue id goes into the path without escaping.
std::string LocalQAService::uploadURL(const std::string& issueId, size_t index) const {
    return server_.baseURL() + options_.pathPrefix + "/upload/" + issueId + "/" + std::to_string(index);
}

std::string LocalQAService::overlayURL(const std::string& issueId, size_t index) const {
    return server_.baseURL() + options_.pathPrefix + "/overlay/" + issueId + "/" + std::to_string(index);
}

// The whole header value is compared, so "text/json" with a charset after it does not count.
bool LocalQAService::isOlderEditionRequest(const RecordedRequest& request) {
    return request.header("Content-type") == "text/json";
}

// Sorts by path alone and keeps the order of arrival. Requests with a wrong method, or answered by
// a script or handler, are included.
std::vector<RecordedRequest> LocalQAService::requests(Endpoint endpoint) const {
    std::vector<RecordedRequest> matching;
    for (auto& request : server_.requests()) {
        if (endpointOf(request) == endpoint) matching.push_back(std::move(request));
    }
    return matching;
}

// Device paths are matched by their ending, so any path prefix may stand before them. The other
// three are matched anywhere in the path and in this order, so a prefix that brings "/upload/"
// into the path would turn photo requests into uploads.
LocalQAService::Endpoint LocalQAService::endpointOf(const RecordedRequest& request) {
    const std::string& path = request.path;
    if (endsWith(path, "/device/login")) return Endpoint::Login;
    if (endsWith(path, "/device/identify")) return Endpoint::Identify;
    if (endsWith(path, "/device/messages")) return Endpoint::Messages;
    if (endsWith(path, ResetPath) || endsWith(path, std::string(ResetPath) + "/")) return Endpoint::Reset;
    if (base::contains(path, "/upload/")) return Endpoint::Upload;
    if (base::contains(path, "/overlay/")) return Endpoint::Overlay;
    if (base::contains(path, "/avatars/")) return Endpoint::Photo;
    return Endpoint::Other;
}

Reply LocalQAService::answer(const RecordedRequest& request) {
    const Endpoint endpoint = endpointOf(request);
    // The handler is copied out and called after the lock is released. It may therefore call
    // members such as enqueue() or setDescriptor(), which take the same non-recursive mutex, and
    // it stays valid if setHandler() replaces it meanwhile.
    std::function<Reply(const RecordedRequest&)> handler;
    {
        std::lock_guard lock(mutex_);
        auto& queue = scripted_[endpoint];
        if (!queue.empty()) {
            Reply reply = std::move(queue.front());
            queue.pop_front();
            return reply;
        }
        if (auto found = handlers_.find(endpoint); found != handlers_.end()) handler = found->second;
    }
    return handler ? handler(request) : protocolAnswer(endpoint, request);
}

// Holds the mutex throughout, so nothing called from here may lock it again: read descriptor_ and
// users_ directly, not through their getters. The URL builders are fine, as they use only the
// server and the options.
Reply LocalQAService::protocolAnswer(Endpoint endpoint, const RecordedRequest& request) {
    std::lock_guard lock(mutex_);
    const bool isPost = request.method == "POST";
    switch (endpoint) {
        case Endpoint::Login:
        case Endpoint::Identify: {
            if (!isPost) return Reply::json({{"status", "BAD_ADDRESS"}}, 405);
            // A copy, so the session key never enters the stored descriptor. Login and identify
            // share one counter: a login followed by an identify gets "local-session-1" and
            // "local-session-2". Refused methods and scripted answers do not advance it.
            base::Value body = descriptor_;
            body["session_key"] = sessionKeyNumber(++sessionsGiven_);
            if (endpoint == Endpoint::Identify) body["users"] = users_;
            return Reply::json(body);
        }
        case Endpoint::Messages: {
            if (!isPost) return Reply::json({{"status", "BAD_ADDRESS"}}, 405);
            base::Value body = {{"status", "OK"}};
            // Every issue of the packet that has attachments gets one upload URL per attachment.
            base::Value uploads = base::Value::object();
            base::Value overlays = base::Value::object();
            // A body that does not parse, or is no object, still gets status "OK", just without
            // URLs.
            if (auto packet = request.json(); packet && packet->is_object()) {
                if (const auto* messages = base::arrayFor(*packet, "messages")) {
                    for (const auto& record : *messages) {
                        const auto* data = record.is_object() ? base::dictionaryFor(record, "data") : nullptr;
                        auto issueId = data ? base::stringFor(*data, "issue_id") : std::nullopt;
                        auto count = data ? base::integerFor(*data, "num_attachments") : std::nullopt;
                        // Records without an issue id or with no attachments are skipped. An issue
                        // "i7" with "num_attachments" 2 gets URLs ending in "/upload/i7/0" and
                        // "/upload/i7/1".
                        if (!issueId || !count || *count <= 0) continue;
                        base::Value urls = base::Value::array();
                        base::Value overlayURLs = base::Value::array();
                        for (long long i = 0; i < *count; ++i) {
                            urls.push_back(uploadURL(*issueId, static_cast<size_t>(i)));
                            overlayURLs.push_back(overlayURL(*issueId, static_cast<size_t>(i)));
                        }
                        // If two records of a packet name the same issue, the later one's list
                        // replaces the earlier one's.
                        uploads[*issueId] = std::move(urls);
                        overlays[*issueId] = std::move(overlayURLs);
                    }
                }
            }
            // The key is left out altogether when no issue has attachments, instead of being sent
            // as an empty object.
            if (!uploads.empty()) body["upload_urls"] = std::move(uploads);
            if (!overlays.empty() && isOlderEditionRequest(request)) body["overlay_urls"] = std::move(overlays);
            return Reply::json(body);
        }
        case Endpoint::Upload:
        case Endpoint::Overlay:
            // Only the presence of a multipart part is checked, not its content or whether the URL
            // was ever handed out.
            if (!isPost || request.parts.empty()) return Reply::json({{"status", "BAD_ADDRESS"}}, 400);
            return Reply::json({{"status", "OK"}});
        case Endpoint::Reset:
            if (!isPost) return Reply::json({{"status", "BAD_ADDRESS"}}, 405);
            return Reply::json({{"status", "OK"}});
        case Endpoint::Photo: {
            // The classifier has already found "/avatars/" in the path, so rfind() always finds a
            // slash.
            const std::string name = request.path.substr(request.path.rfind('/') + 1);
            if (auto photo = photos_.find(name); photo != photos_.end()) return Reply::text(photo->second, "image/png");
            return Reply::text("no such avatar", "text/plain", 404);
        }
        case Endpoint::Other: break;
    }
    return Reply::text("not here", "text/plain", 404);
}

}  // namespace peers
