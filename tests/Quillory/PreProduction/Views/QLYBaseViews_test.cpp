// The screen bases: the base controller's title, rotation and focus hook, the card container's
// insets, and the bar container's layout in both orientations, hidden, floating and animated.

#include "Quillory/PreProduction/Views/QLYBaseViewController.h"
#include "Quillory/PreProduction/Views/QLYBasicView.h"
#include "Quillory/PreProduction/Views/QLYNavigationBarContainerView.h"
#include "Quillory/PreProduction/Views/QLYNavigationViewController.h"
#include "Quillory/PreProduction/Views/QLYViewFactory.h"
#include "Quillory/Shared/Services/QLYNotifications.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/ImageView.h"
#include "tests/Quillory/PreProduction/QLYUITestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qly;

namespace {

// Builds the base views by hand, gives them frames, runs layout and compares the result with exact
// rectangles. A container takes its size from setFrame and has placed its bar and content once
// layoutIfNeeded returns. Some state lives outside the views and is shared by the tests: the
// status bar orientation, the current theme, the image factory and the notification centre. The
// fade test moves the fixture's clock by hand, so it can look at an animation part way through.
class QLYBaseViewsTest : public qlytest::QLYScreenTest {};

class QLYFocusScreen : public QLYBaseViewController {
public:
    // Counts the calls instead of taking the focus, so a test can tell one delivery of the
    // notification from none or two.
    void makeFirstResponder() override { ++focusRequests; }
    int focusRequests = 0;
};

// A content view of a fixed fitting height.
class QLYFixedHeightView : public ui::View {
public:
    // Keeps the size it was asked about, which lets the card test see what room the container
    // leaves its content. The answer is the offered width and a height of 100, whatever height was
    // offered.
    gfx::Size sizeThatFits(gfx::Size size) const override {
        offered = size;
        return {size.width, 100};
    }
    // Mutable because sizeThatFits is const and still has to record its argument.
    mutable gfx::Size offered;
};

TEST_F(QLYBaseViewsTest, TheBaseControllerShowsTheLogoHidesBackAndTakesTheFocusWhenTold) {
    auto screen = std::make_shared<QLYFocusScreen>();
    auto title = std::dynamic_pointer_cast<ui::ImageView>(screen->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->contentMode(), ui::ContentMode::ScaleAspectFit);
    EXPECT_EQ(title->autoresizingMask(), ui::ViewAutoresizingFlexibleHeight);
    EXPECT_EQ(title->frame().size, (gfx::Size{146, 22})) << "the bar places a title view by its size";
    EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
    base::NotificationCenter::defaultCenter().post(QLYWindowMakeFirstResponderNotification);
    EXPECT_EQ(screen->focusRequests, 1);
    // Drops the test's reference before posting again. A controller that has been let go must not
    // be called through a stale registration, and the second post would run into one.
    screen.reset();
    base::NotificationCenter::defaultCenter().post(QLYWindowMakeFirstResponderNotification);

    // With no theme set, the factory told of low memory and the logo file removed, the lookup
    // finds no image. Both makers of navigation items must then leave the title view out rather
    // than install an empty one.
    QLYThemeManager::setCurrentTheme(nullptr);
    QLYImageFactory::didFireMemoryWarning();
    base::FileManager::defaultManager()->removeItemAtPath(QLYImageFactory::documentsDirectory() +
                                                          "/quilloryLogoImage.png");
    EXPECT_FALSE(std::make_shared<QLYBaseViewController>()->navigationItem()->titleView()) << "no logo, no title view";
    EXPECT_FALSE(QLYViewFactory::navigationItem()->titleView());
}

TEST_F(QLYBaseViewsTest, TheLogoTitleKeepsItsSizeThroughALayoutBeforeTheBarHasAWidth) {
    auto screen = std::make_shared<QLYBaseViewController>();
    auto container = QLYNavigationBarContainerView::make(std::make_shared<ui::View>(), false);
    // The item goes onto the bar before the container has been given its frame, so the title view
    // lives through the bar's change of width and must not be stretched or squashed by it.
    container->navigationBar()->pushNavigationItem(screen->navigationItem(), false);
    container->setFrame({0, 0, 320, 480});
    container->layoutIfNeeded();
    container->navigationBar()->layoutIfNeeded();
    auto title = screen->navigationItem()->titleView();
    // The logo is centred in the 320 by 45 bar: (320 - 146) / 2 = 87 across and (45 - 22) / 2 =
    // 11.5 down.
    EXPECT_EQ(title->frame(), (gfx::Rect{87, 11.5, 146, 22}));
}

TEST_F(QLYBaseViewsTest, TheBaseControllerRotatesOnlyToTheCurrentOrientation) {
    auto screen = std::make_shared<QLYBaseViewController>();
    using O = ui::InterfaceOrientation;
    for (O current : {O::Portrait, O::LandscapeLeft}) {
        ui::Application::shared().setStatusBarOrientation(current);
        // The match is exact and not by family: with Portrait current, PortraitUpsideDown is
        // refused, and with LandscapeLeft current, LandscapeRight is refused too.
        for (O asked : {O::Portrait, O::PortraitUpsideDown, O::LandscapeRight, O::LandscapeLeft})
            EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(asked), asked == current);
    }
}

