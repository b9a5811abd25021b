#pragma once
// The app's own conditions ("custom"): its life-cycle state and the appearance of its screens.
// The four appearance hooks are hook slots of the platform's view-controller class, installed once
// for the process by the first custom group; they reach whichever custom group is live through
// QRNSwizzleHelper, so a dropped group (switched off by the filters) hears nothing, and one made
// again does not install a second set. Navigation controllers and the SDK's own screens are never
// reported. The group adds nothing to the initial conditions.

#include "Norvella/Model/Conditions/QRNAbstractConditionDataGroup.h"

#include <functional>

namespace qrn {

class QRNCustomConditionDataGroup : public QRNAbstractConditionDataGroup {
public:
    QRNCustomConditionDataGroup();
    ~QRNCustomConditionDataGroup() override;

    static std::optional<base::Value> initialConditionDataWithSettings(const std::shared_ptr<QRNPrivateSetting>&) {
        return std::nullopt;
    }

    std::string groupName() const override { return "custom"; }
    void awakeFromInjection() override;

    void viewControllerWillAppear(const base::ObjectPtr& controller);
    void viewControllerDidAppear(const base::ObjectPtr& controller);
    void viewControllerWillDisappear(const base::ObjectPtr& controller);
    void viewControllerDidDisappear(const base::ObjectPtr& controller);
    // didReceiveViewControllerConditionUpdate:withNotificationKey:
    void didReceiveViewControllerConditionUpdate(const base::ObjectPtr& controller, const std::string& key);

    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationWillTerminate();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // Installs the hook of each appearance method unless the slot already holds it.
    static void swizzleViewControllerWillAppearMethod();
    static void swizzleViewControllerDidAppearMethod();
    static void swizzleViewControllerWillDisappearMethod();
    static void swizzleViewControllerDidDisappearMethod();

    // Tells the SDK's own screens (its base view controller and subclasses) apart; the SDK's UI
    // layer sets it. Until then no screen counts as the SDK's own.
    using OwnScreenTest = std::function<bool(const base::Object& controller)>;
    static void setOwnScreenTest(OwnScreenTest test);
    static bool isOwnScreen(const base::Object& controller);

private:
    void reportApplicationState(const char* text);
};

}  // namespace qrn
