// The sample app in a real window on a virtual X server: a click at the "Add" button's window
// coordinates turns the panel green in a screenshot of the window, and SIGTERM ends the app cleanly.
#include "tests/Platform/Host/SampleApp.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

bool onPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t spawn(std::vector<std::string> args, const std::vector<std::string>& extraEnv = {}) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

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

std::uint32_t be32(const std::string& data, size_t at) {
    auto b = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The colour at a window pixel of an X window dump (32 bits a pixel), as 0xRRGGBB.
std::optional<std::uint32_t> xwdPixel(const std::string& dump, int x, int y) {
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
    size_t at = headerSize + colours * 12 + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * 4;
    if (at + 4 > dump.size()) return std::nullopt;
    auto byte = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(dump[at + i])); };
    std::uint32_t pixel = byteOrder == 0 ? byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24
                                         : byte(3) | byte(2) << 8 | byte(1) << 16 | byte(0) << 24;
    return pixel & 0xFFFFFF;
}

std::uint32_t rgb(const gfx::Color& c) {
    auto channel = [](double v) { return static_cast<std::uint32_t>(v * 255 + 0.5); };
    return channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

bool near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d < -3 || d > 3) return false;
    }
    return true;
}

// Polls until the condition holds or the time is up.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

std::optional<int> exitCodeWithin(pid_t pid, std::chrono::seconds limit) {
    int status = 0;
    bool done = eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
    if (!done) return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class DesktopWindow : public testsupport::TempHomeTest {
protected:
    void TearDown() override {
        for (pid_t pid : {app, server}) {
            if (pid <= 0) continue;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    pid_t server = -1;
    pid_t app = -1;
};

TEST_F(DesktopWindow, AClickAtTheButtonChangesTheWindowAndSigtermEndsTheApp) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
        if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/bootstrap installs xvfb, xdotool, x11-apps)";
    }
    // The server names a free display on the pipe once it is ready.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    server = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "640x800x24", "-nolisten", "tcp"});
    close(ready[1]);
    ASSERT_GT(server, 0);
    std::string number;
    pollfd fd{ready[0], POLLIN, 0};
    while (poll(&fd, 1, 20000) > 0) {
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    close(ready[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    std::string display = ":" + number;

    app = spawn({SAMPLE_APP, "--home", home.pathFor("app")}, {"DISPLAY=" + display});
    ASSERT_GT(app, 0);
    std::string env = "DISPLAY=" + display + " ";
    std::string window;
    ASSERT_TRUE(eventually([&] {
        window = capture(env + "xdotool search --onlyvisible --name '^orvenda_sample$' 2>/dev/null | head -1");
        while (!window.empty() && window.back() == '\n') window.pop_back();
        return !window.empty();
    })) << "no window appeared";
    auto panel = [&]() { return xwdPixel(capture(env + "xwd -silent -id " + window), 10, 30); };

    // The window is the phone's 320 x 568 points; the panel starts grey.
    std::string geometry = capture(env + "xdotool getwindowgeometry " + window);
    EXPECT_NE(geometry.find("320x568"), std::string::npos) << geometry;
    std::optional<std::uint32_t> seen;
    ASSERT_TRUE(eventually([&] {
        seen = panel();
        return seen && near(*seen, rgb(sample::PanelIdle));
    })) << "panel " << std::hex << seen.value_or(0);

    capture(env + "xdotool mousemove --window " + window + " 85 270 click 1");
    EXPECT_TRUE(eventually([&] {
        seen = panel();
        return seen && near(*seen, rgb(sample::PanelCounted));
    })) << "panel " << std::hex << seen.value_or(0);

    ASSERT_EQ(kill(app, SIGTERM), 0);
    EXPECT_EQ(exitCodeWithin(app, std::chrono::seconds(20)), 0) << "SIGTERM ends the app as closing its window does";
    app = -1;
}

}  // namespace
