/*
 * Rings and shows an app's local notifications while the app is not running, and starts the app
 * when one is opened. The app side calls startNotificationAgentIfNeeded(); the agent side is
 * NotificationAgent, where start() takes the list's lock, connects to the bus and watches the
 * list. File changes, clock changes and the timer lead to check(), which reads the list, delivers
 * what is due and lets arm() set the next timer. Helper threads reach the agent through weak
 * pointers and the main thread, where its state is changed. Lock files tell each side whether the
 * other is there.
 */
#include "Platform/Services/NotificationAgent.h"

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Services/SessionBusConnection.h"

#include <gio/gio.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>

extern char** environ;

namespace sys {

namespace {

// The service, path and signal names used with these are those of the freedesktop.org desktop
// notifications interface.
constexpr const char* NotificationsName = "org.freedesktop.Notifications";
constexpr const char* NotificationsPath = "/org/freedesktop/Notifications";
constexpr const char* DefaultAction = "default";
constexpr const char* SnoozeAction = "snooze";
// NotificationClosed's reason when the user closed the notification.
constexpr guint32 ClosedByUser = 2;
// The variables a program started by the bus needs to open a window and find the sound server.
constexpr const char* SessionVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};

// A sound name is a file of the bundle, never a path out of it.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

namespace {

constexpr const char* AgentProgramName = "orvenda-notification-agent";

// Tries the lock without waiting and gives it back at once if it was free. flock locks belong to
// an open file, so a lock taken through another open() counts as another's even within this
// process. A lock file that does not exist means nobody holds it. The kernel drops a lock when its
// holder dies, so a crash leaves no false "held" behind.
bool heldByAnother(const std::string& lockPath) {
    int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!held) flock(fd, LOCK_UN);
    close(fd);
    return held;
}

}  // namespace

// The app is taken to be running for as long as it holds the lock beside the list.
bool appHoldsNotificationList(const std::string& listPath) {
    return heldByAnother(pendingNotificationsLockPath(listPath));
}

std::string notificationAgentLockPath(const std::string& listPath) { return listPath + ".agent"; }

bool agentServesNotificationList(const std::string& listPath) {
    return heldByAnother(notificationAgentLockPath(listPath));
}

