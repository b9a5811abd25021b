// The alarm clock in a real window on a virtual X server: a click arms the alarm and starts the
// notification agent (a stand-in records how); with the app closed, an agent run that way
// delivers it on the virtual clock through a recording notification service on a private bus;
// picking its action starts the app, which shows the snooze panel. And with the app's real agent,
// started by nobody but the app or the bus: armed, then closed, the alarm comes as a desktop
// notification, or without a notification service as the app started ringing.

#include "Platform/Foundation/Clock.h"
#include "Platform/Services/NotificationAgent.h"
#include "tests/Wakro/WakroTesting.h"
#include "tests/support/SessionBus.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::eventually;

constexpr std::uint32_t UnarmedBackground = 0x90A0B0;
// The unarmed look the screen takes as it appears (a quarter of a second on the app's real clock)
// keeps the switches from taking touches, as on the device, and shows no sign of its end: a click
// waits that long and as long again.
constexpr auto LaunchLookOver = std::chrono::milliseconds(500);
// The right edge of the panel's "+30" ring: white only while the panel is up (the armed
// screen is orange there).
constexpr int RingX = 299, RingY = 488;
bool whitish(std::uint32_t pixel) { return (pixel & 0xE0E0E0) == 0xE0E0E0; }

// The processes that hold `path` open: the agent its lock, the app its list's lock.
std::vector<pid_t> holdersOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::vector<pid_t> found;
    std::error_code error;
    for (fs::directory_iterator process("/proc", error), end; !error && process != end; process.increment(error)) {
        std::string name = process->path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code fdError;
        for (fs::directory_iterator fd(process->path() / "fd", fdError); !fdError && fd != end; fd.increment(fdError)) {
            std::error_code linkError;
            if (fs::read_symlink(fd->path(), linkError) == path) {
                found.push_back(std::stoi(name));
                break;
            }
        }
    }
    return found;
}

// Ends the agents and apps that serve a list; they are not this process's children.
void endServersOf(const std::string& list) {
    for (const auto& lock : {sys::notificationAgentLockPath(list), sys::pendingNotificationsLockPath(list)}) {
        for (pid_t pid : holdersOf(lock)) kill(pid, SIGKILL);
        eventually([&] { return holdersOf(lock).empty(); });
    }
}

