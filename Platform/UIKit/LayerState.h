#pragma once
// The animatable properties of a layer as one value (the model layer holds one, its presentation
// is another computed from it and the running animations), the values animations carry, and
// access to the properties by key path ("position", "position.x", "transform.scale", ...).

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/Path.h"
#include "Platform/UIKit/Transform3D.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ui {

// What an animation's from, to, by and key-frame values hold; monostate is "no value".
using AnimationValue = std::variant<std::monostate, double, gfx::Point, gfx::Size, gfx::Rect, gfx::Color, Transform3D>;

inline bool hasValue(const AnimationValue& v) { return !std::holds_alternative<std::monostate>(v); }

struct LayerState {
    gfx::Rect bounds;
    gfx::Point position;
    gfx::Point anchorPoint{0.5, 0.5};
    Transform3D transform;
    double opacity = 1.0;
    bool hidden = false;
    // None draws no background.
    std::optional<gfx::Color> backgroundColor;
    gfx::Color borderColor = gfx::Color::blackColor();
    double borderWidth = 0;
    double cornerRadius = 0;
    bool masksToBounds = false;
    gfx::Color shadowColor = gfx::Color::blackColor();
    double shadowOpacity = 0;
    gfx::Size shadowOffset{0, -3};
    double shadowRadius = 3;
    // When set, the shadow takes this outline instead of the layer's content.
    std::optional<gfx::Path> shadowPath;

    // The frame in the superlayer: the bounds placed by position and anchor point, through the
    // transform (its bounding box when the transform turns it).
    gfx::Rect frame() const;
    // Sets bounds size and position so that frame() answers the rectangle (exactly when the
    // transform is the identity).
    void setFrame(const gfx::Rect& frame);
    // The affine map from the layer's bounds coordinates to its superlayer's.
    gfx::AffineTransform toSuperlayer() const;
};

// The value at a key path; monostate for a path that is not animatable.
AnimationValue valueForKeyPath(const LayerState& state, std::string_view keyPath);
// Sets the value at a key path; false when the path is unknown or the value of the wrong kind.
bool setValueForKeyPath(LayerState& state, std::string_view keyPath, const AnimationValue& value);
bool isAnimatableKeyPath(std::string_view keyPath);

// Blends two values of the same kind (colours in premultiplied form, transforms by their parts);
// with different kinds the answer is `to` from t >= 0.5 on, else `from`.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double t);
// a + b for the kinds that add (numbers, points, sizes, rectangles, colours component-wise);
// transforms concatenate (b after a).
AnimationValue add(const AnimationValue& a, const AnimationValue& b);
// a - b, the inverse of add.
AnimationValue subtract(const AnimationValue& a, const AnimationValue& b);

std::string describe(const AnimationValue& value);

}  // namespace ui
