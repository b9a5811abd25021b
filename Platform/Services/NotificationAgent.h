#pragma once
// The per-user agent that delivers an app's local notifications while the app does not run. It
// reads the pending list the app's centre keeps on disk (again whenever the file changes), wakes
// at the earliest fire date (a wait on the real-time clock that also ends when the clock is set,
// so a changed clock is noticed), and for each notification that comes due while the app does
// not run: shows a desktop notification through the freedesktop notification service on the
// session bus when one is there, else starts the app; plays the notification's sound from the app
// bundle; and when the user picks the notification itself, starts the app with the launch entry
// the app reads (LaunchNotificationEnvironmentKey). Its "snooze" action silences the ring and
// rings again NotificationSnoozeDelay later, firings before then held back. Each ring replaces
// the desktop notification of the one before; a handled one is closed; one the user closes stops
// its alarm's rings as switching it off would (noted for the app: dismissedNotificationPath). An
// app that ends at once after the agent started it is told of in the notification. The sound
// device is open only while a ring plays. The app runs when it holds the list's lock. Runs on the
// main run loop; the bus is served on a thread of its own.

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Services/AudioPlayer.h"
#include "Platform/Services/LocalNotification.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sys {

// How long the notification's "snooze" action quiets the alarm before it rings again.
inline constexpr double NotificationSnoozeDelay = 30;
// An app the agent started that ends with a failure within this time did not start.
inline constexpr std::chrono::seconds AppFailsAtOnceWithin{10};

// Whether the app that keeps the list runs now (it holds the lock beside the list).
bool appHoldsNotificationList(const std::string& listPath);
// The lock a running agent holds beside the list it serves: one agent per list.
std::string notificationAgentLockPath(const std::string& listPath);
bool agentServesNotificationList(const std::string& listPath);

struct NotificationAgentOptions {
    std::string listPath;
    // The app's command line; the agent adds the launch entry to its environment.
    std::vector<std::string> appCommand;
    // The folder the sound names are looked up in.
    std::string bundlePath;
    // The bus address; empty: the session bus of the environment.
    std::string busAddress;
    std::string appName = "wakro";
    // The name the agent owns on the bus, by which the bus starts it (its service file); empty:
    // none. The app asks the bus for it before starting the agent itself.
    std::string busName;
    // Opens the sound device for a ring (true when it did) and closes it after; unset: the sounds
    // play on whatever device the process has.
    std::function<bool()> openSound;
    std::function<void()> closeSound;
};

// The bus name of the agent that serves the list of the app's own (per-user) home.
std::string notificationAgentBusName(const std::string& appName);

// The agent program: $ORVENDA_NOTIFICATION_AGENT, else the one beside the running program, else
// the build tree's (../Platform beside it), else "orvenda-notification-agent" on the PATH.
std::string notificationAgentProgram();
// Makes sure an agent serves the options' list: nothing when one does; else, with a bus name, the
// session bus is asked to start the agent of that name (Activated when it then serves the list);
// else, or when that fails, `program` is started detached (a session of its own, not this
// process's child, stdin from /dev/null, no descriptor but the standard three). Before asking the
// bus it hands the bus this process's display and runtime folder (DISPLAY, WAYLAND_DISPLAY,
// XDG_RUNTIME_DIR), which what the bus starts then has: a bus started before the display has none.
enum class AgentStart { AlreadyRunning, Activated, Started, Failed };
AgentStart startNotificationAgentIfNeeded(const NotificationAgentOptions& options, const std::string& program);

class NotificationAgent : public base::Object {
public:
    explicit NotificationAgent(NotificationAgentOptions options);
    ~NotificationAgent() override;

    // Takes the list's agent lock, connects to the bus (without one, due notifications start the
    // app), reads the list and waits for the first firing. Main thread. False, doing nothing, when
    // another agent serves the list.
    bool start();
    void stop();

    // What it did, for the log and the tests.
    size_t desktopNotificationsShown() const { return shown_; }
    size_t appStarts() const { return starts_; }
    size_t snoozes() const { return snoozes_; }
    // Desktop notifications the user closed, each stopping its alarm.
    size_t dismissals() const { return dismissals_; }
    // Apps it started that ended at once with a failure.
    size_t failedAppStarts() const { return failedStarts_; }
    bool soundOpen() const { return soundOpen_; }
    // The app the agent started last (0 for none).
    int lastAppProcess() const { return lastPid_; }
    bool hasBus() const;
    // The notifications it knows of, as last read.
    size_t pendingCount() const { return pending_.size(); }

    // Re-reads the list and delivers what came due (the wake-up calls this).
    void check();

private:
    struct Bus;
    void arm();
    void deliver(const LocalNotification& notification);
    // Shows (or replaces) the desktop notification; false without a service.
    bool show(const LocalNotification& notification, const std::string& body);
    void closeShown();
    void actionInvoked(unsigned id, const std::string& action);
    void notificationClosed(unsigned id, unsigned reason);
    void snooze(const LocalNotification& notification);
    void startApp(const LocalNotification& notification);
    void watchApp(int pid, const LocalNotification& notification);
    void appFailed(const LocalNotification& notification, int status);
    void ring(const std::string& soundName);
    void silence();
    void watchFiles();

    NotificationAgentOptions options_;
    std::vector<LocalNotification> pending_;
    base::Date deliveredUpTo_;
    std::shared_ptr<base::Timer> timer_;
    std::shared_ptr<base::RunLoopSource> wake_;
    std::unique_ptr<Bus> bus_;
    // The desktop notification on screen (0 for none) and the notification it shows.
    unsigned shownId_ = 0;
    LocalNotification shownNotification_;
    // A snoozed notification rings again at snoozedUntil_; nothing rings before.
    std::optional<LocalNotification> snoozed_;
    base::Date snoozedUntil_;
    std::shared_ptr<AudioPlayer> player_;
    // Closes the sound device once the ring has played.
    std::shared_ptr<base::Timer> soundTimer_;
    bool soundOpen_ = false;
    std::thread watcher_;
    // One waits for each app it started, to reap it and to tell of one that ends at once.
    std::vector<std::thread> appWatchers_;
    int stopPipe_[2] = {-1, -1};
    int agentLock_ = -1;
    size_t shown_ = 0;
    size_t starts_ = 0;
    size_t snoozes_ = 0;
    size_t dismissals_ = 0;
    size_t failedStarts_ = 0;
    int lastPid_ = 0;
};

}  // namespace sys
