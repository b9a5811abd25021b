#pragma once
// Application-state conditions (filter name "application"): the host application's life-cycle
// transitions and the appearance events of its screens, one entry per recording, without an outer
// key. The screens are watched through the platform's view-controller hooks, installed once for
// the process; the hooks find the group through QLYSwizzleHelper and never report navigation
// controllers, only the screens inside them. Main thread only.

#include "Quillory/Shared/Model/Conditions/QLYAbstractConditionDataGroup.h"

#include <memory>
#include <mutex>
#include <string>

namespace qly {

class QLYApplicationStateConditionGroup : public QLYAbstractConditionDataGroup {
    // Only make() builds one: it starts observing once it is shared.
    struct Private {
        explicit Private() = default;
    };

public:
    // initWithShouldSendPrivateData: — observes the application, becomes the helper's group and
    // installs the four hooks (will appear, will disappear, did appear, did disappear).
    static std::shared_ptr<QLYApplicationStateConditionGroup> make(bool shouldSendPrivateData);
    QLYApplicationStateConditionGroup(Private, bool shouldSendPrivateData)
        : QLYAbstractConditionDataGroup(shouldSendPrivateData) {}
    ~QLYApplicationStateConditionGroup() override;

    // An empty dictionary: the login carries nothing of this group.
    static std::optional<base::Value> initialConditionData() { return base::Value::object(); }

    void applicationBecameActive();
    void applicationWillResignActive();
    void applicationWillTerminate();
    void applicationDidEnterBackround();
    void applicationWillEnterForeground();
    void viewControllerWillAppear(const base::ObjectPtr& viewController);
    void viewControllerDidAppear(const base::ObjectPtr& viewController);
    void viewControllerWillDisappear(const base::ObjectPtr& viewController);
    void viewControllerDidDisappear(const base::ObjectPtr& viewController);

    static void swizzleViewControllerWillAppearMethod();
    static void swizzleViewControllerWillDisappearMethod();
    static void swizzleViewControllerDidAppearMethod();
    static void swizzleViewControllerDidDisappearMethod();

    // The recorded conditions themselves; none before the first recording.
    std::optional<base::Value> dictionaryRepresentation() const override;

private:
    void recordEntry(const std::string& key, const std::string& value);
};

// The process's one holder of the application-state group for the hooks, which run as part of
// every view controller and have no other way to find it. It keeps the group.
class QLYSwizzleHelper : public base::Object {
public:
    static std::shared_ptr<QLYSwizzleHelper> swizzleHelper();

    std::shared_ptr<QLYApplicationStateConditionGroup> applicationStateConditionGroup() const;
    void setApplicationStateConditionGroup(std::shared_ptr<QLYApplicationStateConditionGroup> group);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<QLYApplicationStateConditionGroup> group_;
};

}  // namespace qly
