#pragma once
// Vector paths: sub-paths of lines and cubic curves (quadratic curves, arcs, ellipses and rounded
// corners are stored as cubics), with the stroke settings that go with them, their bounds and a
// containment test under either fill rule.

#include "Platform/Graphics/Geometry.h"

#include <vector>

namespace gfx {

enum class FillRule { NonZero, EvenOdd };
enum class LineCap { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin { Miter = 0, Round = 1, Bevel = 2 };

// Corner bits of a rounded rectangle.
enum RectCorner : unsigned {
    RectCornerTopLeft = 1 << 0,
    RectCornerTopRight = 1 << 1,
    RectCornerBottomLeft = 1 << 2,
    RectCornerBottomRight = 1 << 3,
    RectCornerAllCorners = 0xF,
};

class Path {
public:
    struct Element {
        enum class Kind { MoveTo, LineTo, CurveTo, Close };
        Kind kind;
        // MoveTo and LineTo use points[0]; CurveTo has two control points then the end point.
        Point points[3];
    };

    Path() = default;

    static Path rect(const Rect& r);
    static Path ovalInRect(const Rect& r);
    // All four corners with one radius, kept to at most half the shorter side.
    static Path roundedRect(const Rect& r, double cornerRadius);
    // The chosen corners with elliptical radii, each kept to at most half its side.
    static Path roundedRect(const Rect& r, unsigned corners, Size cornerRadii);
    static Path arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);

    void moveTo(Point p);
    // Without a current point a line or curve starts its own sub-path at its first point.
    void lineTo(Point p);
    void curveTo(Point end, Point control1, Point control2);
    void quadCurveTo(Point end, Point control);
    // An arc of a circle; clockwise (on screen) means growing angles. When the path has a current
    // point, a line joins it to the arc's start.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void addRect(const Rect& r);
    void addEllipse(const Rect& r);
    void addPath(const Path& other);
    void close();
    void removeAllPoints();
    void apply(const AffineTransform& t);

    bool isEmpty() const { return elements_.empty(); }
    // The end of the last element; (0, 0) for an empty path.
    Point currentPoint() const;
    const std::vector<Element>& elements() const { return elements_; }
    // The tight bounds of the curves (control points outside them do not count); null when empty.
    Rect bounds() const;
    // Whether the point lies inside the filled area under the rule (every sub-path counts as closed).
    bool contains(Point p, FillRule rule) const;
    bool contains(Point p) const { return contains(p, fillRule_); }

    // Stroke and fill settings used when the path draws itself into a context.
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = w; }
    LineCap lineCap() const { return lineCap_; }
    void setLineCap(LineCap c) { lineCap_ = c; }
    LineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(LineJoin j) { lineJoin_ = j; }
    double miterLimit() const { return miterLimit_; }
    void setMiterLimit(double m) { miterLimit_ = m; }
    const std::vector<double>& dashPattern() const { return dash_; }
    double dashPhase() const { return dashPhase_; }
    void setLineDash(std::vector<double> pattern, double phase);
    bool usesEvenOddFillRule() const { return fillRule_ == FillRule::EvenOdd; }
    void setUsesEvenOddFillRule(bool on) { fillRule_ = on ? FillRule::EvenOdd : FillRule::NonZero; }
    FillRule fillRule() const { return fillRule_; }

private:
    void ensureStart(Point p);

    std::vector<Element> elements_;
    Point start_;  // of the current sub-path
    Point current_;
    bool hasCurrent_ = false;
    double lineWidth_ = 1.0;
    LineCap lineCap_ = LineCap::Butt;
    LineJoin lineJoin_ = LineJoin::Miter;
    double miterLimit_ = 10.0;
    std::vector<double> dash_;
    double dashPhase_ = 0;
    FillRule fillRule_ = FillRule::NonZero;
};

}  // namespace gfx
