/*
 * Checks showing and dismissing a child view controller inside a parent, at once and with a slide.
 * A virtual clock drives the animations, so the tests can stop halfway and at the end without
 * waiting. They compare the view's frame, which holds the final value as soon as a slide starts,
 * with the presentation layer's frame, which follows the movement. The child records its
 * containment calls, which shows whether they come before or after the slide.
 */
#include "Norvella/Utility/Categories/UIViewController+QRNAdditions.h"
#include "Platform/Foundation/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qrn;

namespace {

// Records the containment calls it hears, naming the parent ("none" for no parent).
class Child : public ui::ViewController {
public:
    void willMoveToParentViewController(ui::ViewController* parent) override {
        calls.push_back("will " + name(parent));
    }
    void didMoveToParentViewController(ui::ViewController* parent) override { calls.push_back("did " + name(parent)); }
    std::vector<std::string> calls;

private:
    static std::string name(ui::ViewController* parent) { return parent ? parent->title() : "none"; }
};

class QRNChildControllerTest : public ::testing::Test {
protected:
    QRNChildControllerTest() {
        parent->setTitle("parent");
        parent->setView(std::make_shared<ui::View>(gfx::Rect{0, 0, 320, 480}));
    }

    // Where the view appears at the clock's present time; the view's own frame already gives the
    // end of the slide.
    gfx::Rect shownFrame() const { return child->view()->layer()->presentationState().frame(); }
    // Needs both links, since a controller can be a child without its view being in the parent's
    // view, and the other way round.
    bool isShown() const {
        return child->parentViewController() == parent && child->view()->superview() == parent->view();
    }

    // Declared first and so destroyed last, after the controllers whose animations run on it.
    base::VirtualClock clock;
    std::shared_ptr<ui::ViewController> parent = std::make_shared<ui::ViewController>();
    std::shared_ptr<Child> child = std::make_shared<Child>();
    const gfx::Rect bounds{0, 0, 320, 480};
};

}  // namespace

TEST_F(QRNChildControllerTest, ShowsAtOnceCoveringTheParentsBounds) {
    qrn_showViewController(*parent, child);
    EXPECT_TRUE(isShown());
    EXPECT_EQ(child->view()->frame(), bounds);
    EXPECT_EQ(shownFrame(), bounds);
    EXPECT_EQ(child->calls, (std::vector<std::string>{"will parent", "did parent"}));
}

TEST_F(QRNChildControllerTest, AnimatedShowSlidesUpFromJustBelowTheBottom) {
    const gfx::Rect scrolled{0, 50, 320, 400};  // the child covers the parent's bounds as they are
    parent->view()->setBounds(scrolled);
    qrn_showViewController(*parent, child, true);
    EXPECT_TRUE(isShown());
    EXPECT_EQ(child->calls, (std::vector<std::string>{"will parent", "did parent"})) << "told before the slide";
    EXPECT_EQ(child->view()->frame(), scrolled) << "the model is at its end at once";
    EXPECT_EQ(shownFrame(), gfx::Rect(0, 400, 320, 400)) << "y replaced by the height";
    clock.advance(0.2);
    // Half of the 0.4 second slide from 400 to 50 is done: (400 + 50) / 2 = 225.
    EXPECT_NEAR(shownFrame().origin.y, 225, 1e-6);
    clock.advance(0.2);
    EXPECT_EQ(shownFrame(), scrolled);
}

TEST_F(QRNChildControllerTest, DismissWithoutAnimationRemovesAtOnceAndNothingFollows) {
    qrn_showViewController(*parent, child);
    // Drops the calls made while showing, so that only those of the dismissal are compared.
    child->calls.clear();
    qrn_dismissViewController(*parent, child);
    EXPECT_EQ(child->parentViewController(), nullptr);
    EXPECT_EQ(child->view()->superview(), nullptr);
    EXPECT_TRUE(parent->childViewControllers().empty());
    EXPECT_EQ(child->calls, (std::vector<std::string>{"will none", "did none"}));
    // Time passes to show that no late completion repeats the calls.
    clock.advance(1);
    EXPECT_EQ(child->calls.size(), 2u);
}

TEST_F(QRNChildControllerTest, AnimatedDismissSlidesDownThenRemoves) {
    qrn_showViewController(*parent, child);
    // A frame unlike the parent's bounds, so that the test can tell whether x and width are kept.
    child->view()->setFrame({10, 0, 300, 480});
    child->calls.clear();
    qrn_dismissViewController(*parent, child, true);
    EXPECT_EQ(child->view()->frame(), gfx::Rect(10, 480, 300, 480)) << "x, width and height kept";
    clock.advance(0.2);
    EXPECT_TRUE(isShown());
    // Until the slide ends the child stays attached and has not been told of its removal.
    EXPECT_TRUE(child->calls.empty());
    EXPECT_NEAR(shownFrame().origin.y, 240, 1e-6);
    clock.advance(0.2);
    EXPECT_FALSE(isShown());
    EXPECT_TRUE(parent->childViewControllers().empty());
    EXPECT_EQ(child->calls, (std::vector<std::string>{"will none", "did none"}));
}

TEST_F(QRNChildControllerTest, AnimatedDismissOfAnOtherwiseUnheldChildStillRemovesIt) {
    qrn_showViewController(*parent, child);
    std::weak_ptr<Child> weak = child;
    // Held separately, because the view is inspected after its controller is gone.
    auto view = child->view();
    qrn_dismissViewController(*parent, child, true);
    // From here on the test no longer owns the child. It must last until the slide has ended and
    // then be released, so neither the parent nor the finished animation may keep it.
    child.reset();
    clock.advance(0.4);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_TRUE(parent->childViewControllers().empty());
}