TEST_F(QLYBaseViewsTest, TheViewFactorysItemCentresTheLogo) {
    auto title = std::dynamic_pointer_cast<ui::ImageView>(QLYViewFactory::navigationItem()->titleView());
    ASSERT_TRUE(title);
    // The factory's item centres the image unscaled, while the base controller's own title view
    // scales it to fit; both views measure 146 by 22.
    EXPECT_EQ(title->contentMode(), ui::ContentMode::Center);
    EXPECT_EQ(title->image(), QLYImageFactory::imageNamed("quilloryLogoImage.png"));
    EXPECT_EQ(title->frame().size, (gfx::Size{146, 22}));
    auto navigation = QLYNavigationViewController::make(std::make_shared<QLYBaseViewController>());
    EXPECT_EQ(navigation->navigationBar()->barTintColor(), gfx::Color::lightGrayColor());
}

TEST_F(QLYBaseViewsTest, TheCardContainerInsetsItsContentAndFitsItsHeight) {
    auto content = std::make_shared<QLYFixedHeightView>();
    auto card = QLYBasicContainerView::make(content);
    EXPECT_EQ(card->frame(), gfx::Rect{});
    EXPECT_EQ(content->superview(), card);
    // Fractional sizes show the rounding. The inset is 14 on each side, so 300.7 - 28 = 272.7
    // becomes 272 and 200.9 - 28 = 172.9 becomes 172.
    card->setFrame({0, 0, 300.7, 200.9});
    card->layoutIfNeeded();
    EXPECT_EQ(content->frame(), (gfx::Rect{14, 14, 272, 172}));
    // The insets come off the offer and go back onto the answer: 300 by 1000 is passed on as 272
    // by 972, the content answers 100 high, and the card reports 100 + 28 = 128.
    EXPECT_EQ(card->sizeThatFits({300, 1000}), (gfx::Size{300, 128}));
    EXPECT_EQ(content->offered, (gfx::Size{272, 972}));

    auto other = std::make_shared<ui::View>();
    // Setting new content must also detach the old view, or both would stay in the card.
    card->setContentView(other);
    EXPECT_FALSE(content->superview());
    EXPECT_EQ(other->superview(), card);
}

TEST_F(QLYBaseViewsTest, TheBarIsFortyFiveHighInPortraitAndOnAPadAndThirtyOnAPhoneInLandscape) {
    struct Case {
        bool pad;
        ui::InterfaceOrientation orientation;
        gfx::Size size;
        double bar;
    } cases[] = {{false, ui::InterfaceOrientation::Portrait, {320, 480}, 45},
                 {false, ui::InterfaceOrientation::PortraitUpsideDown, {320, 480}, 45},
                 {false, ui::InterfaceOrientation::LandscapeLeft, {480, 320}, 30},
                 {true, ui::InterfaceOrientation::LandscapeRight, {1024, 768}, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pad ? "pad " : "phone ") << static_cast<int>(c.orientation));
        // The device profile is replaced for one pass of the loop. A phone case leaves the profile
        // it is handed unchanged.
        imagetest::DeviceScope device([&c](sys::DeviceProfile& p) {
            if (c.pad) p = qlytest::padProfile();
        });
        ui::Application::shared().setStatusBarOrientation(c.orientation);
        auto content = std::make_shared<ui::View>();
        auto container = QLYNavigationBarContainerView::make(content, false);
        container->setFrame({{0, 0}, c.size});
        container->layoutIfNeeded();
        EXPECT_EQ(container->navigationBar()->frame(), (gfx::Rect{0, 0, c.size.width, c.bar}));
        // The content starts under the bar and takes the rest: 480 - 45 = 435 in portrait, 320 -
        // 30 = 290 on a phone in landscape, 768 - 45 = 723 on the pad.
        EXPECT_EQ(content->frame(), (gfx::Rect{0, c.bar, c.size.width, c.size.height - c.bar}));
        // The application object is shared, so the orientation is put back before the next case or
        // test relies on it.
        ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    }
}

