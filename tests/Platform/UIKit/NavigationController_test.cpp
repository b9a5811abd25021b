/*
 * Pushes and pops screens on a navigation controller and checks the order of the appearance calls,
 * the view tree, the bar's contents and the delegate's calls. Screens made by the fixture write to
 * one shared log, and shown() clears it once the root is up, so a test sees just what it caused.
 * An animated change makes its "will" calls at once and its "did" calls after TransitionDuration
 * has been advanced; an unanimated one makes both before it returns. The bar follows the
 * navigation items of the top screen and the one below it.
 */
#include "Platform/UIKit/NavigationController.h"

#include "Platform/UIKit/BarButtonItem.h"
#include "Platform/UIKit/NavigationItem.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

namespace {

using uikit_testing::AppearanceLogger;
using uikit_testing::UIKitTest;
using Log = std::vector<std::string>;

class UINavigation : public UIKitTest {
protected:
    std::shared_ptr<AppearanceLogger> screen(const std::string& name) {
        // The screens share one log, so their entries stand in true call order across screens,
        // which is what the tests compare.
        auto controller = std::make_shared<AppearanceLogger>(name, &log);
        controller->setTitle(name);
        return controller;
    }
    std::shared_ptr<ui::NavigationController> shown(const ui::ViewControllerPtr& root) {
        auto nav = ui::NavigationController::make(root);
        makeWindow()->setRootViewController(nav);
        advance(0);
        // Cleared after the controller has settled, so that the root's own appearance calls do not
        // turn up in a test's first check.
        log.clear();
        return nav;
    }
    Log log;
};

TEST_F(UINavigation, PushAndPopSlideWithTheAppearanceCallsInOrder) {
    auto a = screen("A");
    auto nav = shown(a);
    EXPECT_TRUE(a->isViewVisible());
    auto b = screen("B");

    nav->pushViewController(b, true);
    // Both "will" calls have come by the time the push returns, the leaving screen's first. The
    // "did" calls wait for the slide to end.
    EXPECT_EQ(log, Log({"A will disappear", "B will appear"}));
    EXPECT_TRUE(nav->isTransitioning());
    // The presentation state is what the screen shows now. A 320-wide view at rest has its centre
    // at x 160, so a larger x means it is still on its way in.
    EXPECT_GT(b->view()->layer()->presentationState().position.x, 160) << "comes in from the right";
    advance(ui::NavigationController::TransitionDuration);
    EXPECT_EQ(log, Log({"A will disappear", "B will appear", "A did disappear", "B did appear"}));
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_EQ(b->view()->frame(), nav->contentFrame());
    EXPECT_FALSE(a->view()->superview()) << "the screen below leaves the view tree";

    log.clear();
    // The popped screen is returned at once, while its "did disappear" is still to come.
    EXPECT_EQ(nav->popViewControllerAnimated(true), b);
    EXPECT_EQ(log, Log({"B will disappear", "A will appear"}));
    advance(ui::NavigationController::TransitionDuration);
    EXPECT_EQ(log, Log({"B will disappear", "A will appear", "B did disappear", "A did appear"}));
    EXPECT_FALSE(b->parentViewController());
    EXPECT_FALSE(b->view()->superview());

    // The root stays; pushing what is already there does nothing.
    EXPECT_FALSE(nav->popViewControllerAnimated(false));
    nav->pushViewController(a, false);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(UINavigation, UnanimatedChangesAndPopToRoot) {
    auto a = screen("A");
    auto nav = shown(a);
    auto b = screen("B");
    auto c = screen("C");
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    // Each push runs to its end before the next starts, so the four calls of one never mix with
    // those of the other.
    EXPECT_EQ(log, Log({"A will disappear", "B will appear", "A did disappear", "B did appear", "B will disappear",
                        "C will appear", "B did disappear", "C did appear"}));
    log.clear();
    // B lies covered between the two, so it leaves without an appearance call. The result lists
    // the popped screens from the bottom up: B, then C.
    auto popped = nav->popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped, std::vector<ui::ViewControllerPtr>({b, c}));
    EXPECT_EQ(log, Log({"C will disappear", "A will appear", "C did disappear", "A did appear"}));
    EXPECT_EQ(nav->navigationBar()->items().size(), 1u);
}

TEST_F(UINavigation, BarShowsTheTopItemAndABackButtonNamedAfterTheScreenBelow) {
    auto a = screen("Appliances");
    auto nav = shown(a);
    auto bar = nav->navigationBar();
    EXPECT_EQ(bar->titleLabel()->text(), "Appliances");
    EXPECT_FALSE(bar->backButton());

    auto b = screen("Detail");
    nav->pushViewController(b, false);
    // The bar's items mirror the stack: the pushed screen's item on top and the one below it as
    // the back item.
    EXPECT_EQ(bar->topItem(), b->navigationItem());
    EXPECT_EQ(bar->backItem(), a->navigationItem());
    ASSERT_TRUE(bar->backButton());
    EXPECT_EQ(bar->backButtonTitle(), "Appliances");

    // The screen below chooses the back title; an empty one shows the bare arrow.
    a->navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::makeWithTitle("", ui::BarButtonItemStyle::Plain, nullptr, nullptr));
    // The back item was set on a screen already covered, and the bar takes it up with no further
    // push. backButtonTitle() gives the chosen name and currentTitle() what the button shows, so
    // the two can differ.
    EXPECT_EQ(bar->backButtonTitle(), "");
    EXPECT_EQ(bar->backButton()->currentTitle(), "\u2039");