// Tries the environment's choice, then the program's own folder, then a "Platform" folder next to
// that one: for /opt/app/bin/main it looks in /opt/app/bin and then in /opt/app/Platform. When
// neither holds an executable, the bare name is returned and left to the search through PATH.
std::string notificationAgentProgram() {
    if (const char* chosen = std::getenv("ORVENDA_NOTIFICATION_AGENT"); chosen && *chosen) return chosen;
    std::error_code error;
    auto folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    if (!error) {
        for (const auto& candidate : {folder / AgentProgramName, folder.parent_path() / "Platform" / AgentProgramName})
            if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return AgentProgramName;
}

// The app's name becomes one element of a bus name, so it must keep to the characters D-Bus allows
// there; a space, for example, would make the whole name invalid.
std::string notificationAgentBusName(const std::string& appName) {
    return "com.orvenda." + appName + ".NotificationAgent";
}

namespace {

// A connection of its own (not GIO's shared one), for one call and closed after it.
GDBusConnection* openBus(const std::string& busAddress) {
    std::string address = busAddress;
    // An empty address means the session's own bus. Null comes back when there is none or the
    // connection fails; otherwise the caller closes and releases the connection.
    if (address.empty()) {
        gchar* session = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!session) return nullptr;
        address = session;
        g_free(session);
    }
    return g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

// Asks the bus to start the service of `name` (it answers once the started program owns it), with
// this process's display and runtime folder in its environment.
bool activate(const std::string& name, const std::string& busAddress) {
    GDBusConnection* connection = openBus(busAddress);
    if (!connection) return false;
    GVariantBuilder variables;
    g_variant_builder_init(&variables, G_VARIANT_TYPE("a{ss}"));
    bool any = false;
    for (const char* variable : SessionVariables) {
        // Unset and empty variables are left out, so they do not overwrite what the bus already
        // has.
        if (const char* value = std::getenv(variable); value && *value) {
            g_variant_builder_add(&variables, "{ss}", variable, value);
            any = true;
        }
    }
    if (any) {
        // Must come before the start request, as the bus gives this environment to programs it
        // starts afterwards. A failure here is passed over: the start is tried all the same.
        GVariant* updated = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                        "org.freedesktop.DBus", "UpdateActivationEnvironment",
                                                        g_variant_new("(a{ss})", &variables), nullptr,
                                                        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (updated) g_variant_unref(updated);
    } else {
        // g_variant_new() uses the builder up in the other branch; here nobody did, so it has to
        // be cleared by hand.
        g_variant_builder_clear(&variables);
    }
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "StartServiceByName",
        g_variant_new("(su)", name.c_str(), 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    if (reply) g_variant_unref(reply);
    if (error) g_error_free(error);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    // A reply comes both when the service was started and when it was running already, and either
    // counts as success. The pointer is just compared here, its value having been released above.
    return reply != nullptr;
}

// This process's environment without a launch notification of its own, which a started program
// must not take for its own.
std::vector<char*> environmentWithoutLaunchNotification() {
    // The "=" belongs to the prefix, so a variable whose name merely begins with the key is kept.
    // The entries point into environ itself and are good while the environment stays unchanged;
    // the caller adds the closing null.
    const std::string prefix = std::string(LaunchNotificationEnvironmentKey) + "=";
    std::vector<char*> entries;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) entries.push_back(*e);
    return entries;
}

}  // namespace

// Tries the cheapest way first: an agent that already holds the list's lock, then one the bus
// starts, then a process forked here. Started means that the detached process was created; what
// its exec does later is not seen here.
AgentStart startNotificationAgentIfNeeded(const NotificationAgentOptions& options, const std::string& program) {
    if (agentServesNotificationList(options.listPath)) return AgentStart::AlreadyRunning;
    // The bus's agent may serve another list (its environment chose another home): then the app
    // starts its own.
    if (!options.busName.empty() && activate(options.busName, options.busAddress) &&
        agentServesNotificationList(options.listPath))
        return AgentStart::Activated;
    // "--" ends the agent's own options, so the app's command may hold options of its own. The
    // argv pointers refer to these strings, so the vector must be complete before they are taken.
    std::vector<std::string> args = {
        program, "--list", options.listPath, "--bundle", options.bundlePath, "--app-name", options.appName, "--"};
    args.insert(args.end(), options.appCommand.begin(), options.appCommand.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Everything is made before the fork: the child only calls what is safe there.
    std::vector<char*> envp = environmentWithoutLaunchNotification();
    envp.push_back(nullptr);
    pid_t child = fork();
    if (child < 0) return AgentStart::Failed;
    if (child == 0) {
        // A grandchild in a session of its own outlives the app and is nobody's zombie.
        setsid();
        // The middle process exits at once and is reaped below, so the agent passes to the
        // system's reaper. As it does not lead the new session, it cannot gain a controlling
        // terminal.
        pid_t agent = fork();
        if (agent != 0) _exit(agent < 0 ? 1 : 0);
        int none = open("/dev/null", O_RDONLY);
        if (none >= 0) dup2(none, STDIN_FILENO);
        // The app's own descriptors (its sound device, its window's connection) stay with it.
        closefrom(STDERR_FILENO + 1);
        execvpe(argv[0], argv.data(), envp.data());
        // _exit, not exit: the app's exit handlers and buffered output were copied by the fork and
        // must not run twice.
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, and giving up then would leave a zombie and an unknown
    // status.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return AgentStart::Started;
    base::log(base::format("notification agent: cannot start %s", program.c_str()));
    return AgentStart::Failed;
}

// The session-bus connection, served on its own thread so the service's signals arrive while the
// main thread sleeps.
struct NotificationAgent::Bus {
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* connection = nullptr;
    std::thread thread;

    // The order matters: the thread still uses the connection to unsubscribe after its loop ends,
    // so it is joined before the connection, the loop and the context are released.
    ~Bus() {
        if (loop) g_main_loop_quit(loop);
        if (thread.joinable()) thread.join();
        if (connection) g_object_unref(connection);
        if (loop) g_main_loop_unref(loop);
        if (context) g_main_context_unref(context);
    }
};

// Delivery counts from the moment the agent is made: check() asks for firings between
// deliveredUpTo_ and the present.
NotificationAgent::NotificationAgent(NotificationAgentOptions options)
    : options_(std::move(options)), deliveredUpTo_(base::Date::now()) {}

NotificationAgent::~NotificationAgent() { stop(); }

bool NotificationAgent::hasBus() const { return bus_ && bus_->connection; }

// Takes the lock, then the bus name, then watches the list, then checks it. False means that
// another agent has the list. A missing bus is no failure: the agent runs on, and deliver() starts
// the app instead of showing a notification.
bool NotificationAgent::start() {
    std::filesystem::create_directories(std::filesystem::path(options_.listPath).parent_path());
    agentLock_ = open(notificationAgentLockPath(options_.listPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (agentLock_ >= 0 && flock(agentLock_, LOCK_EX | LOCK_NB) != 0) {
        close(agentLock_);
        agentLock_ = -1;
        base::log(base::format("notification agent: another agent serves %s", options_.listPath.c_str()));
        return false;
    }
    auto weak = weakAs<NotificationAgent>();
    bus_ = std::make_unique<Bus>();
    bus_->context = g_main_context_new();
    bus_->loop = g_main_loop_new(bus_->context, FALSE);
    std::promise<GDBusConnection*> connected;
    auto ready = connected.get_future();
    std::string address = options_.busAddress;
    std::string busName = options_.busName;
    Bus* bus = bus_.get();
    bus_->thread = std::thread([bus, address, busName, weak, &connected] {
        base::useCLocaleOnCurrentThread();
        base::useAlternateSignalStackOnCurrentThread();
        // Signal callbacks run in the context that is the thread's default when subscribing, so
        // this must come first for them to arrive on this thread.
        g_main_context_push_thread_default(bus->context);
        GError* error = nullptr;
        GDBusConnection* connection = sys::connectToSessionBus(address, &error);
        if (error) {
            base::log(base::format("notification agent: no session bus (%s)", error->message));
            g_error_free(error);
        }
        guint subscription = 0, closedSubscription = 0;
        if (connection && !busName.empty()) {
            // Owned while the agent runs; taken after the list's lock, so whoever the bus started
            // it for finds the list served.
            GVariant* reply = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", busName.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            if (reply) g_variant_unref(reply);
        }
        if (connection) {
            // Only the notification service itself may tell of a picked action.
            auto* keep = new std::weak_ptr<NotificationAgent>(weak);
            subscription = g_dbus_connection_signal_subscribe(
                connection, NotificationsName, NotificationsName, "ActionInvoked", NotificationsPath, nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE,
                [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                   gpointer data) {
                    // The parameters come from another process, so their type is checked before
                    // they are unpacked.
                    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
                    guint32 id = 0;
                    const gchar* key = nullptr;
                    g_variant_get(parameters, "(u&s)", &id, &key);
                    // "&s" borrows the text from the parameters, which do not outlive the
                    // callback, so it is copied for the block that runs later on the main thread.
                    std::string action = key;
                    if (action != DefaultAction && action != SnoozeAction) return;
                    // The subscription owns a heap copy of the weak pointer, freed by the last
                    // callback given. It does not keep the agent alive, and a signal that comes
                    // late finds no agent and does nothing.
                    auto target = *static_cast<std::weak_ptr<NotificationAgent>*>(data);
                    base::dispatch::async(base::dispatch::mainQueue(), [target, id, action] {
                        if (auto agent = target.lock()) agent->actionInvoked(id, action);
                    });
                },
                keep, [](gpointer data) { delete static_cast<std::weak_ptr<NotificationAgent>*>(data); });
            closedSubscription = g_dbus_connection_signal_subscribe(
                connection, NotificationsName, NotificationsName, "NotificationClosed", NotificationsPath, nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE,
                [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                   gpointer data) {
                    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) return;
                    guint32 id = 0, reason = 0;
                    g_variant_get(parameters, "(uu)", &id, &reason);
                    auto target = *static_cast<std::weak_ptr<NotificationAgent>*>(data);
                    base::dispatch::async(base::dispatch::mainQueue(), [target, id, reason] {
                        if (auto agent = target.lock()) agent->notificationClosed(id, reason);
                    });
                },
                new std::weak_ptr<NotificationAgent>(weak),
                [](gpointer data) { delete static_cast<std::weak_ptr<NotificationAgent>*>(data); });
        }
        // Given after both subscriptions, so by the time start() goes on and can show a
        // notification, its signals are listened for. It is set to null too when there is no bus,
        // or start() would wait forever.
        connected.set_value(connection);
        g_main_loop_run(bus->loop);
        // The subscription's data is freed from this context once unsubscribed: run it here
        // before the context goes, or the data outlives the agent.
        if (subscription) g_dbus_connection_signal_unsubscribe(connection, subscription);
        if (closedSubscription) g_dbus_connection_signal_unsubscribe(connection, closedSubscription);
        while (g_main_context_iteration(bus->context, FALSE)) {}
        g_main_context_pop_thread_default(bus->context);
    });
    // Waits for the thread; the promise it refers to lives on this stack frame.
    bus_->connection = ready.get();

    wake_ = std::make_shared<base::RunLoopSource>([weak] {
        if (auto agent = weak.lock()) agent->check();
    });
    base::RunLoop::main().addSource(wake_);
    // Watching comes before the first check: a change written between the two raises an event
    // instead of being missed.
    watchFiles();
    check();
    return true;
}

// May be called again, as the destructor does: each part is reset or set to -1 once it is dealt
// with. The lock goes last, so another agent can take over the list only when this one has fallen
// silent and left the bus.
void NotificationAgent::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    // No thread reads the byte, so the pipe stays readable and this single write wakes the file
    // watcher and each app watcher polling it.
    if (stopPipe_[1] >= 0) {
        [[maybe_unused]] auto written = write(stopPipe_[1], "x", 1);
    }
    if (watcher_.joinable()) watcher_.join();
    for (auto& watcher : appWatchers_)
        if (watcher.joinable()) watcher.join();
    appWatchers_.clear();
    silence();
    // Closed after the joins, as the threads poll the read end and a closed number could be given
    // to another file.
    for (int& fd : stopPipe_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    if (wake_) base::RunLoop::main().removeSource(wake_);
    wake_.reset();
    bus_.reset();
    if (agentLock_ >= 0) close(agentLock_);
    agentLock_ = -1;
}

// Wakes the agent when the list changes and when the real-time clock is set.
void NotificationAgent::watchFiles() {
    // Without the pipe the thread could not be stopped, so it is not started; the agent then
    // relies on its timer.
    if (pipe2(stopPipe_, O_CLOEXEC) != 0) return;
    auto folder = std::filesystem::path(options_.listPath).parent_path();
    auto name = std::filesystem::path(options_.listPath).filename().string();
    std::filesystem::create_directories(folder);
    std::weak_ptr<base::RunLoopSource> wake = wake_;
    int stopFd = stopPipe_[0];
    // Watching starts before start() returns, so no change made after it is missed.
    int changes = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // The folder is watched, not the file: a list replaced by renaming another over it is a new
    // file, which a watch on the old one would not report.
    if (changes >= 0) inotify_add_watch(changes, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
    int clock = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    // The thread takes copies and a weak pointer and does not touch the agent's members, so it
    // needs no lock.
    watcher_ = std::thread([name, wake, stopFd, changes, clock] {
        base::useCLocaleOnCurrentThread();
        base::useAlternateSignalStackOnCurrentThread();
        auto armClock = [clock] {
            // Far away: the timer is only there to hear of the clock being set.
            itimerspec far{};
            far.it_value.tv_sec = time(nullptr) + 10L * 365 * 24 * 3600;
            timerfd_settime(clock, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr);
        };
        armClock();
        // The main loop may be asleep, so marking the source is not enough; it has to be woken as
        // well.
        auto signal = [&wake] {
            if (auto source = wake.lock()) {
                source->signal();
                base::RunLoop::main().wakeUp();
            }
        };
        for (;;) {
            // A descriptor of -1, where inotify or the timer could not be made, is ignored by
            // poll, and the other entries still work.
            pollfd fds[3] = {{stopFd, POLLIN, 0}, {changes, POLLIN, 0}, {clock, POLLIN, 0}};
            if (poll(fds, 3, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (fds[0].revents) break;
            if (fds[1].revents) {
                alignas(inotify_event) char buffer[4096];
                bool ours = false;
                ssize_t n;
                // Reads until nothing is left, as the descriptor does not block, so that a burst
                // of changes ends in one signal. Events for other files in the folder, the lock
                // files among them, do not count.
                while ((n = read(changes, buffer, sizeof buffer)) > 0) {
                    for (char* at = buffer; at < buffer + n;) {
                        auto* event = reinterpret_cast<inotify_event*>(at);
                        if (event->len && name == event->name) ours = true;
                        // Events vary in length: the fixed part has 16 bytes and the padded name
                        // adds len, so with a len of 16 the next event starts 32 bytes on.
                        at += sizeof(inotify_event) + event->len;
                    }
                }
                if (ours) signal();
            }
            if (fds[2].revents) {
                uint64_t expirations = 0;
                // Setting the clock makes this read fail with ECANCELED. The agent must then look
                // again, because arm() turned a date into a wait by the old clock. The timer is
                // armed anew in either case, so that the next change is heard too.
                if (read(clock, &expirations, sizeof expirations) < 0 && errno == ECANCELED) signal();
                armClock();
            }
        }
        if (changes >= 0) close(changes);
        if (clock >= 0) close(clock);
    });
}

// Runs on the main thread for each wake-up, whatever its cause. The list is written back only when
// entries were dropped or used up: each write raises a file event that leads here again, so
// writing every time would never come to rest.
void NotificationAgent::check() {
    bool dropped = false;
    pending_ = readPendingNotifications(options_.listPath, &dropped);
    auto now = base::Date::now();
    // With firings handled up to 10:00 and the clock set back to 09:00, the mark moves to 09:00,
    // and a pending alarm for 09:30 is still ahead.
    if (now < deliveredUpTo_) deliveredUpTo_ = now;  // the clock went back
    bool appRuns = appHoldsNotificationList(options_.listPath);
    auto [due, kept] = takeDueNotifications(pending_, deliveredUpTo_, now);
    // Moved on even if the app runs or a snooze is on, so the firings passed over in that time do
    // not all ring when it ends.
    deliveredUpTo_ = now;
    // A running app delivers its own notifications.
    if (!appRuns) {
        // Written without what it could not use, so that the next read does not log it again.
        if (dropped || kept.size() != pending_.size()) writePendingNotifications(options_.listPath, kept);
        if (snoozed_) {
            // While snoozed the firings are held back; at its end the snoozed one rings.
            if (now >= snoozedUntil_) {
                // Copied out because the snooze is cleared before the delivery, which leaves the
                // agent ready for a new snooze.
                auto again = *snoozed_;
                snoozed_.reset();
                deliver(again);
            }
        } else {
            for (const auto& notification : due) deliver(notification);
        }
    } else {
        // The app has taken over, so a snooze begun here must not ring beside it.
        snoozed_.reset();
    }
    pending_ = std::move(kept);
    arm();
}

// Sets one timer for whichever comes first, the next firing or the end of the snooze: with a
// firing at 07:10 and a snooze until 07:05 it waits for 07:05. With neither there is no timer, and
// a change of the list brings the agent back here.
void NotificationAgent::arm() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    auto earliest = earliestFiring(pending_, deliveredUpTo_);
    if (snoozed_ && (!earliest || snoozedUntil_ < *earliest)) earliest = snoozedUntil_;
    if (!earliest) return;
    // A date already past gives a wait of 0. One further off than the longest wait leads to an
    // early check, which finds nothing due and arms the timer again.
    double wait = std::clamp(earliest->timeIntervalSinceNow(), 0.0, LongestNotificationWait);
    auto weak = weakAs<NotificationAgent>();
    timer_ = base::Timer::scheduled(wait, false, [weak](base::Timer&) {
        if (auto agent = weak.lock()) agent->check();
    });
}

// The sound starts first, so it does not wait for the notification service, which may take seconds
// to answer. If nothing can be shown, the user has nothing to click, so the app is opened at once.
void NotificationAgent::deliver(const LocalNotification& notification) {
    ring(notification.soundName);
    if (show(notification, notification.alertBody)) return;
    startApp(notification);
}

// The body comes separately, so that appFailed() can put its explanation before the alarm's text.
// False means that nothing new is on screen; the earlier id and notification are kept then.
bool NotificationAgent::show(const LocalNotification& notification, const std::string& body) {
    if (!hasBus()) return false;
    // Pairs of key and label: the notification itself opens the app; "snooze" rings later.
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", DefaultAction);
    g_variant_builder_add(&actions, "s", "Open");
    g_variant_builder_add(&actions, "s", SnoozeAction);
    g_variant_builder_add(&actions, "s",
                          notification.alertAction.empty() ? "Snooze" : notification.alertAction.c_str());
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // Urgency 2 is "critical" in the notification specification, which services should not let
    // expire by themselves.
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(2));
    // The installed desktop entry and icon bear the app's name.
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(options_.appName.c_str()));
    base::DateFormatter time;
    time.setDateFormat("HH:mm");
    std::string summary = "Alarm at " + time.stringFromDate(notification.fireDate.value_or(base::Date::now()));
    GError* error = nullptr;
    // shownId_ asks the service to replace the notification on screen; 0 asks for a new one. The
    // final -1 leaves the time on screen to the service.
    GVariant* reply = g_dbus_connection_call_sync(
        bus_->connection, NotificationsName, NotificationsPath, NotificationsName, "Notify",
        g_variant_new("(susssasa{sv}i)", options_.appName.c_str(), shownId_, options_.appName.c_str(), summary.c_str(),
                      body.c_str(), &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (!reply) {
        base::log(base::format("notification agent: no notification service (%s)", error ? error->message : "?"));
        if (error) g_error_free(error);
        return false;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    // Signals are matched against this id. One that arrives during the call waits in the main
    // queue, which cannot run before this function returns, so it finds the id already stored.
    shownId_ = id;
    shownNotification_ = notification;
    ++shown_;
    return true;
}

void NotificationAgent::closeShown() {
    if (shownId_ == 0 || !hasBus()) return;
    GVariant* reply = g_dbus_connection_call_sync(
        bus_->connection, NotificationsName, NotificationsPath, NotificationsName, "CloseNotification",
        g_variant_new("(u)", shownId_), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    // Cleared before the main queue can run the resulting "closed" signal, so notificationClosed()
    // ignores it and does not take the agent's own closing for the user's.
    shownId_ = 0;
}

void NotificationAgent::actionInvoked(unsigned id, const std::string& action) {
    // Only the notification on screen answers; an earlier one it replaced is gone.
    if (id == 0 || id != shownId_) return;
    // A copy, because a failed start shows the notification again, and show() then assigns to
    // shownNotification_.
    auto notification = shownNotification_;
    // Handled: it leaves the screen (a service may keep a notification whose action was picked).
    closeShown();
    silence();
    if (action == SnoozeAction)
        snooze(notification);
    else
        startApp(notification);
}

// Handles a dismissal by the user: stops the sound, drops any snooze and takes the whole alarm off
// the list, unless the app is running.
void NotificationAgent::notificationClosed(unsigned id, unsigned reason) {
    if (id == 0 || id != shownId_) return;
    shownId_ = 0;
    // One that timed out leaves the alarm ringing on.
    if (reason != ClosedByUser) return;
    silence();
    snoozed_.reset();
    ++dismissals_;
    // A running app rings its alarm itself, and keeps its list.
    if (appHoldsNotificationList(options_.listPath)) return;
    // The alarm's notifications differ only in their fire dates (a pair 30 s apart).
    auto alarm = shownNotification_;
    // Takes the candidate by value and gives it the alarm's fire date, so entries that are equal
    // apart from the date match: for a pair at 07:00:00 and 07:00:30, dismissing the first removes
    // the second too.
    auto ofThisAlarm = [&alarm](LocalNotification candidate) {
        candidate.fireDate = alarm.fireDate;
        return candidate == alarm;
    };
    // Read anew, since the list may have changed after the last check and writing the older copy
    // would undo that.
    pending_ = readPendingNotifications(options_.listPath);
    std::erase_if(pending_, ofThisAlarm);
    writePendingNotifications(options_.listPath, pending_);
    writeDismissedNotification(options_.listPath, alarm);
    arm();
}

// A further snooze replaces the one before, as there is a single slot. arm() then counts the new
// end among the times to wake for.
void NotificationAgent::snooze(const LocalNotification& notification) {
    silence();
    snoozed_ = notification;
    snoozedUntil_ = base::Date::now().addingTimeInterval(NotificationSnoozeDelay);
    ++snoozes_;
    arm();
}

void NotificationAgent::ring(const std::string& soundName) {
    // A notification with no sound name, or one with a path in it, is delivered without sound;
    // whatever is already playing goes on.
    if (!isPlainFileName(soundName)) return;
    // The device is opened for the first sound and used again if another alarm rings before
    // silence() closes it. If opening fails, the next ring tries again.
    if (!soundOpen_ && options_.openSound) soundOpen_ = options_.openSound();
    player_ = std::make_shared<AudioPlayer>(options_.bundlePath + "/" + soundName);
    player_->play();
    if (soundTimer_) soundTimer_->invalidate();
    auto weak = weakAs<NotificationAgent>();
    // Looks once a second whether the sound has ended, so the device is closed about a second
    // after the last note at the latest.
    soundTimer_ = base::Timer::scheduled(1, true, [weak](base::Timer&) {
        auto agent = weak.lock();
        if (agent && !(agent->player_ && agent->player_->isPlaying())) agent->silence();
    });
}

// Stops and releases the player before closing the device it plays on. May be called when nothing
// rings, as each part is tested first.
void NotificationAgent::silence() {
    if (soundTimer_) soundTimer_->invalidate();
    soundTimer_.reset();
    if (player_) player_->stop();
    player_.reset();
    if (soundOpen_ && options_.closeSound) options_.closeSound();
    soundOpen_ = false;
}

void NotificationAgent::startApp(const LocalNotification& notification) {
    // Without a command there is no app to start, and that is not treated as a failure.
    if (options_.appCommand.empty()) return;
    std::vector<std::string> args = options_.appCommand;
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    // The app learns from this variable which notification opened it. An inherited one is filtered
    // out below, so the variable appears once.
    env.push_back(std::string(LaunchNotificationEnvironmentKey) + "=" + base::toJSONString(notification.toValue()));
    for (char* entry : environmentWithoutLaunchNotification()) env.emplace_back(entry);
    // Pointers are taken when all the strings are in place; adding one later could move the others
    // and leave pointers to freed text.
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The app gets the standard three descriptors only: not the agent's sound device, bus or locks.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno. In that case there is no process
    // to wait for, and -1 tells appFailed() so.
    int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        base::log(base::format("notification agent: cannot start %s", args[0].c_str()));
        appFailed(notification, -1);
        return;
    }
    lastPid_ = pid;
    ++starts_;
    watchApp(pid, notification);
}

// Gives each started app a thread that reaps it and reports a quick failure. Finished threads stay
// in appWatchers_ until stop() joins them.
void NotificationAgent::watchApp(int pid, const LocalNotification& notification) {
    // The process descriptor becomes readable when the app ends, which lets one poll wait for that
    // and for the agent's stop together.
    int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    auto weak = weakAs<NotificationAgent>();
    int stopFd = stopPipe_[0];
    auto started = std::chrono::steady_clock::now();
    appWatchers_.emplace_back([weak, pid, exited, stopFd, started, notification] {
        if (exited >= 0) {
            pollfd fds[2] = {{exited, POLLIN, 0}, {stopFd, POLLIN, 0}};
            while (poll(fds, stopFd >= 0 ? 2 : 1, -1) < 0 && errno == EINTR) {}
            close(exited);
            if (fds[0].revents == 0) return;  // the agent stops; the app runs on
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        bool failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        // Counts as a failed start only when the app ended with an error and soon after starting.
        // A clean exit, or a crash after longer use, brings no message.
        if (!failed || std::chrono::steady_clock::now() - started > AppFailsAtOnceWithin) return;
        // Back on the main thread, because appFailed() changes the agent's state and calls the
        // notification service.
        base::dispatch::async(base::dispatch::mainQueue(), [weak, notification, status] {
            if (auto agent = weak.lock()) agent->appFailed(notification, status);
        });
        base::RunLoop::main().wakeUp();
    });
    // Without a process descriptor the wait cannot be cut short when the agent stops.
    if (exited < 0) appWatchers_.back().detach();
}

// Takes -1 for an app that never ran, otherwise the status from waitpid, and turns it into a
// reason such as "it ended at once with status 1". It shows that reason but does not start the app
// again, even if nothing can be shown, so a broken app is not started in a loop.
void NotificationAgent::appFailed(const LocalNotification& notification, int status) {
    ++failedStarts_;
    std::string why = status < 0            ? "it cannot be started"
                      : WIFEXITED(status)   ? base::format("it ended at once with status %d", WEXITSTATUS(status))
                      : WIFSIGNALED(status) ? base::format("it ended at once on signal %d", WTERMSIG(status))
                                            : "it ended at once";
    base::log(base::format("notification agent: %s did not open: %s", options_.appName.c_str(), why.c_str()));
    // The alarm rings on; the notification says why the app did not come.
    show(notification, options_.appName + " did not open: " + why + ".\n" + notification.alertBody);
}

}  // namespace sys
