// The sample app in a real window on a virtual X server: a click at the "Add" button's window
// coordinates turns the panel green in a screenshot of the window, and SIGTERM ends the app cleanly.
#include "tests/Platform/Host/SampleApp.h"
#include "tests/support/TempHome.h"
#include "tests/support/XServer.h"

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

// Runs the sample program as a child process on its own X server and observes it only from
// outside, through xdotool and window dumps. Each step feeds the next: the server's pipe gives the
// display number, which the app and every tool command need, and the search by name gives the
// window id for the later commands. Results are polled, since they happen in another process.
extern char** environ;

namespace {

using testsupport::capture;
using testsupport::eventually;
using testsupport::exitCodeWithin;
using testsupport::near;
using testsupport::onPath;
using testsupport::spawn;
using testsupport::windowProgramEnv;
using testsupport::xwdPixel;

// Packs a colour as 0xRRGGBB, rounding each channel to the nearest step: 0.5 becomes 127.5 + 0.5 =
// 128, or 0x80. Channels must lie in 0 to 1, or they spill into their neighbours.
std::uint32_t rgb(const gfx::Color& c) {
    auto channel = [](double v) { return static_cast<std::uint32_t>(v * 255 + 0.5); };
    return channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

class DesktopWindow : public testsupport::TempHomeTest {
protected:
    // Also runs after a failed assertion or a skip. Unset ids must be passed over, because
    // kill(-1) signals every process it may reach. The app goes before the server it draws on.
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
        if (!onPath(tool))
            GTEST_SKIP() << tool << " is not installed (scripts/bootstrap installs xvfb, xdotool, x11-apps)";
    }
    // The server names a free display on the pipe once it is ready.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    server = spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "640x800x24", "-nolisten", "tcp"});
    // With the parent's copy closed, a server that dies early shows up as end of file instead of a
    // full wait.
    close(ready[1]);
    ASSERT_GT(server, 0);
    std::string number;
    pollfd fd{ready[0], POLLIN, 0};
    while (poll(&fd, 1, 20000) > 0) {
        char c = 0;
        // Reads up to the newline: "99\n" leaves "99", giving display ":99".
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    close(ready[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    std::string display = ":" + number;

    app = spawn({SAMPLE_APP, "--home", home.pathFor("app")}, windowProgramEnv({"DISPLAY=" + display}));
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
    // The window can be found before its first frame is drawn. Waiting for the idle colour also
    // ties the later change to the click.
    ASSERT_TRUE(eventually([&] {
        seen = panel();
        return seen && near(*seen, rgb(sample::PanelIdle));
    })) << "panel "
        << std::hex << seen.value_or(0);

    capture(env + "xdotool mousemove --window " + window + " 85 270 click 1");
    EXPECT_TRUE(eventually([&] {
        seen = panel();
        return seen && near(*seen, rgb(sample::PanelCounted));
    })) << "panel "
        << std::hex << seen.value_or(0);

    ASSERT_EQ(kill(app, SIGTERM), 0);
    EXPECT_EQ(exitCodeWithin(app, std::chrono::seconds(20)), 0) << "SIGTERM ends the app as closing its window does";
    // The process has ended, so TearDown must not signal an id that may now belong to another.
    app = -1;
}

}  // namespace