    // A left item takes the back button's place; a tap on the back button pops.
    auto cancel = ui::BarButtonItem::makeWithSystemItem(ui::BarButtonSystemItem::Cancel, nullptr, nullptr);
    b->navigationItem()->setLeftBarButtonItem(cancel);
    EXPECT_FALSE(bar->backButton());
    EXPECT_EQ(cancel->view()->superview(), bar);
    // Clearing the left item brings the back button back, which the tap on the next line needs.
    b->navigationItem()->setLeftBarButtonItem(nullptr);
    ASSERT_TRUE(host.tap(bar->backButton()));
    advance(ui::NavigationController::TransitionDuration);
    EXPECT_EQ(nav->topViewController(), a);

    // A title view replaces the title.
    auto titleView = std::make_shared<ui::View>(gfx::Rect{0, 0, 200, 44});
    a->navigationItem()->setTitleView(titleView);
    EXPECT_EQ(titleView->superview(), bar);
    // The title view is centred in the 320-wide bar: (320 - 200) / 2 = 60. At 44 high it fills the
    // bar, so y is 0.
    EXPECT_EQ(titleView->frame(), gfx::Rect(60, 0, 200, 44));
    EXPECT_EQ(bar->frame(), gfx::Rect(0, 20, 320, 44)) << "below the status bar";
    EXPECT_FALSE(bar->titleLabel()->superview());
}

