// The notification agent on a private session bus with a recording notification service, on the
// virtual clock: a due notification becomes a desktop notification that replaces the one before,
// picking it starts the app with the launch entry, its snooze action rings again 30 s later, what
// the user does with it decides whether it stays and when it rings next (also with dunst, where
// the machine has it); an app that ends at once is told of; the app gets no descriptor but the
// standard three; the sound device is open only for a ring;
// without a service the app starts at once; a running app is left to deliver its own; a list
// changed on disk is read again, one with unusable entries written back without them; a signal
// from anyone but the service is ignored; the app starts one detached agent for its list when the
// bus cannot start one by name; an agent owns its name on the bus while it runs.

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Services/NotificationAgent.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TempHome.h"
#include "tests/support/XServer.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <string_view>
#include <thread>

extern char** environ;

namespace {

using sys::LocalNotification;

constexpr double AgentStart = 1'800'000'000;

using testsupport::connectTo;
using testsupport::PrivateBus;
using testsupport::RecordingNotificationService;

bool agentEventually(const std::function<bool()>& condition) { return testsupport::eventually(condition); }

// "HH:MM" of a moment in the process's time zone.
std::string localTime(double seconds) {
    std::time_t at = static_cast<std::time_t>(seconds);
    std::tm parts{};
    localtime_r(&at, &parts);
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &parts);
    return text;
}

LocalNotification wakeUpAt(double fire) {
    LocalNotification n;
    n.fireDate = base::Date(fire);
    n.alertBody = "Time to wake up!";
    n.alertAction = "Snooze";
    n.soundName = "../../etc/passwd";
    n.repeatInterval = sys::RepeatInterval::Minute;
    return n;
}

