/*
 * Tests the container controllers by placing them in a window, tapping where a user would and
 * checking which child is shown. The tab tests follow selection, appearance callbacks, tinted item
 * images and a delegate that can veto a tap. The split view test takes a pad from portrait, where
 * the master hides behind a bar button, to landscape, where it stands beside the detail. A zero
 * advance after setting the root controller lets the pending layout and appearance calls happen
 * before anything is read.
 */
#include "Platform/UIKit/NavigationController.h"
#include "Platform/UIKit/SplitViewController.h"
#include "Platform/UIKit/TabBarController.h"

#include "Platform/Services/DeviceProfile.h"
#include "Platform/Graphics/ImageContext.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using uikit_testing::AppearanceLogger;
using uikit_testing::UIKitTest;
using Log = std::vector<std::string>;

// Both screens write to the one log, which makes the order of calls between them visible.
class UITabs : public UIKitTest {
protected:
    // The appearance settings are shared by the whole process, so they are cleared here or the
    // tint set in one test would colour the bars of later ones.
    ~UITabs() override { ui::TabBar::appearance() = {}; }
    Log log;
};

TEST_F(UITabs, ATapOnATabSwitchesScreensWithTheirAppearanceCalls) {
    // Set before the controller is made, because its new bar takes the colour from here.
    ui::TabBar::appearance().selectedImageTintColor = gfx::Color(0, 0.4, 0.8);
    auto first = std::make_shared<AppearanceLogger>("first", &log);
    auto second = std::make_shared<AppearanceLogger>("second", &log);
    first->setTitle("Appliances");
    second->setTitle("Dashboard");
    auto tabs = ui::TabBarController::make({first, second});
    makeWindow()->setRootViewController(tabs);
    advance(0);
    EXPECT_EQ(log, Log({"first will appear", "first did appear"}));
    EXPECT_EQ(tabs->tabBar()->selectedItemColor(), gfx::Color(0, 0.4, 0.8)) << "from the appearance setting";
    EXPECT_EQ(first->tabBarController(), tabs);
    EXPECT_EQ(tabs->tabBar()->items()[1]->title(), "Dashboard");
    EXPECT_EQ(first->view()->frame(), gfx::Rect(0, 0, 320, 568 - ui::TabBar::Height));

    log.clear();
    // With no target view the rectangle is converted to window coordinates, as in UIKit, which
    // gives the point to tap. Going through rectForItem keeps the test independent of how the
    // slots are laid out.
    gfx::Rect slot = tabs->tabBar()->convertRectToView(tabs->tabBar()->rectForItem(1), nullptr);
    ASSERT_TRUE(host.tap(gfx::Point(slot.midX(), slot.midY())));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(tabs->tabBar()->selectedItem(), second->tabBarItem());
    // The calls interleave: both "will" calls come before the views change places, and both "did"
    // calls come after.
    EXPECT_EQ(log, Log({"first will disappear", "second will appear", "first did disappear", "second did appear"}));
    EXPECT_FALSE(first->view()->superview());

    // The selected tab decides the rotations.
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), second->supportedInterfaceOrientations());
}

