// CPU of the alarm clock idling in a window: wakro starts on a virtual X server (Xvfb), settles,
// and its process's CPU time (all threads, from /proc) over 20 s of its once-a-second clock is
// compared with 0.5% of one core. Also says whether the process loaded an OpenGL driver.
//   wakro_idle [runs]   (3 by default)
#include "tests/support/XServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double Settle = 4.0;
constexpr double Measured = 20.0;
constexpr double Limit = 0.5;

// User plus system time of every thread of the process, in seconds; negative once it is gone.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return -1;
    // The fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool loadsOpenGL(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("libGL") != std::string::npos || line.find("_dri.so") != std::string::npos ||
            line.find("libgallium") != std::string::npos)
            return true;
    }
    return false;
}

// One run: the share of a core, or a negative number when wakro did not stay up.
double measureOnce(const std::string& display, bool& openGL) {
    auto home = std::filesystem::temp_directory_path() / ("wakro-idle-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    pid_t app =
        testsupport::spawn({WAKRO_PROGRAM, "--home", home.string()}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"});
    if (app <= 0) return -1;
    std::this_thread::sleep_for(std::chrono::duration<double>(Settle));
    double before = cpuSeconds(app);
    auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(Measured));
    double after = cpuSeconds(app);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    openGL = loadsOpenGL(app);
    kill(app, SIGTERM);
    waitpid(app, nullptr, 0);
    std::filesystem::remove_all(home);
    if (before < 0 || after < 0) return -1;
    return 100.0 * (after - before) / wall;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    testsupport::VirtualXServer server("1280x1280x24");
    const std::string& display = server.display();
    if (display.empty()) {
        std::puts("wakro_idle: Xvfb did not start; nothing measured.");
        return 0;
    }
    std::vector<double> shares;
    bool openGL = false;
    for (int run = 0; run < runs; ++run) {
        double share = measureOnce(display, openGL);
        if (share < 0) {
            std::puts("wakro_idle: wakro did not keep running");
            break;
        }
        std::printf("wakro_idle: run %d: %.2f%% of a core over %.0f s idle (OpenGL driver loaded: %s)\n", run + 1,
                    share, Measured, openGL ? "yes" : "no");
        std::fflush(stdout);
        shares.push_back(share);
    }
    if (shares.size() != static_cast<size_t>(runs)) return 1;
    std::sort(shares.begin(), shares.end());
    double median = shares[shares.size() / 2];
    std::printf("wakro_idle: median %.2f%% of a core (limit %.1f%%): %s\n", median, Limit,
                median < Limit ? "ok" : "TOO HIGH");
    return median < Limit ? 0 : 1;
}
