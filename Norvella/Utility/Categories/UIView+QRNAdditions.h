#pragma once
// Tint, accessibility, parallax and rotation helpers for views. Main thread only (ui::View's setters, which these go
// through, check it).

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UIKit/MotionEffect.h"
#include "Platform/UIKit/Types.h"
#include "Platform/UIKit/View.h"

#include <optional>
#include <string>

namespace qrn {

// The view's tint from 7.0 on; none (and setting does nothing) on older systems.
std::optional<gfx::Color> qrnTintColor(const ui::View& view);
void setQrnTintColor(ui::View& view, std::optional<gfx::Color> color);

// Sets the traits, then the label, then the hint.
void qrn_configureAccessibilityLabel(ui::View& view, std::optional<std::string> label, std::optional<std::string> hint,
                                     ui::AccessibilityTraits traits);
void qrn_configureAccessibilityLabel(ui::View& view, std::optional<std::string> label,
                                     std::optional<std::string> hint = std::nullopt);
// The view itself or the first match of a depth-first search through its subviews, in order.
ui::ViewPtr qrn_viewWithAccessibilityLabel(ui::View& view, const std::string& label);

// Adds the one parallax group every view shares (made on first use); nothing on systems without
// motion effects.
void qrn_applyParallaxMotionEffect(ui::View& view);

// A rotation by -pi/2 per quarter turn from portrait; unknown orientations give the identity.
gfx::AffineTransform qrn_rotationTransformForOrientation(ui::InterfaceOrientation orientation);

}  // namespace qrn
