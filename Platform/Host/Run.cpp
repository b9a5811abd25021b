/*
 * Turns a command line into one run of an app, on the headless host or in a desktop window, and
 * gives back the exit code. runApplication() calls runProgram(), which parses the options, answers
 * help and version requests, settles a usable home folder and then hands the delegate to
 * runHeadless() or to a desktop host. The order matters: the home root is checked before the app
 * launches, and headlessRun is set before the notification starter that reads it is installed.
 * Disk flushes are held just before launch and released on the way through either host. Whichever
 * way runProgram() returns, the platform's exit steps follow.
 */
#include "Platform/Host/Run.h"

#include "Platform/Foundation/AppHome.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Environment.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ProcessExit.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Host/DesktopHost.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/SingleWindow.h"
#include "Platform/Host/Tour.h"
#include "Platform/Services/LocalNotification.h"
#include "Platform/Services/NotificationAgent.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace host {

// Each known name starts from a default-built profile and changes just the fields that differ, so
// a new default in DeviceProfile reaches these devices too. "phone-tall" is that default
// untouched, and "phone" shortens it to 480 points while keeping its width. The match is exact and
// case-sensitive.
std::optional<sys::DeviceProfile> deviceProfileNamed(const std::string& name) {
    sys::DeviceProfile profile;
    if (name == "phone-tall") return profile;
    if (name == "phone") {
        profile.screenHeight = 480;
        return profile;
    }
    if (name == "pad") {
        profile.model = "Pad";
        profile.idiom = sys::UserInterfaceIdiom::Pad;
        profile.screenWidth = 768;
        profile.screenHeight = 1024;
        return profile;
    }
    return std::nullopt;
}

std::string usageText(const std::string& program) {
    // The raw string begins right after the program name, so its leading space and its line breaks
    // are printed as they stand. The list is kept by hand: an option added to parseRunOptions()
    // has to be added here as well.
    return "usage: " + program + R"( [options]
  --headless                 no window: run on the headless host
  --device=phone|phone-tall|pad
                             a 320 x 480 phone, a 320 x 568 phone (the default) or a 768 x 1024 pad
  --home DIR                 the app's home (Documents, Library, Caches, tmp, defaults, keychain) in DIR
  --script FILE              headless: play the tour in FILE after launch
  --snapshot-dir DIR         headless: the screen as DIR/NNN-<step>.png after every tour step
  --run-for=SECONDS          headless: how long to run after the tour (default 1)
  --tap=X,Y                  headless: a tap at a screen point (repeatable, in order)
  --snapshot=PATH            headless: the screen as a PNG file at the end
  --zoom=FACTOR              window: window pixels per point
  --help                     this text
  --version                  the program's version
A tour has one step a line: tap, long-press, swipe, type, shake, rotate, wait, background,
foreground, expect; a step aims at a view by its accessibility label or at a point X,Y.
)";
}

std::string productName(const std::string& program) {
    auto bundle = base::Bundle::mainBundle();
    // The display name is tried first. A key that is absent, not a string or empty falls through
    // to the next one, so a half-filled bundle still yields a printable name.
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
        const auto* name = bundle->objectForInfoDictionaryKey(key);
        if (name && name->is_string() && !name->get<std::string>().empty()) return name->get<std::string>();
    }
    return program;
}

std::string versionText(const std::string& program) {
    const auto* version = base::Bundle::mainBundle()->objectForInfoDictionaryKey(base::BundleShortVersionStringKey);
    // A version entry of another type, such as a number, counts as unknown, since
    // get<std::string>() is reached only after the type test.
    return productName(program) + " " +
           (version && version->is_string() ? version->get<std::string>() : "(unknown version)");
}