class WakroDesktop : public wakro_testing::WakroTest {
protected:
    void TearDown() override {
        if (agent) agent->stop();
        for (pid_t pid : {app, relaunched}) {
            if (pid <= 0) continue;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        for (const auto& list : servedLists) endServersOf(list);
    }
    bool toolsMissing() {
        for (const char* tool : {"Xvfb", "xdotool", "xwd", "dbus-daemon"}) {
            if (!testsupport::onPath(tool)) {
                missing = tool;
                return true;
            }
        }
        return false;
    }
    // Starts the app and waits for its unarmed screen.
    void startApp(testsupport::VirtualXServer& x, const std::vector<std::string>& command,
                  const std::vector<std::string>& env) {
        app = testsupport::spawn(command, testsupport::windowProgramEnv(env));
        ASSERT_GT(app, 0);
        std::optional<std::uint32_t> seen;
        ASSERT_TRUE(eventually([&] {
            // Looked up on each try: a starting app may replace its first window with another.
            auto window = x.findWindow("^wakro$");
            seen = window.empty() ? std::nullopt : x.pixel(window, 5, 300);
            return seen && testsupport::near(*seen, UnarmedBackground);
        })) << "no unarmed window: "
            << std::hex << seen.value_or(0);
        std::this_thread::sleep_for(LaunchLookOver);
    }
    // "ON" on the 568-point phone; then the app is closed.
    void armAndQuit(testsupport::VirtualXServer& x, const std::string& list) {
        servedLists.push_back(list);
        x.click(x.findWindow("^wakro$"), 220, 107);
        ASSERT_TRUE(eventually([&] { return sys::readPendingNotifications(list).size() == 2; })) << "not armed";
        ASSERT_TRUE(eventually([&] { return sys::agentServesNotificationList(list); })) << "no agent serves the list";
        ASSERT_EQ(kill(app, SIGTERM), 0);
        ASSERT_EQ(testsupport::exitCodeWithin(app, std::chrono::seconds(20)), 0);
        app = -1;
    }
    // The dial counts in minutes: the armed pair is brought forward to ring two seconds from now,
    // which the agent, watching the list, takes up.
    static void bringForward(const std::string& list) {
        auto pending = sys::readPendingNotifications(list);
        ASSERT_EQ(pending.size(), 2u);
        auto first = base::Date::now().addingTimeInterval(2);
        pending[0].fireDate = first;
        pending[1].fireDate = first.addingTimeInterval(30);
        ASSERT_TRUE(sys::writePendingNotifications(list, pending));
    }

    pid_t app = -1;
    pid_t relaunched = -1;
    std::shared_ptr<sys::NotificationAgent> agent;
    std::vector<std::string> servedLists;
    std::string missing;
};

TEST_F(WakroDesktop, AClickArmsTheAlarmAndTheAgentBringsBackTheAppRinging) {
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "dbus-daemon"}) {
        if (!testsupport::onPath(tool))
            GTEST_SKIP() << tool
                         << " is not installed (scripts/bootstrap installs xvfb, xdotool, x11-apps, dbus-daemon)";
    }
    testsupport::VirtualXServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::PrivateBus bus(home.path());
    ASSERT_TRUE(bus.ready) << "dbus-daemon did not start";
    std::string appHome = home.pathFor("app");
    std::vector<std::string> command = {WAKRO_APP, "--home", appHome};
    // The agent the app starts on arming: a stand-in that records its command line, which the
    // test's own agent (on the virtual clock) then runs with.
    std::string agentArgs = home.pathFor("agent-args");
    std::string fakeAgent = home.pathFor("fake-agent");
    std::ofstream(fakeAgent) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << agentArgs << ".part' && mv '" << agentArgs
                             << ".part' '" << agentArgs << "'\n";
    std::filesystem::permissions(fakeAgent, std::filesystem::perms::owner_all);
    std::vector<std::string> env = testsupport::windowProgramEnv(
        {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy", "ORVENDA_NOTIFICATION_AGENT=" + fakeAgent});

    app = testsupport::spawn(command, env);
    ASSERT_GT(app, 0);
    std::string window;
    ASSERT_TRUE(eventually([&] { return !(window = x.findWindow("^wakro$")).empty(); })) << "no window appeared";
    std::optional<std::uint32_t> seen;
    ASSERT_TRUE(eventually([&] {
        // Looked up on each try: a starting app may replace its first window with another.
        seen = x.pixel(window = x.findWindow("^wakro$"), 5, 300);
        return seen && testsupport::near(*seen, UnarmedBackground);
    })) << std::hex
        << seen.value_or(0);
    if (testsupport::onPath("xprop")) {
        std::string icon = testsupport::capture("DISPLAY=" + x.display() + " xprop -id " + window + " _NET_WM_ICON");
        EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << "the window has no icon: " << icon;
    }
    std::this_thread::sleep_for(LaunchLookOver);

    // "ON" on the 568-point phone.
    x.click(window, 220, 107);
    std::string list = sys::pendingNotificationsPath(appHome);
    ASSERT_TRUE(eventually([&] { return sys::readPendingNotifications(list).size() == 2; }))
        << "the alarm is not armed";
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(agentArgs); })) << "arming started no agent";
    std::vector<std::string> agentCommand;
    std::ifstream recorded(agentArgs);
    for (std::string line; std::getline(recorded, line);) agentCommand.push_back(line);
    auto dashes = std::find(agentCommand.begin(), agentCommand.end(), "--");
    ASSERT_NE(dashes, agentCommand.end());
    std::vector<std::string> appCommand(dashes + 1, agentCommand.end());
    EXPECT_EQ(std::vector<std::string>(agentCommand.begin(), dashes),
              (std::vector<std::string>{"--list", list, "--bundle", WAKRO_BUNDLE, "--app-name", "wakro"}));
    EXPECT_EQ(appCommand,
              (std::vector<std::string>{std::filesystem::canonical(WAKRO_APP).string(), "--home", appHome}));
    ASSERT_EQ(kill(app, SIGTERM), 0);
    ASSERT_EQ(testsupport::exitCodeWithin(app, std::chrono::seconds(20)), 0);
    app = -1;

    testsupport::RecordingNotificationService service(bus.address);
    base::VirtualClock clock(base::systemTimeIntervalSince1970());
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sys::NotificationAgentOptions options;
    options.listPath = list;
    options.bundlePath = WAKRO_BUNDLE;
    options.busAddress = bus.address;
    options.appCommand = appCommand;
    agent = std::make_shared<sys::NotificationAgent>(options);
    agent->start();
    double firstFire = sys::readPendingNotifications(list).at(0).fireDate->timeIntervalSince1970();
    clock.advance(firstFire - base::Date::now().timeIntervalSince1970() + 1);
    ASSERT_EQ(service.shown().size(), 1u);
    EXPECT_EQ(service.shown()[0].body, "Time to wake up!");

    service.invokeAction(1);
    ASSERT_TRUE(eventually([&] {
        clock.advance(0);
        return agent->appStarts() == 1;
    }));
    relaunched = agent->lastAppProcess();
    ASSERT_TRUE(eventually([&] { return !(window = x.findWindow("^wakro$")).empty(); })) << "the app did not come back";
    EXPECT_TRUE(eventually([&] {
        seen = x.pixel(window = x.findWindow("^wakro$"), RingX, RingY);
        return seen && whitish(*seen);
    })) << "no snooze panel: "
        << std::hex << seen.value_or(0);
    unsetenv("SDL_AUDIODRIVER");
}

