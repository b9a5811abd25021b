// Time to the first frame: each program is started as a process, in a window on a virtual X server
// (Xvfb) and headless (its first PNG written), beside the smallest program that does the same
// (first_frame_peer). A program says when its first frame is done (ORVENDA_FIRST_FRAME_EXIT=1)
// and quits; the time is from the spawn to that line, the CPU time and page faults the whole child's.
// Program and peer take turns, the order swapped every round; one untimed start of each warms the
// caches and the program's home (a program usually starts on a home it used before).
//   first_frame [runs] [program...]   (5 runs; myvko doruvez wakro mirelo)
#include "tests/support/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double Aim = 1.15;
constexpr int TimeoutMs = 60000;

const std::map<std::string, std::string>& programs() {
    static const std::map<std::string, std::string> paths = {
        {"myvko", MYVKO_PROGRAM}, {"doruvez", DORUVEZ_PROGRAM}, {"wakro", WAKRO_PROGRAM}, {"mirelo", MIRELO_PROGRAM}};
    return paths;
}

struct Sample {
    double ms = -1;
    long faults = 0;
    // User and system time of the whole child: on a loaded machine steadier than the wall time.
    double cpuMs = 0;
};

// Starts the command, waits for "first frame" on its standard output and for its end; none
// (ms < 0) when the line did not come or the program failed.
Sample startOnce(const std::vector<std::string>& command, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> args(command);
    std::vector<char*> argv = testsupport::execArray(args);
    std::vector<std::string> envStrings = testsupport::environmentWith(extraEnv);
    std::vector<char*> envp = testsupport::execArray(envStrings);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    auto began = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    close(out[1]);
    Sample sample;
    std::string seen;
    bool said = false;
    while (pid > 0 && !said) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, TimeoutMs) <= 0) break;
        char buffer[256];
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<size_t>(n));
        said = seen.find("first frame\n") != std::string::npos;
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    if (pid <= 0) {
        close(out[0]);
        return {};
    }
    if (!said) kill(pid, SIGKILL);
    // The rest of its output, so that it never blocks on a full pipe while it quits.
    char buffer[256];
    while (read(out[0], buffer, sizeof buffer) > 0) {}
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (said && WIFEXITED(status) && WEXITSTATUS(status) == 0) sample.ms = ms;
    sample.faults = usage.ru_minflt + usage.ru_majflt;
    sample.cpuMs =
        (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return sample;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct Case {
    std::string program;
    bool windowed;
};

bool measure(const Case& c, int runs, const std::string& display, const fs::path& scratch) {
    const char* mode = c.windowed ? "window" : "headless";
    fs::path home = scratch / c.program;
    fs::create_directories(home);
    std::string programPNG = (scratch / "program.png").string();
    std::string peerPNG = (scratch / "peer.png").string();
    std::vector<std::string> program = {programs().at(c.program), "--home", home.string()};
    std::vector<std::string> peer = {FIRST_FRAME_PEER};
    if (!c.windowed) {
        program.insert(program.end(), {"--headless", "--run-for=0", "--snapshot=" + programPNG});
        peer.push_back(peerPNG);
    }
    std::vector<std::string> env = {"ORVENDA_FIRST_FRAME_EXIT=1"};
    if (c.windowed) env.push_back("DISPLAY=" + display);
    if (startOnce(program, env).ms < 0 || startOnce(peer, env).ms < 0) {
        std::printf("first_frame: %s %s did not show a first frame\n", c.program.c_str(), mode);
        return false;
    }
    std::vector<double> ours, theirs, ourFaults, theirFaults, ourCPU, theirCPU;
    for (int run = 0; run < runs; ++run) {
        Sample a, b;
        if (run % 2 == 0) {
            a = startOnce(program, env);
            b = startOnce(peer, env);
        } else {
            b = startOnce(peer, env);
            a = startOnce(program, env);
        }
        if (a.ms < 0 || b.ms < 0) {
            std::printf("first_frame: %s %s: run %d failed\n", c.program.c_str(), mode, run + 1);
            return false;
        }
        std::printf("  %-8s %-8s run %d: %7.1f ms (cpu %6.1f), %6ld faults   peer %7.1f ms (cpu %6.1f), %6ld faults\n",
                    c.program.c_str(), mode, run + 1, a.ms, a.cpuMs, a.faults, b.ms, b.cpuMs, b.faults);
        std::fflush(stdout);
        ours.push_back(a.ms);
        theirs.push_back(b.ms);
        ourFaults.push_back(static_cast<double>(a.faults));
        theirFaults.push_back(static_cast<double>(b.faults));
        ourCPU.push_back(a.cpuMs);
        theirCPU.push_back(b.cpuMs);
    }
    double ratio = median(ours) / median(theirs);
    std::printf(
        "%-8s %-8s first frame %7.1f ms beside %7.1f ms: %.2fx (aim %.2fx: %s); cpu %.1f ms beside %.1f ms: "
        "%.2fx; page faults %.0f beside %.0f: %.2fx\n",
        c.program.c_str(), mode, median(ours), median(theirs), ratio, Aim, ratio <= Aim ? "met" : "missed",
        median(ourCPU), median(theirCPU), median(ourCPU) / median(theirCPU), median(ourFaults), median(theirFaults),
        median(ourFaults) / median(theirFaults));
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) {
        if (!programs().count(argv[i])) {
            std::fprintf(stderr, "first_frame: no program %s (myvko doruvez wakro mirelo)\n", argv[i]);
            return 2;
        }
        names.push_back(argv[i]);
    }
    if (names.empty()) names = {"myvko", "doruvez", "wakro", "mirelo"};
    testsupport::VirtualXServer server;
    if (server.display().empty()) std::puts("first_frame: Xvfb did not start; headless only.");
    fs::path scratch = fs::temp_directory_path() / ("first-frame-" + std::to_string(getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    std::printf("first_frame: median of %d alternated runs (ms from spawn to the first frame)\n", runs);
    bool ok = true;
    for (const auto& name : names) {
        if (!server.display().empty()) ok = measure({name, true}, runs, server.display(), scratch) && ok;
        ok = measure({name, false}, runs, server.display(), scratch) && ok;
    }
    fs::remove_all(scratch);
    return ok ? 0 : 1;
}
