#pragma once
// A real nginx in front of a local service, for tests and benchmarks: started by the test as its
// own unprivileged process on 127.0.0.1, with its configuration, logs, pid file and temporary files
// all in a fresh folder that goes when it stops. It forwards to an http upstream on loopback; with
// the upstream stopped nginx answers its own 502 page. It can also refuse beyond a rate (limit_req,
// 503) or refuse everything with 503, either with a Retry-After field. Every request that reaches
// it is counted from its access log, with the bytes it received and sent. A fixture, never product
// code; where nginx is not installed, available() says so and the test skips.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class NginxProxy {
public:
    enum class Mode {
        Forward,      // everything to the upstream (a stopped upstream gives nginx's 502)
        RateLimited,  // at most `rate` requests a second to the upstream, 503 beyond
        Unavailable,  // 503 for every request, nothing reaches the upstream
    };

    struct Options {
        // "http://127.0.0.1:PORT"; only loopback upstreams are taken.
        std::string upstream;
        Mode mode = Mode::Forward;
        int rate = 5;
        // Sent with nginx's own 503 answers when set (seconds).
        std::optional<int> retryAfter;
    };

    // One request as the access log has it.
    struct Request {
        double time = 0;  // seconds since 1970, to the millisecond
        int status = 0;
        std::uint64_t bytesReceived = 0;  // request line, header and body
        std::uint64_t bytesSent = 0;      // status line, header and body
        std::string method;
        std::string path;
    };

    // The nginx program, or none when it is not installed.
    static std::optional<std::string> program();
    // The message a test skips with when there is no nginx.
    static const char* missingMessage();

    // Starts at once and waits until nginx accepts connections; throws when it cannot.
    explicit NginxProxy(Options options);
    ~NginxProxy();
    NginxProxy(const NginxProxy&) = delete;
    NginxProxy& operator=(const NginxProxy&) = delete;

    // "http://127.0.0.1:PORT", without a trailing slash.
    std::string baseURL() const;
    int port() const { return port_; }
    const std::string& prefix() const { return prefix_; }

    // Restarts nginx on the same port with another mode; the access log goes on.
    void setMode(Mode mode, std::optional<int> retryAfter = std::nullopt);

    // Every request logged so far, in the order nginx finished them.
    std::vector<Request> requests() const;
    // Real but bounded wait for the log to hold `count` requests (a line is written once the
    // answer has gone, so a client may see its answer a moment before).
    bool waitForRequests(size_t count, double seconds = 10) const;

    void stop();

private:
    void writeConfiguration() const;
    void start();
    void halt();

    Options options_;
    std::string prefix_;
    int port_ = 0;
    int innerPort_ = 0;
    pid_t pid_ = 0;
};

}  // namespace testsupport
