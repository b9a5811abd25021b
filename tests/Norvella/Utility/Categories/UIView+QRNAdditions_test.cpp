/*
 * Checks the general view helpers: the tint colour that depends on the system version,
 * accessibility set-up, the search for a view by its accessibility label, the shared parallax
 * effect and the rotation for an interface orientation. The tests build small view trees, call one
 * helper and read the result back from the views. Only the tint test changes the system version;
 * the others run under the default profile.
 */
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"
#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/ClassRegistry.h"
#include "Platform/UIKit/MotionEffect.h"

#include "tests/Norvella/Utility/Categories/SystemVersionScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qrn;

namespace {

using SystemVersion = categories_testing::SystemVersionScope;

// Adds the subviews in the order given, which the search test relies on. Without a label the view
// has none at all, which is different from an empty one.
ui::ViewPtr labelled(std::optional<std::string> label, std::vector<ui::ViewPtr> subviews = {}) {
    auto view = std::make_shared<ui::View>();
    view->setAccessibilityLabel(std::move(label));
    for (const auto& subview : subviews) view->addSubview(subview);
    return view;
}

}  // namespace

TEST(QRNViewAdditions, TintColourOnlyFromSevenOn) {
    const gfx::Color red{1, 0, 0}, green{0, 1, 0};
    struct Case {
        const char* version;
        bool supported;
    };
    for (const Case& c : {Case{"6.1.3", false}, Case{"7.0", true}, Case{"7.1", true}, Case{"8.0", true}}) {
        // Restores the profile at the end of each pass, also when the unsupported case leaves it
        // early through continue.
        SystemVersion version(c.version);
        auto parent = std::make_shared<ui::View>();
        auto view = std::make_shared<ui::View>();
        parent->addSubview(view);
        // Gives the view a colour to inherit, so that its own tint (green) can be told from the
        // parent's (red).
        parent->setTintColor(red);

        setQrnTintColor(*view, green);
        if (!c.supported) {
            EXPECT_FALSE(qrnTintColor(*view)) << c.version;
            // Reads the view directly, past the helper: before 7 the helper's getter returns
            // nothing, so it could not show whether the setter had changed anything.
            EXPECT_EQ(view->tintColor().red, 1) << c.version << ": setting did nothing";
            continue;
        }
        ASSERT_TRUE(qrnTintColor(*view)) << c.version;
        EXPECT_EQ(qrnTintColor(*view)->green, 1) << c.version;
        // Setting nothing removes the view's own tint; the getter still finds a colour, now the
        // parent's red.
        setQrnTintColor(*view, std::nullopt);
        ASSERT_TRUE(qrnTintColor(*view));
        EXPECT_EQ(qrnTintColor(*view)->red, 1) << c.version << ": back to the inherited tint";
    }
}

TEST(QRNViewAdditions, ConfiguresAccessibilityAndTheShortFormsClearWhatTheyOmit) {
    auto view = std::make_shared<ui::View>();
    qrn_configureAccessibilityLabel(*view, "Send", "Sends the report", ui::AccessibilityTraitButton);
    EXPECT_EQ(view->accessibilityLabel(), "Send");
    EXPECT_EQ(view->accessibilityHint(), "Sends the report");
    EXPECT_EQ(view->accessibilityTraits(), ui::AccessibilityTraitButton);

    // The same view is used throughout, so a trait or hint left over from the call before would
    // show up here.
    qrn_configureAccessibilityLabel(*view, "Cancel", "Goes back");
    EXPECT_EQ(view->accessibilityTraits(), ui::AccessibilityTraitNone);
    EXPECT_EQ(view->accessibilityHint(), "Goes back");

    qrn_configureAccessibilityLabel(*view, "Close");
    EXPECT_EQ(view->accessibilityLabel(), "Close");
    EXPECT_FALSE(view->accessibilityHint());
}

TEST(QRNViewAdditions, FindsALabelDepthFirstInSubviewOrder) {
    // Two views carry the same label, one deeper but in an earlier branch. A search level by level
    // would return the shallow one, a depth-first search returns the deep one.
    auto deep = labelled("target");
    auto shallowLater = labelled("target");
    auto first = labelled("first", {labelled(std::nullopt, {deep})});
    auto root = labelled("root", {first, shallowLater});

    struct Case {
        std::string label;
        ui::ViewPtr expected;
    };
    const std::vector<Case> cases = {
        {"root", root},       {"first", first},
        {"target", deep},                     // inside the first subview, before the second subview itself
        {"missing", nullptr}, {"", nullptr},  // a view without a label has no empty one
    };
    for (const auto& c : cases) EXPECT_EQ(qrn_viewWithAccessibilityLabel(*root, c.label), c.expected) << c.label;
    // The search includes the view it starts from, and a match there is returned at once.
    EXPECT_EQ(qrn_viewWithAccessibilityLabel(*shallowLater, "target"), shallowLater);
}

