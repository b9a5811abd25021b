/*
 * Places a layer in its superlayer and supplies the arithmetic on animation values. Geometry goes
 * through one affine map, and the frame is derived from it rather than stored. Key paths are
 * matched as plain strings by two parallel chains, one reading and one writing, so a new property
 * needs a branch in both. Blending, adding and subtracting work on the variant alone: they check
 * that both values hold the same kind, then visit one and fetch the other as that type. Nothing
 * here keeps state between calls; the only object modified is the LayerState being set.
 */
#include "Platform/UIKit/LayerState.h"

#include "Platform/Foundation/Format.h"

#include <algorithm>
#include <cmath>

namespace ui {

gfx::AffineTransform LayerState::toSuperlayer() const {
    double w = bounds.size.width;
    double h = bounds.size.height;
    // Bounds coordinates → top-left origin → about the anchor → transformed → at the position.
    return gfx::AffineTransform::makeTranslation(-bounds.origin.x - anchorPoint.x * w,
                                                 -bounds.origin.y - anchorPoint.y * h)
        .concat(transform.affine())
        .concat(gfx::AffineTransform::makeTranslation(position.x, position.y));
}

// Maps the bounds through the full transform. With bounds (0, 0, 100, 50), a centred anchor,
// position (200, 100) and no transform, the corner goes to (-50, -25) and then to (150, 75).
gfx::Rect LayerState::frame() const { return toSuperlayer().apply(gfx::Rect(bounds.origin, bounds.size)); }

// Leaves bounds.origin and the transform alone. The origin needs no correction because
// toSuperlayer() subtracts it again. For a frame of (10, 20, 100, 50) and an anchor of (0.5, 0.5)
// the position becomes (60, 45).
void LayerState::setFrame(const gfx::Rect& f) {
    // Standardizing first keeps a rectangle given with negative width or height from putting a
    // negative size into the bounds.
    gfx::Rect r = f.standardized();
    bounds.size = r.size;
    position = {r.origin.x + anchorPoint.x * r.size.width, r.origin.y + anchorPoint.y * r.size.height};
}

namespace {

// Gives null when the variant holds another kind. The pointer refers into the caller's value, so
// it must not outlive it.
template <typename T>
const T* as(const AnimationValue& v) {
    return std::get_if<T>(&v);
}

std::optional<double> number(const AnimationValue& v) {
    if (auto d = as<double>(v)) return *d;
    return std::nullopt;
}

}  // namespace

// Compares exact, case-sensitive strings. Parts of the transform are worked out on each read,
// since only the matrix is stored.
AnimationValue valueForKeyPath(const LayerState& s, std::string_view key) {
    if (key == "opacity") return s.opacity;
    if (key == "position") return s.position;
    if (key == "position.x") return s.position.x;
    if (key == "position.y") return s.position.y;
    if (key == "bounds") return s.bounds;
    if (key == "bounds.size") return s.bounds.size;
    if (key == "bounds.origin") return s.bounds.origin;
    if (key == "bounds.size.width") return s.bounds.size.width;
    if (key == "bounds.size.height") return s.bounds.size.height;
    if (key == "anchorPoint") return s.anchorPoint;
    if (key == "transform") return s.transform;
    // One number has to stand for both axes, so the horizontal scale answers: a layer scaled by 2
    // across and 3 down reads as 2, while setting this path makes both axes equal.
    if (key == "transform.scale") return decompose(s.transform.affine()).scaleX;
    if (key == "transform.scale.x") return decompose(s.transform.affine()).scaleX;
    if (key == "transform.scale.y") return decompose(s.transform.affine()).scaleY;
    if (key == "transform.rotation" || key == "transform.rotation.z") return decompose(s.transform.affine()).rotation;
    if (key == "transform.translation.x") return s.transform.m41;
    if (key == "transform.translation.y") return s.transform.m42;
    // A missing background reads as clear, which gives animations a colour to blend from. It also
    // keeps the path from looking unknown to isAnimatableKeyPath(), which tests a default state
    // that has no background.
    if (key == "backgroundColor") return s.backgroundColor.value_or(gfx::Color::clearColor());
    if (key == "borderColor") return s.borderColor;
    if (key == "borderWidth") return s.borderWidth;
    if (key == "cornerRadius") return s.cornerRadius;
    if (key == "shadowColor") return s.shadowColor;
    if (key == "shadowOpacity") return s.shadowOpacity;
    if (key == "shadowOffset") return s.shadowOffset;
    if (key == "shadowRadius") return s.shadowRadius;
    return std::monostate{};
}

// Probes a default state instead of keeping a separate list, so each supported path must return
// something other than monostate even when its property is unset.
bool isAnimatableKeyPath(std::string_view key) { return hasValue(valueForKeyPath(LayerState{}, key)); }

// A value of the wrong kind leaves the state untouched and answers false. The comma expressions
// below assign first and then return true.
bool setValueForKeyPath(LayerState& s, std::string_view key, const AnimationValue& v) {
    auto setNumber = [&](double& field) {
        auto n = number(v);
        if (!n) return false;
        field = *n;
        return true;
    };
    // Changes one component of the transform: splits the affine part, lets the callback replace a
    // number, and rebuilds the matrix. Only the six affine entries are written back; the other
    // matrix entries keep their values.
    auto setPart = [&](auto change) {
        auto n = number(v);
        if (!n) return false;
        AffineParts parts = decompose(s.transform.affine());
        change(parts, *n);
        gfx::AffineTransform a = recompose(parts);
        s.transform.m11 = a.a;
        s.transform.m12 = a.b;
        s.transform.m21 = a.c;
        s.transform.m22 = a.d;
        s.transform.m41 = a.tx;
        s.transform.m42 = a.ty;
        return true;
    };
    if (key == "opacity") return setNumber(s.opacity);
    if (key == "position") {
        if (auto p = as<gfx::Point>(v)) return s.position = *p, true;
        return false;
    }
    if (key == "position.x") return setNumber(s.position.x);
    if (key == "position.y") return setNumber(s.position.y);
    if (key == "bounds") {
        if (auto r = as<gfx::Rect>(v)) return s.bounds = *r, true;
        return false;
    }
    if (key == "bounds.size") {
        if (auto z = as<gfx::Size>(v)) return s.bounds.size = *z, true;
        return false;
    }
    if (key == "bounds.origin") {
        if (auto p = as<gfx::Point>(v)) return s.bounds.origin = *p, true;
        return false;
    }
    if (key == "bounds.size.width") return setNumber(s.bounds.size.width);
    if (key == "bounds.size.height") return setNumber(s.bounds.size.height);
    if (key == "anchorPoint") {
        if (auto p = as<gfx::Point>(v)) return s.anchorPoint = *p, true;
        return false;
    }
    if (key == "transform") {
        if (auto t = as<Transform3D>(v)) return s.transform = *t, true;
        return false;
    }
    if (key == "transform.scale") return setPart([](AffineParts& p, double n) { p.scaleX = p.scaleY = n; });
    if (key == "transform.scale.x") return setPart([](AffineParts& p, double n) { p.scaleX = n; });
    if (key == "transform.scale.y") return setPart([](AffineParts& p, double n) { p.scaleY = n; });
    if (key == "transform.rotation" || key == "transform.rotation.z") {
        return setPart([](AffineParts& p, double n) { p.rotation = n; });
    }
    // Translation is stored directly in the matrix, so it needs no splitting and rebuilding.
    if (key == "transform.translation.x") return setNumber(s.transform.m41);
    if (key == "transform.translation.y") return setNumber(s.transform.m42);
    if (key == "backgroundColor") {
        if (auto c = as<gfx::Color>(v)) return s.backgroundColor = *c, true;
        return false;
    }
    if (key == "borderColor") {
        if (auto c = as<gfx::Color>(v)) return s.borderColor = *c, true;
        return false;
    }
    if (key == "borderWidth") return setNumber(s.borderWidth);
    if (key == "cornerRadius") return setNumber(s.cornerRadius);
    if (key == "shadowColor") {
        if (auto c = as<gfx::Color>(v)) return s.shadowColor = *c, true;
        return false;
    }
    if (key == "shadowOpacity") return setNumber(s.shadowOpacity);
    if (key == "shadowOffset") {
        if (auto z = as<gfx::Size>(v)) return s.shadowOffset = *z, true;
        return false;
    }
    if (key == "shadowRadius") return setNumber(s.shadowRadius);
    return false;
}

namespace {

// Does not clamp t, so a value beyond 1 overshoots: from 0 to 10 at t = 1.2 gives 12.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Halfway from opaque red to clear black, alpha is 0.5 and premultiplied red is 0.5; dividing
// gives red 1, so the colour stays pure red while it fades.
gfx::Color lerpColor(const gfx::Color& a, const gfx::Color& b, double t) {
    // Premultiplied, so fading to clear does not pass through grey.
    double alpha = lerp(a.alpha, b.alpha, t);
    // Avoids dividing by zero when both ends are clear, or when an overshooting t drives alpha
    // negative.
    if (alpha <= 0) return gfx::Color(lerp(a.red, b.red, t), lerp(a.green, b.green, t), lerp(a.blue, b.blue, t), 0);
    auto channel = [&](double ca, double cb) {
        // The clamp matters when t lies outside 0 to 1, where a channel can leave the valid range.
        return std::clamp(lerp(ca * a.alpha, cb * b.alpha, t) / alpha, 0.0, 1.0);
    };
    return gfx::Color(channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue),
                      std::clamp(alpha, 0.0, 1.0));
}

}  // namespace

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t) {
    // Kinds that differ cannot be blended, so the value switches at the midpoint. This check also
    // guarantees that std::get below finds the type it asks for.
    if (from.index() != to.index()) return t >= 0.5 ? to : from;
    return std::visit(
        [&](const auto& a) -> AnimationValue {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(to);
            if constexpr (std::is_same_v<T, std::monostate>) {
                return std::monostate{};
            } else if constexpr (std::is_same_v<T, double>) {
                return lerp(a, b, t);
            } else if constexpr (std::is_same_v<T, gfx::Point>) {
                return gfx::Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
            } else if constexpr (std::is_same_v<T, gfx::Size>) {
                return gfx::Size{lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
            } else if constexpr (std::is_same_v<T, gfx::Rect>) {
                return gfx::Rect(lerp(a.origin.x, b.origin.x, t), lerp(a.origin.y, b.origin.y, t),
                                 lerp(a.size.width, b.size.width, t), lerp(a.size.height, b.size.height, t));
            } else if constexpr (std::is_same_v<T, gfx::Color>) {
                return lerpColor(a, b, t);
            } else {
                // Only Transform3D reaches this branch. The call must pick an overload taking
                // Transform3D; if it converted back to AnimationValue it would recurse without
                // end.
                return interpolate(a, b, t);
            }
        },
        from);
}

namespace {

// Shared by add and subtract, with sign 1 or -1. When the kinds differ, x comes back unchanged, so
// a missing y has no effect and a missing x stays missing.
AnimationValue combine(const AnimationValue& x, const AnimationValue& y, double sign) {
    if (x.index() != y.index()) return x;
    return std::visit(
        [&](const auto& a) -> AnimationValue {
            using T = std::decay_t<decltype(a)>;
            const T& b = std::get<T>(y);
            if constexpr (std::is_same_v<T, std::monostate>) {
                return std::monostate{};
            } else if constexpr (std::is_same_v<T, double>) {
                return a + sign * b;
            } else if constexpr (std::is_same_v<T, gfx::Point>) {
                return gfx::Point{a.x + sign * b.x, a.y + sign * b.y};
            } else if constexpr (std::is_same_v<T, gfx::Size>) {
                return gfx::Size{a.width + sign * b.width, a.height + sign * b.height};
            } else if constexpr (std::is_same_v<T, gfx::Rect>) {
                return gfx::Rect(a.origin.x + sign * b.origin.x, a.origin.y + sign * b.origin.y,
                                 a.size.width + sign * b.size.width, a.size.height + sign * b.size.height);
            } else if constexpr (std::is_same_v<T, gfx::Color>) {
                // Keeps each channel in range: 0.8 plus 0.5 gives 1, not 1.3.
                auto c = [](double v) { return std::clamp(v, 0.0, 1.0); };
                return gfx::Color(c(a.red + sign * b.red), c(a.green + sign * b.green), c(a.blue + sign * b.blue),
                                  c(a.alpha + sign * b.alpha));
            } else {
                // Transforms combine by matrix product, so the order of operands matters.
                // Subtracting appends the inverse of b's affine part, which cancels a b that was
                // appended last.
                if (sign > 0) return a.concat(b);
                gfx::AffineTransform inverse = b.affine().inverted();
                return a.concat(Transform3D::makeAffine(inverse));
            }
        },
        x);
}

}  // namespace

AnimationValue add(const AnimationValue& a, const AnimationValue& b) { return combine(a, b, 1); }
AnimationValue subtract(const AnimationValue& a, const AnimationValue& b) { return combine(a, b, -1); }

// Formats a value as text. For a transform it prints only the six affine entries, so two that
// differ elsewhere in the matrix look the same.
std::string describe(const AnimationValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "(null)";
            } else if constexpr (std::is_same_v<T, double>) {
                return base::format("%g", v);
            } else if constexpr (std::is_same_v<T, gfx::Point>) {
                return base::format("{%g, %g}", v.x, v.y);
            } else if constexpr (std::is_same_v<T, gfx::Size>) {
                return base::format("{%g, %g}", v.width, v.height);
            } else if constexpr (std::is_same_v<T, gfx::Rect>) {
                return v.description();
            } else if constexpr (std::is_same_v<T, gfx::Color>) {
                return v.description();
            } else {
                return base::format("[%g %g %g %g; %g %g]", v.m11, v.m12, v.m21, v.m22, v.m41, v.m42);
            }
        },
        value);
}

}  // namespace ui