// The app on its own home asks the session bus for the agent by name; the bus starts it from the
// build tree's service file (the app could start none itself), and it shows the alarm.
TEST_F(WakroDesktop, ArmedThenClosedTheBusStartedAgentShowsTheAlarm) {
    if (toolsMissing()) GTEST_SKIP() << missing << " is not installed";
    testsupport::VirtualXServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    // The bus hands its environment to what it starts: the same per-user folder as the app's.
    std::string data = home.pathFor("data");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("ORVENDA_HOME");
    testsupport::PrivateBus bus(home.path(), WAKRO_SERVICE_DIR);
    ASSERT_TRUE(bus.ready) << "dbus-daemon did not start";
    testsupport::RecordingNotificationService service(bus.address);
    std::string list = sys::pendingNotificationsPath(data + "/orvenda/wakro");
    startApp(
        x, {WAKRO_APP},
        {"DBUS_SESSION_BUS_ADDRESS=" + bus.address, "ORVENDA_NOTIFICATION_AGENT=" + home.pathFor("no-such-agent")});
    if (HasFatalFailure()) return;
    armAndQuit(x, list);
    if (HasFatalFailure()) return;
    bringForward(list);
    ASSERT_TRUE(eventually([&] { return !service.shown().empty(); })) << "the alarm was not shown";
    auto shown = service.shown()[0];
    EXPECT_EQ(shown.appName, "wakro");
    EXPECT_EQ(shown.body, "Time to wake up!");
    EXPECT_EQ(shown.actions, (std::vector<std::string>{"default", "Open", "snooze", "Snooze"}));
    unsetenv("XDG_DATA_HOME");
    unsetenv("SDL_AUDIODRIVER");
}

