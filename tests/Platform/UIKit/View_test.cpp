/*
 * Checks that views keep their tree, geometry and notices in step. Tree tests compare the order of
 * subviews with that of the layers behind them; geometry tests derive frames from centre, bounds
 * and transform, and send points and hit tests through nested transforms. Subclasses of View count
 * or log their hooks, which shows when a notice comes and how often. Layout waits for the end of a
 * turn, played by advance(), unless layoutIfNeeded() asks for it at once; the effects of tree,
 * tint and resizing calls are read straight after the call.
 */
#include "Platform/UIKit/View.h"

#include "Platform/Foundation/ThreadChecks.h"
#include "Platform/UIKit/ViewController.h"
#include "tests/Platform/UIKit/UIKitTesting.h"

#include <gtest/gtest.h>

#include <numbers>
#include <thread>

namespace {

using ui::View;
using ui::ViewPtr;
using uikit_testing::UIKitTest;

constexpr double Pi = std::numbers::pi;

// Compares with a tolerance, because a rotation by a floating-point Pi / 2 leaves tiny errors in
// the coordinates. The text names the conversion that failed.
void expectPointNear(gfx::Point actual, gfx::Point expected, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
}

class UIViews : public UIKitTest {};

// Collects plain pointers just to compare identity and order; they stay valid only while the view
// keeps its layers.
std::vector<const ui::Layer*> layersOf(const View& view) {
    std::vector<const ui::Layer*> layers;
    for (const auto& l : view.layer()->sublayers()) layers.push_back(l.get());
    return layers;
}

TEST_F(UIViews, HierarchyKeepsSubviewsAndTheirLayersInOneOrder) {
    auto parent = std::make_shared<View>(gfx::Rect{0, 0, 100, 100});
    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    auto c = std::make_shared<View>();
    parent->addSubview(a);
    parent->addSubview(b);
    // c goes directly under b and so between the two: a, c, b.
    parent->insertSubviewBelowSubview(c, b);
    EXPECT_EQ(parent->subviews(), std::vector<ViewPtr>({a, c, b}));
    // a is already a subview, so it is moved and not added twice: a, c, b becomes c, b, a.
    parent->insertSubviewAboveSubview(a, b);
    EXPECT_EQ(parent->subviews(), std::vector<ViewPtr>({c, b, a}));
    // Gives a, c, b; bringing c to the front then gives a, b, c.
    parent->sendSubviewToBack(a);
    parent->bringSubviewToFront(c);
    EXPECT_EQ(parent->subviews(), std::vector<ViewPtr>({a, b, c}));
    // Again a move within the same parent: a, b, c becomes a, c, b.
    parent->insertSubview(c, 1);
    EXPECT_EQ(parent->subviews(), std::vector<ViewPtr>({a, c, b}));
    // Sublayers are drawn in their own order, so if the two lists differed, the screen would
    // contradict subviews().
    EXPECT_EQ(layersOf(*parent), (std::vector<const ui::Layer*>{a->layer().get(), c->layer().get(), b->layer().get()}));

    // Adding to another parent moves the view; a view cannot go under its own descendant.
    auto other = std::make_shared<View>();
    other->addSubview(c);
    EXPECT_EQ(parent->subviews(), std::vector<ViewPtr>({a, b}));
    EXPECT_EQ(c->superview(), other);
    // c is a subview of other at this point, so taking other in would close a loop; the call
    // leaves the tree as it was.
    c->addSubview(other);
    EXPECT_TRUE(c->subviews().empty());
    c->removeFromSuperview();
    EXPECT_FALSE(c->superview());
    EXPECT_TRUE(other->subviews().empty());
    // The layer has to leave its parent layer together with the view, or it would still be drawn
    // there.
    EXPECT_FALSE(c->layer()->superlayer());
}

// The report names the function that checks (a hand-typed name once named its caller instead).
TEST_F(UIViews, ChangingTheTreeOffTheMainThreadNamesTheFunctionThatChecks) {
    if (!base::threadChecksEnabled()) GTEST_SKIP() << "thread checks are off in this build";
    // This style runs the test program afresh for each death test, which suits statements that
    // start threads of their own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto parent = std::make_shared<View>();
    auto child = std::make_shared<View>();
    // insertSubview() passes the work on, and the function that does the check must be the one
    // reported. The pattern ends with an opening parenthesis so that a longer function name does
    // not match, and [^\n]* keeps the match on one line.
    EXPECT_DEATH(std::thread([&] { parent->insertSubview(child, 0); }).join(),
                 "Thread rule broken: [^\n]*View::insertSubviewAtLayerPosition\\(");
    // A layer's setter checks through the helper that sets the field, and is named itself.
    EXPECT_DEATH(std::thread([&] { parent->layer()->setBorderWidth(2); }).join(),
                 "Thread rule broken: [^\n]*Layer::setBorderWidth\\(");
}

TEST_F(UIViews, SuperviewIsHeldWeakly) {
    // Declared outside the block so that the child outlives its parent.
    auto child = std::make_shared<View>();
    {
        auto parent = std::make_shared<View>();
        parent->addSubview(child);
        EXPECT_TRUE(child->superview());
    }
    // The parent's last owner went with the block. Parents own their subviews, so an owning link
    // back would keep both alive for ever; the weak one just reads as null.
    EXPECT_FALSE(child->superview());
}

TEST_F(UIViews, FrameFollowsCenterBoundsAndTransform) {
    auto view = std::make_shared<View>(gfx::Rect{10, 20, 100, 50});
    // Centre from the frame: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(view->center(), gfx::Point({60, 45}));
    EXPECT_EQ(view->bounds(), gfx::Rect(0, 0, 100, 50));
    view->setTransform(gfx::AffineTransform::makeRotation(Pi / 2));
    // The quarter turn swaps the sides around the unmoved centre: 50 by 100 around (60, 45) starts
    // at 60 − 25 = 35 and 45 − 50 = −5.
    gfx::Rect f = view->frame();
    EXPECT_NEAR(f.origin.x, 35, 1e-9);
    EXPECT_NEAR(f.origin.y, -5, 1e-9);
    EXPECT_NEAR(f.size.width, 50, 1e-9);
    EXPECT_NEAR(f.size.height, 100, 1e-9);
    // Bounds under a transform keep the centre.
    view->setBounds({0, 0, 40, 40});
    EXPECT_EQ(view->center(), gfx::Point({60, 45}));
    view->setTransform(gfx::AffineTransform::identity());
    // A size of 40 by 40 around (60, 45) starts at (40, 25). Without the rotation the numbers are
    // exact, so no tolerance is needed.
    EXPECT_EQ(view->frame(), gfx::Rect(40, 25, 40, 40));
}

// A window with a parent view that is turned a quarter and a child in it that is scaled: points
// and hit tests go through both transforms.
class UITransformedViews : public UIKitTest {
protected:
    UITransformedViews() {
        window = makeWindow();
        parent = makeView({100, 100, 100, 100}, gfx::Color::blueColor());  // centre (150, 150)
        // Turns about the centre. With y pointing down, the parent's point (x, y) lands at (200 −
        // y, 100 + x) in the window, so (0, 0) goes to (200, 100).
        parent->setTransform(gfx::AffineTransform::makeRotation(Pi / 2));
        child = makeView({0, 0, 50, 20}, gfx::Color::redColor());  // centre (25, 10)
        // The scale also works from the centre, which stays at (25, 10). The child then covers
        // (−25, −10) to (75, 30) in its parent and sticks out at the top and left.
        child->setTransform(gfx::AffineTransform::makeScale(2, 2));
        window->addSubview(parent);
        parent->addSubview(child);
    }
    ui::WindowPtr window;
    ViewPtr parent;
    ViewPtr child;
};

TEST_F(UITransformedViews, ConversionsGoThroughEveryTransform) {
    // The parent's point (0, 0) is its top left, which the quarter turn puts at the top right.
    expectPointNear(parent->convertPointToView({0, 0}, window.get()), {200, 100}, "parent origin");
    expectPointNear(parent->convertPointToView({0, 0}, nullptr), {200, 100}, "none is the window");
    // The child's centre is its parent's (25, 10); the child's (0, 0) lies 2 × (−25, −10) from it.
    expectPointNear(child->convertPointToView({0, 0}, parent.get()), {-25, -10}, "child in parent");
    // The parent's (25, 10) becomes (200 − 10, 100 + 25) = (190, 125).
    expectPointNear(child->convertPointToView({25, 10}, window.get()), {190, 125}, "child centre in window");
    // Round trips and rectangles.
    gfx::Point p = child->convertPointToView({3, 7}, window.get());
    // Going back has to undo the scale and the turn in reverse order, which a one-way check would
    // not show.
    expectPointNear(child->convertPointFromView(p, window.get()), {3, 7}, "round trip");
    gfx::Rect r = child->convertRectToView({0, 0, 50, 20}, window.get());
    // 50 by 20 is doubled to 100 by 40, and the quarter turn swaps the sides.
    EXPECT_NEAR(r.size.width, 40, 1e-9);
    EXPECT_NEAR(r.size.height, 100, 1e-9);
    // Another window, placed elsewhere on the screen, converts through the screen.
    auto other = makeWindow({0, 300, 320, 268});
    // The other window starts at y 300 on the screen, so 310 there is 10 inside it.
    expectPointNear(other->convertPointFromView({10, 310}, window.get()), {10, 10}, "across windows");
}

TEST_F(UITransformedViews, HitTestingFindsTheDeepestViewThroughTransforms) {
    struct Case {
        gfx::Point point;  // in the window
        const char* expected;
    };
    // To place a window point in the parent, take (y − 100, 200 − x). (199, 101) gives (1, 1),
    // inside the child; (150, 150) gives (50, 50), below it; (205, 125) gives (25, −5), on the
    // child but above the parent's top edge.
    const Case cases[] = {
        {{190, 125}, "child"},   // the child's centre
        {{199, 101}, "child"},   // near the child's far corner (the scaled child covers x 180..200)
        {{150, 150}, "parent"},  // the parent's centre, away from the child
        {{110, 190}, "parent"}, {{250, 150}, "window"},  // outside the parent
        {{205, 125}, "window"},                          // inside the child, but outside its parent's bounds
    };
    for (const Case& c : cases) {
        ViewPtr hit = window->hitTest(c.point, nullptr);
        // Turns the hit into a name so that a failure can be read; pointers would say nothing.
        const char* name = hit == child ? "child" : hit == parent ? "parent" : hit == window ? "window" : "none";
        EXPECT_STREQ(name, c.expected) << c.point.x << ", " << c.point.y;
    }
}

TEST_F(UITransformedViews, HiddenTransparentOrNonInteractiveViewsAreSkipped) {
    struct Case {
        const char* name;
        std::function<void(View&)> change;
    };
    // An alpha of 0.005 is not zero: a view that is almost invisible is skipped like a hidden one.
    const Case cases[] = {
        {"hidden", [](View& v) { v.setHidden(true); }},
        {"transparent", [](View& v) { v.setAlpha(0.005); }},
        {"no interaction", [](View& v) { v.setUserInteractionEnabled(false); }},
    };
    for (const Case& c : cases) {
        // A fresh probe for each case, placed clear of the turned parent, so only the window lies
        // behind it.
        auto probe = makeView({0, 0, 50, 50});
        window->addSubview(probe);
        // Proves that the probe can be hit before the change, so the miss afterwards must come
        // from the change.
        ASSERT_EQ(window->hitTest({25, 25}, nullptr), probe);
        c.change(*probe);
        EXPECT_EQ(window->hitTest({25, 25}, nullptr), window) << c.name;
        probe->removeFromSuperview();
    }
    // A subview outside its parent's bounds is not hit through the parent.
    auto outside = makeView({-40, -40, 30, 30});
    child->addSubview(outside);
    // (−25, −25) is the middle of the outside view but lies beyond the child's bounds. A view that
    // does not contain the point is dropped with all its subviews.
    EXPECT_NE(window->hitTest(child->convertPointToView({-25, -25}, window.get()), nullptr), outside);
}

TEST_F(UIViews, AutoresizingSharesTheChangeAmongFlexibleParts) {
    struct Case {
        const char* name;
        unsigned mask;
        gfx::Rect expected;  // after the parent grows from 100 x 100 to 200 x 150
    };
    // The parent gains 100 in width and 50 in height. The child starts with left 10, width 30 and
    // right 60, and with top 20, height 40 and bottom 40; parts without a flag keep their size
    // unless nothing is flexible, when the far margin takes the growth.
    const Case cases[] = {
        {"fixed", ui::ViewAutoresizingNone, {10, 20, 30, 40}},
        {"flexible width", ui::ViewAutoresizingFlexibleWidth, {10, 20, 130, 40}},
        {"flexible left margin", ui::ViewAutoresizingFlexibleLeftMargin, {110, 20, 30, 40}},
        // Top margin 20 and height 40 share the 50 points in proportion: a third and two thirds.
        {"flexible height and top",
         ui::ViewAutoresizingFlexibleHeight | ui::ViewAutoresizingFlexibleTopMargin,
         {10, 20 + 50.0 / 3, 30, 40 + 100.0 / 3}},
        // Width 30 and right margin 60 share the 100 points: a third and two thirds.
        {"flexible width and right margin",
         ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleRightMargin,
         {10, 20, 30 + 100.0 / 3, 40}},
    };
    for (const Case& c : cases) {
        auto parent = std::make_shared<View>(gfx::Rect{0, 0, 100, 100});
        auto child = std::make_shared<View>(gfx::Rect{10, 20, 30, 40});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The mask and the parent must be in place by now, as the child is adjusted during this
        // call and its frame is read right after it.
        parent->setFrame({0, 0, 200, 150});
        gfx::Rect f = child->frame();
        // The shares are thirds that have no exact binary form, hence the tolerance.
        EXPECT_NEAR(f.origin.x, c.expected.origin.x, 1e-9) << c.name;
        EXPECT_NEAR(f.origin.y, c.expected.origin.y, 1e-9) << c.name;
        EXPECT_NEAR(f.size.width, c.expected.size.width, 1e-9) << c.name;
        EXPECT_NEAR(f.size.height, c.expected.size.height, 1e-9) << c.name;
    }
    // Off for the parent, nothing moves.
    auto parent = std::make_shared<View>(gfx::Rect{0, 0, 100, 100});
    parent->setAutoresizesSubviews(false);
    auto child = std::make_shared<View>(gfx::Rect{10, 20, 30, 40});
    child->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    parent->addSubview(child);
    parent->setBounds({0, 0, 300, 300});
    // With resizing on, the flexible width would have grown by 200 to 230.
    EXPECT_EQ(child->frame(), gfx::Rect(10, 20, 30, 40));
}

// Counts layouts and tint notices, and keeps its first subview as wide as itself, so that one
// layout can lead to another further down.
class CountingView : public View {
public:
    using View::View;
    void layoutSubviews() override {
        ++layouts;
        // A new size here makes the subview need a layout too, which has to be done in the same
        // pass.
        if (!subviews().empty()) subviews().front()->setFrame({0, 0, bounds().size.width, 10});
    }
    void tintColorDidChange() override { ++tintChanges; }
    int layouts = 0;
    int tintChanges = 0;
};

TEST_F(UIViews, LayoutRunsAtTheEndOfTheTurnOrWhenAsked) {
    auto window = makeWindow();
    auto view = std::make_shared<CountingView>(gfx::Rect(0, 0, 100, 100));
    auto inner = std::make_shared<CountingView>();
    view->addSubview(inner);
    window->addSubview(view);
    advance(0);
    // Adding the subview and joining the window do not lead to a layout each; the pass runs one
    // for all.
    EXPECT_EQ(view->layouts, 1);
    EXPECT_EQ(inner->frame(), gfx::Rect(0, 0, 100, 10));
    EXPECT_EQ(inner->layouts, 1) << "its size change asked for its own layout";
    advance(0);
    EXPECT_EQ(view->layouts, 1) << "nothing changed";
    view->setFrame({0, 0, 200, 100});
    // The new frame only marks the view; the work has not been done yet.
    EXPECT_EQ(view->layouts, 1);
    // Does the pending layout now, without waiting for the end of the turn.
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 2);
    EXPECT_EQ(inner->frame().size.width, 200);
    view->setCenter({10, 10});  // moving does not lay out
    advance(0);
    // Only the position changed, so no layout is due; the count also shows that layoutIfNeeded()
    // left no request behind.
    EXPECT_EQ(view->layouts, 2);
}

