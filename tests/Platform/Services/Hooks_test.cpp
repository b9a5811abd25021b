// The view-controller hook slots and the reachability double.

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/Reachability.h"
#include "Platform/Services/ViewControllerHooks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using sys::ViewControllerAppearance;
using sys::ViewControllerHooks;

TEST(ViewControllerHooks, OneHookPerSlotForTheProcess) {
    std::vector<std::pair<ViewControllerAppearance, bool>> seen;
    auto controller = std::make_shared<base::Object>();
    // The hook refers to local variables, so it must be gone from its slot before the test
    // returns; the removal further down sees to that.
    EXPECT_TRUE(ViewControllerHooks::installHook(ViewControllerAppearance::DidAppear, [&](const auto& event) {
        EXPECT_EQ(event.controller, controller);
        seen.emplace_back(event.appearance, event.animated);
    }));
    // A taken slot refuses the second hook and keeps the first. Had the new one replaced it, the
    // run below would reach FAIL.
    EXPECT_FALSE(ViewControllerHooks::installHook(ViewControllerAppearance::DidAppear, [&](const auto&) { FAIL(); }));
    // An empty hook is refused and leaves the slot free, as the check on WillAppear shows.
    EXPECT_FALSE(ViewControllerHooks::installHook(ViewControllerAppearance::WillAppear, nullptr));
    EXPECT_TRUE(ViewControllerHooks::isHookInstalled(ViewControllerAppearance::DidAppear));
    EXPECT_FALSE(ViewControllerHooks::isHookInstalled(ViewControllerAppearance::WillAppear));

    // No hook sits in this slot, so the event passes without effect. The last value of the event
    // is the animated flag, which the hook records as true.
    ViewControllerHooks::runAppearanceHook({ViewControllerAppearance::WillAppear, controller, false, true});
    ViewControllerHooks::runAppearanceHook({ViewControllerAppearance::DidAppear, controller, false, true});
    EXPECT_EQ(seen,
              (std::vector<std::pair<ViewControllerAppearance, bool>>{{ViewControllerAppearance::DidAppear, true}}));

    ViewControllerHooks::removeHook(ViewControllerAppearance::DidAppear);
    ViewControllerHooks::runAppearanceHook({ViewControllerAppearance::DidAppear, controller, false, false});
    // The second DidAppear event arrives after the removal and must not be recorded, so the count
    // stays at one.
    EXPECT_EQ(seen.size(), 1u);
}

TEST(FakeReachability, PostsChangesOnlyOnceItsNotifierRuns) {
    auto monitor = std::make_shared<sys::FakeReachability>();
    auto owner = std::make_shared<base::Object>();
    int posts = 0;
    // The comparison adds 1 for a post that comes from this monitor and 0 for another sender. The
    // callback refers to a local counter, which is why the observer is removed at the end.
    base::NotificationCenter::defaultCenter().addObserver(
        owner, [&](const base::Notification& n) { posts += n.object() == monitor; },
        sys::ReachabilityChangedNotification);

    // Before the notifier starts, the status is taken over silently. Setting the same status after
    // the start is no change either, so the move to WWAN is the one post counted.
    monitor->setStatus(sys::ReachableViaWiFi);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(monitor->currentReachabilityStatus(), sys::ReachableViaWiFi);
    monitor->startNotifier();
    monitor->setStatus(sys::ReachableViaWiFi);
    monitor->setStatus(sys::ReachableViaWWAN);
    EXPECT_EQ(posts, 1);
    monitor->stopNotifier();
    monitor->setStatus(sys::NotReachable);
    EXPECT_EQ(posts, 1);
    base::NotificationCenter::defaultCenter().removeObserver(owner.get());
}

}  // namespace