// One window per home: a second start on the first one's home brings its window to the front
// (here from under the window of a start on another home) and ends with 0; one that finds no
// session bus to reach it by is turned away by the home's lock, with a message.
TEST_F(WakroDesktop, ASecondStartOnOneHomeBringsTheFirstWindowToTheFront) {
    if (toolsMissing()) GTEST_SKIP() << missing << " is not installed";
    if (!testsupport::onPath("xwininfo")) GTEST_SKIP() << "xwininfo is not installed (x11-utils)";
    testsupport::VirtualXServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::PrivateBus bus(home.path());
    ASSERT_TRUE(bus.ready) << "dbus-daemon did not start";
    std::string appHome = home.pathFor("app"), otherHome = home.pathFor("other");
    std::vector<std::string> env = {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy",
                                    "DBUS_SESSION_BUS_ADDRESS=" + bus.address};
    // The program's windows, the topmost first.
    auto stacked = [&] {
        std::vector<unsigned long> windows;
        std::istringstream listed(testsupport::capture("DISPLAY=" + x.display() + " xwininfo -root -children"));
        for (std::string line; std::getline(listed, line);) {
            if (line.find("\"wakro\": (") == std::string::npos) continue;
            windows.push_back(std::stoul(line.substr(line.find("0x")), nullptr, 16));
        }
        return windows;
    };
    startApp(x, {WAKRO_APP, "--home", appHome}, env);
    if (HasFatalFailure()) return;
    unsigned long first = std::stoul(x.findWindow("^wakro$"));
    pid_t firstApp = app;
    relaunched = testsupport::spawn({WAKRO_APP, "--home", otherHome}, testsupport::windowProgramEnv(env));
    ASSERT_GT(relaunched, 0);
    ASSERT_TRUE(eventually([&] {
        auto windows = stacked();
        return windows.size() == 2 && windows[0] != first;
    })) << "another home opens a window of its own, on top";

    struct Case {
        const char* name;
        std::string bus;
        const char* said;
    };
    for (const auto& c : {Case{"with a bus", bus.address, "its window was brought to the front"},
                          Case{"without one", "unix:path=" + home.pathFor("no-bus"), "in another window"}}) {
        SCOPED_TRACE(c.name);
        std::string said = home.pathFor("said");
        std::string command = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy DBUS_SESSION_BUS_ADDRESS='" + c.bus +
                              "' '" WAKRO_APP "' --home '" + appHome + "' 2> '" + said + "'; echo $?";
        EXPECT_EQ(testsupport::capture(command), "0\n");
        std::ifstream saidFile(said);
        std::string text((std::istreambuf_iterator<char>(saidFile)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        EXPECT_TRUE(eventually([&] {
            auto windows = stacked();
            return windows.size() == 2 && windows[0] == first;
        })) << "the first window is not in front";
    }
    EXPECT_EQ(waitpid(firstApp, nullptr, WNOHANG), 0) << "the first start runs on";
}

// A headless run that arms the alarm (the tour) leaves no agent behind unless it names one to
// start: then that one starts, as in a window.
TEST_F(WakroDesktop, AHeadlessRunStartsNoAgentUnlessAsked) {
    std::string tour = home.pathFor("arm.txt");
    std::ofstream(tour) << "wait 0.5\ntap \"ON\"\nwait 1\ntap \"OK\"\n";
    std::string agentArgs = home.pathFor("agent-args"), fakeAgent = home.pathFor("fake-agent");
    std::ofstream(fakeAgent) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << agentArgs << "'\n";
    std::filesystem::permissions(fakeAgent, std::filesystem::perms::owner_all);
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked" : "not asked");
        std::string appHome = home.pathFor(asked ? "asked" : "unasked");
        servedLists.push_back(sys::pendingNotificationsPath(appHome));
        std::string said = home.pathFor("said");
        std::string command = std::string(asked ? "ORVENDA_NOTIFICATION_AGENT='" + fakeAgent + "' " : "") +
                              "SDL_AUDIODRIVER=dummy '" WAKRO_APP "' --headless --script '" + tour +
                              "' --run-for=0 --home '" + appHome + "' > /dev/null 2> '" + said + "'; echo $?";
        EXPECT_EQ(testsupport::capture(command), "0\n");
        ASSERT_EQ(sys::readPendingNotifications(sys::pendingNotificationsPath(appHome)).size(), 2u) << "not armed";
        std::ifstream saidFile(said);
        std::string stderrText((std::istreambuf_iterator<char>(saidFile)), std::istreambuf_iterator<char>());
        if (asked) {
            EXPECT_TRUE(eventually([&] { return std::filesystem::exists(agentArgs); })) << "no agent started";
        } else {
            EXPECT_NE(stderrText.find("no notification agent"), std::string::npos) << stderrText;
        }
    }
}

// A bus started before the desktop's display has none to hand on: the app hands it its display
// and runtime folder before asking for the agent, which then has them for the app it starts.
TEST_F(WakroDesktop, TheBusStartedAgentHasTheAppsDisplay) {
    if (!testsupport::onPath("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
    std::string data = home.pathFor("data");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    unsetenv("ORVENDA_HOME");
    const char* variables[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};
    std::vector<std::optional<std::string>> kept;
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        kept.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(variable);
    }
    testsupport::PrivateBus bus(home.path(), WAKRO_SERVICE_DIR);
    ASSERT_TRUE(bus.ready) << "dbus-daemon did not start";
    std::string runtime = home.pathFor("run");
    setenv("DISPLAY", ":97", 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string list = sys::pendingNotificationsPath(data + "/orvenda/wakro");
    servedLists.push_back(list);
    sys::NotificationAgentOptions options;
    options.listPath = list;
    options.bundlePath = WAKRO_BUNDLE;
    options.busAddress = bus.address;
    options.busName = sys::notificationAgentBusName("wakro");
    auto started = sys::startNotificationAgentIfNeeded(options, home.pathFor("no-such-agent"));
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i])
            setenv(variables[i], kept[i]->c_str(), 1);
        else
            unsetenv(variables[i]);
    }
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(started, sys::AgentStart::Activated);
    auto agents = holdersOf(sys::notificationAgentLockPath(list));
    ASSERT_EQ(agents.size(), 1u);
    std::ifstream file("/proc/" + std::to_string(agents[0]) + "/environ");
    std::vector<std::string> environment;
    for (std::string entry; std::getline(file, entry, '\0');) environment.push_back(entry);
    auto has = [&](const std::string& entry) {
        return std::find(environment.begin(), environment.end(), entry) != environment.end();
    };
    EXPECT_TRUE(has("DISPLAY=:97"));
    EXPECT_TRUE(has("XDG_RUNTIME_DIR=" + runtime));
}