TEST_F(UIViews, TintIsInheritedAndChangesAreTold) {
    auto parent = std::make_shared<CountingView>();
    auto child = std::make_shared<CountingView>();
    auto own = std::make_shared<CountingView>();
    parent->addSubview(child);
    parent->addSubview(own);
    own->setTintColor(gfx::Color::greenColor());
    // Neither the child nor its parent has a tint of its own, so the default applies.
    EXPECT_EQ(child->tintColor(), View::defaultTintColor());
    // Counts are noted here and compared as differences, since building the tree may already have
    // sent notices.
    int childBefore = child->tintChanges;
    int ownBefore = own->tintChanges;
    parent->setTintColor(gfx::Color::redColor());
    EXPECT_EQ(child->tintColor(), gfx::Color::redColor());
    EXPECT_EQ(own->tintColor(), gfx::Color::greenColor());
    // The child is told although the colour was set on its parent, because the tint it shows has
    // changed.
    EXPECT_EQ(child->tintChanges, childBefore + 1);
    EXPECT_EQ(own->tintChanges, ownBefore) << "its own tint did not change";
}

TEST_F(UIViews, ViewWithTagSearchesDepthFirst) {
    auto root = std::make_shared<View>();
    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    auto deep = std::make_shared<View>();
    a->setTag(7);
    deep->setTag(7);
    b->addSubview(deep);
    root->addSubview(b);
    root->addSubview(a);
    // a is nearer to the root, but b was added first and its whole branch is searched before a.
    EXPECT_EQ(root->viewWithTag(7), deep);
    // The search begins with the view itself, and a view that was given no tag has 0.
    EXPECT_EQ(root->viewWithTag(0), root);
    EXPECT_FALSE(root->viewWithTag(99));
}

