#pragma once
// The application's life cycle as notifications on the default centre, raised by the host (or a
// test) on the main thread, and background tasks: work that asks for time after the app has
// entered the background. Tasks still open `BackgroundTimeAllowed` seconds after entering the
// background get their expiration handler (on the main run loop) and are then ended.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace base {

class Timer;

inline constexpr const char* ApplicationDidFinishLaunchingNotification = "ApplicationDidFinishLaunchingNotification";
inline constexpr const char* ApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
inline constexpr const char* ApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
inline constexpr const char* ApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* ApplicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
inline constexpr const char* ApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";
inline constexpr const char* ApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";

using BackgroundTaskIdentifier = unsigned long;
inline constexpr BackgroundTaskIdentifier InvalidBackgroundTask = 0;

enum class ApplicationState { Active, Inactive, Background };

class Application {
public:
    static constexpr double BackgroundTimeAllowed = 180.0;

    static Application& shared();

    ApplicationState state() const;

    // Each changes the state where it has one, then posts its notification on the calling thread.
    void finishLaunching();  // inactive
    void becomeActive();     // active
    void resignActive();     // inactive
    void enterBackground();  // background; starts the background time
    void enterForeground();  // inactive; background tasks keep running without a deadline
    void terminate();
    void receiveMemoryWarning();

    // Any thread. Answers a new identifier, never InvalidBackgroundTask.
    BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler);
    // Ends an open task; an unknown or invalid identifier is ignored.
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    size_t backgroundTaskCount() const;

private:
    Application() = default;
    void post(const char* name);
    void expireBackgroundTasks();

    mutable std::mutex mutex_;
    ApplicationState state_ = ApplicationState::Inactive;
    BackgroundTaskIdentifier nextTask_ = 1;
    std::map<BackgroundTaskIdentifier, std::function<void()>> tasks_;
    std::shared_ptr<Timer> expiry_;
};

}  // namespace base
