// The notification agent as a program:
//   orvenda-notification-agent [--list FILE] --bundle DIR [--app-name NAME] -- APP [ARGS...]
//   orvenda-notification-agent --help | --version
// Without --list it serves the list in the app's own home (as the bus and the session's autostart
// start it); the agent of that list owns the app's agent name on the session bus. It runs until
// stopped (SIGTERM or SIGINT).
#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Log.h"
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

constexpr const char* Usage =
    "usage: orvenda-notification-agent [--list FILE] --bundle DIR [--app-name NAME] -- APP [ARGS...]\n";
constexpr const char* Version = "orvenda-notification-agent 1.0\n";
constexpr const char* Help =
    "Rings an app's alarms (its local notifications) while the app is closed: as a desktop notification\n"
    "when the session has a notification service (Open starts APP, Snooze rings again 30 s later,\n"
    "closing it switches the alarm off), else by starting APP. It runs until stopped (SIGTERM).\n"
    "  --list FILE      the app's list of pending notifications (default: the app's own home's)\n"
    "  --bundle DIR     the app's bundle, where the sounds are\n"
    "  --app-name NAME  the app's name (default wakro)\n"
    "  --help           this text\n"
    "  --version        the agent's version\n";

int usage() {
    std::fputs(Usage, stderr);
    return 2;
}

// Sounds play on a real sound card; SDL's stand-ins for one stay silent. Open only while a ring
// plays: an open device keeps its threads busy all day.
bool openAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    std::string driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
    if (driver == "disk" || driver == "dummy" || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void closeAudio() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

int main(int argc, char** argv) {
    base::setProcessName("orvenda-notification-agent");
    sys::NotificationAgentOptions options;
    int i = 1;
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--help" || arg == "-h") return base::printForUser(std::string(Usage) + Help);
        if (arg == "--version") return base::printForUser(Version);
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
    if (options.appCommand.empty()) return usage();
    base::AppHome::setAppName(options.appName);
    std::string ownHome = base::AppHome::defaultRoot();
    std::string ownList = ownHome.empty() ? std::string() : sys::pendingNotificationsPath(ownHome);
    if (options.listPath.empty()) options.listPath = ownList;
    if (options.listPath.empty()) {
        std::fprintf(stderr, "orvenda-notification-agent: no home folder to find the list in; give --list\n");
        return 2;
    }
    if (options.listPath == ownList) {
        options.busName = sys::notificationAgentBusName(options.appName);
        base::AppHome::root();  // made as the app makes it (private) when the agent comes first, at login
    }

    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    options.openSound = openAudio;
    options.closeSound = closeAudio;
    auto agent = std::make_shared<sys::NotificationAgent>(options);
    if (!agent->start()) return 0;  // another agent serves the list: it is served
    while (!stopRequested) base::RunLoop::main().runForSlice(1.0, false);
    agent->stop();
    return 0;
}
