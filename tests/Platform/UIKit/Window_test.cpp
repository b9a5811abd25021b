/*
 * Checks how windows are listed, how key status moves between them, how root and child controllers
 * hear that their views come and go, and which window receives a tap. The tests act through the
 * fixture's host and read the result from the application object, from string logs or from
 * counters bumped by tap recognizers. Controllers and appearance hooks write into one shared log,
 * so the order of its entries is part of what is checked, and the log is cleared between steps.
 * The application does not own its windows, so a test has to hold a shared pointer to a window for
 * as long as it should count.
 */
#include "Platform/UIKit/Window.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Services/ViewControllerHooks.h"
#include "Platform/UIKit/GestureRecognizer.h"
#include "Platform/UIKit/ViewController.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

namespace {

using ui::Window;
using ui::WindowPtr;
using uikit_testing::UIKitTest;

class UIWindows : public UIKitTest {};

TEST_F(UIWindows, ListedByLevelThenByTheOrderShown) {
    auto app = makeWindow({}, ui::WindowLevelNormal);
    // Level sorts before age: this window is made second but is listed last, because the alert
    // level plus 100 lies above the status bar level.
    auto overlay = makeWindow({}, ui::WindowLevelAlert + 100);
    auto second = makeWindow({}, ui::WindowLevelNormal);
    auto status = makeWindow({}, ui::WindowLevelStatusBar);
    EXPECT_EQ(host.application().windows(), std::vector<WindowPtr>({app, second, status, overlay}));
    // Showing again brings a window to the front of its level.
    app->setHidden(true);
    // The window was hidden first so that this call is a real change. The list runs from back to
    // front, so within the normal level {app, second} becomes {second, app}, while status and
    // overlay keep their places.
    app->setHidden(false);
    EXPECT_EQ(host.application().windows(), std::vector<WindowPtr>({second, app, status, overlay}));
    // A window that was never shown is not listed.
    auto never = std::make_shared<Window>();
    EXPECT_EQ(host.application().windows().size(), 4u);
}

TEST_F(UIWindows, TheListHoldsWindowsWeakly) {
    std::weak_ptr<Window> weak;
    {
        // The test's only lasting strong reference lives in this inner scope. If the application
        // held its list or its key window strongly, weak would not expire below.
        auto window = std::make_shared<Window>(gfx::Rect{0, 0, 10, 10});
        window->makeKeyAndVisible();
        weak = window;
        EXPECT_EQ(host.application().windows().size(), 1u);
        EXPECT_EQ(host.application().keyWindow(), window);
    }
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(host.application().windows().empty());
    EXPECT_FALSE(host.application().keyWindow());
}

// Takes key status back whenever it loses it, as an overlay that must stay key does.
class StickyWindow : public Window {
public:
    using Window::Window;
    void resignKeyWindow() override {
        // The base call comes first, so the base class has dealt with the loss before the window
        // asks for key status again. That request is made from inside the key change of the other
        // window, which therefore has to cope with being re-entered.
        Window::resignKeyWindow();
        log.push_back("resign");
        if (sticky) makeKeyWindow();
    }
    void becomeKeyWindow() override {
        Window::becomeKeyWindow();
        log.push_back("become");
    }
    bool sticky = true;
    std::vector<std::string> log;
};

TEST_F(UIWindows, KeyWindowChangesAreToldAndCanBeTakenBack) {
    auto sticky = std::make_shared<StickyWindow>(gfx::Rect(0, 0, 320, 568));
    sticky->makeKeyAndVisible();
    // makeWindow shows the window without making it key: the log below has a single resign, the
    // one caused by other->makeKeyWindow().
    auto other = makeWindow();
    std::vector<std::string> notes;
    // The observer is only an identity for the registrations. Their blocks capture notes by
    // reference, so they are removed through it before the test ends.
    auto observer = std::make_shared<base::Object>();
    auto& center = base::NotificationCenter::defaultCenter();
    for (const char* name : {ui::WindowDidBecomeKeyNotification, ui::WindowDidResignKeyNotification}) {
        center.addObserver(
            observer, [&notes, name](const base::Notification&) { notes.push_back(name); }, name);
    }
    other->makeKeyWindow();
    EXPECT_TRUE(sticky->isKeyWindow()) << "it took key status back while resigning";
    EXPECT_FALSE(other->isKeyWindow());
    // The first become is from makeKeyAndVisible, the resign comes when other asks for key status,
    // and the second become is the override taking it back.
    EXPECT_EQ(sticky->log, std::vector<std::string>({"become", "resign", "become"}));

    sticky->sticky = false;
    other->makeKeyWindow();
    EXPECT_TRUE(other->isKeyWindow());
    // Hiding the key window leaves none.
    other->setHidden(true);
    // Sticky is still visible here, yet it is not promoted in place of the hidden window. The last
    // notification is therefore a resign with no become after it.
    EXPECT_FALSE(host.application().keyWindow());
    EXPECT_EQ(notes.back(), ui::WindowDidResignKeyNotification);
    center.removeObserver(observer.get());
}

// Writes each callback under the controller's name into a vector that it borrows from the test.
// Several controllers and the hooks can share that vector, which makes their relative order
// visible.
class AppearanceLog : public ui::ViewController {
public:
    explicit AppearanceLog(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    void viewDidLoad() override { log_->push_back(name_ + " loaded"); }
    void viewWillAppear(bool) override { log_->push_back(name_ + " will appear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + " did appear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + " will disappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + " did disappear"); }

private:
    std::vector<std::string>* log_;
    std::string name_;
};

class UIWindowRoots : public UIKitTest {
protected:
    void SetUp() override {
        for (auto kind : {sys::ViewControllerAppearance::WillAppear, sys::ViewControllerAppearance::DidAppear,
                          sys::ViewControllerAppearance::WillDisappear, sys::ViewControllerAppearance::DidDisappear}) {
            // Removal comes first, so that the recording hook does not meet one of the same kind
            // that was installed earlier.
            sys::ViewControllerHooks::removeHook(kind);
            sys::ViewControllerHooks::installHook(kind, [this](const sys::ViewControllerAppearanceEvent& e) {
                // The index relies on the enumerators running from 0 in the order will appear, did
                // appear, will disappear, did disappear. Reordering the enum without this table
                // would label the entries wrongly.
                static const char* names[] = {"hook will appear", "hook did appear", "hook will disappear",
                                              "hook did disappear"};
                log.push_back(names[static_cast<int>(e.appearance)]);
                EXPECT_TRUE(e.controller);
            });
        }
    }
    void TearDown() override {
        for (auto kind : {sys::ViewControllerAppearance::WillAppear, sys::ViewControllerAppearance::DidAppear,
                          sys::ViewControllerAppearance::WillDisappear, sys::ViewControllerAppearance::DidDisappear}) {
            // The hooks capture this, so they have to go before the fixture does; one left behind
            // would write into a destroyed log.
            sys::ViewControllerHooks::removeHook(kind);
        }
    }
    std::vector<std::string> log;
};

TEST_F(UIWindowRoots, RootControllerFillsTheWindowAndAppearsWithIt) {
    // Built by hand because makeWindow would show it at once, and the first checks need a window
    // that is still hidden.
    auto window = std::make_shared<Window>(gfx::Rect{0, 0, 320, 568});
    windows.push_back(window);
    auto first = std::make_shared<AppearanceLog>(&log, "first");
    window->setRootViewController(first);
    EXPECT_EQ(first->view()->frame(), window->bounds());
    EXPECT_EQ(first->view()->superview(), window);
    EXPECT_EQ(log, std::vector<std::string>({"first loaded"})) << "a hidden window shows nothing yet";

    log.clear();
    window->makeKeyAndVisible();
    // In each phase the hook runs before the controller's own callback.
    EXPECT_EQ(log, std::vector<std::string>(
                       {"hook will appear", "first will appear", "hook did appear", "first did appear"}));
    EXPECT_TRUE(first->isViewVisible());

    log.clear();
    auto second = std::make_shared<AppearanceLog>(&log, "second");
    window->setRootViewController(second);
    // The outgoing controller finishes disappearing before the incoming one even loads its view,
    // so the two transitions never interleave.
    EXPECT_EQ(log, std::vector<std::string>({"hook will disappear", "first will disappear", "hook did disappear",
                                             "first did disappear", "second loaded", "hook will appear",
                                             "second will appear", "hook did appear", "second did appear"}));
    EXPECT_FALSE(first->view()->superview());

    log.clear();
    window->setHidden(true);
    window->setHidden(true);  // once only
    EXPECT_EQ(log, std::vector<std::string>(
                       {"hook will disappear", "second will disappear", "hook did disappear", "second did disappear"}));
    // The window follows its frame; the root view follows the window.
    window->setFrame({0, 0, 200, 300});
    // The window is hidden at this point, so the root view's size does not depend on the window
    // being shown.
    EXPECT_EQ(second->view()->frame(), gfx::Rect(0, 0, 200, 300));
}

TEST_F(UIWindowRoots, ChildControllersAppearWithTheirViews) {
    auto window = makeWindow();
    auto parent = std::make_shared<AppearanceLog>(&log, "parent");
    window->setRootViewController(parent);
    auto child = std::make_shared<AppearanceLog>(&log, "child");
    parent->addChildViewController(child);
    log.clear();
    // The child's view is loaded only now, after the log was cleared, which is why "child loaded"
    // leads the expected entries. Adding it to a visible parent view is what makes it appear.
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    EXPECT_EQ(log, std::vector<std::string>({"child loaded", "hook will appear", "child will appear", "hook did appear",
                                             "child did appear"}));
    EXPECT_EQ(parent->childViewControllers(), std::vector<ui::ViewControllerPtr>({child}));
    log.clear();
    // The view leaves first and the controller second, and the list below has each disappear entry
    // once: the two calls together report one departure.
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(log, std::vector<std::string>(
                       {"hook will disappear", "child will disappear", "hook did disappear", "child did disappear"}));
    EXPECT_FALSE(child->parentViewController());
}

TEST_F(UIWindows, TouchesGoToTheTopmostWindowThatTakesThem) {
    auto app = makeWindow({0, 0, 320, 568}, ui::WindowLevelNormal, gfx::Color::whiteColor());
    auto overlay = makeWindow({0, 0, 320, 100}, ui::WindowLevelAlert + 100, gfx::Color::blueColor());
    // Covers 10 to 60 on both axes and so lies under the taps at (30, 30). The recognizer sits on
    // the window, so a tap that lands on this subview still has to count for it.
    auto button = makeView({10, 10, 50, 50}, gfx::Color::redColor());
    app->addSubview(button);
    int appTouches = 0;
    int overlayTouches = 0;
    auto a = std::make_shared<ui::TapGestureRecognizer>();
    a->addTarget(nullptr, [&](ui::GestureRecognizer&) { ++appTouches; });
    app->addGestureRecognizer(a);
    auto o = std::make_shared<ui::TapGestureRecognizer>();
    o->addTarget(nullptr, [&](ui::GestureRecognizer&) { ++overlayTouches; });
    overlay->addGestureRecognizer(o);

    host.tap({30, 30});   // under the overlay
    host.tap({30, 300});  // below it
    // The overlay covers y from 0 to 100, so the tap at y 30 is its own and the one at y 300 goes
    // to app.
    EXPECT_EQ(overlayTouches, 1);
    EXPECT_EQ(appTouches, 1);
    overlay->setHidden(true);
    host.tap({30, 30});
    EXPECT_EQ(appTouches, 2);
    // Shown again first, so that only the disabled interaction can explain why the next tap
    // reaches app.
    overlay->setHidden(false);
    overlay->setUserInteractionEnabled(false);
    host.tap({30, 30});
    EXPECT_EQ(appTouches, 3) << "a window that takes no touches lets them through";
}

}  // namespace
