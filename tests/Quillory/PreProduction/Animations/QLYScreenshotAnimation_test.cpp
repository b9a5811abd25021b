// The report screen's screenshot transitions on the virtual clock: shrinking a sketch into its
// list item, growing the sketching screen out of an item, and an edit cut off that still ends.

#include "Quillory/PreProduction/Animations/QLYScreenshotAnimation.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/UIKit/Window.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qly;

namespace {

// Counts the delegate's calls, so that a test can tell one report from none or from two.
class QLYAnimationFinishCounter : public QLYScreenshotAnimationDelegate {
public:
    void didShowScreenshotAnimationFinish() override { ++finishes; }
    int finishes = 0;
};

// Nests the item in a list inside the container, so its centre has to be converted before use: 120
// + 80 / 2 = 160 across, and 400 + 10 + 100 / 2 = 460 down.
class QLYScreenshotAnimationTest : public ::testing::Test {
protected:
    QLYScreenshotAnimationTest() {
        window->setHidden(false);
        window->addSubview(container);
        container->addSubview(list);
        list->addSubview(item);
        animation->setDelegate(counter);
    }
    ~QLYScreenshotAnimationTest() override { window->setHidden(true); }

    // Gives the horizontal scale as shown at this moment of the animation. The layer's own
    // transform already holds the final value once the animation has been added.
    static double scaleOf(const ui::LayerPtr& layer) { return layer->presentationState().transform.affine().a; }

    // Time moves only through advance. Declared first, the clock is made before the views and the
    // animation and destroyed after them.
    base::VirtualClock clock;
    ui::WindowPtr window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 320, 568});
    ui::ViewPtr container = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 568});
    ui::ViewPtr list = std::make_shared<ui::View>(gfx::Rect{0, 400, 320, 120});
    ui::ViewPtr item = std::make_shared<ui::View>(gfx::Rect{120, 10, 80, 100});
    std::shared_ptr<QLYAnimationFinishCounter> counter = std::make_shared<QLYAnimationFinishCounter>();
    std::shared_ptr<QLYScreenshotAnimation> animation = std::make_shared<QLYScreenshotAnimation>();
};

TEST_F(QLYScreenshotAnimationTest, ANewScreenshotShrinksIntoItsItemAndLeavesWithoutTellingTheDelegate) {
    auto picture = std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 400});
    animation->showNewScreenshotAnimationWithSourceView(picture, item, container);
    EXPECT_EQ(picture->superview(), container);
    EXPECT_FALSE(picture->isUserInteractionEnabled());
    EXPECT_EQ(animation->animatedView(), picture);
    auto layer = picture->layer();
    EXPECT_NE(layer->animationForKey(QLYNewScreenshotAnimation), nullptr);
    EXPECT_EQ(layer->position(), (gfx::Point{160, 460})) << "the item's centre in the container";
    // The item is 80 points wide and the picture 320, and 80 / 320 = 0.25.
    EXPECT_NEAR(layer->transform().affine().a, 0.25, 1e-6);
    clock.advance(0.01);
    EXPECT_NEAR(scaleOf(layer), 1.0, 0.1);
    clock.advance(0.1);
    // At 0.11 seconds the picture is still shrinking; by 0.21 it has to be gone.
    EXPECT_GT(scaleOf(layer), 0.25);
    clock.advance(0.1);
    EXPECT_FALSE(picture->superview());
    EXPECT_TRUE(picture->isUserInteractionEnabled());
    EXPECT_FALSE(animation->animatedView());
    EXPECT_EQ(counter->finishes, 0);
}

TEST_F(QLYScreenshotAnimationTest, TheEditGrowsTheSketchingViewOutOfTheItemAndTellsTheDelegateOnce) {
    for (bool cutOff : {false, true}) {
        SCOPED_TRACE(cutOff ? "cut off" : "to its end");
        counter->finishes = 0;
        // A frame unlike the container's, so the check below proves that the call itself sizes the
        // view.
        auto sketching = std::make_shared<ui::View>(gfx::Rect{5, 5, 10, 10});
        animation->showEditScreenshotAnimationWithSourceView(item, sketching, container);
        EXPECT_EQ(sketching->frame(), container->bounds());
        EXPECT_EQ(sketching->superview(), container);
        EXPECT_FALSE(sketching->isUserInteractionEnabled());
        auto layer = sketching->layer();
        clock.advance(0.001);
        EXPECT_NEAR(scaleOf(layer), 0.25, 0.02) << "starts at the item's width";
        EXPECT_NEAR(layer->presentationState().position.y, 460, 2) << "on the item's centre";
        if (cutOff) layer->removeAllAnimations();
        // Advancing by 0 moves no time, so in the cut off pass the clean-up can only come from
        // removing the animations.
        clock.advance(cutOff ? 0 : 0.2);
        EXPECT_FALSE(sketching->superview());
        EXPECT_TRUE(sketching->isUserInteractionEnabled());
        EXPECT_NEAR(layer->transform().affine().a, 1.0, 1e-6);
        EXPECT_EQ(counter->finishes, 1);
        // A further second would bring out a late second completion, above all after the cut off
        // pass.
        clock.advance(1);
        EXPECT_EQ(counter->finishes, 1);
    }
}

TEST_F(QLYScreenshotAnimationTest, TheAnimationKeepsItselfAliveUntilItEnds) {
    std::weak_ptr<QLYScreenshotAnimation> watched = animation;
    auto sketching = std::make_shared<ui::View>();
    animation->showEditScreenshotAnimationWithSourceView(item, sketching, container);
    // Drops the test's only strong reference while the animation runs. The object has to last
    // until the delegate has been told, and has to be released afterwards.
    animation.reset();
    EXPECT_FALSE(watched.expired());
    clock.advance(0.25);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(counter->finishes, 1);
}

}  // namespace
