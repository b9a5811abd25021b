/*
 * Drives the shared Application through its life cycle and checks the notifications, the state and
 * the background tasks. The tests work on one object, so tasks left open in one would upset the
 * counts in the next. Expiry is tested on a virtual clock, without real waiting.
 */
#include "Platform/Foundation/Application.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

using base::Application;
using base::ApplicationState;

// Gives the observer an identity to register under and be removed by; the lambda does the work.
class Listener : public base::Object {};

TEST(Application, LifeCycleCallsPostTheirNotificationsAndSetTheState) {
    auto& app = Application::shared();
    auto listener = std::make_shared<Listener>();
    std::vector<std::string> posted;
    auto& center = base::NotificationCenter::defaultCenter();
    // No name is asked for, so a stray extra notification would be recorded too and fail the
    // comparison below.
    center.addObserver(listener, [&](const base::Notification& n) { posted.push_back(n.name()); });
    // The order matters, as each call starts from the state the one before left. A memory warning
    // and terminate leave the state alone: it stays Background after the first and Inactive after
    // the second.
    struct Case {
        void (Application::*call)();
        const char* name;
        ApplicationState state;
    } cases[] = {
        {&Application::finishLaunching, base::ApplicationDidFinishLaunchingNotification, ApplicationState::Inactive},
        {&Application::becomeActive, base::ApplicationDidBecomeActiveNotification, ApplicationState::Active},
        {&Application::resignActive, base::ApplicationWillResignActiveNotification, ApplicationState::Inactive},
        {&Application::enterBackground, base::ApplicationDidEnterBackgroundNotification, ApplicationState::Background},
        {&Application::receiveMemoryWarning, base::ApplicationDidReceiveMemoryWarningNotification,
         ApplicationState::Background},
        {&Application::enterForeground, base::ApplicationWillEnterForegroundNotification, ApplicationState::Inactive},
        {&Application::terminate, base::ApplicationWillTerminateNotification, ApplicationState::Inactive},
    };
    for (const auto& c : cases) {
        posted.clear();
        (app.*c.call)();
        EXPECT_EQ(posted, std::vector<std::string>{c.name});
        EXPECT_EQ(app.state(), c.state) << c.name;
    }
    // The lambda refers to the local `posted`, so it must be gone before the test returns.
    center.removeObserver(listener.get());
}

TEST(Application, BackgroundTaskIdentifiersAreNeverInvalidAndEndOnce) {
    auto& app = Application::shared();
    size_t before = app.backgroundTaskCount();
    auto first = app.beginBackgroundTask([] {});
    // A task without an expiry handler still gets an identifier and is counted.
    auto second = app.beginBackgroundTask(nullptr);
    EXPECT_NE(first, base::InvalidBackgroundTask);
    EXPECT_NE(second, base::InvalidBackgroundTask);
    EXPECT_NE(first, second);
    EXPECT_EQ(app.backgroundTaskCount(), before + 2);
    app.endBackgroundTask(first);
    // Ending a task twice, or ending the invalid one, changes nothing: before + 2 drops by one,
    // not three.
    app.endBackgroundTask(first);
    app.endBackgroundTask(base::InvalidBackgroundTask);
    EXPECT_EQ(app.backgroundTaskCount(), before + 1);
    app.endBackgroundTask(second);
    EXPECT_EQ(app.backgroundTaskCount(), before);
}

TEST(Application, OpenTasksExpireWhenTheBackgroundTimeRunsOutButNotAfterReturning) {
    base::VirtualClock clock;
    auto& app = Application::shared();
    int expired = 0;
    // Declared ahead of the lambda, which reads it by reference at expiry, when it holds the real
    // identifier.
    base::BackgroundTaskIdentifier task = base::InvalidBackgroundTask;
    task = app.beginBackgroundTask([&] {
        ++expired;
        app.endBackgroundTask(task);
    });
    app.enterBackground();
    clock.advance(Application::BackgroundTimeAllowed - 1);
    EXPECT_EQ(expired, 0);
    // Reaching the limit exactly is enough for the task to expire.
    clock.advance(1);
    EXPECT_EQ(expired, 1);
    EXPECT_EQ(app.backgroundTaskCount(), 0u);

    // Coming back to the foreground calls off the expiry, so twice the allowed time passes and the
    // count stays at 1. The task itself is still open and has to be ended by hand.
    auto kept = app.beginBackgroundTask([&] { ++expired; });
    app.enterBackground();
    app.enterForeground();
    clock.advance(2 * Application::BackgroundTimeAllowed);
    EXPECT_EQ(expired, 1);
    app.endBackgroundTask(kept);
}

}  // namespace
