#pragma once
// The 4 x 4 transform of a layer, in the platform's row-vector convention: a point (x, y, z, 1)
// maps to (x, y, z, 1) · M. Drawing uses its affine part (m11, m12, m21, m22, m41, m42); the rest
// is kept and interpolated, but nothing is drawn in perspective.

#include "Platform/Graphics/Geometry.h"

namespace ui {

struct Transform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    static Transform3D identity() { return {}; }
    // All sixteen entries zero (what a missing layer's transform reads as).
    static Transform3D zero();
    static Transform3D makeScale(double sx, double sy, double sz);
    static Transform3D makeTranslation(double tx, double ty, double tz);
    // A rotation by the angle (radians) about the axis (x, y, z); positive angles about z turn
    // clockwise on screen, as the affine rotation does.
    static Transform3D makeRotation(double angle, double x, double y, double z);
    static Transform3D makeAffine(const gfx::AffineTransform& t);

    bool isIdentity() const;
    // Only the affine entries differ from the identity.
    bool isAffine() const;
    gfx::AffineTransform affine() const;

    // Each applies the new operation to points before this transform.
    Transform3D scaled(double sx, double sy, double sz) const;
    Transform3D translated(double tx, double ty, double tz) const;
    Transform3D rotated(double angle, double x, double y, double z) const;
    // This transform followed by `then`.
    Transform3D concat(const Transform3D& then) const;

    friend bool operator==(const Transform3D&, const Transform3D&) = default;
};

// The transform a fraction t (0..1, or beyond for overshooting curves) of the way from `from` to
// `to`: the affine parts are split into translation, rotation, scale and skew and those are
// blended (so a rotation turns rather than shrinks); the other entries are blended one by one.
Transform3D interpolate(const Transform3D& from, const Transform3D& to, double t);

// The parts of an affine transform, as interpolate() blends them.
struct AffineParts {
    double translateX = 0, translateY = 0;
    double rotation = 0;  // radians
    double scaleX = 1, scaleY = 1;
    double skew = 0;
};
AffineParts decompose(const gfx::AffineTransform& t);
gfx::AffineTransform recompose(const AffineParts& parts);

}  // namespace ui