// Item images are tinted once and kept; the kept ones follow the selection and the tint.
TEST_F(UITabs, ItemImagesShowTheColourOfTheirState) {
    // A solid square has no transparent pixels, so any point inside it shows the tint. Being
    // black, it matches neither of the expected colours if the tinting is left out.
    gfx::beginImageContext({20, 20}, false, 1);
    gfx::currentContext()->setFillColor(gfx::Color::blackColor());
    gfx::currentContext()->fillRect({0, 0, 20, 20});
    auto square = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    auto bar = std::make_shared<ui::TabBar>(gfx::Rect{0, 519, 320, ui::TabBar::Height});
    // Both items use the same image, so a tinted copy kept for the image alone, without its
    // colour, would show them alike.
    auto first = std::make_shared<ui::TabBarItem>("One", square);
    auto second = std::make_shared<ui::TabBarItem>("Two", square);
    bar->setItems({first, second});
    bar->setSelectedItem(first);
    bar->setSelectedImageTintColor(gfx::Color::redColor());
    makeWindow()->addSubview(bar);
    auto imageMiddle = [&](size_t index) {
        gfx::Rect slot = bar->convertRectToView(bar->rectForItem(index), nullptr);
        // Samples on the slot's centre line, 19 points below its top, where the picture is rather
        // than the title.
        return gfx::Point(slot.midX(), slot.origin.y + 4 + 15);
    };
    const gfx::Color unselected = gfx::Color::withWhite(0.57);
    // The steps build on each other and must stay in this order: the third moves the selection,
    // and the fourth changes the tint with the second item still selected. The second only asks
    // for a redraw, so the colours must survive being drawn from the kept images.
    const struct {
        const char* step;
        std::function<void()> apply;
        gfx::Color first, second;
    } steps[] = {
        {"first selected", [] {}, gfx::Color::redColor(), unselected},
        {"drawn again", [&] { bar->setNeedsDisplay(); }, gfx::Color::redColor(), unselected},
        {"second selected", [&] { bar->setSelectedItem(second); }, unselected, gfx::Color::redColor()},
        {"a new tint", [&] { bar->setSelectedImageTintColor(gfx::Color::blueColor()); }, unselected,
         gfx::Color::blueColor()},
    };
    for (const auto& step : steps) {
        step.apply();
        // A snapshot per step makes the bar draw in its new state before its pixels are read.
        auto shot = host.snapshot();
        gfx::Point a = imageMiddle(0), b = imageMiddle(1);
        EXPECT_TRUE(uikit_testing::pixelIs(shot, a.x, a.y, step.first)) << step.step;
        EXPECT_TRUE(uikit_testing::pixelIs(shot, b.x, b.y, step.second)) << step.step;
    }
}

// Refuses each request, so a tab can change only by a path that does not ask.
class Refusing : public ui::TabBarControllerDelegate {
public:
    bool shouldSelectViewController(ui::TabBarController&, ui::ViewController&) override { return false; }
};

TEST_F(UITabs, TheDelegateMayRefuseATab) {
    auto tabs =
        ui::TabBarController::make({std::make_shared<ui::ViewController>(), std::make_shared<ui::ViewController>()});
    auto delegate = std::make_shared<Refusing>();
    tabs->setDelegate(delegate);
    makeWindow()->setRootViewController(tabs);
    advance(0);
    gfx::Rect slot = tabs->tabBar()->convertRectToView(tabs->tabBar()->rectForItem(1), nullptr);
    host.tap(gfx::Point(slot.midX(), slot.midY()));
    EXPECT_EQ(tabs->selectedIndex(), 0);
    // The bar's highlight must stay with the shown screen, so a refused tap may not leave the
    // second item marked.
    EXPECT_EQ(tabs->tabBar()->selectedItem(), tabs->viewControllers()[0]->tabBarItem());
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedIndex(), 1) << "code is not asked";
}

// The detail screen as the list app has it: the master's button on its bar while hidden.
class Detail : public ui::ViewController, public ui::SplitViewControllerDelegate {
public:
    void willHideViewController(ui::SplitViewController&, ui::ViewController&,
                                const std::shared_ptr<ui::BarButtonItem>& item,
                                const std::shared_ptr<ui::PopoverController>& popover) override {
        // The split view hands over the button, and the title is set here. The test later finds
        // the button by this text.
        item->setTitle("Master");
        navigationItem()->setLeftBarButtonItem(item, true);
        // Kept so that the test can ask whether the popover is open. It is dropped again once the
        // master is shown.
        masterPopover = popover;
        log.push_back("hide");
    }
    void willShowViewController(ui::SplitViewController&, ui::ViewController&,
                                const std::shared_ptr<ui::BarButtonItem>&) override {
        navigationItem()->setLeftBarButtonItem(nullptr, true);
        masterPopover.reset();
        log.push_back("show");
    }
    std::shared_ptr<ui::PopoverController> masterPopover;
    Log log;
};