// On another home the app starts its agent itself; with no notification service on the bus the
// agent starts the app, which rings.
TEST_F(WakroDesktop, ArmedThenClosedWithoutANotificationServiceTheAgentStartsTheAppRinging) {
    if (toolsMissing()) GTEST_SKIP() << missing << " is not installed";
    testsupport::VirtualXServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    testsupport::PrivateBus bus(home.path());
    ASSERT_TRUE(bus.ready) << "dbus-daemon did not start";
    std::string appHome = home.pathFor("app");
    std::string list = sys::pendingNotificationsPath(appHome);
    startApp(x, {WAKRO_APP, "--home", appHome},
             {"DISPLAY=" + x.display(), "SDL_AUDIODRIVER=dummy", "DBUS_SESSION_BUS_ADDRESS=" + bus.address});
    if (HasFatalFailure()) return;
    armAndQuit(x, list);
    if (HasFatalFailure()) return;
    bringForward(list);
    ASSERT_TRUE(eventually([&] { return sys::appHoldsNotificationList(list); })) << "the agent started no app";
    std::optional<std::uint32_t> seen;
    EXPECT_TRUE(eventually([&] {
        auto window = x.findWindow("^wakro$");
        seen = window.empty() ? std::nullopt : x.pixel(window, RingX, RingY);
        return seen && whitish(*seen);
    })) << "no snooze panel: "
        << std::hex << seen.value_or(0);
}

}  // namespace
