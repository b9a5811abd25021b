/*
 * Turns application life-cycle notifications and screen appearance events into one-entry condition
 * dictionaries, which the base class compares with the last one and announces. Life-cycle events
 * arrive through notification observers that hold the group weakly. Screen events arrive through
 * process-wide hooks, which ask QLYSwizzleHelper for the current group at each event, so a later
 * group takes over without new hooks. Both paths end in recordEntry(), where a new entry replaces
 * the earlier one. The helper owns the group it is given, and its mutex guards that pointer alone;
 * the recording methods assert the main thread.
 */
#include "Quillory/Shared/Model/Conditions/QLYApplicationStateConditionGroup.h"

#include "Platform/Foundation/Application.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/Services/ViewControllerHooks.h"

namespace qly {

namespace {

using Appearance = sys::ViewControllerAppearance;

// Installs one hook for one kind of appearance. The closure captures nothing and looks the group
// up at each event, so it stays valid when the group is replaced after the install.
void qlyInstallAppearanceHook(Appearance appearance) {
    // A slot takes one hook for the process: a second install is refused, so hooks never stack.
    sys::ViewControllerHooks::installHook(appearance, [](const sys::ViewControllerAppearanceEvent& event) {
        if (event.isNavigationController) return;
        // The returned shared pointer keeps the group alive for the whole dispatch, even if the
        // helper is given another one meanwhile.
        auto group = QLYSwizzleHelper::swizzleHelper()->applicationStateConditionGroup();
        // Before a group is set, or after it is set to null, the event is dropped and not queued.
        if (!group) return;
        switch (event.appearance) {
            case Appearance::WillAppear: group->viewControllerWillAppear(event.controller); break;
            case Appearance::DidAppear: group->viewControllerDidAppear(event.controller); break;
            case Appearance::WillDisappear: group->viewControllerWillDisappear(event.controller); break;
            case Appearance::DidDisappear: group->viewControllerDidDisappear(event.controller); break;
        }
    });
}

}  // namespace

// Builds the group in two steps because the observers need a weak pointer, which exists once a
// shared pointer owns the object; a constructor could not supply it. A later call makes a second
// group, which replaces the first in the helper and so receives the screen events from then on.
std::shared_ptr<QLYApplicationStateConditionGroup> QLYApplicationStateConditionGroup::make(bool shouldSendPrivateData) {
    auto group = std::make_shared<QLYApplicationStateConditionGroup>(Private{}, shouldSendPrivateData);
    std::weak_ptr<QLYApplicationStateConditionGroup> weak = group;
    using Handler = void (QLYApplicationStateConditionGroup::*)();
    // Pairs each notification with the member function that records it; a further life-cycle state
    // needs a row here and a handler.
    const std::pair<const char*, Handler> observations[] = {
        {base::ApplicationDidBecomeActiveNotification, &QLYApplicationStateConditionGroup::applicationBecameActive},
        {base::ApplicationWillResignActiveNotification,
         &QLYApplicationStateConditionGroup::applicationWillResignActive},
        {base::ApplicationWillTerminateNotification, &QLYApplicationStateConditionGroup::applicationWillTerminate},
        {base::ApplicationDidEnterBackgroundNotification,
         &QLYApplicationStateConditionGroup::applicationDidEnterBackround},
        {base::ApplicationWillEnterForegroundNotification,
         &QLYApplicationStateConditionGroup::applicationWillEnterForeground},
    };
    for (const auto& [name, handler] : observations) {
        base::NotificationCenter::defaultCenter().addObserver(
            group,
            [weak, handler = handler](const base::Notification&) {
                // The lock fails once the last owner is gone, so a late notification does nothing
                // and does not reach a destroyed group.
                if (auto self = weak.lock()) ((*self).*handler)();
            },
            name);
    }
    // The group goes to the helper before the hooks are installed, so the first event a hook sees
    // already finds it.
    QLYSwizzleHelper::swizzleHelper()->setApplicationStateConditionGroup(group);
    swizzleViewControllerWillAppearMethod();
    swizzleViewControllerWillDisappearMethod();
    swizzleViewControllerDidAppearMethod();
    swizzleViewControllerDidDisappearMethod();
    return group;
}

// As the helper shares ownership, this runs after the helper has been given another group and the
// remaining owners have let go.
QLYApplicationStateConditionGroup::~QLYApplicationStateConditionGroup() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

// Passes a fresh one-key dictionary to the base, so the group holds the latest event and no
// history. Screen "A" appearing twice in a row with nothing between gives equal dictionaries and
// one announcement; if "application-became-active" is recorded in between, all three are
// announced.
void QLYApplicationStateConditionGroup::recordEntry(const std::string& key, const std::string& value) {
    checkIfShouldPostNotificationAfterConditionsUpdate(base::Value{{key, value}});
}

void QLYApplicationStateConditionGroup::applicationBecameActive() {
    base::assertMainThread();
    recordEntry("application-state", "application-became-active");
}
// The server knows this state by this spelling.
void QLYApplicationStateConditionGroup::applicationWillResignActive() {
    base::assertMainThread();
    recordEntry("application-state", "application-will-resing-active");
}
void QLYApplicationStateConditionGroup::applicationWillTerminate() {
    base::assertMainThread();
    recordEntry("application-state", "application-will-terminate");
}
void QLYApplicationStateConditionGroup::applicationDidEnterBackround() {
    base::assertMainThread();
    recordEntry("application-state", "application-did-enter-background");
}
void QLYApplicationStateConditionGroup::applicationWillEnterForeground() {
    base::assertMainThread();
    recordEntry("application-state", "application-will-enter-foreground");
}

// The entry's value is the class name, so two screens of the same class give equal entries. A null
// controller records nothing and leaves the last entry in place.
void QLYApplicationStateConditionGroup::viewControllerWillAppear(const base::ObjectPtr& viewController) {
    base::assertMainThread();
    if (viewController) recordEntry("view-controller-will-appear", viewController->className());
}
void QLYApplicationStateConditionGroup::viewControllerDidAppear(const base::ObjectPtr& viewController) {
    base::assertMainThread();
    if (viewController) recordEntry("view-controller-did-appear", viewController->className());
}
void QLYApplicationStateConditionGroup::viewControllerWillDisappear(const base::ObjectPtr& viewController) {
    base::assertMainThread();
    if (viewController) recordEntry("view-controller-will-disappear", viewController->className());
}
void QLYApplicationStateConditionGroup::viewControllerDidDisappear(const base::ObjectPtr& viewController) {
    base::assertMainThread();
    if (viewController) recordEntry("view-controller-did-disappear", viewController->className());
}

// This and the three methods below differ in the appearance they pass on. They are static and may
// run again, as they do for each group made, because a filled slot refuses a second hook.
void QLYApplicationStateConditionGroup::swizzleViewControllerWillAppearMethod() {
    base::assertMainThread();
    qlyInstallAppearanceHook(Appearance::WillAppear);
}
void QLYApplicationStateConditionGroup::swizzleViewControllerWillDisappearMethod() {
    base::assertMainThread();
    qlyInstallAppearanceHook(Appearance::WillDisappear);
}
void QLYApplicationStateConditionGroup::swizzleViewControllerDidAppearMethod() {
    base::assertMainThread();
    qlyInstallAppearanceHook(Appearance::DidAppear);
}
void QLYApplicationStateConditionGroup::swizzleViewControllerDidDisappearMethod() {
    base::assertMainThread();
    qlyInstallAppearanceHook(Appearance::DidDisappear);
}

// Returns the latest entry without an outer key, for example {"application-state":
// "application-became-active"}.
std::optional<base::Value> QLYApplicationStateConditionGroup::dictionaryRepresentation() const {
    base::assertMainThread();
    if (conditionsDictionary().empty()) return std::nullopt;
    return conditionsDictionary();
}

std::shared_ptr<QLYSwizzleHelper> QLYSwizzleHelper::swizzleHelper() {
    // Made on first use under a lock (a function-local static), and never destroyed: hooks may
    // run until the process ends.
    static auto* helper = new std::shared_ptr<QLYSwizzleHelper>(std::make_shared<QLYSwizzleHelper>());
    return *helper;
}

// Returns a shared copy made under the lock, so the caller can use the group after the mutex is
// released.
std::shared_ptr<QLYApplicationStateConditionGroup> QLYSwizzleHelper::applicationStateConditionGroup() const {
    std::lock_guard lock(mutex_);
    return group_;
}

// If the assignment drops the last owner of the earlier group, its destructor runs with the mutex
// held. That destructor must therefore not call the helper, since the mutex is not recursive.
void QLYSwizzleHelper::setApplicationStateConditionGroup(std::shared_ptr<QLYApplicationStateConditionGroup> group) {
    std::lock_guard lock(mutex_);
    group_ = std::move(group);
}

}  // namespace qly