class NotificationAgents : public testsupport::TempHomeTest {
protected:
    NotificationAgents() : clock(AgentStart), bus(home.path()) {}
    void TearDown() override {
        if (agent) agent->stop();
    }
    // The "app" writes the launch entry it was given where the test can read it, then `then`.
    std::shared_ptr<sys::NotificationAgent> startAgent(const std::string& then = "true") {
        sys::NotificationAgentOptions options;
        options.listPath = listPath;
        options.bundlePath = home.path();
        options.busAddress = bus.address;
        options.appCommand = {"/bin/sh", "-c",
                              "printf '%s' \"$ORVENDA_LAUNCH_NOTIFICATION\" > " + launchedPath + "; " + then};
        options.openSound = [this] {
            ++soundOpenings;
            return true;
        };
        options.closeSound = [this] { ++soundClosings; };
        agent = std::make_shared<sys::NotificationAgent>(options);
        agent->start();
        return agent;
    }
    void schedule(const std::vector<LocalNotification>& list) {
        ASSERT_TRUE(sys::writePendingNotifications(listPath, list));
    }
    std::string launchEntry() const {
        std::ifstream in(launchedPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Runs the main run loop until the condition holds (work arrives from the bus thread).
    bool until(const std::function<bool()>& condition) {
        return agentEventually([&] {
            clock.advance(0);
            return condition();
        });
    }

    base::VirtualClock clock;
    PrivateBus bus;
    std::string listPath = home.pathFor("Library/LocalNotifications.json");
    std::string launchedPath = home.pathFor("launched.json");
    std::shared_ptr<sys::NotificationAgent> agent;
    int soundOpenings = 0, soundClosings = 0;
};

// A pair 30 s apart, repeating each minute, as the alarm clock arms it, with a ringtone.
std::vector<LocalNotification> alarmPair(double first) {
    std::vector<LocalNotification> pair = {wakeUpAt(first), wakeUpAt(first + 30)};
    for (auto& n : pair) n.soundName = "bell.wav";
    return pair;
}

// What the user does with the ringing alarm's notification 5 s after it shows (at 15 s): whether
// it then stays on screen, whether the agent closed it, and when the agent rings next (none
// through 200 s). The app, once started, switches the alarm off as its snooze panel does.
enum class UserDoes { Open, Snooze, Close, Nothing };
struct AfterTheUser {
    const char* name;
    UserDoes act;
    bool onScreen;
    bool closedByTheAgent;
    std::optional<double> nextRing;
};

TEST_F(NotificationAgents, WhatTheUserDoesWithTheNotificationDecidesItsStateAndTheNextRing) {
    ASSERT_TRUE(bus.ready);
    const AfterTheUser cases[] = {
        {"open", UserDoes::Open, false, true, std::nullopt},
        {"snooze", UserDoes::Snooze, false, true, 45},
        {"close", UserDoes::Close, false, false, std::nullopt},
        {"nobody acts", UserDoes::Nothing, true, false, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingNotificationService service(bus.address);
        schedule(alarmPair(base::Date::now().timeIntervalSince1970() + 10));
        startAgent("printf '[]' > " + listPath + ".part && mv " + listPath + ".part " + listPath);
        clock.advance(10);
        ASSERT_EQ(service.shown().size(), 1u);
        guint32 id = service.shown()[0].id;
        clock.advance(5);
        switch (c.act) {
            case UserDoes::Open:
                service.invokeAction(id);
                ASSERT_TRUE(until([&] { return agent->appStarts() == 1 && agent->pendingCount() == 0; }));
                break;
            case UserDoes::Snooze:
                service.invokeAction(id, nullptr, "snooze");
                ASSERT_TRUE(until([&] { return agent->snoozes() == 1; }));
                break;
            case UserDoes::Close:
                service.closeByUser(id);
                ASSERT_TRUE(until([&] { return agent->dismissals() == 1; }));
                break;
            case UserDoes::Nothing: break;
        }
        EXPECT_EQ(soundOpenings, 1) << "the sound device opened for the ring";
        // The agent's close may still be on its way over the bus.
        if (c.closedByTheAgent) {
            EXPECT_TRUE(until([&] { return !service.closedByCall().empty(); }));
        }
        EXPECT_EQ(service.onScreen().count(id) == 1, c.onScreen);
        EXPECT_EQ(service.closedByCall() == std::vector<guint32>{id}, c.closedByTheAgent);
        double ringAt = c.nextRing.value_or(200);
        clock.advance(ringAt - 1 - 15);
        EXPECT_EQ(service.shown().size(), 1u) << "rang before its time";
        clock.advance(1);
        if (c.nextRing) {
            ASSERT_EQ(service.shown().size(), 2u) << "did not ring at " << ringAt;
            EXPECT_EQ(service.onScreen().size(), 1u) << "one notification for the alarm";
        } else {
            EXPECT_EQ(service.shown().size(), 1u);
        }
        if (c.act == UserDoes::Close) {
            EXPECT_TRUE(sys::readPendingNotifications(listPath).empty()) << "the alarm is off, as OFF leaves it";
            auto center = std::make_shared<sys::LocalNotificationCenter>(listPath);
            EXPECT_TRUE(center->takeDismissedNotification()) << "the app is told why";
            EXPECT_FALSE(center->takeDismissedNotification()) << "once";
        } else {
            EXPECT_FALSE(std::filesystem::exists(sys::dismissedNotificationPath(listPath)));
        }
        if (agent->lastAppProcess() > 0) waitpid(agent->lastAppProcess(), nullptr, 0);
        agent->stop();
        agent.reset();
        soundOpenings = soundClosings = 0;
    }
}

// The same with dunst, a notification server desktops have (where the machine has it), on a
// virtual display: what is on screen after the user opens or closes the alarm's notification,
// or does nothing, and whether it rings again (snoozing needs dunst's menu, which has no
// command).
TEST_F(NotificationAgents, WithDunstWhatTheUserDoesDecidesWhatStaysAndTheNextRing) {
    for (const char* tool : {"dunst", "dunstctl", "Xvfb"})
        if (!testsupport::onPath(tool)) GTEST_SKIP() << tool << " is not installed (Debian packages dunst, xvfb)";
    ASSERT_TRUE(bus.ready);
    testsupport::VirtualXServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    auto dunstctl = [&](const std::string& command) {
        return testsupport::capture("DBUS_SESSION_BUS_ADDRESS='" + bus.address + "' dunstctl " + command +
                                    " 2>/dev/null");
    };
    auto displayed = [&] { return dunstctl("count displayed"); };
    struct Case {
        const char* name;
        const char* command;
        const char* displayedAfter;
        bool ringsAgain;
    };
    for (const auto& c : {Case{"open", "action 0", "0\n", false}, Case{"close", "close", "0\n", false},
                          Case{"nobody acts", nullptr, "1\n", true}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(home.pathFor("config/dunst"));
        std::ofstream(home.pathFor("config/dunst/dunstrc")) << "[global]\n";
        pid_t dunst =
            testsupport::spawn({"dunst"}, {"DISPLAY=" + x.display(), "DBUS_SESSION_BUS_ADDRESS=" + bus.address,
                                           "XDG_CONFIG_HOME=" + home.pathFor("config")});
        ASSERT_GT(dunst, 0);
        ASSERT_TRUE(agentEventually([&] { return displayed() == "0\n"; })) << "dunst did not start";
        double start = base::Date::now().timeIntervalSince1970();
        schedule(alarmPair(start + 10));
        startAgent("printf '[]' > " + listPath + ".part && mv " + listPath + ".part " + listPath);
        clock.advance(10);
        ASSERT_EQ(agent->desktopNotificationsShown(), 1u);
        ASSERT_TRUE(agentEventually([&] { return displayed() == "1\n"; }));
        clock.advance(5);
        std::string_view command = c.command ? c.command : "";
        if (!command.empty()) dunstctl(c.command);
        if (command == "action 0")
            ASSERT_TRUE(until([&] { return agent->appStarts() == 1 && agent->pendingCount() == 0; }));
        if (command == "close") ASSERT_TRUE(until([&] { return agent->dismissals() == 1; }));
        EXPECT_TRUE(until([&] { return displayed() == c.displayedAfter; })) << displayed();
        clock.advance(25);  // past the pair's second firing, at 40 s
        EXPECT_EQ(agent->desktopNotificationsShown(), c.ringsAgain ? 2u : 1u);
        EXPECT_TRUE(until([&] { return displayed() == c.displayedAfter; })) << "one notification for the alarm";
        if (agent->lastAppProcess() > 0) waitpid(agent->lastAppProcess(), nullptr, 0);
        agent->stop();
        agent.reset();
        kill(dunst, SIGTERM);
        waitpid(dunst, nullptr, 0);
    }
}

// The sound device opens for a ring and closes once it has played (a ringtone that cannot be
// read plays at once to its end), not at the agent's start.
TEST_F(NotificationAgents, TheSoundDeviceIsOpenOnlyWhileARingPlays) {
    ASSERT_TRUE(bus.ready);
    RecordingNotificationService service(bus.address);
    schedule(alarmPair(AgentStart + 10));
    startAgent();
    clock.advance(9);
    EXPECT_EQ(soundOpenings, 0);
    clock.advance(1);
    EXPECT_EQ(soundOpenings, 1);
    EXPECT_TRUE(agent->soundOpen());
    clock.advance(1);
    EXPECT_FALSE(agent->soundOpen());
    EXPECT_EQ(soundClosings, 1);
}

// An app that ends at once when picked (no display, say) is said in the notification, which the
// alarm keeps, with its actions.
TEST_F(NotificationAgents, AnAppThatEndsAtOnceIsToldOfInTheNotification) {
    ASSERT_TRUE(bus.ready);
    RecordingNotificationService service(bus.address);
    schedule(alarmPair(AgentStart + 10));
    startAgent("exit 1");
    clock.advance(10);
    ASSERT_EQ(service.shown().size(), 1u);
    service.invokeAction(service.shown()[0].id);
    ASSERT_TRUE(until([&] { return agent->failedAppStarts() == 1; }));
    // The note and the first notification's close may still be on their way over the bus.
    ASSERT_TRUE(until([&] { return service.shown().size() == 2 && service.onScreen().size() == 1; }));
    auto told = service.shown()[1];
    EXPECT_NE(told.body.find("wakro did not open: it ended at once with status 1"), std::string::npos) << told.body;
    EXPECT_EQ(service.onScreen(), std::set<guint32>{told.id});
    EXPECT_EQ(told.actions.size(), 4u);
}

// What a process's descriptors point to, as `ls -l /proc/PID/fd` wrote it: none may be the
// marker, a file the starting process had open without close-on-exec (as a sound library's
// device is). The shell adds descriptors of its own, above the standard three.
void expectNoLeak(const std::string& listing, const std::string& marker) {
    std::ifstream listed(listing);
    std::stringstream text;
    text << listed.rdbuf();
    EXPECT_NE(text.str().find(" 2 -> "), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find(marker), std::string::npos) << text.str();
}

TEST_F(NotificationAgents, TheAppItStartsHasOnlyTheStandardDescriptors) {
    ASSERT_TRUE(bus.ready);
    std::string marker = home.pathFor("sound-device"), fds = home.pathFor("fds");
    int leaked = open(marker.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(leaked, 0);
    schedule({wakeUpAt(AgentStart + 10)});
    startAgent("ls -l /proc/$$/fd > " + fds);
    clock.advance(10);
    ASSERT_EQ(agent->appStarts(), 1u);
    waitpid(agent->lastAppProcess(), nullptr, 0);
    close(leaked);
    ASSERT_TRUE(until([&] { return std::filesystem::exists(fds); }));
    expectNoLeak(fds, marker);
}

TEST_F(NotificationAgents, ADueAlarmIsShownAndItsActionStartsTheApp) {
    ASSERT_TRUE(bus.ready) << "dbus-daemon did not start";
    RecordingNotificationService service(bus.address);
    schedule({wakeUpAt(AgentStart + 60), wakeUpAt(AgentStart + 90)});
    startAgent();
    ASSERT_TRUE(agent->hasBus());
    clock.advance(59);
    EXPECT_TRUE(service.shown().empty());
    clock.advance(1);
    ASSERT_EQ(service.shown().size(), 1u);
    auto shown = service.shown()[0];
    EXPECT_EQ(shown.appName, "wakro");
    EXPECT_EQ(shown.summary, "Alarm at " + localTime(AgentStart + 60));
    EXPECT_EQ(shown.body, "Time to wake up!");
    EXPECT_EQ(shown.icon, "wakro");
    EXPECT_EQ(shown.desktopEntry, "wakro");
    EXPECT_EQ(shown.actions, (std::vector<std::string>{"default", "Open", "snooze", "Snooze"}));
    EXPECT_EQ(shown.replaces, 0u);
    clock.advance(30);
    ASSERT_EQ(service.shown().size(), 2u) << "the second of the pair";
    EXPECT_EQ(service.shown()[1].replaces, shown.id) << "each ring replaces the notification before";
    EXPECT_EQ(agent->appStarts(), 0u);

    service.invokeAction(service.shown()[1].id);
    ASSERT_TRUE(until([&] { return agent->appStarts() == 1; }));
    waitpid(agent->lastAppProcess(), nullptr, 0);
    auto entry = base::parseJSON(launchEntry());
    ASSERT_TRUE(entry) << launchEntry();
    auto launched = LocalNotification::fromValue(*entry);
    ASSERT_TRUE(launched);
    EXPECT_EQ(launched->fireDate->timeIntervalSince1970(), AgentStart + 90);
}

TEST_F(NotificationAgents, ASignalFromAnyoneButTheServiceIsIgnored) {
    ASSERT_TRUE(bus.ready);
    RecordingNotificationService service(bus.address);
    schedule({wakeUpAt(AgentStart + 10), wakeUpAt(AgentStart + 20)});
    startAgent();
    clock.advance(20);
    ASSERT_EQ(service.shown().size(), 2u);
    GDBusConnection* intruder = connectTo(bus.address);
    ASSERT_TRUE(intruder);
    guint32 id = service.shown()[1].id;
    service.invokeAction(id, intruder);
    // The bus passes the intruder's signal on first; once the service's has started the app,
    // the intruder's has been heard too.
    service.invokeAction(id);
    ASSERT_TRUE(until([&] { return agent->appStarts() >= 1; }));
    EXPECT_EQ(agent->appStarts(), 1u);
    waitpid(agent->lastAppProcess(), nullptr, 0);
    auto launched = LocalNotification::fromValue(base::parseJSON(launchEntry()).value_or(base::Value()));
    ASSERT_TRUE(launched);
    EXPECT_EQ(launched->fireDate->timeIntervalSince1970(), AgentStart + 20);
    g_object_unref(intruder);
}

// Snoozed at the first of a pair: the second is held back, the snoozed one rings 30 s after the
// snooze, and the pair rings again on its grid.
TEST_F(NotificationAgents, SnoozeFromTheNotificationRingsAgainThirtySecondsLater) {
    ASSERT_TRUE(bus.ready);
    RecordingNotificationService service(bus.address);
    schedule({wakeUpAt(AgentStart + 10), wakeUpAt(AgentStart + 20)});
    startAgent();
    clock.advance(10);
    ASSERT_EQ(service.shown().size(), 1u);
    clock.advance(5);
    service.invokeAction(service.shown()[0].id, nullptr, "snooze");
    ASSERT_TRUE(until([&] { return agent->snoozes() == 1; }));
    EXPECT_EQ(agent->appStarts(), 0u);
    clock.advance(29);  // past the pair's second firing
    EXPECT_EQ(service.shown().size(), 1u);
    clock.advance(1);
    ASSERT_EQ(service.shown().size(), 2u);
    EXPECT_EQ(service.shown()[1].body, "Time to wake up!");
    clock.advance(25);  // the pair's grid: 70 s after the start
    ASSERT_EQ(service.shown().size(), 3u);
    EXPECT_EQ(service.shown()[2].replaces, service.shown()[1].id);
    EXPECT_EQ(agent->appStarts(), 0u);
}

// An entry it cannot use is logged once: the list is written back without it.
TEST_F(NotificationAgents, AListWithAnUnusableEntryIsWrittenBackWithoutIt) {
    ASSERT_TRUE(bus.ready);
    RecordingNotificationService service(bus.address);
    auto good = base::toJSONString(wakeUpAt(AgentStart + 100).toValue());
    base::FileManager::defaultManager()->createDirectoryAtPath(home.pathFor("Library"));
    base::FileManager::defaultManager()->createFileAtPath(listPath, "[" + good + R"(, {"fireDate": -1e300}])");
    std::vector<std::string> logged;
    base::setLogHook([&](const std::string& line) {
        if (line.find("dropped") != std::string::npos) logged.push_back(line);
    });
    startAgent();
    clock.advance(100);  // read again at the firing
    base::setLogHook(nullptr);
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_EQ(sys::readPendingNotifications(listPath).size(), 1u);
    EXPECT_EQ(service.shown().size(), 1u);
}

// The app's start of its agent: a stand-in agent records its command line and holds the agent's
// lock as a real one does; a second start finds it serving the list.
TEST_F(NotificationAgents, TheAppStartsOneDetachedAgentForItsList) {
    if (!testsupport::onPath("flock")) GTEST_SKIP() << "flock is not installed";
    std::string args = home.pathFor("agent-args"), pidFile = home.pathFor("agent-pid");
    std::string program = home.pathFor("fake-agent"), fds = home.pathFor("agent-fds");
    std::ofstream(program) << "#!/bin/sh\nls -l /proc/$$/fd > '" << fds << "'\nexec >/dev/null 2>&1 9>'"
                           << sys::notificationAgentLockPath(listPath)
                           << "'\nflock -n 9 || exit 1\nprintf '%s\\n' \"$@\" > '" << args << "'\necho $$ > '"
                           << pidFile << "'\nexec sleep 300\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(home.pathFor("Library"));
    sys::NotificationAgentOptions options;
    options.listPath = listPath;
    options.bundlePath = home.path();
    options.appCommand = {"/usr/bin/wakro", "--home", home.path()};
    // The bus knows no service of that name: the app starts the agent itself.
    options.busAddress = bus.address;
    options.busName = sys::notificationAgentBusName("unknown");
    setenv(sys::LaunchNotificationEnvironmentKey, "{}", 1);  // not handed on
    std::string marker = home.pathFor("sound-device");
    int leaked = open(marker.c_str(), O_RDWR | O_CREAT, 0600);  // nor a descriptor the app has open
    EXPECT_EQ(sys::startNotificationAgentIfNeeded(options, program), sys::AgentStart::Started);
    close(leaked);
    unsetenv(sys::LaunchNotificationEnvironmentKey);
    // The stand-in writes its process id last.
    pid_t pid = 0;
    ASSERT_TRUE(testsupport::eventually([&] {
        std::ifstream written(pidFile);
        return written >> pid && pid > 0;
    }));
    EXPECT_TRUE(sys::agentServesNotificationList(listPath));
    std::ifstream recorded(args);
    std::vector<std::string> lines;
    for (std::string line; std::getline(recorded, line);) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"--list", listPath, "--bundle", home.path(), "--app-name", "wakro", "--",
                                               "/usr/bin/wakro", "--home", home.path()}));
    EXPECT_NE(getsid(pid), getsid(0)) << "a session of its own";
    expectNoLeak(fds, marker);
    EXPECT_NE(waitpid(pid, nullptr, WNOHANG), 0) << "not this process's child";

    EXPECT_EQ(sys::startNotificationAgentIfNeeded(options, program), sys::AgentStart::AlreadyRunning);
    auto agent = std::make_shared<sys::NotificationAgent>(
        sys::NotificationAgentOptions{listPath, {"true"}, home.path(), bus.address});
    EXPECT_FALSE(agent->start()) << "one agent per list";
    kill(pid, SIGTERM);
    ASSERT_TRUE(testsupport::eventually([&] { return !sys::agentServesNotificationList(listPath); }));
}

// The bus starts the agent by the name it owns while it runs, and knows it gone when it stops.
TEST_F(NotificationAgents, AnAgentOwnsItsBusNameWhileItRuns) {
    ASSERT_TRUE(bus.ready);
    GDBusConnection* client = connectTo(bus.address);
    ASSERT_TRUE(client);
    auto owned = [&] {
        GVariant* reply = g_dbus_connection_call_sync(
            client, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", sys::notificationAgentBusName("wakro").c_str()), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        gboolean has = FALSE;
        if (reply) g_variant_get(reply, "(b)", &has);
        if (reply) g_variant_unref(reply);
        return has == TRUE;
    };
    EXPECT_FALSE(owned());
    sys::NotificationAgentOptions options{listPath, {"true"}, home.path(), bus.address};
    options.busName = sys::notificationAgentBusName("wakro");
    agent = std::make_shared<sys::NotificationAgent>(options);
    ASSERT_TRUE(agent->start());
    EXPECT_TRUE(owned());
    agent->stop();
    EXPECT_TRUE(agentEventually([&] { return !owned(); }));
    g_object_unref(client);
}

TEST_F(NotificationAgents, WithoutANotificationServiceTheAppStartsAtOnce) {
    ASSERT_TRUE(bus.ready);
    schedule({wakeUpAt(AgentStart + 10)});
    startAgent();
    clock.advance(10);
    EXPECT_EQ(agent->desktopNotificationsShown(), 0u);
    ASSERT_EQ(agent->appStarts(), 1u);
    waitpid(agent->lastAppProcess(), nullptr, 0);
    EXPECT_NE(launchEntry().find("Time to wake up!"), std::string::npos);
}

TEST_F(NotificationAgents, ARunningAppIsLeftToDeliverItsOwn) {
    ASSERT_TRUE(bus.ready);
    RecordingNotificationService service(bus.address);
    auto center = std::make_shared<sys::LocalNotificationCenter>(listPath);
    int delivered = 0;
    center->setDeliveryHandler([&](const LocalNotification&) { ++delivered; });
    center->scheduleLocalNotification(wakeUpAt(AgentStart + 10));
    startAgent();
    clock.advance(10);
    EXPECT_EQ(delivered, 1);
    EXPECT_TRUE(service.shown().empty());
    EXPECT_EQ(agent->appStarts(), 0u);
    center->setDeliveryHandler({});  // the app quits
    center.reset();
    clock.advance(60);
    EXPECT_EQ(service.shown().size(), 1u);
}

TEST_F(NotificationAgents, AListWrittenLaterIsReadAgain) {
    ASSERT_TRUE(bus.ready);
    RecordingNotificationService service(bus.address);
    startAgent();
    clock.advance(5);
    schedule({wakeUpAt(AgentStart + 100)});
    // The file watch wakes the agent; it then sleeps until the new fire date.
    ASSERT_TRUE(until([&] { return agent->pendingCount() == 1; }));
    clock.advance(95);
    EXPECT_EQ(service.shown().size(), 1u);
}

}  // namespace
