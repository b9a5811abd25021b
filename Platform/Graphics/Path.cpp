/*
 * Stores a path as move, line, cubic and close elements and answers geometric questions about it.
 * The shape builders all end in moveTo, lineTo, curveTo and close, which append an element and
 * keep start_, current_ and hasCurrent_ in step with it. An element holds no starting point of its
 * own, so bounds and flatten replay the list in order to find where each curve begins. bounds
 * solves the cubics for their turning points, while contains tests the straight pieces made by
 * flatten.
 */
#include "Platform/Graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gfx {

namespace {

constexpr double Kappa = 0.5522847498307936;  // control distance of a quarter ellipse, per unit radius
constexpr double TwoPi = 2 * std::numbers::pi;

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The weights are exactly 0, 0, 0 and 1 at t = 1, so flatten's last step lands on the curve's end
// point.
Point cubicAt(Point p0, Point p1, Point p2, Point p3, double t) {
    double u = 1 - t;
    double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

// The parameters in (0, 1) where one coordinate of a cubic has a turning point.
int cubicExtrema(double p0, double p1, double p2, double p3, double out[2]) {
    // A third of the cubic's derivative is a t² + b t + c, whose roots are the turning points.
    double a = p3 - 3 * p2 + 3 * p1 - p0;
    double b = 2 * (p2 - 2 * p1 + p0);
    double c = p1 - p0;
    int n = 0;
    auto keep = [&](double t) {
        if (t > 0 && t < 1) out[n++] = t;
    };
    // Without a square term the quadratic formula would divide by almost zero. Values 0, 1, 1, 0
    // give a = 0, b = -2, c = 1 and so t = 0.5.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) keep(-c / b);
        return n;
    }
    double disc = b * b - 4 * a * c;
    if (disc < 0) return 0;
    double root = std::sqrt(disc);
    keep((-b + root) / (2 * a));
    keep((-b - root) / (2 * a));
    return n;
}

// One sub-path as straight edges; the edge from the last point back to the first is implied.
struct Polygon {
    std::vector<Point> points;
};

std::vector<Polygon> flatten(const std::vector<Path::Element>& elements) {
    std::vector<Polygon> polygons;
    Point current;
    for (const auto& e : elements) {
        switch (e.kind) {
            case Path::Element::Kind::MoveTo:
                polygons.push_back({{e.points[0]}});
                current = e.points[0];
                break;
            case Path::Element::Kind::LineTo:
                if (polygons.empty()) polygons.push_back({{current}});
                polygons.back().points.push_back(e.points[0]);
                current = e.points[0];
                break;
            case Path::Element::Kind::CurveTo: {
                if (polygons.empty()) polygons.push_back({{current}});
                // Enough segments that each spans a few points at most of a typical on-screen curve.
                double length = std::hypot(e.points[0].x - current.x, e.points[0].y - current.y) +
                                std::hypot(e.points[1].x - e.points[0].x, e.points[1].y - e.points[0].y) +
                                std::hypot(e.points[2].x - e.points[1].x, e.points[2].y - e.points[1].y);
                // The control polygon is at least as long as the curve, so a step covers about 2
                // units or less until the cap: length 3 gives 4 steps, 100 gives 50, and anything
                // over 126 gives 64.
                int steps = std::clamp(static_cast<int>(std::ceil(length / 2.0)), 4, 64);
                for (int i = 1; i <= steps; ++i) {
                    polygons.back().points.push_back(
                        cubicAt(current, e.points[0], e.points[1], e.points[2], static_cast<double>(i) / steps));
                }
                // Moved only after the loop, since cubicAt reads it as the curve's start at every
                // step.
                current = e.points[2];
                break;
            }
            case Path::Element::Kind::Close:
                if (!polygons.empty()) {
                    current = polygons.back().points.front();
                    // Later segments without a move start a new sub-path at the closed one's start.
                    polygons.push_back({{current}});
                }
                break;
        }
    }
    return polygons;
}

}  // namespace

Path Path::rect(const Rect& r) {
    Path p;
    p.addRect(r);
    return p;
}

Path Path::ovalInRect(const Rect& r) {
    Path p;
    p.addEllipse(r);
    return p;
}

Path Path::roundedRect(const Rect& r, double cornerRadius) {
    return roundedRect(r, RectCornerAllCorners, Size{cornerRadius, cornerRadius});
}

