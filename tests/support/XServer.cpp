/*
 * Starts programs for window tests and inspects what they do. A program runs either through spawn,
 * whose pid the caller must reap (exitCodeWithin does so when it ends in time), or through the
 * shell in capture. VirtualXServer uses both: it spawns the server, learns the display number from
 * a pipe, then drives windows with shell tools and has xwdPixel decode their dumps.
 */
#include "tests/support/XServer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

// Reads four bytes as big-endian: 00 00 02 80 gives 640. The caller makes sure they exist; the
// unsigned cast keeps bytes from 0x80 up from turning negative.
std::uint32_t be32(const std::string& data, size_t at) {
    auto b = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

}  // namespace

bool onPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& extraEnv) {
    std::vector<std::string> strings(extraEnv);
    for (char** e = environ; *e; ++e) strings.emplace_back(*e);
    return strings;
}

std::vector<char*> execArray(std::vector<std::string>& strings) {
    std::vector<char*> array;
    for (auto& s : strings) array.push_back(s.data());
    array.push_back(nullptr);
    return array;
}

pid_t spawn(std::vector<std::string> args, const std::vector<std::string>& extraEnv) {
    // The arrays point into `args` and `envStrings`, so both must live until posix_spawnp returns.
    std::vector<char*> argv = execArray(args);
    std::vector<std::string> envStrings = environmentWith(extraEnv);
    std::vector<char*> envp = execArray(envStrings);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

std::vector<std::string> windowProgramEnv(std::vector<std::string> extraEnv) {
#if defined(__SANITIZE_ADDRESS__)
    const char* asan = getenv("ASAN_OPTIONS");
    // The user's options stay, and ours comes last because a later option wins: verbosity=1
    // becomes verbosity=1:detect_leaks=0. Placed first, the entry also goes ahead of one in
    // `extraEnv`.
    extraEnv.insert(extraEnv.begin(),
                    std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
#endif
    return extraEnv;
}

// The exit status is dropped, and a failed popen gives an empty string, so callers judge by the
// output alone.
std::string capture(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A last check counts a condition that came true during the final sleep, and tests once even
    // with a limit of zero.
    return condition();
}

std::optional<int> exitCodeWithin(pid_t pid, std::chrono::seconds limit) {
    int status = 0;
    // A successful waitpid reaps the child, so its exit code can be fetched only once.
    bool done = eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
    if (!done) return std::nullopt;
    // A process ended by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<std::uint32_t> xwdPixel(const std::string& dump, int x, int y) {
    // The last header field read below ends at byte 80. The empty output of a failed dump stops
    // here.
    if (dump.size() < 100) return std::nullopt;
    std::uint32_t headerSize = be32(dump, 0);
    std::uint32_t width = be32(dump, 16);
    std::uint32_t height = be32(dump, 20);
    std::uint32_t byteOrder = be32(dump, 28);
    std::uint32_t bitsPerPixel = be32(dump, 44);
    std::uint32_t bytesPerLine = be32(dump, 48);
    std::uint32_t colours = be32(dump, 76);
    if (bitsPerPixel != 32 || x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= width ||
        static_cast<std::uint32_t>(y) >= height)
        return std::nullopt;
    // The pixels follow the header and a colour table of 12 bytes an entry. With a header of 107,
    // 256 colours and 2560 bytes a line, pixel (2, 1) is at 107 + 3072 + 2560 + 8 = 5747.
    size_t at = headerSize + colours * 12 + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * 4;
    if (at + 4 > dump.size()) return std::nullopt;
    auto byte = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(dump[at + i])); };
    // Order 0 has the low byte first: 33 22 11 00 becomes 0x112233.
    std::uint32_t pixel = byteOrder == 0 ? byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24
                                         : byte(3) | byte(2) << 8 | byte(1) << 16 | byte(0) << 24;
    return pixel & 0xFFFFFF;
}

bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -3 || d > 3) return false;
    }
    return true;
}

VirtualXServer::VirtualXServer(const std::string& screen) {
    // The server names a free display on the pipe once it is ready.
    int ready[2];
    if (pipe(ready) != 0) return;
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen, "-nolisten", "tcp"});
    // Once our copy of the write end is closed, a server that dies gives end of file on the pipe,
    // instead of leaving the poll to wait out its 20 seconds.
    close(ready[1]);
    std::string number;
    pollfd fd{ready[0], POLLIN, 0};
    while (server_ > 0 && poll(&fd, 1, 20000) > 0) {
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    close(ready[0]);
    if (!number.empty()) display_ = ":" + number;
}

VirtualXServer::~VirtualXServer() {
    // Without a server the pid is -1, and kill would take that as every process it may signal.
    if (server_ <= 0) return;
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
}

std::string VirtualXServer::findWindow(const std::string& namePattern) const {
    std::string window = capture("DISPLAY=" + display_ + " xdotool search --onlyvisible --name '" + namePattern +
                                 "' 2>/dev/null | head -1");
    while (!window.empty() && window.back() == '\n') window.pop_back();
    return window;
}

std::optional<std::uint32_t> VirtualXServer::pixel(const std::string& window, int x, int y) const {
    // A failed dump is empty text, which xwdPixel turns into no colour.
    return xwdPixel(capture("DISPLAY=" + display_ + " xwd -silent -id " + window), x, y);
}

void VirtualXServer::click(const std::string& window, int x, int y) const {
    // capture waits for xdotool to end, so the click has been sent on return.
    capture("DISPLAY=" + display_ + " xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
            std::to_string(y) + " click 1");
}

}  // namespace testsupport
