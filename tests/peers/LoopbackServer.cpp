#include "tests/peers/LoopbackServer.h"

#include "Platform/Foundation/URLSession.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <strings.h>

namespace peers {

std::optional<std::string> RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return std::nullopt;
}

bool RecordedRequest::hasHeaderSpelled(const std::string& name) const {
    for (const auto& header : headers) {
        if (header.first == name) return true;
    }
    return false;
}

std::optional<base::Value> RecordedRequest::json() const { return base::parseJSON(body); }

Reply Reply::json(const base::Value& value, int status) {
    Reply reply;
    reply.status = status;
    reply.body = base::toJSONString(value);
    return reply;
}

Reply Reply::text(std::string body, std::string contentType, int status) {
    Reply reply;
    reply.status = status;
    reply.contentType = std::move(contentType);
    reply.body = std::move(body);
    return reply;
}

void trustTestPeers() {
    base::URLSession::restrictToLoopbackForTesting();
    base::URLSession::setExtraTrustAnchorsFile(TestCertificate::shared()->authorityPath());
}

LoopbackServer::LoopbackServer(Handler handler) : LoopbackServer(std::move(handler), Options{}) {}

LoopbackServer::LoopbackServer(Handler handler, Options options) : options_(std::move(options)), handler_(std::move(handler)) {
    trustTestPeers();
    if (options_.scheme == Scheme::HTTPS) {
        if (!options_.certificate) options_.certificate = TestCertificate::shared();
        server_ = std::make_unique<httplib::SSLServer>(options_.certificate->certificatePath().c_str(),
                                                       options_.certificate->privateKeyPath().c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    if (!server_->is_valid()) throw std::runtime_error("loopback server: cannot start");
    if (!options_.keepAlive) server_->set_keep_alive_max_count(1);

    auto route = [this](const httplib::Request& request, httplib::Response& response) {
        RecordedRequest recorded;
        recorded.method = request.method;
        recorded.path = request.path;
        recorded.target = request.target;
        for (const auto& header : request.headers) recorded.headers.push_back(header);
        recorded.body = request.body;
        for (const auto& [name, file] : request.files)
            recorded.parts.push_back(FilePart{file.name, file.filename, file.content_type, file.content});
        Reply reply = answer(recorded);
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) response.set_header(name, value);
        response.set_content(reply.body, reply.contentType);
    };
    const std::string any = ".*";
    server_->Get(any, route);
    server_->Post(any, route);
    server_->Put(any, route);
    server_->Delete(any, route);
    server_->Patch(any, route);

    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback server: cannot bind");
    baseURL_ = std::string(options_.scheme == Scheme::HTTPS ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only reaches a server that has begun listening.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

Reply LoopbackServer::answer(const RecordedRequest& request) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        handler = handler_;
        changed_.notify_all();
    }
    Reply reply = handler ? handler(request) : Reply::text("", "text/plain", 404);
    if (reply.held) {
        std::unique_lock lock(mutex_);
        const unsigned long generation = releaseGeneration_;
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return stopping_ || releaseGeneration_ != generation; });
        --held_;
    }
    return reply;
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t LoopbackServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

bool LoopbackServer::waitForRequests(size_t count, double seconds) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return requests_.size() >= count; });
}

size_t LoopbackServer::heldCount() const {
    std::lock_guard lock(mutex_);
    return held_;
}

bool LoopbackServer::waitForHeld(size_t count, double seconds) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return held_ >= count; });
}

void LoopbackServer::releaseHeld() {
    std::lock_guard lock(mutex_);
    ++releaseGeneration_;
    changed_.notify_all();
}

void LoopbackServer::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        changed_.notify_all();
    }
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace peers