Path Path::roundedRect(const Rect& rect, unsigned corners, Size radii) {
    Rect r = rect.standardized();
    // Each radius is limited by its own side: radius 30 on a 100 by 20 rectangle becomes 30 across
    // and 10 down. Negative radii become 0. The clamp needs sides that are not negative, hence the
    // standardized rectangle.
    double rx = std::clamp(radii.width, 0.0, r.width() / 2);
    double ry = std::clamp(radii.height, 0.0, r.height() / 2);
    auto rxFor = [&](unsigned corner) { return (corners & corner) ? rx : 0.0; };
    auto ryFor = [&](unsigned corner) { return (corners & corner) ? ry : 0.0; };
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    Path p;
    // Clockwise on screen, from the end of the top-left corner.
    p.moveTo({x0 + rxFor(RectCornerTopLeft), y0});
    p.lineTo({x1 - rxFor(RectCornerTopRight), y0});
    // A corner that was not chosen has both radii 0 and needs no curve, as the line before has
    // already reached it.
    if (rxFor(RectCornerTopRight) > 0) {
        double ax = rxFor(RectCornerTopRight), ay = ryFor(RectCornerTopRight);
        p.curveTo({x1, y0 + ay}, {x1 - ax + ax * Kappa, y0}, {x1, y0 + ay - ay * Kappa});
    }
    p.lineTo({x1, y1 - ryFor(RectCornerBottomRight)});
    if (rxFor(RectCornerBottomRight) > 0) {
        double ax = rxFor(RectCornerBottomRight), ay = ryFor(RectCornerBottomRight);
        p.curveTo({x1 - ax, y1}, {x1, y1 - ay + ay * Kappa}, {x1 - ax + ax * Kappa, y1});
    }
    p.lineTo({x0 + rxFor(RectCornerBottomLeft), y1});
    if (rxFor(RectCornerBottomLeft) > 0) {
        double ax = rxFor(RectCornerBottomLeft), ay = ryFor(RectCornerBottomLeft);
        p.curveTo({x0, y1 - ay}, {x0 + ax - ax * Kappa, y1}, {x0, y1 - ay + ay * Kappa});
    }
    p.lineTo({x0, y0 + ryFor(RectCornerTopLeft)});
    if (rxFor(RectCornerTopLeft) > 0) {
        double ax = rxFor(RectCornerTopLeft), ay = ryFor(RectCornerTopLeft);
        p.curveTo({x0 + ax, y0}, {x0, y0 + ay - ay * Kappa}, {x0 + ax - ax * Kappa, y0});
    }
    p.close();
    return p;
}

Path Path::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    Path p;
    p.addArc(center, radius, startAngle, endAngle, clockwise);
    return p;
}

// lineTo passes its own end, so a first line has no length; curveTo passes its first control
// point. After close the current point remains, so no move is added then.
void Path::ensureStart(Point p) {
    if (!hasCurrent_) moveTo(p);
}

void Path::moveTo(Point p) {
    elements_.push_back({Element::Kind::MoveTo, {p, {}, {}}});
    start_ = current_ = p;
    hasCurrent_ = true;
}

void Path::lineTo(Point p) {
    ensureStart(p);
    elements_.push_back({Element::Kind::LineTo, {p, {}, {}}});
    current_ = p;
}

// The end comes first among the parameters but last in the element; addPath has to map the order
// back.
void Path::curveTo(Point end, Point control1, Point control2) {
    ensureStart(control1);
    elements_.push_back({Element::Kind::CurveTo, {control1, control2, end}});
    current_ = end;
}

void Path::quadCurveTo(Point end, Point control) {
    // Must come before current_ is read, or the control points would be worked out from a start
    // the path does not have.
    ensureStart(control);
    Point start = current_;
    // Controls two thirds of the way from each end to the single control give the same curve as a
    // cubic: 0, 3, 6 becomes 0, 2, 4, 6.
    curveTo(end, lerp(start, control, 2.0 / 3.0), lerp(end, control, 2.0 / 3.0));
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    // Whole turns are added or taken away until the sign suits the direction, then the sweep is
    // capped at one turn. From 0 to -π/2 is 3π/2 clockwise but -π/2 the other way.
    double sweep = endAngle - startAngle;
    if (clockwise) {
        while (sweep < 0) sweep += TwoPi;
        sweep = std::min(sweep, TwoPi);
    } else {
        while (sweep > 0) sweep -= TwoPi;
        sweep = std::max(sweep, -TwoPi);
    }
    Point first{center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle)};
    if (hasCurrent_) {
        lineTo(first);
    } else {
        moveTo(first);
    }
    // Each cubic spans at most a quarter turn. The small subtraction keeps rounding from making a
    // fifth piece of a full turn, and a zero sweep still gets one piece.
    int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / segments;
    // The control distance along the tangent, about 0.5523 of the radius for a quarter turn, which
    // is Kappa. It is negative for a negative step, which turns the controls round without a
    // separate case.
    double k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    double a0 = startAngle;
    for (int i = 0; i < segments; ++i) {
        double a1 = a0 + step;
        Point p0{center.x + radius * std::cos(a0), center.y + radius * std::sin(a0)};
        Point p3{center.x + radius * std::cos(a1), center.y + radius * std::sin(a1)};
        Point c1{p0.x - k * std::sin(a0), p0.y + k * std::cos(a0)};
        Point c2{p3.x + k * std::sin(a1), p3.y - k * std::cos(a1)};
        curveTo(p3, c1, c2);
        a0 = a1;
    }
}

