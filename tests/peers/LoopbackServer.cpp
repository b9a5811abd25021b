#include "tests/peers/LoopbackServer.h"

#include "Platform/Foundation/URLSession.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>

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

Reply Reply::connectionReset() {
    Reply reply;
    reply.reset = true;
    return reply;
}

namespace {

std::optional<int> portOf(const sockaddr_in& address) {
    if (address.sin_family != AF_INET) return std::nullopt;
    return ntohs(address.sin_port);
}

// Cuts the server's connection to a client's port: the client reads the end of the stream with no
// answer, and the reset once the library closes the socket.
void cutConnection(int serverPort, int clientPort) {
    // The library's writes of the answer then meet a broken pipe, which must not end the test.
    static std::once_flag ignorePipe;
    std::call_once(ignorePipe, [] { std::signal(SIGPIPE, SIG_IGN); });
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (...) {
            continue;
        }
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localSize = sizeof(local);
        socklen_t peerSize = sizeof(peer);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue;
        if (portOf(local) != serverPort || portOf(peer) != clientPort) continue;
        linger abort{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
        shutdown(fd, SHUT_RDWR);
        return;
    }
}

std::mutex& trustMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& addedAuthorities() {
    static std::vector<std::string> paths;
    return paths;
}

// A thread for each connection while it lasts, in place of the library's fixed pool of threads per
// server: a process that serves a hundred appliances would otherwise hold eight idle threads for
// each, and a ninth kept connection to one server would wait for a free thread.
class ConnectionThreads final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> connection) override {
        {
            std::lock_guard lock(mutex_);
            ++running_;
        }
        std::thread([this, connection = std::move(connection)]() mutable {
            connection();
            connection = nullptr;  // before the server, which may go once the count is down, is let go
            std::lock_guard lock(mutex_);
            if (--running_ == 0) ended_.notify_all();
        }).detach();
    }

    // The server stops taking connections, then waits here until the last one has ended.
    void shutdown() override {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [this] { return running_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    size_t running_ = 0;
};

}  // namespace

void addTrustedTestAuthority(const std::string& path) {
    std::lock_guard lock(trustMutex());
    auto& paths = addedAuthorities();
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
}

void trustTestPeers() {
    base::URLSession::restrictToLoopbackForTesting();
    std::lock_guard lock(trustMutex());
    auto certificate = TestCertificate::shared();
    if (addedAuthorities().empty()) {
        base::URLSession::setExtraTrustAnchorsFile(certificate->authorityPath());
        return;
    }
    // One anchors file holds them all: URL loading takes a single file.
    std::ostringstream anchors;
    anchors << std::ifstream(certificate->authorityPath()).rdbuf();
    for (const auto& path : addedAuthorities()) anchors << std::ifstream(path).rdbuf();
    const std::string anchorsPath = certificate->folder() + "/anchors.pem";
    std::ofstream(anchorsPath) << anchors.str();
    base::URLSession::setExtraTrustAnchorsFile(anchorsPath);
}

LoopbackServer::LoopbackServer(Handler handler) : LoopbackServer(std::move(handler), Options{}) {}

LoopbackServer::LoopbackServer(Handler handler, Options options)
    : options_(std::move(options)), handler_(std::move(handler)) {
    trustTestPeers();
    if (options_.scheme == Scheme::HTTPS) {
        if (!options_.identity) {
            if (!options_.certificate) options_.certificate = TestCertificate::shared();
            options_.identity.emplace(options_.certificate->certificatePath(), options_.certificate->privateKeyPath());
        }
        server_ =
            std::make_unique<httplib::SSLServer>(options_.identity->first.c_str(), options_.identity->second.c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    if (!server_->is_valid()) throw std::runtime_error("loopback server: cannot start");
    server_->new_task_queue = [] { return new ConnectionThreads; };
    if (!options_.keepAlive) server_->set_keep_alive_max_count(1);
    if (options_.keepAlive) {
        // The library closes a kept connection after five requests by default; a real server keeps
        // it as long as it is used, and the client would otherwise pay a handshake every few requests.
        server_->set_keep_alive_max_count(100000);
        server_->set_keep_alive_timeout(options_.keepAliveSeconds);
        // An answer's head and body go out as two writes; on a kept connection the second would
        // wait for the client's delayed acknowledgement.
        server_->set_tcp_nodelay(true);
    }

    auto route = [this](const httplib::Request& request, httplib::Response& response) {
        RecordedRequest recorded;
        recorded.method = request.method;
        recorded.path = request.path;
        recorded.target = request.target;
        for (const auto& header : request.headers) recorded.headers.push_back(header);
        recorded.body = request.body;
        for (const auto& [name, file] : request.files)
            recorded.parts.push_back(FilePart{file.name, file.filename, file.content_type, file.content});
        Reply reply = answer(recorded, request.remote_port);
        if (reply.reset) cutConnection(port_, request.remote_port);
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

    if (options_.address.rfind("127.", 0) != 0) throw std::runtime_error("loopback server: not a loopback address");
    if (options_.port) {
        // Without SO_REUSEPORT (the library's default): a second process must fail to bind the
        // same address and walk on, not share the port and receive half of another test's requests.
        server_->set_socket_options([](int sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        });
        if (!server_->bind_to_port(options_.address, options_.port)) throw BindError("loopback server: address in use");
        port_ = options_.port;
    } else {
        port_ = server_->bind_to_any_port(options_.address);
        if (port_ <= 0) throw BindError("loopback server: cannot bind");
    }
    baseURL_ = std::string(options_.scheme == Scheme::HTTPS ? "https" : "http") + "://" + options_.address + ":" +
               std::to_string(port_);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only reaches a server that has begun listening.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

Reply LoopbackServer::answer(const RecordedRequest& request, int clientPort) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        clientPorts_.insert(clientPort);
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

std::vector<RecordedRequest> LoopbackServer::requestsSince(size_t first) const {
    std::lock_guard lock(mutex_);
    if (first >= requests_.size()) return {};
    return {requests_.begin() + static_cast<std::ptrdiff_t>(first), requests_.end()};
}

size_t LoopbackServer::connectionCount() const {
    std::lock_guard lock(mutex_);
    return clientPorts_.size();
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