TEST_F(QLYBaseViewsTest, AHiddenBarGivesTheContentTheWholeViewUnlessItFloats) {
    auto content = std::make_shared<ui::View>();
    auto container = QLYNavigationBarContainerView::make(content, true);
    container->setFrame({0, 0, 320, 480});
    EXPECT_EQ(container->subviews().back(), container->navigationBar()) << "the bar lies over the content";
    // No layout call follows, so an unanimated change must have set the new frames by the time it
    // returns.
    container->setNavigationBarVisible(false, false);
    EXPECT_EQ(container->navigationBar()->frame().size.height, 0);
    EXPECT_EQ(content->frame(), (gfx::Rect{0, 0, 320, 480}));
    container->setNavigationBarVisible(true, false);
    EXPECT_EQ(content->frame(), (gfx::Rect{0, 45, 320, 435}));

    // A floating bar takes no room from the content. Hiding it changes its alpha and leaves its
    // height at 45.
    container->setFloatingNavigationBar(true);
    for (bool visible : {true, false}) {
        container->setNavigationBarVisible(visible, false);
        // Forces a full pass after each change, since layout must not bring back the frames of a
        // bar that does not float.
        container->setNeedsLayout();
        container->layoutIfNeeded();
        EXPECT_EQ(container->navigationBar()->frame().size.height, 45) << visible;
        EXPECT_EQ(container->navigationBar()->alpha(), visible ? 1 : 0);
        EXPECT_EQ(content->frame(), (gfx::Rect{0, 0, 320, 480})) << visible;
    }
}

TEST_F(QLYBaseViewsTest, ShowingAVisibleBarAnimatesNothingAndHidingItFadesInTheThemesTime) {
    auto content = std::make_shared<ui::View>();
    auto container = QLYNavigationBarContainerView::make(content, false);
    container->setFrame({0, 0, 320, 480});
    container->layoutIfNeeded();
    auto bar = container->navigationBar();
    // The bar is already visible, so asking for an animated show must add no animation to its
    // layer.
    container->setNavigationBarVisible(true, true);
    EXPECT_TRUE(bar->layer()->animationKeys().empty());
    container->setNavigationBarVisible(false, true);
    EXPECT_FALSE(bar->layer()->animationKeys().empty());
    // The alpha and the content frame hold their final values at once; the fade is seen in the
    // presentation state alone.
    EXPECT_EQ(bar->alpha(), 0);
    EXPECT_EQ(content->frame(), (gfx::Rect{0, 0, 320, 480}));
    clock.advance(0.1);
    // Half way after 0.1 s fits a fade of about 0.2 s, and by 0.25 s the animation has been
    // removed.
    EXPECT_NEAR(bar->layer()->presentationState().opacity, 0.5, 0.1);
    clock.advance(0.15);
    EXPECT_TRUE(bar->layer()->animationKeys().empty());
}

TEST_F(QLYBaseViewsTest, TheBarsShadowOnlyWhenEnabledFromAPathOfItsBounds) {
    for (bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        auto bar = std::make_shared<QLYNavigationBar>(enabled);
        EXPECT_EQ(bar->barTintColor(), gfx::Color(0.6, 0.6, 0.6));
        // The opacity is set in both passes. A bar made without a shadow must ignore it and stay
        // at 0.
        bar->setShadowOpacity(0.7);
        bar->setShadowOffset({0, 3});
        bar->setFrame({0, 0, 320, 45});
        bar->layoutIfNeeded();
        EXPECT_EQ(bar->layer()->shadowOpacity() != 0, enabled);
        EXPECT_EQ(bar->layer()->shadowPath().has_value(), enabled);
        if (enabled) {
            EXPECT_NEAR(bar->layer()->shadowOpacity(), 0.7, 1e-6);
            EXPECT_EQ(bar->layer()->shadowPath()->bounds(), (gfx::Rect{0, 0, 320, 45}));
        }
    }
}

}  // namespace