// The corners run clockwise on screen, as do addEllipse's quarters, so one such shape inside
// another adds to the winding and leaves no hole under NonZero.
void Path::addRect(const Rect& rect) {
    Rect r = rect.standardized();
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

void Path::addEllipse(const Rect& rect) {
    Rect r = rect.standardized();
    double rx = r.width() / 2, ry = r.height() / 2;
    double cx = r.midX(), cy = r.midY();
    double kx = rx * Kappa, ky = ry * Kappa;
    moveTo({cx + rx, cy});
    curveTo({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    curveTo({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    curveTo({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    curveTo({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    close();
}

// Replays the elements through the public methods so that start_ and current_ follow; the other
// path's stroke and fill settings are not taken over.
void Path::addPath(const Path& other) {
    for (const auto& e : other.elements_) {
        switch (e.kind) {
            case Element::Kind::MoveTo: moveTo(e.points[0]); break;
            case Element::Kind::LineTo: lineTo(e.points[0]); break;
            case Element::Kind::CurveTo: curveTo(e.points[2], e.points[0], e.points[1]); break;
            case Element::Kind::Close: close(); break;
        }
    }
}

void Path::close() {
    if (!hasCurrent_) return;
    elements_.push_back({Element::Kind::Close, {}});
    // The next line or curve starts from here without a new MoveTo, which flatten and bounds both
    // reproduce.
    current_ = start_;
}

// Only the geometry goes; line width, dash and fill rule stay.
void Path::removeAllPoints() {
    elements_.clear();
    hasCurrent_ = false;
    start_ = current_ = Point{};
}

void Path::apply(const AffineTransform& t) {
    for (auto& e : elements_) {
        for (auto& p : e.points) p = t.apply(p);
    }
    // These must move with the elements, or the next segment or close would continue from the old
    // coordinates.
    start_ = t.apply(start_);
    current_ = t.apply(current_);
}

// The flag matters because apply can move current_ even when the path is empty.
Point Path::currentPoint() const { return hasCurrent_ ? current_ : Point{}; }

void Path::setLineDash(std::vector<double> pattern, double phase) {
    dash_ = std::move(pattern);
    dashPhase_ = phase;
}

Rect Path::bounds() const {
    if (elements_.empty()) return Rect::null();
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto add = [&](Point p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    };
    Point current, start;
    for (const auto& e : elements_) {
        switch (e.kind) {
            case Element::Kind::MoveTo:
                start = current = e.points[0];
                add(current);
                break;
            case Element::Kind::LineTo:
                current = e.points[0];
                add(current);
                break;
            case Element::Kind::CurveTo: {
                const Point& c1 = e.points[0];
                const Point& c2 = e.points[1];
                const Point& end = e.points[2];
                add(end);
                double ts[2];
                // The start is already in the box, so only the end and turning points are added.
                // Heights 0, 10, 10, 0 turn at t = 0.5 and reach 7.5, not the controls' 10.
                int n = cubicExtrema(current.x, c1.x, c2.x, end.x, ts);
                for (int i = 0; i < n; ++i) add(cubicAt(current, c1, c2, end, ts[i]));
                n = cubicExtrema(current.y, c1.y, c2.y, end.y, ts);
                for (int i = 0; i < n; ++i) add(cubicAt(current, c1, c2, end, ts[i]));
                current = end;
                break;
            }
            case Element::Kind::Close: current = start; break;
        }
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Path::contains(Point p, FillRule rule) const {
    int winding = 0;
    int crossings = 0;
    for (const Polygon& polygon : flatten(elements_)) {
        const auto& pts = polygon.points;
        if (pts.size() < 3) continue;
        for (size_t i = 0; i < pts.size(); ++i) {
            const Point& a = pts[i];
            const Point& b = pts[(i + 1) % pts.size()];
            // Counting an end level with p as above it makes a vertex shared by two descending
            // edges count once. It also skips horizontal edges, so the division below never meets
            // a zero height.
            if ((a.y <= p.y) == (b.y <= p.y)) continue;
            // Where the edge crosses the horizontal through p; only crossings to its right count.
            double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            // A crossing exactly at p does not count, so a rectangle contains points on its left
            // edge but not on its right.
            if (x <= p.x) continue;
            ++crossings;
            winding += (b.y > a.y) ? 1 : -1;
        }
    }
    // Inside two nested rectangles drawn the same way there are 2 crossings and a winding of 2:
    // outside for EvenOdd, inside for NonZero.
    return rule == FillRule::EvenOdd ? (crossings % 2) == 1 : winding != 0;
}

}  // namespace gfx