std::string helpText(const std::string& program, const ProgramInfo& info) {
    std::string text = productName(program);
    if (!info.summary.empty()) text += ": " + info.summary;
    text += "\n" + usageText(program);
    text +=
        "\nHome: the app keeps its files (documents, settings, caches) in $ORVENDA_HOME, else in\n"
        "$XDG_DATA_HOME/orvenda/" +
        base::AppHome::appName() + " (~/.local/share/orvenda/" + base::AppHome::appName() +
        " when XDG_DATA_HOME is unset);\n--home DIR chooses another.\n";
    // The variables shared by all programs come first, and the program's own follow in the order
    // ProgramInfo gives them.
    std::vector<std::pair<std::string, std::string>> environment = {
        {"ORVENDA_HOME", "the app's home folder, when --home is not given"},
        {"XDG_DATA_HOME", "where the per-user homes are (default ~/.local/share)"},
        {"ORVENDA_BUNDLE",
         "the bundle folder, instead of " + program + ".bundle beside the program or in ../share/orvenda"},
        {"DISPLAY", "the X display the window opens on (or WAYLAND_DISPLAY)"},
        {"SDL_AUDIODRIVER", "the sound output (\"dummy\": none)"},
        {"ORVENDA_DEBUG", "1: the app's debug lines on standard error too"},
        {"ORVENDA_FIRST_FRAME_EXIT",
         "1: print \"first frame\" and quit once the first frame is in the window (or the --snapshot written)"},
    };
    environment.insert(environment.end(), info.environment.begin(), info.environment.end());
    text += "\nEnvironment:\n";
    for (const auto& [name, meaning] : environment) {
        std::string line = "  " + name;
        // Pads the name so that the meanings line up at column 29, with at least two spaces
        // between. "  DISPLAY" is 9 characters and grows to 29; a name of 30 characters makes a
        // line of 32, which grows to 34 and pushes its meaning to the right instead of being cut.
        line.resize(std::max<size_t>(line.size() + 2, 29), ' ');
        text += line + meaning + "\n";
    }
    text +=
        "\nKeys in the window:\n"
        "  F8                         shake the device\n"
        "  F9                         on a pad, turn it a quarter turn clockwise\n"
        "  mouse wheel                scroll, or swipe what swipes\n";
    return text;
}

// Tries the folder out instead of reading its permission bits: it finds or makes the folder, then
// creates and removes a file in it. The result is the reason for a refusal, so an empty optional
// means success. A successful call can leave a new, empty folder behind.
std::optional<std::string> unusableHome(const std::string& given) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Made absolute first so that a bare relative name such as "data" has a parent to look at: the
    // current folder, where parent_path() of "data" alone would be empty.
    fs::path path = fs::absolute(given, error);
    if (error) return "cannot use " + given + " (" + error.message() + ")";
    auto status = fs::status(path, error);
    // The type is tested before the error code because a missing folder is an expected case here.
    // A status that could not be read has another type and ends in the last branch, where the
    // error supplies the message.
    if (status.type() == fs::file_type::not_found) {
        fs::path parent = path.parent_path();
        auto parentStatus = fs::status(parent, error);
        if (parentStatus.type() == fs::file_type::not_found)
            return "its parent folder " + parent.string() + " does not exist";
        if (parentStatus.type() != fs::file_type::directory) return parent.string() + " is not a folder";
        // Makes one level only. A missing parent was refused above, so a mistyped path does not
        // grow a whole tree of folders.
        if (::mkdir(path.c_str(), 0700) != 0) {
            // errno is copied at once, since the is_directory() call below may change it before
            // the message is built.
            const int why = errno;
            // Another instance started with the same new home may have made it first.
            if (why != EEXIST || !fs::is_directory(path, error))
                return "cannot make it (" + std::string(std::strerror(why)) + ")";
        }
    } else if (status.type() != fs::file_type::directory) {
        return error ? "cannot use it (" + error.message() + ")" : "it is not a folder";
    }
    // Only a write shows that one works (permissions, a read-only file system, a root user).
    std::string probe = (path / ".write-check-XXXXXX").string();
    // mkstemp() writes the name it picked over the X's in probe, which is why the buffer must be
    // writable and why unlink() can then use the same string. The unique name keeps two programs
    // starting on one home from colliding.
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return "nothing can be written in it (" + std::string(std::strerror(errno)) + ")";
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