// Runs on a pad profile, since the test relies on a 768 by 1024 screen and on popovers.
class UISplit : public UIKitTest {
protected:
    UISplit() : UIKitTest(uikit_testing::padScreenAtScaleOne()) {}
};

// The same master controller is followed through three places: hidden, inside the popover and
// beside the detail. Its navigation bar has to move with it, as the bar leaves room for the status
// bar only where it lies beneath it.
TEST_F(UISplit, PortraitHidesTheMasterInAPopoverBehindABarButton) {
    auto master = std::make_shared<ui::ViewController>();
    master->setTitle("Master");
    // The popover takes its size from this, which the panel check below relies on.
    master->setContentSizeForViewInPopover(gfx::Size{320, 600});
    auto detail = std::make_shared<Detail>();
    auto detailNav = ui::NavigationController::make(detail);
    auto split = ui::SplitViewController::make(ui::NavigationController::make(master), detailNav);
    split->setDelegate(detail);
    auto window = makeWindow({0, 0, 768, 1024});
    window->makeKeyWindow();
    window->setRootViewController(split);
    advance(0);

    EXPECT_EQ(detail->log, Log({"hide"}));
    EXPECT_TRUE(split->isMasterHidden());
    EXPECT_EQ(detailNav->view()->frame(), gfx::Rect(0, 0, 768, 1024));
    EXPECT_EQ(detail->splitViewController(), split);
    auto item = detail->navigationItem()->leftBarButtonItem();
    // Stops the test if the button is missing or another one, as its view is used next.
    ASSERT_EQ(item, split->masterBarButtonItem());
    EXPECT_EQ(item->view()->superview(), detailNav->navigationBar());

    ASSERT_TRUE(uikit_testing::tapButton(host, "Master"));
    ASSERT_TRUE(detail->masterPopover->isPopoverVisible());
    EXPECT_EQ(detail->masterPopover->panel()->frame().size, gfx::Size(320, 600));
    EXPECT_TRUE(master->isViewVisible());
    // In the popover the master's bar starts at the panel's top; the status bar lies above it.
    auto masterNav = std::static_pointer_cast<ui::NavigationController>(split->viewControllers().front());
    // Frames are settled at layout, so it is forced here before they are read, and again after the
    // rotation.
    masterNav->view()->layoutIfNeeded();
    EXPECT_EQ(masterNav->navigationBar()->frame().origin.y, 0);
    EXPECT_EQ(master->view()->frame().origin.y, 44);
    // The detail's bar reaches the top of the screen, so it starts 20 points down, below the
    // status bar. The master's bar in the panel starts at 0, which puts its content at 44, right
    // under the bar.
    EXPECT_EQ(detailNav->navigationBar()->frame().origin.y, 20);
    // A tap outside closes it.
    host.tap(gfx::Point(600, 900));
    EXPECT_FALSE(detail->masterPopover->isPopoverVisible());
    EXPECT_FALSE(master->isViewVisible());

    // Turned to landscape, the master stands beside the detail again.
    host.rotate(sys::DeviceOrientation::LandscapeLeft);
    // Turning the device brings exactly one "show" and no second "hide", and the delegate has
    // taken the button off the bar by then.
    EXPECT_EQ(detail->log, Log({"hide", "show"}));
    EXPECT_FALSE(detail->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(split->viewControllers().front()->view()->frame().size.width, ui::SplitViewController::MasterWidth);
    EXPECT_TRUE(master->isViewVisible());
    masterNav->view()->layoutIfNeeded();
    EXPECT_EQ(masterNav->navigationBar()->frame().origin.y, 20) << "beside the detail, under the status bar";
}

}  // namespace
