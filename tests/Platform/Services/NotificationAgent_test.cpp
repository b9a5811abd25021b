// The notification agent on a private session bus with a recording notification service, on the
// virtual clock: a due notification becomes a desktop notification, its action starts the app
// with the launch entry; without a service the app starts at once; a running app is left to
// deliver its own; a list changed on disk is read again; a signal from anyone but the service is
// ignored.

#include "Platform/Foundation/Clock.h"
#include "Platform/Services/NotificationAgent.h"
#include "tests/support/TempHome.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using sys::LocalNotification;

constexpr double AgentStart = 1'800'000'000;

bool agentEventually(const std::function<bool()>& condition) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// A private bus: a dbus-daemon of its own on a socket in the test's folder.
class PrivateBus {
public:
    explicit PrivateBus(const std::string& folder) {
        socket_ = folder + "/bus";
        address = "unix:path=" + socket_;
        std::string listen = "--address=" + address;
        const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile", listen.c_str(), nullptr};
        if (posix_spawnp(&pid_, "dbus-daemon", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
        ready = pid_ > 0 && agentEventually([this] { return std::filesystem::exists(socket_); });
    }
    ~PrivateBus() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::string address;
    bool ready = false;

private:
    std::string socket_;
    pid_t pid_ = 0;
};

GDBusConnection* connectTo(const std::string& address) {
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

// The freedesktop notification service, recording what it is asked to show.
class RecordingNotificationService {
public:
    struct Shown {
        std::string appName, summary, body;
        std::vector<std::string> actions;
    };

    explicit RecordingNotificationService(const std::string& address) {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        std::promise<void> started;
        auto done = started.get_future();
        thread_ = std::thread([this, address, &started] {
            g_main_context_push_thread_default(context_);
            connection_ = connectTo(address);
            if (connection_) {
                static const char* xml =
                    "<node><interface name='org.freedesktop.Notifications'>"
                    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
                    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
                    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
                    "<arg type='u' direction='out'/></method>"
                    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
                    "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
                    "</interface></node>";
                info_ = g_dbus_node_info_new_for_xml(xml, nullptr);
                static const GDBusInterfaceVTable vtable = {
                    [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
                        auto* self = static_cast<RecordingNotificationService*>(data);
                        if (std::string(method) == "GetCapabilities") {
                            g_dbus_method_invocation_return_value(invocation, g_variant_new_parsed("(['actions'],)"));
                            return;
                        }
                        const gchar *app, *icon, *summary, *body;
                        guint32 replaces;
                        GVariantIter* actions;
                        GVariant* hints;
                        gint32 timeout;
                        g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                                      &actions, &hints, &timeout);
                        Shown shown{app, summary, body, {}};
                        const gchar* action;
                        while (g_variant_iter_next(actions, "&s", &action)) shown.actions.emplace_back(action);
                        g_variant_iter_free(actions);
                        g_variant_unref(hints);
                        guint32 id;
                        {
                            std::lock_guard lock(self->mutex_);
                            self->shown_.push_back(shown);
                            id = static_cast<guint32>(self->shown_.size());
                        }
                        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
                    },
                    nullptr, nullptr, {}};
                g_dbus_connection_register_object(connection_, "/org/freedesktop/Notifications", info_->interfaces[0],
                                                  &vtable, this, nullptr, nullptr);
                GVariant* reply = g_dbus_connection_call_sync(
                    connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
                if (reply) g_variant_unref(reply);
            }
            started.set_value();
            g_main_loop_run(loop_);
            g_main_context_pop_thread_default(context_);
        });
        done.wait();
    }
    ~RecordingNotificationService() {
        g_main_loop_quit(loop_);
        thread_.join();
        if (connection_) g_object_unref(connection_);
        if (info_) g_dbus_node_info_unref(info_);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    std::vector<Shown> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    // The user picks the notification's action.
    void invokeAction(guint32 id, GDBusConnection* from = nullptr) {
        g_dbus_connection_emit_signal(from ? from : connection_, nullptr, "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", "ActionInvoked",
                                      g_variant_new("(us)", id, "default"), nullptr);
        g_dbus_connection_flush_sync(from ? from : connection_, nullptr, nullptr);
    }

private:
    GMainContext* context_;
    GMainLoop* loop_;
    GDBusConnection* connection_ = nullptr;
    GDBusNodeInfo* info_ = nullptr;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
};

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
    std::shared_ptr<sys::NotificationAgent> startAgent() {
        sys::NotificationAgentOptions options;
        options.listPath = listPath;
        options.bundlePath = home.path();
        options.busAddress = bus.address;
        // The "app" writes the launch entry it was given where the test can read it.
        options.appCommand = {"/bin/sh", "-c", "printf '%s' \"$ORVENDA_LAUNCH_NOTIFICATION\" > " + launchedPath};
        agent = sys::NotificationAgent::make(options);
        agent->start();
        return agent;
    }
    void schedule(const std::vector<LocalNotification>& list) { ASSERT_TRUE(sys::writePendingNotifications(listPath, list)); }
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
};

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
    EXPECT_EQ(shown.body, "Time to wake up!");
    EXPECT_EQ(shown.actions, (std::vector<std::string>{"default", "Snooze"}));
    clock.advance(30);
    EXPECT_EQ(service.shown().size(), 2u) << "the second of the pair";
    EXPECT_EQ(agent->appStarts(), 0u);

    service.invokeAction(2);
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
    service.invokeAction(1, intruder);
    // The bus passes the intruder's signal on first; once the service's has started the app,
    // the intruder's has been heard too.
    service.invokeAction(2);
    ASSERT_TRUE(until([&] { return agent->appStarts() >= 1; }));
    EXPECT_EQ(agent->appStarts(), 1u);
    waitpid(agent->lastAppProcess(), nullptr, 0);
    auto launched = LocalNotification::fromValue(base::parseJSON(launchEntry()).value_or(base::Value()));
    ASSERT_TRUE(launched);
    EXPECT_EQ(launched->fireDate->timeIntervalSince1970(), AgentStart + 20);
    g_object_unref(intruder);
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
