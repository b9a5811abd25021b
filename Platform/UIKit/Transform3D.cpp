/*
 * Builds, multiplies and blends 4×4 matrices that act on row vectors, so translation sits in the
 * fourth row and the left factor of a product applies first. The makers start from a default-built
 * matrix and overwrite only the cells they need; scaled, translated and rotated put such a matrix
 * in front of the current one through concat. Blending passes the 2D part through decompose and
 * recompose, so that turns and scales change evenly, and treats the remaining cells as plain
 * numbers.
 */
#include "Platform/UIKit/Transform3D.h"

#include <cmath>
#include <numbers>

namespace ui {

Transform3D Transform3D::zero() {
    Transform3D t;
    t.m11 = t.m22 = t.m33 = t.m44 = 0;
    return t;
}

Transform3D Transform3D::makeScale(double sx, double sy, double sz) {
    Transform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

Transform3D Transform3D::makeTranslation(double tx, double ty, double tz) {
    Transform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

Transform3D Transform3D::makeRotation(double angle, double x, double y, double z) {
    double length = std::sqrt(x * x + y * y + z * z);
    // A zero, overflowing or NaN axis has no usable direction; returning here also avoids dividing
    // by zero.
    if (length == 0 || !std::isfinite(length)) return identity();
    x /= length;
    y /= length;
    z /= length;
    double c = std::cos(angle);
    double s = std::sin(angle);
    double k = 1 - c;
    Transform3D t;
    // Axis-angle rotation laid out for row vectors. A quarter turn about z has c = 0, s = 1, k =
    // 1, so m12 = 1 and m21 = -1, which takes (1, 0, 0) to (0, 1, 0).
    t.m11 = c + k * x * x;
    t.m12 = k * x * y + s * z;
    t.m13 = k * x * z - s * y;
    t.m21 = k * x * y - s * z;
    t.m22 = c + k * y * y;
    t.m23 = k * y * z + s * x;
    t.m31 = k * x * z + s * y;
    t.m32 = k * y * z - s * x;
    t.m33 = c + k * z * z;
    return t;
}

Transform3D Transform3D::makeAffine(const gfx::AffineTransform& a) {
    Transform3D t;
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
    return t;
}

bool Transform3D::isIdentity() const { return *this == identity(); }

// Checks, exactly and without tolerance, the ten cells that affine() drops; when true, that
// conversion loses nothing.
bool Transform3D::isAffine() const {
    return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 && m34 == 0 && m43 == 0 &&
           m44 == 1;
}

gfx::AffineTransform Transform3D::affine() const { return {m11, m12, m21, m22, m41, m42}; }

// Returns this · b: a point goes through this matrix first, then b.
Transform3D Transform3D::concat(const Transform3D& b) const {
    const double a[4][4] = {{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}};
    const double c[4][4] = {{b.m11, b.m12, b.m13, b.m14},
                            {b.m21, b.m22, b.m23, b.m24},
                            {b.m31, b.m32, b.m33, b.m34},
                            {b.m41, b.m42, b.m43, b.m44}};
    double r[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[i][j] = a[i][0] * c[0][j] + a[i][1] * c[1][j] + a[i][2] * c[2][j] + a[i][3] * c[3][j];
        }
    }
    return {r[0][0], r[0][1], r[0][2], r[0][3], r[1][0], r[1][1], r[1][2], r[1][3],
            r[2][0], r[2][1], r[2][2], r[2][3], r[3][0], r[3][1], r[3][2], r[3][3]};
}

// The scale applies before the existing transform. Scaling a translation of 10 by 2 takes x = 1 to
// 12, since the offset itself is not scaled.
Transform3D Transform3D::scaled(double sx, double sy, double sz) const { return makeScale(sx, sy, sz).concat(*this); }

Transform3D Transform3D::translated(double tx, double ty, double tz) const {
    return makeTranslation(tx, ty, tz).concat(*this);
}

Transform3D Transform3D::rotated(double angle, double x, double y, double z) const {
    return makeRotation(angle, x, y, z).concat(*this);
}

AffineParts decompose(const gfx::AffineTransform& t) {
    // t = skew · scale · rotation · translation, in the row-vector order the transforms use.
    AffineParts parts;
    parts.translateX = t.tx;
    parts.translateY = t.ty;
    double sx = std::hypot(t.a, t.b);
    // The first row gives no direction, so the rotation is taken from the second row, which
    // recompose builds as scaleY · (-sin, cos).
    if (sx == 0) {
        parts.scaleX = 0;
        parts.scaleY = std::hypot(t.c, t.d);
        parts.rotation = std::atan2(-t.c, t.d);
        return parts;
    }
    double ax = t.a / sx;
    double ay = t.b / sx;
    double skew = ax * t.c + ay * t.d;  // the second row's share along the first
    // Removing the share along the first row leaves the perpendicular part, whose length is the
    // second scale.
    double cx = t.c - ax * skew;
    double cy = t.d - ay * skew;
    double sy = std::hypot(cx, cy);
    // A mirrored transform keeps its rotation and carries the mirror in the second scale.
    if (ax * cy - ay * cx < 0) sy = -sy;
    // scaleX is never negative, so the horizontal flip {-1, 0, 0, 1} comes out as a half turn with
    // scaleY = -1.
    parts.scaleX = sx;
    parts.scaleY = sy;
    // Kept relative to scaleY: {2, 0, 3, 4} gives scales 2 and 4 and skew 3 / 4 = 0.75. A second
    // row parallel to the first has sy = 0 and takes skew 0.
    parts.skew = sy != 0 ? skew / sy : 0;
    parts.rotation = std::atan2(ay, ax);
    return parts;
}

gfx::AffineTransform recompose(const AffineParts& p) {
    double c = std::cos(p.rotation);
    double s = std::sin(p.rotation);
    // First row: scaleX along the rotated x axis; second row: scaleY along the rotated y axis plus
    // the skew share along x.
    double a = p.scaleX * c;
    double b = p.scaleX * s;
    // Multiplies the skew by scaleY again to undo the division in decompose; with the example
    // above, 0.75 · 4 = 3.
    double cc = p.scaleY * (-s) + p.skew * p.scaleY * c;
    double d = p.scaleY * c + p.skew * p.scaleY * s;
    return {a, b, cc, d, p.translateX, p.translateY};
}

namespace {

// t is not clamped, so values outside 0 to 1 run past the ends.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

Transform3D interpolate(const Transform3D& from, const Transform3D& to, double t) {
    AffineParts a = decompose(from.affine());
    AffineParts b = decompose(to.affine());
    // Turn the shorter way round.
    double delta = b.rotation - a.rotation;
    while (delta > std::numbers::pi) delta -= 2 * std::numbers::pi;
    while (delta < -std::numbers::pi) delta += 2 * std::numbers::pi;
    AffineParts mid;
    mid.translateX = lerp(a.translateX, b.translateX, t);
    mid.translateY = lerp(a.translateY, b.translateY, t);
    // From 170 to -170 degrees delta goes from -340 to 20, so halfway is 180 degrees and not 0.
    mid.rotation = a.rotation + delta * t;
    mid.scaleX = lerp(a.scaleX, b.scaleX, t);
    mid.scaleY = lerp(a.scaleY, b.scaleY, t);
    mid.skew = lerp(a.skew, b.skew, t);
    gfx::AffineTransform m = recompose(mid);
    Transform3D r;
    r.m11 = m.a;
    r.m12 = m.b;
    r.m21 = m.c;
    r.m22 = m.d;
    r.m41 = m.tx;
    r.m42 = m.ty;
    // These cells lie outside the 2D part. Where both ends are affine they hold equal values, so
    // the result is affine too.
    r.m13 = lerp(from.m13, to.m13, t);
    r.m14 = lerp(from.m14, to.m14, t);
    r.m23 = lerp(from.m23, to.m23, t);
    r.m24 = lerp(from.m24, to.m24, t);
    r.m31 = lerp(from.m31, to.m31, t);
    r.m32 = lerp(from.m32, to.m32, t);
    r.m33 = lerp(from.m33, to.m33, t);
    r.m34 = lerp(from.m34, to.m34, t);
    r.m43 = lerp(from.m43, to.m43, t);
    r.m44 = lerp(from.m44, to.m44, t);
    return r;
}

}  // namespace ui