// Reads the arguments from left to right and stops at the first bad one. A repeated option
// overwrites its earlier value, except --tap, which adds a point each time. Options for one host
// are accepted with the other and simply go unread there.
std::optional<RunOptions> parseRunOptions(const std::vector<std::string>& arguments, std::string* error) {
    RunOptions options;
    auto fail = [&](const std::string& message) -> std::optional<RunOptions> {
        if (error) *error = message;
        return std::nullopt;
    };
    // The options whose value is a path.
    struct PathOption {
        std::string* into;
        const char* what;
    };
    // The pointers lead into the local options, so this table must not outlive the call. A new
    // option that takes a path needs just one more row here.
    const std::map<std::string, PathOption> paths = {
        {"--snapshot", {&options.snapshotPath, "a file path"}},
        {"--snapshot-dir", {&options.snapshotDir, "a folder"}},
        {"--script", {&options.scriptPath, "a tour file"}},
        {"--home", {&options.homePath, "a folder"}},
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Without "=" find() gives npos and the name is the whole argument. Only the first "="
        // splits, so a path may contain others.
        std::string name = argument.substr(0, argument.find('='));
        // The option's value: after "=", else the next argument.
        auto value = [&]() -> std::optional<std::string> {
            // The name is shorter than the argument exactly when there was an "=". "--home="
            // therefore gives an empty value and does not reach for the next argument.
            if (name.size() < argument.size()) return argument.substr(name.size() + 1);
            // Moves the outer loop's index past the value taken, so value() must be called at most
            // once per option.
            if (i + 1 < arguments.size()) return arguments[++i];
            return std::nullopt;
        };
        auto needs = [&](const char* what) { return fail(name + " needs " + what); };
        // Flags are compared with the whole argument, not with the name, so "--headless=1" is
        // refused as unknown rather than having its value ignored.
        if (argument == "--headless") {
            options.headless = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (name == "--device") {
            auto device = value();
            if (!device) return needs("a device name");
            auto profile = deviceProfileNamed(*device);
            if (!profile) return fail("unknown device: " + *device + " (phone, phone-tall or pad)");
            options.profile = *profile;
        } else if (name == "--run-for") {
            auto seconds = value();
            auto n = seconds ? numberFromText(*seconds) : std::nullopt;
            // Zero is allowed here: the app then gets no running time beyond what the steps
            // themselves take. --zoom below refuses zero, as a scale has to be positive.
            if (!n || *n < 0) return fail("bad duration: " + seconds.value_or(""));
            options.runFor = *n;
        } else if (name == "--tap") {
            auto point = value().value_or("");
            auto comma = point.find(',');
            // "--tap=10,20" splits at the comma into x = 10 and y = 20. A missing value becomes an
            // empty text, which has no comma and so fails as a bad point like any other.
            auto x = comma == std::string::npos ? std::nullopt : numberFromText(point.substr(0, comma));
            auto y = comma == std::string::npos ? std::nullopt : numberFromText(point.substr(comma + 1));
            if (!x || !y) return fail("bad point: " + point);
            options.taps.push_back({*x, *y});
        } else if (auto path = paths.find(name); path != paths.end()) {
            auto given = value();
            if (!given || given->empty()) return needs(path->second.what);
            *path->second.into = *given;
        } else if (name == "--zoom") {
            auto zoom = value();
            auto n = zoom ? numberFromText(*zoom) : std::nullopt;
            if (!n || *n <= 0) return fail("bad zoom: " + zoom.value_or(""));
            options.zoom = *n;
        } else {
            return fail("unknown option: " + argument);
        }
    }
    // A tour has no one at a window to watch it.
    if (!options.scriptPath.empty() || !options.snapshotDir.empty()) options.headless = true;
    return options;
}

namespace {

// Set once in runProgram() before the app launches, then read by runsHeadless() and by the agent
// starter. It stays false until the options have been read.
bool headlessRun = false;

std::string describe(const base::ErrorPtr& error) { return error ? error->localizedDescription() : "unknown error"; }

// The notifications an app schedules come also once it has ended: the agent is made sure to run
// (started by the session bus, else by the host). A headless run (a tour, a test) starts one only
// when ORVENDA_NOTIFICATION_AGENT names it, so that runs leave no agents behind.
void startNotificationAgentOnScheduling(const std::string& program) {
    // The starter is kept for later calls, so it captures the program name by value. headlessRun
    // and the environment are looked at when it is called, not when it is installed.
    sys::LocalNotificationCenter::setAgentStarter([program] {
        if (headlessRun && base::environmentVariable("ORVENDA_NOTIFICATION_AGENT").value_or("").empty()) {
            base::log(program +
                      ": headless, so no notification agent rings the alarm once the run ends "
                      "(ORVENDA_NOTIFICATION_AGENT names one to start)");
            return;
        }
        sys::NotificationAgentOptions agent;
        agent.listPath = sys::pendingNotificationsPath(base::homeDirectory());
        agent.bundlePath = base::Bundle::mainBundle()->bundlePath();
        agent.appName = program;
        std::error_code error;
        // The agent starts this very program on this home when the user picks the notification.
        auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        // If the link cannot be read, the program's name stands in for the path. --home is passed
        // explicitly so that the new process opens the home this one uses, even when that came
        // from the command line.
        agent.appCommand = {error ? program : self.string(), "--home", base::homeDirectory()};
        // The agent the session bus starts by name serves the app's own home only.
        if (base::AppHome::explicitRoot().empty()) agent.busName = sys::notificationAgentBusName(agent.appName);
        sys::startNotificationAgentIfNeeded(agent, sys::notificationAgentProgram());
    });
}

// For start-up benchmarks, which watch for the line from outside.
bool firstFrameExitAsked() { return base::environmentVariable("ORVENDA_FIRST_FRAME_EXIT") == "1"; }

void sayFirstFrame() {
    std::fputs("first frame\n", stdout);
    // stdout is usually buffered in blocks when it goes to a pipe, so without the flush a watching
    // process would see the line only at exit.
    std::fflush(stdout);
}

// Runs the app from launch to termination: the tour, then the taps spread over the running time,
// then the final snapshot. It gives 2 for an unreadable tour, and 1 for a failed launch, tour step
// or snapshot.
int runHeadless(const RunOptions& options, std::shared_ptr<ui::ApplicationDelegate> delegate) {
    std::optional<Tour> tour;
    if (!options.scriptPath.empty()) {
        std::string error;
        // Read before the host exists, so a bad tour file ends the run without the app ever
        // starting.
        tour = readTour(options.scriptPath, &error);
        if (!tour) {
            std::fprintf(stderr, "%s: %s\n", base::processName().c_str(), error.c_str());
            return 2;
        }
    }
    HostOptions hostOptions;
    hostOptions.profile = options.profile;
    // HostOptions defaults to the virtual clock; here advance() has to run the main loop for real
    // seconds.
    hostOptions.virtualClock = false;
    HeadlessHost host(hostOptions);
    if (!host.launch(std::move(delegate))) {
        std::fprintf(stderr, "%s: the app did not finish launching\n", base::processName().c_str());
        return 1;
    }
    // A tour's steps draw its frames; otherwise the snapshot is the first.
    if (tour || options.snapshotPath.empty()) base::FileManager::releaseHeldFlushes();
    // A failed tour sets the code but does not return, so the closing snapshot is still taken and
    // shows the screen where the tour stopped.
    int code = 0;
    if (tour) {
        std::string error;
        if (!playTour(host, *tour, options.snapshotDir, &error)) {
            std::fprintf(stderr, "%s: tour %s failed at %s\n", base::processName().c_str(), options.scriptPath.c_str(),
                         error.c_str());
            code = 1;
        }
    }
    if (code == 0) {
        // Divides the running time into equal waits before, between and after the taps. With
        // --run-for=3 and two taps the step is 1: wait 1, tap, wait 1, tap, wait 1. Without taps
        // the single wait below is the whole time.
        double step = options.taps.empty() ? options.runFor : options.runFor / (options.taps.size() + 1);
        for (const auto& point : options.taps) {
            host.advance(step);
            host.tap(point);
        }
        host.advance(step);
    }
    if (!options.snapshotPath.empty()) {
        base::ErrorPtr failure;
        if (!host.writeSnapshot(options.snapshotPath, &failure)) {
            std::fprintf(stderr, "cannot write %s: %s\n", options.snapshotPath.c_str(), describe(failure).c_str());
            code = 1;
        } else if (firstFrameExitAsked()) {
            sayFirstFrame();
        }
    }
    // When a snapshot was asked for without a tour, this is where the flushes held since launch
    // are let go, after the picture has been written.
    base::FileManager::releaseHeldFlushes();
    host.application().terminate();
    return code;
}

// The exit codes follow the cause: 2 for something wrong on the command line, 1 for a failure of
// the surroundings or the app, 0 otherwise, including when another window already holds this home.
int runProgram(int argc, char** argv, std::shared_ptr<ui::ApplicationDelegate> delegate, const ProgramInfo& info) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    // Set before parsing, because the error messages and the help text take their program name
    // from it. An empty argv leaves the platform's own name in place.
    if (argc > 0 && argv[0]) base::setProcessName(argv[0]);
    std::string program = base::processName();
    std::string error;
    auto options = parseRunOptions(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\nTry %s --help for the options.\n", program.c_str(), error.c_str(),
                     program.c_str());
        return 2;
    }
    // Answered before the home is looked at, so help and version work even where no home can be
    // used, and neither makes a folder. With both flags given, help wins.
    if (options->help) return base::printForUser(helpText(program, info));
    if (options->version) return base::printForUser(versionText(program) + "\n");
    // An app that cannot keep its files would seem to work and lose them (an alarm "armed" in
    // nothing): it does not start.
    if (!options->homePath.empty()) {
        // The same check serves both branches, but a folder named with --home is a command-line
        // mistake and gives 2, while an unusable default home gives 1. The root is changed only
        // after the folder has passed.
        if (auto why = unusableHome(options->homePath)) {
            std::fprintf(stderr, "%s: cannot use %s as the home folder: %s\n", program.c_str(),
                         options->homePath.c_str(), why->c_str());
            return 2;
        }
        base::AppHome::setRoot(options->homePath);
    } else {
        std::string home = base::AppHome::root();
        // An empty root is caught first; otherwise unusableHome() would be asked about an empty
        // path and give a less useful reason.
        auto why = home.empty() ? std::optional<std::string>("no folder to choose (set HOME or ORVENDA_HOME)")
                                : unusableHome(home);
        if (why) {
            std::fprintf(stderr, "%s: cannot use the home folder %s: %s\n", program.c_str(), home.c_str(),
                         why->c_str());
            return 1;
        }
    }
    // Read while the app launches, which asks for fonts long before it measures or draws any text.
    gfx::loadFontsAhead();
    // What the launch writes reaches the disk once the first frame is out.
    base::FileManager::holdFlushes();
    headlessRun = options->headless;
    startNotificationAgentOnScheduling(program);
    if (options->headless) {
        if (info.loadAhead) info.loadAhead();
        return runHeadless(*options, std::move(delegate));
    }

    // One window per program and home: a second start brings the first one's to the front.
    SingleWindow single(program, base::AppHome::root());
    // Decided before any window is opened or the delegate is launched, so a second start never
    // runs the app on a home that is in use. Both refusals give 0, as the user does have the app
    // open.
    switch (single.claim()) {
        case SingleWindow::Claim::First: break;
        case SingleWindow::Claim::RaisedOther:
            std::fprintf(stderr, "%s: already open on %s: its window was brought to the front.\n", program.c_str(),
                         base::AppHome::root().c_str());
            return 0;
        case SingleWindow::Claim::HeldByAnother:
            std::fprintf(stderr,
                         "%s: already open on %s in another window, which cannot be brought to the front without a "
                         "session bus; --home DIR opens another home.\n",
                         program.c_str(), base::AppHome::root().c_str());
            return 0;
    }
    DesktopOptions desktopOptions;
    desktopOptions.profile = options->profile;
    desktopOptions.zoom = options->zoom;
    desktopOptions.title = productName(program);
    DesktopHost desktop(desktopOptions);
    base::ErrorPtr failure;
    // Shared by the two places where a display failure can show up: at once from openAhead(), or
    // after launch through openFailure().
    auto noDisplay = [&](const base::ErrorPtr& why) {
        std::fprintf(stderr, "%s: no display to open a window on (%s); --headless runs without one.\n", program.c_str(),
                     describe(why).c_str());
        return 1;
    };
    // The window opens while the app launches: SDL's start costs about as much as the launch.
    if (!desktop.openAhead(&failure)) return noDisplay(failure);
    // Comes after openAhead() so that the host's threads exist before libraries start loading, as
    // ProgramInfo::loadAhead requires.
    if (info.loadAhead) info.loadAhead();
    bool launched = desktop.launch(std::move(delegate));
    // Released before the result is tested, so a failed launch does not leave its writes held
    // back.
    base::FileManager::releaseHeldFlushes();
    if (!launched) {
        // The window is opened while the app launches, so its failure may be known only now. It is
        // checked first because it explains the failed launch better than a bare exit code.
        if (auto why = desktop.openFailure()) return noDisplay(why);
        return 1;
    }
    if (firstFrameExitAsked()) {
        sayFirstFrame();
        ui::Application::shared().terminate();
        return 0;
    }
    single.setRaiseHandler([&desktop] { desktop.raise(); });
    int code = desktop.run();
    // The handler refers to desktop, which is destroyed before single because it was declared
    // later. Clearing it here keeps a late raise request from reaching a host that is gone.
    single.setRaiseHandler({});
    return code;
}

}  // namespace

bool runsHeadless() { return headlessRun; }

int runApplication(int argc, char** argv, std::shared_ptr<ui::ApplicationDelegate> delegate, const ProgramInfo& info) {
    // The code is stored rather than returned directly, so that every early return in
    // runProgram(), even for --help, still passes through the exit steps.
    const int code = runProgram(argc, argv, std::move(delegate), info);
    // The platform's threads end here, while everything the app made is still alive.
    base::runExitSteps();
    return code;
}

}  // namespace host