TEST(QRNViewAdditions, ParallaxAddsOneSharedGroupOfTwoTiltEffects) {
    // Both classes have to be known by name in the registry before the rest of the test makes
    // sense.
    ASSERT_TRUE(base::classNamed("UIInterpolatingMotionEffect"));
    ASSERT_TRUE(base::classNamed("UIMotionEffectGroup"));
    auto a = std::make_shared<ui::View>();
    auto b = std::make_shared<ui::View>();
    qrn_applyParallaxMotionEffect(*a);
    qrn_applyParallaxMotionEffect(*b);
    // A second call on the same view must not add the group again: the count below stays at 1.
    qrn_applyParallaxMotionEffect(*a);

    ASSERT_EQ(a->motionEffects().size(), 1u);
    ASSERT_EQ(b->motionEffects().size(), 1u);
    // Compares pointers, so two equal but separate groups would fail.
    EXPECT_EQ(a->motionEffects()[0], b->motionEffects()[0]) << "one group for every view";

    auto group = std::dynamic_pointer_cast<ui::MotionEffectGroup>(a->motionEffects()[0]);
    ASSERT_TRUE(group);
    ASSERT_EQ(group->motionEffects().size(), 2u);
    struct Expected {
        const char* keyPath;
        ui::InterpolatingMotionEffectType type;
    };
    const Expected expected[] = {{"center.x", ui::InterpolatingMotionEffectType::TiltAlongHorizontalAxis},
                                 {"center.y", ui::InterpolatingMotionEffectType::TiltAlongVerticalAxis}};
    // The order within the group counts: the horizontal effect comes first, then the vertical one.
    for (size_t i = 0; i < 2; ++i) {
        auto effect = std::dynamic_pointer_cast<ui::InterpolatingMotionEffect>(group->motionEffects()[i]);
        ASSERT_TRUE(effect) << i;
        EXPECT_EQ(effect->keyPath(), expected[i].keyPath);
        EXPECT_EQ(effect->type(), expected[i].type) << expected[i].keyPath;
        EXPECT_EQ(effect->minimumRelativeValue(), base::Value(-14)) << expected[i].keyPath;
        EXPECT_EQ(effect->maximumRelativeValue(), base::Value(14)) << expected[i].keyPath;
        // The number type is checked on its own, apart from the value compared above.
        EXPECT_TRUE(effect->minimumRelativeValue().is_number_integer()) << "whole numbers";
    }
}

TEST(QRNViewAdditions, RotationTransformTurnsAQuarterPerStepFromPortrait) {
    // Where the unit point (1, 0) goes; a quarter turn is -pi/2 (anticlockwise on screen).
    struct Case {
        // Kept as a plain int so that the cases can include values with no matching orientation,
        // such as 5 and -1.
        int orientation;
        gfx::Point image;
    };
    const std::vector<Case> cases = {
        {1, {1, 0}},   // portrait
        {4, {0, -1}},  // landscape left: one quarter turn
        {2, {-1, 0}},  // upside down: two
        {3, {0, 1}},   // landscape right: three, -3pi/2
        {0, {1, 0}},   // unknown and out-of-range values: no rotation
        {5, {1, 0}},  {-1, {1, 0}},
    };
    for (const Case& c : cases) {
        auto t = qrn_rotationTransformForOrientation(static_cast<ui::InterfaceOrientation>(c.orientation));
        gfx::Point p = t.apply(gfx::Point{1, 0});
        // The sine and cosine of a quarter turn are not exact in floating point: the cosine of
        // pi/2 comes out near 6e-17 instead of 0, hence the tolerance.
        EXPECT_NEAR(p.x, c.image.x, 1e-12) << c.orientation;
        EXPECT_NEAR(p.y, c.image.y, 1e-12) << c.orientation;
    }
    // Stricter than the loop: for an unknown orientation the transform has to be the identity
    // itself, not just close to it for one point.
    EXPECT_TRUE(qrn_rotationTransformForOrientation(ui::InterfaceOrientation::Unknown).isIdentity());
}
