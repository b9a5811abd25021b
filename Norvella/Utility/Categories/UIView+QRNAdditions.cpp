/*
 * Tint and motion effects depend on what the running system offers: the tint on its version
 * number, the motion effects on whether their classes can be found by name. Where the support is
 * lacking, the calls do nothing or answer none, so callers need no check of their own. The
 * parallax group is the one piece of state kept between calls; the other helpers work only on the
 * view or value passed in.
 */
#include "Norvella/Utility/Categories/UIView+QRNAdditions.h"

#include "Norvella/Utility/QRNUtilities.h"
#include "Platform/Foundation/ClassRegistry.h"

#include <numbers>

namespace qrn {

namespace {

constexpr unsigned TintVersion = 70000;
constexpr int ParallaxRange = 14;

// Made once and shared by every view, for the life of the process.
ui::MotionEffectGroupPtr& parallaxGroup() {
    static ui::MotionEffectGroupPtr group;
    return group;
}

ui::MotionEffectPtr parallaxEffect(const char* keyPath, ui::InterpolatingMotionEffectType type) {
    auto effect = std::make_shared<ui::InterpolatingMotionEffect>(keyPath, type);
    // The shift runs from -14 to 14, symmetric about 0, so an untilted device leaves the view in
    // its place.
    effect->setMinimumRelativeValue(-ParallaxRange);
    effect->setMaximumRelativeValue(ParallaxRange);
    return effect;
}

}  // namespace

std::optional<gfx::Color> qrnTintColor(const ui::View& view) {
    if (QRNUtilities::systemVersion() < TintVersion) return std::nullopt;
    return view.tintColor();
}

void setQrnTintColor(ui::View& view, std::optional<gfx::Color> color) {
    if (QRNUtilities::systemVersion() < TintVersion) return;
    view.setTintColor(std::move(color));
}

void qrn_configureAccessibilityLabel(ui::View& view, std::optional<std::string> label, std::optional<std::string> hint,
                                     ui::AccessibilityTraits traits) {
    view.setAccessibilityTraits(traits);
    view.setAccessibilityLabel(std::move(label));
    view.setAccessibilityHint(std::move(hint));
}

void qrn_configureAccessibilityLabel(ui::View& view, std::optional<std::string> label,
                                     std::optional<std::string> hint) {
    // Passing no traits replaces those set before, so a caller that needs the view's traits kept
    // must use the overload that takes them.
    qrn_configureAccessibilityLabel(view, std::move(label), std::move(hint), ui::AccessibilityTraitNone);
}

ui::ViewPtr qrn_viewWithAccessibilityLabel(ui::View& view, const std::string& label) {
    // The view is tested before its subviews, so an outer view wins over a nested one with the
    // same label.
    if (view.accessibilityLabel() == label) return view.sharedAs<ui::View>();
    for (const auto& subview : view.subviews()) {
        if (auto found = qrn_viewWithAccessibilityLabel(*subview, label)) return found;
    }
    return nullptr;
}

void qrn_applyParallaxMotionEffect(ui::View& view) {
    // Both classes must exist before the group is built, since building it makes objects of both
    // kinds.
    if (!base::classNamed("UIInterpolatingMotionEffect") || !base::classNamed("UIMotionEffectGroup")) return;
    auto& group = parallaxGroup();
    if (!group) {
        group = std::make_shared<ui::MotionEffectGroup>();
        group->setMotionEffects({parallaxEffect("center.x", ui::InterpolatingMotionEffectType::TiltAlongHorizontalAxis),
                                 parallaxEffect("center.y", ui::InterpolatingMotionEffectType::TiltAlongVerticalAxis)});
    }
    view.addMotionEffect(group);
}

gfx::AffineTransform qrn_rotationTransformForOrientation(ui::InterfaceOrientation orientation) {
    int quarterTurns = 0;
    switch (orientation) {
        case ui::InterfaceOrientation::Portrait: quarterTurns = 0; break;
        case ui::InterfaceOrientation::LandscapeLeft: quarterTurns = 1; break;
        case ui::InterfaceOrientation::PortraitUpsideDown: quarterTurns = 2; break;
        case ui::InterfaceOrientation::LandscapeRight: quarterTurns = 3; break;
        default: return gfx::AffineTransform::identity();
    }
    // The angle falls by a quarter turn per step: landscape left gives -pi/2, upside down -pi, and
    // landscape right -3pi/2, which is the same rotation as +pi/2.
    return gfx::AffineTransform::makeRotation(-std::numbers::pi / 2 * quarterTurns);
}

}  // namespace qrn
