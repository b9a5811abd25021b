// The notification agent as a program:
//   orvenda-notification-agent --list FILE --bundle DIR [--app-name NAME] -- APP [ARGS...]
// It runs until stopped (SIGTERM or SIGINT).
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/NotificationAgent.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

int usage() {
    std::fprintf(stderr, "usage: orvenda-notification-agent --list FILE --bundle DIR [--app-name NAME] -- APP [ARGS...]\n");
    return 2;
}

// Sounds play on a real sound card; SDL's stand-ins for one stay silent.
void openAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    std::string driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    if (driver == "disk" || driver == "dummy" || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

int main(int argc, char** argv) {
    sys::NotificationAgentOptions options;
    int i = 1;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) return usage();
        if (arg == "--list")
            options.listPath = argv[++i];
        else if (arg == "--bundle")
            options.bundlePath = argv[++i];
        else if (arg == "--app-name")
            options.appName = argv[++i];
        else
            return usage();
    }
    for (; i < argc; ++i) options.appCommand.emplace_back(argv[i]);
    if (options.listPath.empty() || options.appCommand.empty()) return usage();

    std::signal(SIGCHLD, SIG_IGN);  // the apps it starts are not waited for
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    openAudio();
    auto agent = sys::NotificationAgent::make(options);
    if (!agent->start()) return 0;  // another agent serves the list: it is served
    while (!stopRequested) base::RunLoop::main().runForSlice(1.0, false);
    agent->stop();
    return 0;
}
