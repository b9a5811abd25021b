/*
 * Runs nginx as a child process and deals with it through a written configuration, a readiness
 * path, signals and its access log. A request meets two servers in the same nginx: the outer one
 * on `port_` logs it and passes it to the inner one on `innerPort_`, which applies the mode and
 * forwards to the upstream. start() writes the configuration, forks and waits until both servers
 * answer; halt() ends and reaps the process. A change of mode is a halt, new options and a start
 * with the same folder and ports, so the URL and the log carry on.
 */
#include "tests/support/NginxProxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// A free port on 127.0.0.1, as the kernel picks one.
int freeLoopbackPort() {
    // The address keeps port 0, which asks the kernel to choose, and getsockname then tells the
    // choice. The port is not reserved once the socket closes, which has to happen before nginx
    // can bind it.
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) throw std::runtime_error("nginx proxy: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    int port = 0;
    if (::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(sock);
    if (port == 0) throw std::runtime_error("nginx proxy: no free port");
    return port;
}

// A connection alone could be another test's server on a port this fixture was handed; only this
// nginx answers its readiness path with its own folder's name.
bool answersWith(int port, const std::string& token) {
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) return false;
    // One second for each send or receive, so a silent listener cannot hold up the loop in start()
    // that watches the deadline.
    timeval wait{1, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof(wait));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string answer;
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        const std::string request = "GET /.fixture-ready HTTP/1.0\r\n\r\n";
        // MSG_NOSIGNAL turns a connection closed by the other side into an error here instead of a
        // SIGPIPE that ends the test.
        if (::send(sock, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[1024];
            ssize_t got = 0;
            // With HTTP/1.0 the server closes after its answer, which ends the loop. The cap is
            // checked before each read of up to 1024 bytes, so at most 8191 + 1024 = 9215 bytes
            // are held.
            while (answer.size() < 8192 && (got = ::recv(sock, buffer, sizeof(buffer), 0)) > 0)
                answer.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(sock);
    return answer.find(token) != std::string::npos;
}

bool isLoopbackHTTP(const std::string& url) { return url.rfind("http://127.", 0) == 0; }

// A file that cannot be opened gives empty text, so an error message can join both logs whether or
// not nginx wrote them.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<std::string> NginxProxy::program() {
    for (const char* path : {"/usr/sbin/nginx", "/usr/bin/nginx"}) {
        if (::access(path, X_OK) == 0) return std::string(path);
    }
    return std::nullopt;
}

const char* NginxProxy::missingMessage() {
    return "nginx is not installed (scripts/bootstrap installs it); the tests through a real reverse proxy skip";
}

// The program and the upstream are checked before the folder is made, so a refusal here leaves
// nothing on disk.
NginxProxy::NginxProxy(Options options) : options_(std::move(options)) {
    if (!program()) throw std::runtime_error(missingMessage());
    if (!isLoopbackHTTP(options_.upstream))
        throw std::runtime_error("nginx proxy: the upstream must be http on loopback");
    // mkdtemp fills in the X's in place. The unique path is also the token by which answersWith()
    // knows this nginx from another.
    std::string pattern = (fs::temp_directory_path() / "orvenda-nginx-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("nginx proxy: cannot make its folder");
    prefix_ = pattern;
    fs::create_directories(prefix_ + "/temp");
    if (::geteuid() == 0) {
        // Its worker runs as nobody and must reach its temporary files.
        ::chmod(prefix_.c_str(), 0711);
        ::chmod((prefix_ + "/temp").c_str(), 0777);
    }
    // A port handed out free can be taken by another test before nginx binds it: then nginx ends
    // at start, and fresh ports are tried.
    for (int attempt = 1;; ++attempt) {
        port_ = freeLoopbackPort();
        innerPort_ = freeLoopbackPort();
        try {
            start();
            return;
        } catch (const std::runtime_error&) {
            // The third failure goes to the caller. start() leaves no process behind when it
            // throws, so each attempt begins afresh with two new ports.
            if (attempt == 3) throw;
        }
    }
}

NginxProxy::~NginxProxy() {
    // nginx ends first, as it still writes in the folder. The error code keeps a failed removal
    // from throwing out of the destructor.
    stop();
    std::error_code error;
    if (!prefix_.empty()) fs::remove_all(prefix_, error);
}

std::string NginxProxy::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

void NginxProxy::writeConfiguration() const {
    const std::string& p = prefix_;
    std::ostringstream conf;
    // With "daemon off" the forked process stays the nginx master, so `pid_` is the process to
    // signal and wait for.
    conf << "worker_processes 1;\n"
         << "daemon off;\n"
         << "pid " << p << "/nginx.pid;\n"
         << "error_log " << p << "/error.log warn;\n";
    // nginx heeds a user line only when its master runs as root.
    if (::geteuid() == 0) conf << "user nobody nogroup;\n";
    // requests() reads the fields of `log_format` by position, so the two must change together. A
    // line looks like "1700000000.123 200 85 312 GET /a".
    conf << "events { worker_connections 512; }\n"
         << "http {\n"
         << "  log_format counted '$msec $status $request_length $bytes_sent $request_method $uri';\n"
         << "  access_log " << p << "/access.log counted;\n"
         << "  default_type application/octet-stream;\n"
         << "  client_body_temp_path " << p << "/temp/body;\n"
         << "  proxy_temp_path " << p << "/temp/proxy;\n"
         << "  fastcgi_temp_path " << p << "/temp/fastcgi;\n"
         << "  uwsgi_temp_path " << p << "/temp/uwsgi;\n"
         << "  scgi_temp_path " << p << "/temp/scgi;\n"
         << "  client_max_body_size 64m;\n"
         << "  client_body_buffer_size 16m;\n";
    // The zone has to stand at the http level. Its key is the server's address, the same for all
    // requests here, so all clients share one rate.
    if (options_.mode == Mode::RateLimited)
        conf << "  limit_req_zone $server_addr zone=qa:1m rate=" << options_.rate << "r/s;\n";
    // The counted server reads each request whole before it goes on (a refusal made at once
    // would log only its header); the inner one refuses or forwards, unlogged.
    conf << "  server {\n"
         << "    listen 127.0.0.1:" << port_ << ";\n"
         << "    server_tokens off;\n"
         << "    location = /.fixture-ready { access_log off; return 200 \"" << prefix_ << "\"; }\n"
         << "    location / { proxy_pass http://127.0.0.1:" << innerPort_ << "; }\n"
         << "  }\n"
         << "  server {\n"
         << "    listen 127.0.0.1:" << innerPort_ << ";\n"
         << "    server_tokens off;\n"
         << "    access_log off;\n"
         << "    location = /.fixture-ready { return 200 \"" << prefix_ << "\"; }\n";
    // error_page catches the 503 nginx makes itself; one from the upstream passes unchanged.
    // Without "always", add_header would leave the field off a 503.
    if (options_.retryAfter) {
        conf << "    error_page 503 @refused;\n"
             << "    location @refused { add_header Retry-After " << *options_.retryAfter << " always; return 503; }\n";
    }
    conf << "    location / {\n";
    // "return" acts before the proxying below, so the proxy_pass line can stay in this mode
    // without a request reaching the upstream.
    if (options_.mode == Mode::Unavailable) conf << "      return 503;\n";
    // There is no burst, so requests must be spaced out: at a rate of 5 one may pass each 200 ms,
    // and a second one 50 ms after the first gets 503.
    if (options_.mode == Mode::RateLimited) conf << "      limit_req zone=qa nodelay;\n      limit_req_status 503;\n";
    conf << "      proxy_pass " << options_.upstream << ";\n"
         << "      proxy_connect_timeout 5s;\n"
         << "    }\n"
         << "  }\n"
         << "}\n";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // nginx reads it.
    std::ofstream(p + "/nginx.conf") << conf.str();
}

// Expects no running nginx, since `pid_` is overwritten. It returns once both servers answer, and
// `pid_` is 0 again whenever it throws.
void NginxProxy::start() {
    writeConfiguration();
    const std::string nginx = *program();
    const std::string conf = prefix_ + "/nginx.conf";
    const std::string errorLog = prefix_ + "/error.log";
    const std::string output = prefix_ + "/output.log";
    // -e: even the messages before the configuration is read stay in the folder.
    std::vector<std::string> args = {nginx, "-p", prefix_ + "/", "-c", conf, "-e", errorLog};
    // Built before the fork, so that the child need not allocate memory between fork and exec.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Forked rather than spawned, so that nginx is told to stop when the test's process ends however
    // it ends (a time-out's kill runs no destructor); the child only sets that up and runs nginx.
    const pid_t child = ::fork();
    // The kernel ties this signal to the thread that forked, so nginx lasts no longer than the
    // thread that called start().
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        // _exit skips the exit handlers and buffered output inherited from the test. The parent
        // then finds the child ended and reports what the logs hold.
        if (in < 0 || out < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
            ::dup2(out, STDERR_FILENO) < 0)
            ::_exit(127);
        ::execv(nginx.c_str(), argv.data());
        ::_exit(127);
    }
    if (child < 0) throw std::runtime_error("nginx proxy: cannot start nginx");
    pid_ = child;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Both ports are asked, because either could have been taken by another process in the
    // meantime. The outer server keeps these probes out of its log, so they do not count as
    // requests.
    while (!answersWith(port_, prefix_) || !answersWith(innerPort_, prefix_)) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The process is already reaped, and its number may be given to another one, so halt()
            // must not signal it later.
            pid_ = 0;
            throw std::runtime_error("nginx proxy: nginx ended at start: " + fileText(errorLog) + fileText(output));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // Ended before the throw, so that a further attempt does not leave this process
            // running.
            halt();
            throw std::runtime_error("nginx proxy: nginx does not accept connections");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void NginxProxy::halt() {
    if (pid_ <= 0) return;
    // A fast stop: the master ends its worker first, so the port is free when it is reaped.
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // waitpid gives 0 while the process still runs; its pid, or an error, ends the loop.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid_ = 0;
}

// The old nginx must be gone first, as the new one binds the same ports. Leaving out `retryAfter`
// drops an earlier value. A failed start is not tried on other ports, since callers may already
// hold the URL.
void NginxProxy::setMode(Mode mode, std::optional<int> retryAfter) {
    halt();
    options_.mode = mode;
    options_.retryAfter = retryAfter;
    start();
}

// The folder stays until destruction, so requests() still reads the log after this.
void NginxProxy::stop() { halt(); }

// Reads the whole log anew at each call; no log gives an empty list. A line that does not yield
// all six fields is left out.
std::vector<NginxProxy::Request> NginxProxy::requests() const {
    std::vector<Request> result;
    std::ifstream log(prefix_ + "/access.log");
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream fields(line);
        Request request;
        if (fields >> request.time >> request.status >> request.bytesReceived >> request.bytesSent >> request.method >>
            request.path)
            result.push_back(std::move(request));
    }
    return result;
}

bool NginxProxy::waitForRequests(size_t count, double seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The log is read before the clock, so a count already reached gives true even with 0 seconds.
    // The count covers all requests since construction, including those before a setMode().
    while (requests().size() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace testsupport