TEST_F(UINavigation, BarButtonItemsRunTheirActionsAndNameTheSystemItems) {
    auto a = screen("A");
    auto nav = shown(a);
    int added = 0;
    int refreshed = 0;
    auto add =
        ui::BarButtonItem::makeWithSystemItem(ui::BarButtonSystemItem::Add, a, [&](ui::BarButtonItem&) { ++added; });
    auto refresh = ui::BarButtonItem::makeWithSystemItem(ui::BarButtonSystemItem::Refresh, nullptr,
                                                         [&](ui::BarButtonItem&) { ++refreshed; });
    // The first item in the list is the outermost, so add lies to the right of refresh.
    a->navigationItem()->setRightBarButtonItems({add, refresh});
    // Right items run from the right edge inwards.
    EXPECT_GT(add->view()->frame().minX(), refresh->view()->frame().minX());
    ASSERT_TRUE(host.tap(add->view()));
    EXPECT_EQ(added, 1);
    add->setEnabled(false);
    // This calls the item directly instead of touching its view, so it shows that the item itself
    // refuses while disabled.
    add->press();
    EXPECT_EQ(added, 1) << "a disabled item does nothing";

    struct Case {
        ui::BarButtonSystemItem item;
        const char* title;
        ui::BarButtonItemStyle style;
    };
    for (const Case& c : {Case{ui::BarButtonSystemItem::Done, "Done", ui::BarButtonItemStyle::Done},
                          Case{ui::BarButtonSystemItem::Cancel, "Cancel", ui::BarButtonItemStyle::Bordered},
                          Case{ui::BarButtonSystemItem::Edit, "Edit", ui::BarButtonItemStyle::Bordered},
                          Case{ui::BarButtonSystemItem::Search, "", ui::BarButtonItemStyle::Bordered}}) {
        auto item = ui::BarButtonItem::makeWithSystemItem(c.item, nullptr, nullptr);
        EXPECT_EQ(item->title(), c.title);
        EXPECT_EQ(item->style(), c.style);
    }
    auto search = ui::BarButtonItem::makeWithSystemItem(ui::BarButtonSystemItem::Search, nullptr, nullptr);
    // The cast gives null if the item's view is no button, hence the assertion before it is used.
    auto button = std::dynamic_pointer_cast<ui::Button>(search->view());
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->currentImage()) << "the glyph items are drawn";

    // A target that has gone takes its action with it.
    auto target = std::make_shared<ui::ViewController>();
    auto orphan = ui::BarButtonItem::makeWithTitle("Send", ui::BarButtonItemStyle::Done, target,
                                                   [&](ui::BarButtonItem&) { ++added; });
    // The item does not keep its target alive. This drops the last strong pointer, and press()
    // then runs nothing: added is still 1 from the tap on add.
    target.reset();
    orphan->press();
    EXPECT_EQ(added, 1);
    (void)refreshed;
}

TEST_F(UINavigation, EditButtonTogglesEditing) {
    auto a = screen("A");
    auto nav = shown(a);
    // One item serves both states: the pointer fetched here changes its own title and style as
    // editing is switched on and off.
    auto edit = a->editButtonItem();
    EXPECT_EQ(edit->title(), "Edit");
    edit->press();
    EXPECT_TRUE(a->isEditing());
    EXPECT_EQ(edit->title(), "Done");
    EXPECT_EQ(edit->style(), ui::BarButtonItemStyle::Done);
    edit->press();
    EXPECT_FALSE(a->isEditing());
    EXPECT_EQ(edit->title(), "Edit");
}

// A portrait-only screen that logs the rotation calls passed down to it. It borrows the log, which
// must outlive it.
class Turning : public ui::ViewController {
public:
    explicit Turning(Log* log) : log_(log) {}
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation, double) override { log_->push_back("will"); }
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation) override { log_->push_back("did"); }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }

private:
    Log* log_;
};

TEST_F(UINavigation, RotationReachesTheScreensAndTheTopScreenDecides) {
    auto top = std::make_shared<Turning>(&log);
    auto nav = ui::NavigationController::make(top);
    // The controller answers with its top screen's mask rather than one of its own. No window is
    // needed, as the test makes the calls on the controller directly.
    EXPECT_EQ(nav->supportedInterfaceOrientations(), unsigned(ui::InterfaceOrientationMaskPortrait));
    nav->willRotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft, 0.3);
    nav->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(log, Log({"will", "did"}));
}

class Delegate : public ui::NavigationControllerDelegate {
public:
    void willShowViewController(ui::NavigationController&, ui::ViewController& c, bool) override {
        log.push_back("will show " + c.title());
    }
    void didShowViewController(ui::NavigationController&, ui::ViewController& c, bool) override {
        log.push_back("did show " + c.title());
    }
    // A log of its own keeps these calls apart from the appearance calls in the fixture's log.
    Log log;
};

TEST_F(UINavigation, DelegateHearsOfEachScreenShown) {
    auto nav = shown(screen("A"));
    auto delegate = std::make_shared<Delegate>();
    // A is already showing when the delegate is set, so the first thing it hears of is the push of
    // B.
    nav->setDelegate(delegate);
    nav->pushViewController(screen("B"), true);
    EXPECT_EQ(delegate->log, Log({"will show B"}));
    advance(ui::NavigationController::TransitionDuration);
    EXPECT_EQ(delegate->log, Log({"will show B", "did show B"}));
}

}  // namespace
