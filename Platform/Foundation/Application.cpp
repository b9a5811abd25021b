/*
 * Keeps the app's life-cycle state and its open background tasks, and announces life-cycle steps
 * through the default notification center. State changes are made under the mutex and posted after
 * its release, so an observer can call back into this object. Entering the background puts a timer
 * on the main run loop; returning to the foreground cancels it. If it fires first, the handlers of
 * the open tasks run and the tasks still left are dropped.
 */
#include "Platform/Foundation/Application.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"

#include <vector>

namespace base {

Application& Application::shared() {
    static auto* application = new Application;
    return *application;
}

ApplicationState Application::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void Application::post(const char* name) { NotificationCenter::defaultCenter().post(name); }

void Application::finishLaunching() {
    {
        std::lock_guard lock(mutex_);
        state_ = ApplicationState::Inactive;
    }
    post(ApplicationDidFinishLaunchingNotification);
}

void Application::becomeActive() {
    {
        std::lock_guard lock(mutex_);
        state_ = ApplicationState::Active;
    }
    post(ApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    {
        std::lock_guard lock(mutex_);
        state_ = ApplicationState::Inactive;
    }
    post(ApplicationWillResignActiveNotification);
}

void Application::enterBackground() {
    auto expiry =
        Timer::make(BackgroundTimeAllowed, false, [](Timer&) { Application::shared().expireBackgroundTasks(); });
    // The old timer is swapped out under the lock and invalidated after it, so entering the
    // background twice restarts the allowed time instead of leaving two timers.
    std::shared_ptr<Timer> previous;
    {
        std::lock_guard lock(mutex_);
        state_ = ApplicationState::Background;
        previous = std::move(expiry_);
        expiry_ = expiry;
    }
    if (previous) previous->invalidate();
    RunLoop::main().addTimer(expiry);
    post(ApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    std::shared_ptr<Timer> expiry;
    {
        std::lock_guard lock(mutex_);
        state_ = ApplicationState::Inactive;
        expiry = std::move(expiry_);
    }
    if (expiry) expiry->invalidate();
    post(ApplicationWillEnterForegroundNotification);
}

// The state stays as it was; only the notification goes out.
void Application::terminate() { post(ApplicationWillTerminateNotification); }

void Application::receiveMemoryWarning() { post(ApplicationDidReceiveMemoryWarningNotification); }

BackgroundTaskIdentifier Application::beginBackgroundTask(std::function<void()> expirationHandler) {
    std::lock_guard lock(mutex_);
    BackgroundTaskIdentifier identifier = nextTask_++;
    tasks_.emplace(identifier, std::move(expirationHandler));
    return identifier;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) {
    // Declared before the lock, so it is destroyed after the unlock: destroying what the handler
    // captured may run code that comes back here.
    std::function<void()> released;
    std::lock_guard lock(mutex_);
    auto it = tasks_.find(identifier);
    if (it == tasks_.end()) return;
    released = std::move(it->second);
    tasks_.erase(it);
}

size_t Application::backgroundTaskCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void Application::expireBackgroundTasks() {
    // Copies, because a handler may call endBackgroundTask, which takes the mutex and changes the
    // map.
    std::vector<std::pair<BackgroundTaskIdentifier, std::function<void()>>> open;
    {
        std::lock_guard lock(mutex_);
        expiry_.reset();
        for (const auto& [identifier, handler] : tasks_) open.emplace_back(identifier, handler);
    }
    for (const auto& [identifier, handler] : open) {
        if (handler) handler();
    }
    std::vector<BackgroundTaskIdentifier> overdue;
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : open) {
            // erase answers 0 for a task already ended. With 3 and 4 open and only 3 ended by its
            // handler, 4 alone is dropped and logged; a task begun meanwhile is not in the copy
            // and stays.
            if (tasks_.erase(entry.first) > 0) overdue.push_back(entry.first);
        }
    }
    for (BackgroundTaskIdentifier identifier : overdue) {
        logf("Background task %lu was not ended before its time ran out", identifier);
    }
}

}  // namespace base
