/*
 * Computes with rectangles and affine transforms as plain values; the operations return new ones
 * and leave their operands alone. A rectangle may have a negative width or height, and most
 * operations go through minX, maxX and their like, which put the edges in order. The null
 * rectangle is marked by an infinite origin and is mostly handled before any arithmetic, where
 * infinities would spread or turn into NaN. Transforms are combined through concat, on which
 * translated, scaled and rotated rest.
 */
#include "Platform/Graphics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace gfx {

namespace {
constexpr double Infinity = std::numeric_limits<double>::infinity();

// Keeps six significant digits and drops trailing zeros: 12.50 gives "12.5" and 1234567 gives
// "1.23457e+06".
std::string number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}
}  // namespace

Rect Rect::null() { return Rect(Infinity, Infinity, 0, 0); }

// One infinite coordinate of either sign is enough; the size is not looked at.
bool Rect::isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

// A negative size is not empty, as it still covers an area.
bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

// With x 10 and width -4 the rectangle spans 6 to 10, so minX is 6 and maxX is 10. midX needs no
// case for the sign: 10 + -4 / 2 = 8 is the middle either way.
double Rect::minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
double Rect::maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
double Rect::midX() const { return origin.x + size.width / 2; }
double Rect::minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
double Rect::maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
double Rect::midY() const { return origin.y + size.height / 2; }
double Rect::width() const { return std::fabs(size.width); }
double Rect::height() const { return std::fabs(size.height); }

Rect Rect::standardized() const {
    if (isNull()) return *this;
    return Rect(minX(), minY(), width(), height());
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // A size of exactly zero is kept: a width of 10 inset by 5 gives 0, inset by 6 gives -2 and so
    // null.
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
}

// Works on the stored origin and size without standardizing. A null rectangle remains null under
// finite insets, because its origin stays infinite.
Rect Rect::inset(const EdgeInsets& insets) const {
    return Rect(origin.x + insets.left, origin.y + insets.top, size.width - (insets.left + insets.right),
                size.height - (insets.top + insets.bottom));
}

Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) return *this;
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null();
    double x0 = std::max(minX(), other.minX());
    double y0 = std::max(minY(), other.minY());
    double x1 = std::min(maxX(), other.maxX());
    double y1 = std::min(maxY(), other.maxY());
    // Strictly less, so 0 to 10 and 10 to 20 meet in a zero-width rectangle at 10, while a gap
    // between them gives null.
    if (x1 < x0 || y1 < y0) return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect& other) const {
    // Null is set aside first because its infinite maximum would make the union infinite. An empty
    // rectangle that is not null still counts: the zero rectangle stretches the result to the
    // origin.
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    double x0 = std::min(minX(), other.minX());
    double y0 = std::min(minY(), other.minY());
    double x1 = std::max(maxX(), other.maxX());
    double y1 = std::max(maxY(), other.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::intersects(const Rect& other) const {
    Rect r = intersection(other);
    return !r.isNull() && r.size.width > 0 && r.size.height > 0;
}

bool Rect::contains(const Point& p) const {
    if (isNull()) return false;
    // With the maximum edge left out, a point at x 10 falls in 10 to 20 but not in 0 to 10, so
    // neighbours never both claim it.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::contains(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    // Here the maximum edges are included, so a rectangle contains itself.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

Rect Rect::integral() const {
    if (isNull()) return *this;
    double x0 = std::floor(minX());
    double y0 = std::floor(minY());
    double x1 = std::ceil(maxX());
    double y1 = std::ceil(maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::string Rect::description() const {
    return "{{" + number(origin.x) + ", " + number(origin.y) + "}, {" + number(size.width) + ", " +
           number(size.height) + "}}";
}

AffineTransform AffineTransform::makeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

AffineTransform AffineTransform::makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

AffineTransform AffineTransform::makeRotation(double angle) {
    double s = std::sin(angle);
    double c = std::cos(angle);
    return {c, s, -s, c, 0, 0};
}

bool AffineTransform::isIdentity() const { return *this == identity(); }

// The new step is the left operand of concat and so acts first: a scale of 2 translated by 10
// moves a point at 0 to 10 and then to 20.
AffineTransform AffineTransform::translated(double x, double y) const { return makeTranslation(x, y).concat(*this); }

AffineTransform AffineTransform::scaled(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }

AffineTransform AffineTransform::rotated(double angle) const { return makeRotation(angle).concat(*this); }

// The order matters: a translation by 10 followed by a scale of 2 has tx 20, the other way round
// tx 10.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

bool AffineTransform::isInvertible() const {
    double det = a * d - b * c;
    // A zero determinant flattens the plane to a line or point; one that overflowed or is NaN
    // cannot be divided by either.
    return det != 0 && std::isfinite(det);
}

AffineTransform AffineTransform::inverted() const {
    double det = a * d - b * c;
    // The same test as isInvertible, which a caller has to ask to tell this result from a real
    // inverse.
    if (det == 0 || !std::isfinite(det)) return *this;
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The translation is undone through the inverted matrix: for scale 2 and tx 10, ia is 0.5 and
    // the new tx is -5, so 20 goes back to 5.
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

Point AffineTransform::apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

Size AffineTransform::apply(const Size& s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }

Rect AffineTransform::apply(const Rect& r) const {
    if (r.isNull()) return r;
    Rect s = r.standardized();
    // All four corners are needed, since after a turn any of them may be outermost: 10 by 20 at
    // the origin, turned by 90 degrees, spans x -20 to 0 and y 0 to 10.
    Point corners[4] = {apply(Point{s.minX(), s.minY()}), apply(Point{s.maxX(), s.minY()}),
                        apply(Point{s.minX(), s.maxY()}), apply(Point{s.maxX(), s.maxY()})};
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace gfx
