/*
 * Turns application life-cycle notifications and view-controller appearance events into condition
 * updates. Life-cycle notifications reach the group through observers made in awakeFromInjection.
 * Appearance events arrive at process-wide hooks, which ask QRNSwizzleHelper for the present group
 * and call its matching method. Both paths end in the base class's
 * updateConditionsAndPostNotificationIfNeeded with a dictionary of one entry. The test for the
 * SDK's own screens is shared by the whole process and guarded by a mutex.
 */
#include "Norvella/Model/Conditions/QRNCustomConditionDataGroup.h"

#include "Norvella/Model/Conditions/QRNSwizzleHelper.h"
#include "Platform/Foundation/Application.h"
#include "Platform/Services/ViewControllerHooks.h"

#include <mutex>

namespace qrn {

namespace {

using sys::ViewControllerAppearance;

// Guards the function that ownScreenTest() returns. Made at first use, so it is ready even if a
// caller runs during static initialization.
std::mutex& ownScreenMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands out a bare reference; callers hold ownScreenMutex() while they read or replace the
// function.
QRNCustomConditionDataGroup::OwnScreenTest& ownScreenTest() {
    static auto& test =
        *new QRNCustomConditionDataGroup::OwnScreenTest;  // never destroyed: threads read it while the process quits
    return test;
}

// The hook captures no group and looks one up at each event. It can therefore stay installed while
// groups come and go, and the local shared pointer keeps the group alive until its method returns.
void installHook(ViewControllerAppearance appearance) {
    sys::ViewControllerHooks::installHook(appearance, [](const sys::ViewControllerAppearanceEvent& event) {
        if (event.isNavigationController || !event.controller) return;
        auto group = QRNSwizzleHelper::swizzleHelper()->customConditionGroup();
        if (!group) return;
        switch (event.appearance) {
            case ViewControllerAppearance::WillAppear: group->viewControllerWillAppear(event.controller); break;
            case ViewControllerAppearance::DidAppear: group->viewControllerDidAppear(event.controller); break;
            case ViewControllerAppearance::WillDisappear: group->viewControllerWillDisappear(event.controller); break;
            case ViewControllerAppearance::DidDisappear: group->viewControllerDidDisappear(event.controller); break;
        }
    });
}

}  // namespace

QRNCustomConditionDataGroup::QRNCustomConditionDataGroup() {
    // Its last reported conditions start empty, not missing.
    setConditionsDictionary(base::Value::object());
}

// The group signs off with its raw pointer, because a shared pointer to it can no longer be
// obtained once its destructor runs.
QRNCustomConditionDataGroup::~QRNCustomConditionDataGroup() {
    QRNSwizzleHelper::swizzleHelper()->resignCustomConditionGroup(this);
}

void QRNCustomConditionDataGroup::awakeFromInjection() {
    QRNAbstractConditionDataGroup::awakeFromInjection();
    auto self = sharedAs<QRNCustomConditionDataGroup>();
    // The blocks stored in the notification center hold this weak pointer, so a subscription does
    // not prolong the group's life and a late notification does nothing.
    std::weak_ptr weak = self;
    struct Observation {
        const char* name;
        void (QRNCustomConditionDataGroup::*handler)();
    };
    // Pairs each notification with its member function, so one loop can make all the
    // subscriptions; a further life-cycle event needs a row here and a handler.
    for (const Observation& observation : {
             Observation{base::ApplicationDidBecomeActiveNotification,
                         &QRNCustomConditionDataGroup::applicationDidBecomeActive},
             Observation{base::ApplicationWillResignActiveNotification,
                         &QRNCustomConditionDataGroup::applicationWillResignActive},
             Observation{base::ApplicationWillTerminateNotification,
                         &QRNCustomConditionDataGroup::applicationWillTerminate},
             Observation{base::ApplicationDidEnterBackgroundNotification,
                         &QRNCustomConditionDataGroup::applicationDidEnterBackground},
             Observation{base::ApplicationWillEnterForegroundNotification,
                         &QRNCustomConditionDataGroup::applicationWillEnterForeground},
         }) {
        // The member pointer is copied into the block because the table is a temporary that ends
        // with the loop.
        center().addObserver(
            self,
            [weak, handler = observation.handler](const base::Notification&) {
                if (auto group = weak.lock()) ((*group).*handler)();
            },
            observation.name);
    }
    // The group is made known before the hooks go in; in the reverse order, an appearance event in
    // between would find no group and be lost.
    QRNSwizzleHelper::swizzleHelper()->setCustomConditionGroup(self);
    swizzleViewControllerWillAppearMethod();
    swizzleViewControllerDidAppearMethod();
    swizzleViewControllerWillDisappearMethod();
    swizzleViewControllerDidDisappearMethod();
}

void QRNCustomConditionDataGroup::swizzleViewControllerWillAppearMethod() {
    installHook(ViewControllerAppearance::WillAppear);
}
void QRNCustomConditionDataGroup::swizzleViewControllerDidAppearMethod() {
    installHook(ViewControllerAppearance::DidAppear);
}
void QRNCustomConditionDataGroup::swizzleViewControllerWillDisappearMethod() {
    installHook(ViewControllerAppearance::WillDisappear);
}
void QRNCustomConditionDataGroup::swizzleViewControllerDidDisappearMethod() {
    installHook(ViewControllerAppearance::DidDisappear);
}

// Replaces the earlier test for the whole process; an empty function makes every screen count as
// foreign to the SDK again.
void QRNCustomConditionDataGroup::setOwnScreenTest(OwnScreenTest test) {
    std::lock_guard lock(ownScreenMutex());
    ownScreenTest() = std::move(test);
}

// The test is copied under the lock and called outside it, so a slow test blocks nobody and one
// that calls setOwnScreenTest does not deadlock. An empty function answers false instead of being
// called, which would throw.
bool QRNCustomConditionDataGroup::isOwnScreen(const base::Object& controller) {
    OwnScreenTest test;
    {
        std::lock_guard lock(ownScreenMutex());
        test = ownScreenTest();
    }
    return test && test(controller);
}

void QRNCustomConditionDataGroup::viewControllerWillAppear(const base::ObjectPtr& controller) {
    didReceiveViewControllerConditionUpdate(controller, "view-controller-will-appear");
}

void QRNCustomConditionDataGroup::viewControllerDidAppear(const base::ObjectPtr& controller) {
    didReceiveViewControllerConditionUpdate(controller, "view-controller-did-appear");
}

void QRNCustomConditionDataGroup::viewControllerWillDisappear(const base::ObjectPtr& controller) {
    didReceiveViewControllerConditionUpdate(controller, "view-controller-will-disappear");
}

void QRNCustomConditionDataGroup::viewControllerDidDisappear(const base::ObjectPtr& controller) {
    didReceiveViewControllerConditionUpdate(controller, "view-controller-did-disappear");
}

// The event is the key and the controller's class name the value, for example
// {"view-controller-did-appear": "CartViewController"}. The null check must come first, since
// isOwnScreen takes a reference.
void QRNCustomConditionDataGroup::didReceiveViewControllerConditionUpdate(const base::ObjectPtr& controller,
                                                                          const std::string& key) {
    if (!controller || isOwnScreen(*controller)) return;
    base::Value conditions = base::Value::object();
    conditions[key] = controller->className();
    updateConditionsAndPostNotificationIfNeeded(conditions);
}

// Here the key is fixed and the event is the value, the other way round from the screen events:
// {"application-state": "application-will-terminate"}.
void QRNCustomConditionDataGroup::reportApplicationState(const char* text) {
    base::Value conditions = base::Value::object();
    conditions["application-state"] = text;
    updateConditionsAndPostNotificationIfNeeded(conditions);
}

void QRNCustomConditionDataGroup::applicationDidBecomeActive() { reportApplicationState("application-became-active"); }
void QRNCustomConditionDataGroup::applicationWillResignActive() {
    reportApplicationState("application-will-resing-active");
}
void QRNCustomConditionDataGroup::applicationWillTerminate() { reportApplicationState("application-will-terminate"); }
void QRNCustomConditionDataGroup::applicationDidEnterBackground() {
    reportApplicationState("application-did-enter-background");
}
void QRNCustomConditionDataGroup::applicationWillEnterForeground() {
    reportApplicationState("application-will-enter-foreground");
}

}  // namespace qrn