// Logs the move hooks; a null argument means that the view is leaving and not joining.
class HookedView : public View {
public:
    void willMoveToSuperview(View* s) override { log.push_back(s ? "will superview" : "will no superview"); }
    void didMoveToSuperview() override { log.push_back("did superview"); }
    void willMoveToWindow(ui::Window* w) override { log.push_back(w ? "will window" : "will no window"); }
    void didMoveToWindow() override { log.push_back("did window"); }
    std::vector<std::string> log;
};

TEST_F(UIViews, MovesAreToldBeforeAndAfter) {
    auto window = makeWindow();
    auto view = std::make_shared<HookedView>();
    window->addSubview(view);
    view->removeFromSuperview();
    // The superview hooks enclose the window hooks on the way in and on the way out. The did hooks
    // take no argument, so their entries read the same both times.
    EXPECT_EQ(view->log,
              std::vector<std::string>({"will superview", "will window", "did window", "did superview",
                                        "will no superview", "will no window", "did window", "did superview"}));
}

}  // namespace

namespace {

TEST_F(UIViews, AccessibilityLabelsFindTheFrontMostVisibleView) {
    auto window = makeWindow();
    auto back = std::make_shared<View>(gfx::Rect{0, 0, 10, 10});
    auto front = std::make_shared<View>(gfx::Rect{0, 0, 10, 10});
    auto hidden = std::make_shared<View>(gfx::Rect{0, 0, 10, 10});
    // Both views carry the same label and the same frame, so only their order can decide; front is
    // added later and lies on top.
    for (auto& v : {back, front}) v->setAccessibilityLabel("Send");
    hidden->setAccessibilityLabel("Cancel Report");
    hidden->setHidden(true);
    window->addSubview(back);
    window->addSubview(front);
    // Added last, so it would be the front-most view if hidden ones counted.
    window->addSubview(hidden);
    EXPECT_EQ(window->viewWithAccessibilityLabel("Send"), front);
    EXPECT_FALSE(window->viewWithAccessibilityLabel("Cancel Report")) << "a hidden view is not found";
    // Across windows, the front-most one first.
    auto alert = makeWindow({0, 0, 320, 568}, ui::WindowLevelAlert);
    auto button = std::make_shared<View>(gfx::Rect{0, 0, 10, 10});
    button->setAccessibilityLabel("Send");
    alert->addSubview(button);
    // The application searches all windows, and the alert level puts this one above the first
    // window.
    EXPECT_EQ(host.application().viewWithAccessibilityLabel("Send"), button);
    alert->setHidden(true);
    // Hiding the window takes its views out of the search, so the next window's match is found.
    EXPECT_EQ(host.application().viewWithAccessibilityLabel("Send"), front);
    EXPECT_FALSE(host.application().viewWithAccessibilityLabel("Nothing"));
}

}  // namespace
