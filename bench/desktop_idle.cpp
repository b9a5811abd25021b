// CPU used by an idle desktop window: the desktop host shows a still screen for ten seconds and
// the process's CPU time over that stretch is compared with 2% of one core. Without a display it
// starts a virtual X server (Xvfb) for the run.
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Host/DesktopHost.h"
#include "Platform/UIKit/Button.h"
#include "Platform/UIKit/Label.h"
#include "Platform/UIKit/Window.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

class StillApp : public ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(ui::Application&, const base::Value&) override {
        window_ = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
        window_->setBackgroundColor(gfx::Color::whiteColor());
        auto label = std::make_shared<ui::Label>(gfx::Rect{20, 40, 280, 40});
        label->setText("Nothing moves here");
        window_->addSubview(label);
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({20, 100, 120, 44});
        button->setTitle("Button", ui::ControlStateNormal);
        button->setBackgroundColor(gfx::Color::rgb(0x1F5FBF));
        window_->addSubview(button);
        window_->makeKeyAndVisible();
        return true;
    }

private:
    ui::WindowPtr window_;
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Starts Xvfb on a free display and answers its process, or -1.
pid_t startServer() {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    std::string fd = std::to_string(ready[1]);
    char* argv[] = {const_cast<char*>("Xvfb"),      const_cast<char*>("-displayfd"), fd.data(),
                    const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),        nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv, environ) != 0) pid = -1;
    close(ready[1]);
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    while (pid > 0 && poll(&p, 1, 20000) > 0) {
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    close(ready[0]);
    if (number.empty()) return -1;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return pid;
}

}  // namespace

int main() {
    pid_t server = -1;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        server = startServer();
        if (server < 0) {
            std::puts("desktop_idle: no display and no Xvfb; nothing measured.");
            return 0;
        }
    }
    constexpr double settle = 2.0;
    constexpr double measured = 10.0;
    double cpuAtStart = 0;
    auto wallAtStart = std::chrono::steady_clock::now();
    {
        host::DesktopHost desktop;
        base::ErrorPtr error;
        if (!desktop.open(&error)) {
            std::printf("desktop_idle: cannot open a window: %s\n", error ? error->localizedDescription().c_str() : "");
            return 1;
        }
        desktop.launch(std::make_shared<StillApp>());
        auto begin = base::Timer::scheduled(settle, false, [&](base::Timer&) {
            cpuAtStart = cpuSeconds();
            wallAtStart = std::chrono::steady_clock::now();
        });
        auto end = base::Timer::scheduled(settle + measured, false, [&](base::Timer&) { desktop.stop(); });
        desktop.run();
    }
    double cpu = cpuSeconds() - cpuAtStart;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallAtStart).count();
    double share = 100.0 * cpu / wall;
    std::printf("desktop_idle: %.3f s of CPU in %.1f s of an idle window = %.2f%% of a core (limit 2%%): %s\n", cpu,
                wall, share, share < 2.0 ? "ok" : "TOO HIGH");
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    return share < 2.0 ? 0 : 1;
}
