#pragma once
// Plane geometry in points (doubles): points, sizes, rectangles, edge insets and affine
// transforms, with the platform's conventions (origin at the top left, y growing downwards; a
// transform maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty)).

#include <string>

namespace gfx {

struct Point {
    double x = 0;
    double y = 0;

    static Point zero() { return {}; }
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;

    static Size zero() { return {}; }
    friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    static EdgeInsets zero() { return {}; }
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

    static Rect zero() { return {}; }
    // The rectangle that stands for "no rectangle" (an empty intersection); it contains nothing.
    static Rect null();
    bool isNull() const;
    // Null, or without area.
    bool isEmpty() const;

    // Readers of the standardized rectangle (width and height never negative).
    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const;
    double height() const;

    // The same rectangle with non-negative width and height.
    Rect standardized() const;
    // Shrunk by dx on the left and right and dy on the top and bottom (grown for negative values);
    // null when that leaves a negative width or height.
    Rect insetBy(double dx, double dy) const;
    // Shrunk by the insets on each side (no null result; the size may turn negative).
    Rect inset(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const;
    // Null when the two do not overlap; rectangles that only touch give a zero-width or zero-height result.
    Rect intersection(const Rect& other) const;
    // The smallest rectangle holding both; a null rectangle adds nothing.
    Rect unionWith(const Rect& other) const;
    // True when the two share some area.
    bool intersects(const Rect& other) const;
    // Half-open: the minimum edges belong to the rectangle, the maximum edges do not.
    bool contains(const Point& p) const;
    bool contains(const Rect& other) const;
    // The smallest rectangle with whole-number edges that holds this one.
    Rect integral() const;

    std::string description() const;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(double tx, double ty);
    static AffineTransform makeScale(double sx, double sy);
    // Positive angles (radians) turn clockwise on screen, since y grows downwards.
    static AffineTransform makeRotation(double angle);

    bool isIdentity() const;
    // Each of these applies the new operation to a point before this transform.
    AffineTransform translated(double tx, double ty) const;
    AffineTransform scaled(double sx, double sy) const;
    AffineTransform rotated(double angle) const;
    // This transform followed by `then`.
    AffineTransform concat(const AffineTransform& then) const;
    // The inverse; a transform that cannot be inverted answers itself unchanged.
    AffineTransform inverted() const;
    bool isInvertible() const;

    Point apply(const Point& p) const;
    // Sizes are vectors: the translation does not apply.
    Size apply(const Size& s) const;
    // The bounding box of the transformed corners.
    Rect apply(const Rect& r) const;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace gfx
