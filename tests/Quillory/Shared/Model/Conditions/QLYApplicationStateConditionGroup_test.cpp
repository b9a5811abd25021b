// The application-state group: life-cycle transitions and the appearance events of real screens
// (a navigation controller in a window of the headless host), never naming the navigation
// controller itself.

#include "Platform/Foundation/Application.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Services/ViewControllerHooks.h"
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/Window.h"
#include "Quillory/Shared/Model/Conditions/QLYApplicationStateConditionGroup.h"
#include "tests/Quillory/Shared/Model/Conditions/QLYConditionsTestSupport.h"

namespace {

using namespace qly;
using base::Value;

// Feeds life-cycle notifications and view controller appearances to a condition group and compares
// the conditions it announces. Making a group registers it with the shared swizzle helper, which
// passes screen events on to the group it currently holds; life-cycle events arrive through the
// notification centre. The fixture collects the announcements in order. Screens are reported by
// class name, so the names of these two empty classes are part of the expected values.
class InboxScreen : public ui::ViewController {};
class MessageScreen : public ui::ViewController {};

class ApplicationStateGroupTest : public ::testing::Test {
protected:
    // The helper is shared by the whole process, so the group is taken out of it after each test.
    // This body runs before the members are destroyed, so the host still exists at that point.
    ~ApplicationStateGroupTest() override {
        QLYSwizzleHelper::swizzleHelper()->setApplicationStateConditionGroup(nullptr);
    }

    testsupport::TempHome home;
    host::HeadlessHost host;
    qlyconditionstest::Announcements announced;
};

TEST_F(ApplicationStateGroupTest, LifeCycleTransitions) {
    auto group = QLYApplicationStateConditionGroup::make(false);
    EXPECT_EQ(QLYSwizzleHelper::swizzleHelper()->applicationStateConditionGroup(), group);
    // The initial data is an empty object, whereas a group that has recorded nothing has no
    // representation at all.
    EXPECT_EQ(QLYApplicationStateConditionGroup::initialConditionData(), Value::object());
    EXPECT_FALSE(group->dictionaryRepresentation());
    const std::pair<const char*, const char*> transitions[] = {
        {base::ApplicationWillResignActiveNotification, "application-will-resing-active"},
        {base::ApplicationDidEnterBackgroundNotification, "application-did-enter-background"},
        {base::ApplicationWillEnterForegroundNotification, "application-will-enter-foreground"},
        {base::ApplicationDidBecomeActiveNotification, "application-became-active"},
        {base::ApplicationWillTerminateNotification, "application-will-terminate"},
    };
    // The group keeps the latest state under one key, so each announcement holds just the new
    // state and none of the earlier ones.
    for (const auto& [name, state] : transitions) {
        SCOPED_TRACE(name);
        base::NotificationCenter::defaultCenter().post(name);
        ASSERT_FALSE(announced.items.empty());
        EXPECT_EQ(announced.items.back(), (Value{{"application-state", state}}));
    }
    // Five transitions give exactly five announcements. The check inside the loop looks at the
    // last item and would miss an extra one.
    EXPECT_EQ(announced.items.size(), std::size(transitions));
}

TEST_F(ApplicationStateGroupTest, ScreensInsideANavigationControllerAreNamedButNotTheControllerItself) {
    auto group = QLYApplicationStateConditionGroup::make(false);
    for (auto appearance : {sys::ViewControllerAppearance::WillAppear, sys::ViewControllerAppearance::DidAppear,
                            sys::ViewControllerAppearance::WillDisappear, sys::ViewControllerAppearance::DidDisappear})
        EXPECT_TRUE(sys::ViewControllerHooks::isHookInstalled(appearance));

    auto inbox = std::make_shared<InboxScreen>();
    auto nav = ui::NavigationController::make(inbox);
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    window->setRootViewController(nav);
    window->setHidden(false);
    // Lets the host deliver what is pending without moving its clock, which is enough for the
    // first screen to start appearing.
    host.advance(0);
    // Copied because the list is cleared before the push, and these first events are looked
    // through again at the end.
    auto shown = announced.items;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), (Value{{"view-controller-will-appear", "InboxScreen"}}));

    announced.items.clear();
    nav->pushViewController(std::make_shared<MessageScreen>(), true);
    // Runs the animated push for its full duration, as the two "did" events belong to its end.
    host.advance(ui::NavigationController::TransitionDuration);
    // The order matters: both "will" events come before both "did" events, and in each pair the
    // leaving screen is first. An exact match also rules out an event for the navigation
    // controller.
    EXPECT_EQ(announced.items, (std::vector<Value>{{{"view-controller-will-disappear", "InboxScreen"}},
                                                   {{"view-controller-will-appear", "MessageScreen"}},
                                                   {{"view-controller-did-disappear", "InboxScreen"}},
                                                   {{"view-controller-did-appear", "MessageScreen"}}}));
    // The push was compared in full, but of the first appearance only the first item was, so the
    // rest is searched for the navigation controller's class name.
    for (const auto& item : shown)
        for (auto it = item.begin(); it != item.end(); ++it) EXPECT_NE(it.value(), nav->className());
    window->setHidden(true);
}

TEST_F(ApplicationStateGroupTest, TheSameEventTwiceIsRecordedOnceAndHooksNeverStack) {
    auto group = QLYApplicationStateConditionGroup::make(false);
    // A second group takes the holder; the hooks are not installed a second time.
    auto second = QLYApplicationStateConditionGroup::make(false);
    EXPECT_EQ(QLYSwizzleHelper::swizzleHelper()->applicationStateConditionGroup(), second);
    auto screen = std::make_shared<InboxScreen>();
    // Two will-appear events of one screen with nothing between them.
    const sys::ViewControllerAppearanceEvent willAppear{sys::ViewControllerAppearance::WillAppear, screen, false,
                                                        false};
    // The hook is run directly, because a real screen would have other appearance events between
    // two of the same kind.
    sys::ViewControllerHooks::runAppearanceHook(willAppear);
    sys::ViewControllerHooks::runAppearanceHook(willAppear);
    ASSERT_EQ(announced.items.size(), 1u);
    EXPECT_EQ(second->dictionaryRepresentation(), (Value{{"view-controller-will-appear", "InboxScreen"}}));
    // The first group is still alive here, so its silence shows that events go to the group in the
    // holder and not to every group made.
    EXPECT_FALSE(group->dictionaryRepresentation());
}

}  // namespace
